#include "files/catalogue.h"

const char16_t* message_texts[MESSAGE_COUNT];

const char* message_text_narrow(int n) {
    if (n < 0 || n >= MESSAGE_COUNT) return nullptr;
    return reinterpret_cast<const char*>(message_texts[n]);
}
