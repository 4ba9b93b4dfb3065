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
    std::vector<uint8_t> bytes = read_byte_list(text);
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
    if (pattern) patterns_.emplace_back(pattern);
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
    for (const auto& pattern : patterns_)
        if (pattern->name().compare(0, prefix.size(), prefix) == 0 && pattern->name().size() >= prefix.size())
            return pattern.get();
    return nullptr;
}

int WAlgorithm::totalRepetitions() const {
    int total = 0;
    for (const auto& pass : passes_)
        if (pass->kind() == WPASS_WRITE || pass->kind() == WPASS_VERIFY) total += pass->repetitions();
    return total;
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
    number_value n = read_number(first);

    if (equals_nocase(first, "previous") && previous && previous->storedPattern()) {
        pattern = previous->storedPattern();
        repetitions = numeric_or(values, 1, 1);
    } else if ((pattern = findPattern(first))) {
        repetitions = numeric_or(values, 1, 1);
    } else if (equals_nocase(first, "random")) {
        int size = numeric_or(values, 1, 1);
        // No bytes to write: refused here rather than divided by when the wipe fills its block.
        if (size < 1) return false;
        pattern = randomPattern(size, {});
        addPattern(pattern);
        repetitions = numeric_or(values, 2, 1);
    } else if (n.numeric) {
        pattern = bytePattern(n.value, {});
        addPattern(pattern);
        repetitions = numeric_or(values, 1, 1);
    } else {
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
    number_value n = read_number(first);
    if (equals_nocase(first, "random")) {
        int size = numeric_or(values, 1, 1);
        if (size < 1) return false;
        addPattern(randomPattern(size, name));
    } else if (n.numeric) {
        addPattern(bytePattern(n.value, name));
    } else if (!first.empty() && first[0] == '!') {
        // An inverse of a name no pattern has adds nothing; the line is still read.
        if (WPattern* base = findPattern(first.substr(1))) addPattern(WPattern::inverse(name, base));
    } else {
        std::vector<uint8_t> bytes = read_byte_list(first);
        addPattern(new WPattern(name, bytes.data(), int(bytes.size())));
    }
    return true;
}

// Writing ---------------------------------------------------------------------------------------

namespace {

std::string hex_bytes(const uint8_t* bytes, int size) {
    std::string out;
    char piece[8];
    for (int i = 0; i < size; ++i) {
        std::snprintf(piece, sizeof piece, "%s0x%02X", i ? ":" : "", bytes[i]);
        out += piece;
    }
    return out;
}

// The pattern an inverse chain ends in, and whether the chain inverts it an odd number of times.
WPattern* chain_root(WPattern* pattern, bool& inverted) {
    inverted = false;
    int guard = 0;
    while (pattern && pattern->kind() == WPATTERN_INVERSE && guard++ < 1000) {
        inverted = !inverted;
        pattern = pattern->base();
    }
    return pattern;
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
        while (end < text.size() && text[end] != ' ')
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

    // "!previous" inverts whatever the previous pass holds when the file is read back. An inverse
    // of some other pattern is written as its bytes when they are fixed; when they are random, the
    // random pattern gets a definition line of its own so both passes can name it.
    std::map<const WPattern*, std::string> named;
    {
        const WPattern* previous = nullptr;
        for (const auto& pass : passes_) {
            if (pass->kind() == WPASS_EMPTY) continue;
            if (pass->kind() == WPASS_VERIFY) continue; // "verify = previous" keeps the previous
            WPattern* pattern = pass->pattern();
            if (pattern && pattern->kind() == WPATTERN_INVERSE && pattern->base() != previous) {
                bool inverted;
                WPattern* root = chain_root(pattern, inverted);
                if (root && root->kind() == WPATTERN_RANDOM && !named.count(root))
                    named[root] = "base" + std::to_string(named.size() + 1);
            }
            previous = pattern;
        }
    }
    // Definitions first, in the order of their names, so that a name is found before any longer
    // name it begins.
    std::vector<std::pair<std::string, const WPattern*>> definitions;
    for (const auto& [pattern, name] : named)
        definitions.emplace_back(name, pattern);
    std::sort(definitions.begin(), definitions.end(), [](const auto& a, const auto& b) {
        return a.first.size() != b.first.size() ? a.first.size() < b.first.size() : a.first < b.first;
    });
    for (const auto& [name, pattern] : definitions)
        out += name + "  =random, " + std::to_string(pattern->size()) + "\r\n";

    auto pattern_text = [&](WPattern* pattern, const WPattern* previous) -> std::string {
        if (!pattern) return {};
        if (auto it = named.find(pattern); it != named.end()) return it->second;
        switch (pattern->kind()) {
        case WPATTERN_RANDOM:
            return "random, " + std::to_string(pattern->size());
        case WPATTERN_INVERSE: {
            if (pattern->base() == previous) return "!previous";
            bool inverted;
            WPattern* root = chain_root(pattern, inverted);
            if (auto it = named.find(root); it != named.end()) return (inverted ? "!" : "") + it->second;
            if (const uint8_t* bytes = pattern->bytes()) return hex_bytes(bytes, pattern->size());
            return "!previous";
        }
        default:
            return hex_bytes(pattern->bytes(), pattern->size());
        }
    };

    const WPattern* previous = nullptr;
    for (const auto& pass : passes_) {
        std::string line;
        if (pass->kind() == WPASS_VERIFY) {
            line = "verify = previous";
        } else if (pass->kind() == WPASS_WRITE) {
            line = "write  =" + pattern_text(pass->pattern(), previous);
            previous = pass->pattern();
        } else {
            WPattern* pattern = pass->storedPattern();
            if (!pattern) continue;
            line = pattern->name() + "  =" + pattern_text(pattern, previous);
        }
        if (pass->repetitions() >= 2) line += " ," + std::to_string(pass->repetitions());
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
