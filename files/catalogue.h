// The message catalogue: every user-visible text of the program, by number.
//
// The catalogue file (all integers little-endian, unsigned 32-bit):
//   0      count of texts, always MESSAGE_COUNT
//   4      size of the text block in bytes
//   8      MESSAGE_COUNT offsets, one per message number, counted from the start of the block
//   8 + 4 * MESSAGE_COUNT   the text block
// Texts are UTF-16LE ended by a 16-bit zero, except the narrow entries (is_narrow_message), which
// are 8-bit code-page names ended by a zero byte. Several numbers may share one offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

constexpr int MESSAGE_COUNT = 2200;
constexpr const char* MESSAGE_CATALOGUE_NAME = "scrubber.msg";
constexpr uint32_t MESSAGE_HEADER_SIZE = 8 + 4 * MESSAGE_COUNT;

// The entries that hold 8-bit texts: converter and code-page names.
constexpr bool is_narrow_message(int n) {
    return n == 166 || n == 294 || n == 295 || n == 296 || n == 298 || n == 1468;
}

// Text n, UTF-16 and NUL-terminated; null (read as an empty text) before the catalogue is loaded
// or where the catalogue has none. A few entries hold 8-bit code-page names instead: read those
// through message_text_narrow.
extern const char16_t* message_texts[MESSAGE_COUNT];

// Entry n as an 8-bit text (entries 166, 294, 295, 296, 298 and 1468), or null.
const char* message_text_narrow(int n);

enum class catalogue_status {
    ok,
    missing,      // the resource opener found no catalogue
    unreadable,   // it could not be read in full
    too_short,    // shorter than its header, or than the text block the header announces
    wrong_count,  // the count is not MESSAGE_COUNT
    bad_offset,   // an offset outside the block, or odd for a UTF-16 text
    unterminated, // a text runs to the end of the block without its terminator
    no_memory,
    too_large,    // larger than any catalogue could be: not read at all
};

// A short English description of the status, for the start-up message.
const char* catalogue_status_text(catalogue_status status);

// A parsed catalogue that owns its texts, decoded into host order.
class message_catalogue {
public:
    message_catalogue();
    ~message_catalogue();
    message_catalogue(const message_catalogue&) = delete;
    message_catalogue& operator=(const message_catalogue&) = delete;

    // Checks the whole file before taking anything from it: on any failure the catalogue is left
    // as it was.
    catalogue_status parse(const uint8_t* data, size_t size);
    bool loaded() const { return texts_ != nullptr; }
    // Null when nothing is loaded or n is out of range (or, for text, a narrow entry).
    const char16_t* text(int n) const;
    const char* narrow(int n) const;
    // The MESSAGE_COUNT entries, narrow ones included as raw pointers; null before parse.
    const char16_t* const* table() const { return table_.get(); }

private:
    std::unique_ptr<char16_t[]> texts_;
    std::unique_ptr<const char16_t*[]> table_;
};

// Loads "scrubber.msg" through the resource opener into message_texts. The program's own start-up
// calls this before anything shows a text; libraries and test programs never need it. A second
// call after a successful one does nothing and answers ok; the texts stay valid until exit.
catalogue_status load_message_catalogue();

// For the program's start-up: loads the catalogue or ends the program with exit code 1 after a
// message on the error stream that names the catalogue and the reason.
void load_message_catalogue_or_exit();
