#include "wipe/w_container.h"

#include "files/catalogue.h"
#include "files/file_object.h"
#include "files/shared_converter.h"
#include "wipe/algorithm_values.h"
#include "wipe/w_random.h"

namespace {

constexpr size_t MAX_VALUE_LENGTH = 255;
constexpr int CODE_PAGE_MESSAGE = 295;
// A failed line is quoted to the user up to this length.
constexpr size_t MAX_REPORTED_LENGTH = 80;

} // namespace

WContainer::WContainer() {
    if (const char* name = message_text_narrow(CODE_PAGE_MESSAGE)) setCodePage(name);
}

WContainer::~WContainer() {
    clear();
}

void WContainer::clear() {
    algorithms_.clear();
    section_count_ = 0;
    owned_random_.clear();
    random_ = nullptr;
}

bool WContainer::createAlgorithm(int number, const std::string& name) {
    addAlgorithm(new WAlgorithm(number, name, random_, code_page_));
    return true;
}

void WContainer::addAlgorithm(WAlgorithm* algorithm) {
    if (algorithm) algorithms_.emplace_back(algorithm);
}

void WContainer::removeAlgorithm(size_t position) {
    if (position < algorithms_.size()) algorithms_.erase(algorithms_.begin() + std::ptrdiff_t(position));
}

WAlgorithm* WContainer::findAlgorithm(int number) const {
    for (const auto& algorithm : algorithms_)
        if (algorithm->number() == number) return algorithm.get();
    return nullptr;
}

bool WContainer::parse(const char* text, size_t length, WRandom* random) {
    if (random) {
        random_ = random;
    } else if (!random_) {
        owned_random_.push_back(std::make_unique<WProgramRandom>());
        random_ = owned_random_.back().get();
    }
    in_common_ = false;
    failed_line_ = 0;
    failed_text_.clear();
    WAlgorithm* current = nullptr;
    size_t position = 0;
    size_t line_number = 1;
    while (position < length) {
        size_t end = position;
        while (end < length && text[end] != '\n')
            ++end;
        const std::string_view line(text + position, end - position);
        if (!parseLine(line, current)) {
            failed_line_ = line_number;
            failed_text_.assign(line.substr(0, MAX_REPORTED_LENGTH));
            while (!failed_text_.empty() && static_cast<unsigned char>(failed_text_.back()) < 32)
                failed_text_.pop_back();
            return false;
        }
        position = end;
        // After a line end every control character goes: CR, blank lines, leading tabs.
        while (position < length && static_cast<unsigned char>(text[position]) < 32)
            if (text[position++] == '\n') ++line_number;
    }
    return true;
}

bool WContainer::parseLine(std::string_view line, WAlgorithm*& current) {
    // Only the first line can be empty (a text that starts with a line end): a key line like any.
    char lead = line.empty() ? '\0' : line[0];
    if (lead == '#' || lead == '/') return true;

    if (lead == ';') {
        if (!current) return false;
        std::string_view rest = line.substr(1);
        while (!rest.empty() && static_cast<unsigned char>(rest.back()) < 32)
            rest.remove_suffix(1);
        std::string description;
        for (size_t i = 0; i < rest.size(); ++i) {
            if (rest[i] == '\\' && i + 1 < rest.size() && rest[i + 1] == 'n') {
                description += '\n';
                ++i;
            } else {
                description += rest[i];
            }
        }
        description += ' ';
        current->appendDescription(description.data(), description.size());
        return true;
    }

    if (lead == '[') {
        size_t close = line.find(']');
        if (close == std::string_view::npos) return false;
        std::string name(line.substr(1, close - 1));
        if (equals_nocase(name, "common")) {
            in_common_ = true;
            return true;
        }
        in_common_ = false;
        // Plain ints: the 128th algorithm of a file is number 128, not -128.
        createAlgorithm(++section_count_, name);
        current = algorithms_.back().get();
        return true;
    }

    // A key line: every blank goes, then the trailing control characters.
    std::string compact;
    for (char c : line)
        if (c != ' ') compact += c;
    while (!compact.empty() && static_cast<unsigned char>(compact.back()) < 32)
        compact.pop_back();

    // A line of blanks inside an algorithm says nothing.
    if (compact.empty() && !in_common_ && current) return true;

    size_t equals = compact.find('=');
    if (equals == std::string::npos) return false;
    std::string_view key = std::string_view(compact).substr(0, equals);
    std::vector<std::string_view> values;
    std::string_view rest = std::string_view(compact).substr(equals + 1);
    for (;;) {
        size_t comma = rest.find(',');
        std::string_view value = rest.substr(0, comma);
        if (value.size() > MAX_VALUE_LENGTH) return false;
        values.push_back(value);
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
    }

    if (in_common_) {
        if (equals_nocase(key, "cp")) {
            // A code page that cannot be opened would turn every name and description of the file
            // into nothing: the line is refused. So is a name with a control character (before a
            // comma, say): no code page is named so, and saved back at a line's end the character
            // would be lost on the next read, so that the file would not read back as it was saved.
            const std::string name(values[0].substr(0, 255));
            for (unsigned char c : name)
                if (c < 32) return false;
            if (!use_converter(name.c_str())) return false;
            setCodePage(name);
        }
        return true;
    }
    if (!current) return false;
    return current->readKeyLine(key, values);
}

bool WContainer::load(si_file* file, WRandom* random) {
    if (!file) return false;
    uint64_t size = file->size();
    if (file->error != FO_OK) return false;
    if (size > MAX_FILE_SIZE) {
        file->error = FO_FORMAT;
        return false;
    }
    std::string text(size_t(size), '\0');
    uint32_t done = 0;
    if (size > 0) file->read(text.data(), uint32_t(size), done);
    if (done != size) {
        if (file->error == FO_OK) file->error = FO_SHORT;
        return false;
    }
    return parse(text.data(), text.size(), random) && !algorithms_.empty();
}

std::string WContainer::text() const {
    std::string out = "[COMMON]\r\nCP = " + code_page_ + "\r\n";
    for (const auto& algorithm : algorithms_)
        out += "\r\n" + algorithm->text();
    return out;
}

bool WContainer::save(o_file* file) {
    if (!file) return false;
    std::string bytes = text();
    uint32_t done = 0;
    file->write(bytes.data(), uint32_t(bytes.size()), done);
    if (done != bytes.size() && file->error == FO_OK) file->error = FO_WRITE;
    return file->error == FO_OK;
}
