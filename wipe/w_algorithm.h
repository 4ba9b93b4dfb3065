// A wipe algorithm: a named sequence of write and verify passes over a disk area, with the patterns
// its passes lay down. Names and descriptions are 8-bit texts in the algorithm's code page.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "wipe/pattern_index.h"
#include "wipe/w_pass.h"
#include "wipe/w_pattern.h"

class WRandom;
class o_file;

class WAlgorithm {
public:
    WAlgorithm(int number, std::string name, WRandom* random, std::string code_page = {});
    virtual ~WAlgorithm();
    WAlgorithm(const WAlgorithm&) = delete;
    WAlgorithm& operator=(const WAlgorithm&) = delete;

    // A new pattern (not yet in the list): random of size bytes when random is given, else size
    // zero bytes. An empty name gives "*NONAME*".
    virtual WPattern* newPattern(const std::string& name, int size, WRandom* random);
    // A one-byte pattern of the low byte of value.
    virtual WPattern* bytePattern(int value, const std::string& name);
    // A pattern from the text of a pass line: "!" and "previous" (or any beginning of it, also
    // nothing) inverts the previous pass's pattern; "!" and a name inverts the first pattern whose
    // name begins with it; anything else is a byte list. Null when there is nothing to invert.
    virtual WPattern* textPattern(std::string_view text, const std::string& name, WPass* previous);
    // A random pattern of min(size, 512) bytes from the algorithm's source.
    virtual WPattern* randomPattern(int size, const std::string& name);
    virtual uint32_t nextRandom();
    // The algorithm can be run: some repetitions in all, the first pass writes something that is
    // not an inverse, every verify pass follows a write pass that writes at least once, and every
    // pattern that a pass writes can make its bytes (a random pattern of at least one byte).
    virtual bool isUsable() const;

    // Takes ownership.
    void addPattern(WPattern* pattern);
    void addPass(WPass* pass);
    // Removes the passes from position (0-based) to the end.
    void truncatePasses(size_t position);
    size_t passCount() const { return passes_.size(); }
    WPass* findPass(int number) const;
    // The first pattern whose name begins with prefix (case counts), or null; in time of the
    // prefix's length.
    WPattern* findPattern(std::string_view prefix) const;
    // The sum of the repetitions of the write and verify passes: the wipe's work is this times the
    // sector count.
    int totalRepetitions() const;
    // The write passes and the checks apart, each with its repetitions: what the user is told.
    int writeRepetitions() const;
    int verifyRepetitions() const;

    int number() const { return number_; }
    const std::string& name() const { return name_; }
    const std::string& description() const { return description_; }
    const std::string& codePage() const { return code_page_; }
    WRandom* random() const { return random_; }
    const std::vector<std::unique_ptr<WPass>>& passes() const { return passes_; }
    const std::vector<std::unique_ptr<WPattern>>& patterns() const { return patterns_; }
    void setNumber(int number) { number_ = number; }
    void setName(const std::string& name) { name_ = name; }
    void setDescription(const std::string& text) { description_ = text; }
    void appendDescription(const char* text, size_t length) { description_.append(text, length); }

    // One key line of the algorithm file inside this algorithm's section, spaces already removed:
    // a pass line when the key begins "write" or "verify" (or is empty), else a pattern
    // definition. False when the line fails the file.
    bool readKeyLine(std::string_view key, const std::vector<std::string_view>& values);

    // The section of this algorithm in the file's form, CR LF line ends: "[name]", the description
    // and the passes. Reading it back gives passes that write the same bytes.
    std::string text() const;
    // Writes text() to the file; a short write sets its error to FO_WRITE.
    void write(o_file* file) const;

private:
    bool readPassLine(int kind, const std::vector<std::string_view>& values);
    bool readPatternDefinition(std::string_view name, const std::vector<std::string_view>& values);

    int number_;
    std::string name_;
    std::string description_;
    std::string code_page_;
    WRandom* random_;
    std::vector<std::unique_ptr<WPass>> passes_;
    std::vector<std::unique_ptr<WPattern>> patterns_;
    pattern_index pattern_names_;
    int pass_counter_ = 1;
};
