// Texts that may hold a secret (what is typed into a password field) are kept in buffers that no
// other string shares, and every such buffer is overwritten with zeros before its memory goes back
// to the allocator. ICU strings share heap buffers between copies and free them without clearing,
// so plain copies and assignments would leave the secret behind in freed memory.
#pragma once

#include "toolkit/FXWString.h"

#include <cstddef>

// Zeros count units, in a way the compiler keeps.
void fxwipe(UChar* units, size_t count);
// Zeros the string's whole buffer (its capacity, not only its length) and empties it; the
// allocation stays with the string. The buffer must not be shared with another string.
void fxwipe(FXWString& text);
// Replaces the text with a copy of the units, in a buffer of the text's own: the old buffer is
// wiped first, and a buffer that has to grow is only given up after the wipe.
void fxsetsecret(FXWString& text, const UChar* units, FXint length);
// A copy that shares no buffer with the original.
FXWString fxdeepcopy(const FXWString& text);

// A scratch string that is wiped when it goes; built as an unshared copy with room for a
// terminating zero, so terminated() never has to move it.
class FXSecretString : public FXWString {
public:
    FXSecretString() = default;
    explicit FXSecretString(const FXWString& text) { fxsetsecret(*this, text.getBuffer(), text.length()); }
    FXSecretString(const UChar* units, FXint length) { fxsetsecret(*this, units, length); }
    ~FXSecretString() { fxwipe(*this); }
    FXSecretString(const FXSecretString&) = delete;
    FXSecretString& operator=(const FXSecretString&) = delete;
    // The units followed by a zero unit.
    const UChar* terminated() { return getTerminatedBuffer(); }
};
