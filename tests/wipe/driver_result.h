// Reading what `da-driver wipe` prints: its lines and the values of its result line.
#pragma once

#include <string>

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

} // namespace wipe_driver_result
