#include "wipe/w_algorithm.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "files/file_object.h"
#include "wipe/algorithm_values.h"
#include "wipe/w_random.h"

WAlgorithm::WAlgorithm(int number, std::string name, WRandom* random, std::string code_page)
    : number_(number), name_(std::move(name)), code_page_(std::move(code_page)), random_(random) {}

WAlgorithm::~WAlgorithm() {
    // Passes point at patterns: they go first.
    passes_.clear();
    patterns_.clear();
}

WPattern* WAlgorithm::newPattern(const std::string& name, int size, WRandom* random) {
    if (random) return new WPattern(name, size, random);
    std::vector<uint8_t> zeros(size > 0 ? size_t(size) : 0, 0);
    return new WPattern(name, zeros.data(), int(zeros.size()));
}

WPattern* WAlgorithm::bytePattern(int value, const std::string& name) {
    uint8_t byte = uint8_t(value);
    return new WPattern(name, &byte, 1);
}

WPattern* WAlgorithm::textPattern(std::string_view text, const std::string& name, WPass* previous) {
    if (!text.empty() && text[0] == '!') {
        std::string_view rest = text.substr(1);
        WPattern* base = nullptr;
        if (previous && is_prefix_nocase(rest, "previous"))
            base = previous->storedPattern();
        else
            base = findPattern(rest);
        return base ? WPattern::inverse(name, base) : nullptr;
    }
    std::vector<uint8_t> bytes;
    if (!read_pattern_bytes(text, bytes)) return nullptr;
    return new WPattern(name, bytes.data(), int(bytes.size()));
}

WPattern* WAlgorithm::randomPattern(int size, const std::string& name) {
    return new WPattern(name, std::min(size, WPATTERN_MAX_RANDOM), random_);
}

uint32_t WAlgorithm::nextRandom() {
    return random_ ? random_->next() : 0;
}

bool WAlgorithm::isUsable() const {
    if (totalRepetitions() <= 0 || passes_.empty()) return false;
    const WPass& first = *passes_.front();
    if (first.kind() == WPASS_VERIFY) return false;
    if (first.pattern() && first.pattern()->kind() == WPATTERN_INVERSE) return false;
    // A verify pass compares with the last pattern written; with none written it would compare
    // with nothing. A pattern that cannot make its bytes cannot be written.
    bool written = false;
    for (const auto& pass : passes_) {
        if (pass->repetitions() <= 0) continue;
        if (pass->kind() == WPASS_WRITE) {
            if (!pass->pattern() || !pass->pattern()->canMakeBytes()) return false;
            written = true;
        } else if (pass->kind() == WPASS_VERIFY && !written) {
            return false;
        }
    }
    return true;
}

void WAlgorithm::addPattern(WPattern* pattern) {
    if (!pattern) return;
    pattern_names_.add(pattern->name(), patterns_.size());
    patterns_.emplace_back(pattern);
}

void WAlgorithm::addPass(WPass* pass) {
    if (pass) passes_.emplace_back(pass);
}

void WAlgorithm::truncatePasses(size_t position) {
    if (position < passes_.size()) passes_.resize(position);
}

WPass* WAlgorithm::findPass(int number) const {
    for (const auto& pass : passes_)
        if (pass->number() == number) return pass.get();
    return nullptr;
}

WPattern* WAlgorithm::findPattern(std::string_view prefix) const {
    size_t position = pattern_names_.find(prefix);
    return position == pattern_index::none ? nullptr : patterns_[position].get();
}

int WAlgorithm::totalRepetitions() const {
    return writeRepetitions() + verifyRepetitions();
}

namespace {

int repetitions_of_kind(const std::vector<std::unique_ptr<WPass>>& passes, int kind) {
    int total = 0;
    for (const auto& pass : passes)
        if (pass->kind() == kind) total += pass->repetitions();
    return total;
}

} // namespace

int WAlgorithm::writeRepetitions() const {
    return repetitions_of_kind(passes_, WPASS_WRITE);
}

int WAlgorithm::verifyRepetitions() const {
    return repetitions_of_kind(passes_, WPASS_VERIFY);
}

// Reading ---------------------------------------------------------------------------------------

namespace {

// The value at index as a number when it is there and numeric, else the fallback.
int numeric_or(const std::vector<std::string_view>& values, size_t index, int fallback) {
    if (values.size() <= index) return fallback;
    number_value n = read_number(values[index]);
    return n.numeric ? n.value : fallback;
}

} // namespace

bool WAlgorithm::readKeyLine(std::string_view key, const std::vector<std::string_view>& values) {
    if (values.empty()) return false;
    if (is_prefix_nocase(key, "write")) return readPassLine(WPASS_WRITE, values);
    if (is_prefix_nocase(key, "verify")) return readPassLine(WPASS_VERIFY, values);
    return readPatternDefinition(key, values);
}

bool WAlgorithm::readPassLine(int kind, const std::vector<std::string_view>& values) {
    WPass* previous = passes_.empty() ? nullptr : passes_.back().get();
    std::string_view first = values[0];
    WPattern* pattern = nullptr;
    int repetitions = 1;

    if (equals_nocase(first, "previous") && previous && previous->storedPattern()) {
        pattern = previous->storedPattern();
        repetitions = numeric_or(values, 1, 1);
    } else if (kind == WPASS_VERIFY && equals_nocase(first, "previous")) {
        // A verify before any write compares with nothing; it is read (as a zero byte) so that the
        // algorithm shows, and refused as unusable.
        pattern = bytePattern(0, {});
        addPattern(pattern);
        repetitions = numeric_or(values, 1, 1);
    } else if ((pattern = findPattern(first))) {
        repetitions = numeric_or(values, 1, 1);
    } else if (equals_nocase(first, "random")) {
        // A size below one is read (and written back) as 0; isUsable refuses an algorithm that
        // writes such a pattern.
        int size = numeric_or(values, 1, 1);
        pattern = randomPattern(size, {});
        addPattern(pattern);
        repetitions = numeric_or(values, 2, 1);
    } else {
        // A number or a byte list; anything else is no pattern, and the line is refused rather
        // than written as some byte nobody asked for.
        pattern = textPattern(first, {}, previous);
        if (!pattern) return false;
        addPattern(pattern);
        repetitions = numeric_or(values, 1, 1);
    }
    auto* pass = new WPass(pass_counter_++, kind);
    pass->setPattern(pattern, repetitions);
    addPass(pass);
    return true;
}

bool WAlgorithm::readPatternDefinition(std::string_view key, const std::vector<std::string_view>& values) {
    std::string name(key);
    std::string_view first = values[0];
    if (equals_nocase(first, "random")) {
        // Unused, a pattern that makes no bytes harms nothing; only using it is refused (isUsable).
        addPattern(randomPattern(numeric_or(values, 1, 1), name));
    } else if (!first.empty() && first[0] == '!') {
        // An inverse of a name no pattern has adds nothing; the line is still read.
        if (WPattern* base = findPattern(first.substr(1))) addPattern(WPattern::inverse(name, base));
    } else {
        // A definition a pass may name is held to what a pass's own value must be.
        std::vector<uint8_t> bytes;
        if (!read_pattern_bytes(first, bytes)) return false;
        addPattern(new WPattern(name, bytes.data(), int(bytes.size())));
    }
    return true;
}

// Writing ---------------------------------------------------------------------------------------

namespace {

// The reader takes at most this many characters per value.
constexpr size_t MAX_VALUE_LENGTH = 255;

std::string hex_bytes(const uint8_t* bytes, int size) {
    std::string out;
    char piece[8];
    for (int i = 0; i < size; ++i) {
        std::snprintf(piece, sizeof piece, "%s0x%02X", i ? ":" : "", bytes[i]);
        out += piece;
    }
    return out;
}

// The shortest elements the reader turns into these bytes: 0 as nothing, others in decimal or as a
// negative number (255 is -1). Never longer than the text any element was read from, so every list
// the reader accepted fits its value limit again.
std::string short_bytes(const uint8_t* bytes, int size) {
    std::string out;
    for (int i = 0; i < size; ++i) {
        if (i) out += ':';
        if (bytes[i] == 0) continue;
        std::string plain = std::to_string(bytes[i]);
        std::string negative = "-" + std::to_string(256 - bytes[i]);
        out += negative.size() < plain.size() ? negative : plain;
    }
    return out;
}

// A byte list in the usual form (0xAA:0x55), or, when that would pass the reader's value limit,
// in the shortest form.
std::string byte_list(const uint8_t* bytes, int size) {
    std::string hex = hex_bytes(bytes, size);
    return hex.size() <= MAX_VALUE_LENGTH ? hex : short_bytes(bytes, size);
}

// Whether the description may be cut before the blank at position: the reader drops control
// characters at the end of a line, so a chunk must not end in one.
bool cut_allowed(const std::string& text, size_t position) {
    return position == 0 || static_cast<unsigned char>(text[position - 1]) >= 32 || text[position - 1] == '\n';
}

// Writes the description so that reading it back gives the same text: the reader adds one blank
// after every line, so the chunks are cut at blanks (the blank itself left out) and the text's own
// final blank is left for the reader to add back.
void write_description(std::string& out, const std::string& description) {
    if (description.empty()) return;
    std::string text = description;
    if (text.back() == ' ') text.pop_back();
    size_t position = 0;
    bool first = true;
    while (first || position < text.size()) {
        size_t end = std::min(position + 70, text.size());
        while (end < text.size() && (text[end] != ' ' || !cut_allowed(text, end)))
            ++end;
        size_t start = position;
        if (!first && start < end && text[start] == ' ') ++start;
        out += ';';
        for (size_t i = start; i < end; ++i) {
            if (text[i] == '\n')
                out += "\\n";
            else
                out += text[i];
        }
        out += "\r\n";
        position = end;
        first = false;
    }
}

} // namespace

std::string WAlgorithm::text() const {
    std::string out = "[" + name_ + "]\r\n";
    write_description(out, description_);

    // "!previous" inverts whatever the previous pass holds when the text is read back: the pattern
    // of the previous write pass, or, after a verify pass, what that verify pass took over. Any other
    // inverse is written as the inverse of a definition of the pattern its chain ends in, so that it
    // reads back as an inverse of the same bytes (and as unusable in a first pass, as it was). A
    // random pattern that several passes share gets a definition too: which bytes an inverse takes
    // depends on which pass drew them last.
    struct root_name {
        std::string name;
        bool needs_double = false; // some pass inverts it an even number of times
    };
    std::map<const WPattern*, root_name> named;
    static const WPattern verify_zero_marker(std::string(), nullptr, 0);
    auto name_of = [&](const WPattern* root) -> root_name& {
        root_name& r = named[root];
        if (r.name.empty()) r.name = "base" + std::to_string(named.size());
        return r;
    };
    {
        std::map<const WPattern*, int> random_uses;
        const WPattern* previous = nullptr;
        for (const auto& pass : passes_) {
            if (pass->kind() == WPASS_VERIFY) {
                // A verify pass reads back with the previous pass's pattern, or a zero byte of its own.
                if (!previous) previous = &verify_zero_marker;
                continue;
            }
            if (pass->kind() != WPASS_WRITE) continue;
            WPattern* pattern = pass->pattern();
            if (pattern && pattern->kind() == WPATTERN_INVERSE && pattern->base() != previous && pattern->root()) {
                root_name& r = name_of(pattern->root());
                if (!pattern->invertsRoot()) r.needs_double = true;
            }
            // ("!previous" shares by itself; other inverses are named above.)
            if (pattern && pattern->kind() == WPATTERN_RANDOM && ++random_uses[pattern] == 2) name_of(pattern);
            previous = pattern;
        }
    }
    // Definitions first, in the order of their names, so that a name is found before any longer
    // name it begins; the double inverses after all of them.
    std::vector<std::pair<std::string, const WPattern*>> definitions;
    for (const auto& [pattern, r] : named)
        definitions.emplace_back(r.name, pattern);
    std::sort(definitions.begin(), definitions.end(), [](const auto& a, const auto& b) {
        return a.first.size() != b.first.size() ? a.first.size() < b.first.size() : a.first < b.first;
    });
    auto plain_text = [](WPattern* pattern) -> std::string {
        if (pattern->kind() == WPATTERN_RANDOM) return "random, " + std::to_string(pattern->size());
        return byte_list(pattern->bytes(), pattern->size());
    };
    for (const auto& [name, pattern] : definitions)
        out += name + "  =" + plain_text(const_cast<WPattern*>(pattern)) + "\r\n";
    for (const auto& [name, pattern] : definitions)
        if (named[pattern].needs_double) out += name + "~  =!" + name + "\r\n";

    auto pattern_text = [&](WPattern* pattern, const WPattern* previous) -> std::string {
        if (!pattern) return {};
        if (pattern->kind() == WPATTERN_INVERSE) {
            if (pattern->base() == previous) return "!previous";
            auto it = named.find(pattern->root());
            if (it == named.end()) return "!previous"; // an inverse of nothing; it cannot be written
            return "!" + it->second.name + (pattern->invertsRoot() ? "" : "~");
        }
        if (auto it = named.find(pattern); it != named.end()) return it->second.name;
        return plain_text(pattern);
    };

    const WPattern* previous = nullptr;
    for (const auto& pass : passes_) {
        std::string line;
        if (pass->kind() == WPASS_VERIFY) {
            line = "verify = previous";
            if (!previous) previous = &verify_zero_marker;
        } else if (pass->kind() == WPASS_WRITE) {
            line = "write  =" + pattern_text(pass->pattern(), previous);
            previous = pass->pattern();
        } else {
            WPattern* pattern = pass->storedPattern();
            if (!pattern) continue;
            line = pattern->name() + "  =" + pattern_text(pattern, previous);
        }
        // One repetition is what a line without a count reads as; every other count, 0 included,
        // is written.
        if (pass->repetitions() != 1) line += " ," + std::to_string(pass->repetitions());
        out += line + "\r\n";
    }
    return out;
}

void WAlgorithm::write(o_file* file) const {
    std::string bytes = text();
    uint32_t done = 0;
    file->write(bytes.data(), uint32_t(bytes.size()), done);
    if (done != bytes.size() && file->error == FO_OK) file->error = FO_WRITE;
}
