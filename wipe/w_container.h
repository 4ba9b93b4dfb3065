// The algorithms of one algorithm file ("algoritm.ini", or a file the user saved), with the code page
// of their texts and the random source their random patterns draw from.
//
// The file is a text of lines, each ended by LF (the writer uses CR LF): a "[COMMON]" section whose
// "CP" key names the code page, then one "[name]" section per algorithm with ";" description lines
// and key lines that define patterns and passes. "#" and "/" start comments.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "wipe/w_algorithm.h"

class WRandom;
class si_file;
class o_file;

class WContainer {
public:
    // Larger files are refused: no algorithm file comes near it, and reading one whole must not
    // take the memory of a live system.
    static constexpr uint64_t MAX_FILE_SIZE = 1024 * 1024;

    WContainer();
    virtual ~WContainer();
    WContainer(const WContainer&) = delete;
    WContainer& operator=(const WContainer&) = delete;

    // Reads the algorithms of the text and appends them. Without a random source the container
    // makes one of its own (kept until clear) unless it has one already. Stops at the first line
    // that fails and answers false; the algorithms read until then stay.
    virtual bool parse(const char* text, size_t length, WRandom* random);
    // Reads the whole file (its size, one read) and parses it. True when the parse succeeded and
    // the container then holds an algorithm. A file over MAX_FILE_SIZE is refused (error FO_FORMAT),
    // a short read sets FO_SHORT unless the file has an error already.
    virtual bool load(si_file* file, WRandom* random);
    // Writes the common section and every algorithm, CR LF line ends. A short write sets the
    // file's error to FO_WRITE; the answer is whether the file has no error afterwards.
    virtual bool save(o_file* file);
    // Deletes every algorithm, and the random source when the container made it.
    virtual void clear();
    // Appends a new algorithm with the container's code page and random source.
    virtual bool createAlgorithm(int number, const std::string& name);

    // Takes ownership.
    void addAlgorithm(WAlgorithm* algorithm);
    // Deletes the algorithm at the position (nothing past the end).
    void removeAlgorithm(size_t position);
    // The first algorithm with the number, or null.
    WAlgorithm* findAlgorithm(int number) const;
    const std::vector<std::unique_ptr<WAlgorithm>>& algorithms() const { return algorithms_; }
    size_t count() const { return algorithms_.size(); }
    const std::string& codePage() const { return code_page_; }
    void setCodePage(const std::string& name) { code_page_ = name.substr(0, 255); }
    WRandom* random() const { return random_; }
    // The text save writes.
    std::string text() const;

private:
    bool parseLine(std::string_view line, WAlgorithm*& current);

    int section_count_ = 0;
    std::vector<std::unique_ptr<WAlgorithm>> algorithms_;
    WRandom* random_ = nullptr;
    // Sources the container made; one that was replaced stays while algorithms may still use it.
    std::vector<std::unique_ptr<WRandom>> owned_random_;
    std::string code_page_;
    bool in_common_ = false;
};
