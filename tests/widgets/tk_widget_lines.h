// The JSON lines `tk-driver run` prints for queries and dialogs, as the widget library's script
// tests expect them.
#pragma once

#include <string>

// {"name":NAME,"field":FIELD,"value":"TEXT"}
inline std::string tk_text_line(const std::string& name, const std::string& field, const std::string& text) {
    return "{\"name\":\"" + name + "\",\"field\":\"" + field + "\",\"value\":\"" + text + "\"}\n";
}

// {"name":NAME,"field":FIELD,"value":N}
inline std::string tk_number_line(const std::string& name, const std::string& field, long n) {
    return "{\"name\":\"" + name + "\",\"field\":\"" + field + "\",\"value\":" + std::to_string(n) + "}\n";
}

// {"dialog":NAME,"result":R}
inline std::string tk_result_line(const std::string& name, long r) {
    return "{\"dialog\":\"" + name + "\",\"result\":" + std::to_string(r) + "}\n";
}
