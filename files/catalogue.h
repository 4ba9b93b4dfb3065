// The message catalogue: every user-visible text of the program, by number.
#pragma once

constexpr int MESSAGE_COUNT = 1571;

// Text n, UTF-16 and NUL-terminated; null (read as an empty text) before the catalogue is loaded
// or where the catalogue has none. A few entries hold 8-bit code-page names instead: read those
// through message_text_narrow.
extern const char16_t* message_texts[MESSAGE_COUNT];

// Entry n as an 8-bit text (entries 166, 294, 295, 296, 298 and 1468), or null.
const char* message_text_narrow(int n);
