// Reading what `da-driver wipe` prints: its lines and the values of its result line.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace wipe_driver_result {

// The string value of a key of the driver's result line.
inline std::string json_text_value(const std::string& line, const std::string& key) {
    size_t at = line.find("\"" + key + "\":\"");
    if (at == std::string::npos) return "";
    std::string out;
    for (at += key.size() + 4; at < line.size() && line[at] != '"'; ++at) {
        if (line[at] != '\\') {
            out += line[at];
            continue;
        }
        const char e = line[++at];
        out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
    }
    return out;
}

// The line that starts with the key, or "".
inline std::string line_of(const std::string& out, const std::string& start) {
    const size_t at = out.find("\n" + start);
    if (at == std::string::npos) return out.rfind(start, 0) == 0 ? out.substr(0, out.find('\n')) : "";
    return out.substr(at + 1, out.find('\n', at + 1) - at - 1);
}

// The texts of the {"schedule":"..."} lines the driver printed, in order (as printed, escapes kept).
inline std::vector<std::string> schedule_lines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    std::string line;
    const std::string head = "{\"schedule\":\"";
    while (std::getline(in, line))
        if (line.rfind(head, 0) == 0 && line.size() >= head.size() + 2)
            lines.push_back(line.substr(head.size(), line.size() - head.size() - 2));
    return lines;
}

} // namespace wipe_driver_result
