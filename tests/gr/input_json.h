// Key and pointer events as the JSON lines `gr-driver play` prints at `wait` when input is scripted:
//   {"code":256,"keysym":97,"text":"a","state":0,"repeat":false}
//   {"code":1,"x":104,"y":52,"state":0}
// Text is UTF-8 with JSON escapes for quotes, backslashes and control characters.
#pragma once

#include "gr/keyboard.h"
#include "gr/mouse.h"

#include <cstdio>
#include <string>

inline std::string json_text(const uint16_t* units, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        const unsigned c = units[i];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | c >> 6);
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xE0 | c >> 12);
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

inline std::string key_event_json(const GrKeyEvent& e) {
    return "{\"code\":" + std::to_string(e.code) + ",\"keysym\":" + std::to_string(e.keysym) +
           ",\"text\":\"" + json_text(e.text, e.textCount) + "\",\"state\":" + std::to_string(e.state) +
           ",\"repeat\":" + (e.repeat ? "true" : "false") + "}";
}

// `state` is the keyboard's modifier state when the event is handed out (0 without a keyboard).
inline std::string pointer_event_json(const GrPointerEvent& e, uint32_t state) {
    return "{\"code\":" + std::to_string(e.code) + ",\"x\":" + std::to_string(e.x) +
           ",\"y\":" + std::to_string(e.y) + ",\"state\":" + std::to_string(state) + "}";
}
