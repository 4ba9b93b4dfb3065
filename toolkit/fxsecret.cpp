/*
 * Overwrites string buffers in place and refills them: fxdeepcopy goes through fxsetsecret, which
 * wipes the old units before it asks for a buffer that may have to move.
 */
#include "toolkit/fxsecret.h"

#include <cstring>
#include <string.h>

void fxwipe(UChar* units, size_t count) {
    if (units && count) explicit_bzero(units, count * sizeof(UChar));
}

void fxwipe(FXWString& text) {
    // A bogus string has no buffer to open; remove() makes it a valid empty one.
    if (text.isBogus()) {
        text.remove();
        return;
    }
    int32_t capacity = text.getCapacity();
    UChar* buffer = text.getBuffer(capacity);
    if (!buffer) {
        text.remove();
        return;
    }
    fxwipe(buffer, size_t(capacity));
    // Closes the getBuffer above; until then the string cannot be used.
    text.releaseBuffer(0);
}

void fxsetsecret(FXWString& text, const UChar* units, FXint length) {
    // A null pointer or a negative length gives the empty text, still after the wipe.
    if (!units || length < 0) length = 0;
    fxwipe(text);
    // Room for a terminating zero as well, so a later getTerminatedBuffer stays in place.
    UChar* buffer = text.getBuffer(length + 1);
    if (!buffer) {
        text.remove();
        return;
    }
    if (length) std::memcpy(buffer, units, size_t(length) * sizeof(UChar));
    text.releaseBuffer(length);
}

FXWString fxdeepcopy(const FXWString& text) {
    FXWString copy;
    fxsetsecret(copy, text.getBuffer(), text.length());
    return copy;
}
