// Memory helpers on the address of a pointer: the toolkit hands blocks between objects this way.
#include "toolkit/fxutils.h"

#include <cstdlib>
#include <cstring>

FXbool fxmalloc(void** pointer, size_t size) {
    *pointer = std::malloc(size);
    return *pointer ? TRUE : FALSE;
}

FXbool fxcalloc(void** pointer, size_t size) {
    *pointer = std::calloc(size, 1);
    return *pointer ? TRUE : FALSE;
}

FXbool fxresize(void** pointer, size_t size) {
    if (size == 0) {
        std::free(*pointer);
        *pointer = nullptr;
        return TRUE;
    }
    void* moved = std::realloc(*pointer, size);
    if (!moved) return FALSE;
    *pointer = moved;
    return TRUE;
}

FXbool fxmemdup(void** pointer, size_t size, const void* source) {
    *pointer = nullptr;
    if (!source) return FALSE;
    // malloc(0) may answer null; a copy of nothing is still a copy.
    void* copy = std::malloc(size ? size : 1);
    if (!copy) return FALSE;
    if (size) std::memcpy(copy, source, size);
    *pointer = copy;
    return TRUE;
}

void fxfree(void** pointer) {
    if (*pointer) {
        std::free(*pointer);
        *pointer = nullptr;
    }
}

UChar* fxstrdup(const UChar* text) {
    if (!text) return nullptr;
    size_t length = 0;
    while (text[length])
        ++length;
    UChar* copy = nullptr;
    if (!fxmemdup(&copy, (length + 1) * sizeof(UChar), text)) return nullptr;
    return copy;
}
