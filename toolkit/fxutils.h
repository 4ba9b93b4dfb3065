// The toolkit's small shared services: diagnostics, memory helpers on the address of a pointer,
// the random generator, sleeping, the dictionary hash, hot keys and accelerators, key symbols,
// colours, float classes and a few user and file helpers.
#pragma once

#include "toolkit/FXWString.h"
#include "toolkit/fxdefs.h"

#include <sys/types.h>

// ---------------------------------------------------------------------------------------------
// Diagnostics: printf-style 8-bit formats written to the error stream exactly as formatted.
//
// fxerror is for the toolkit's own programming errors only (a null object where one is required, a
// resource used before it is created): it closes the display, prints and aborts. Anything that
// what the user types, loads or chooses can bring about is reported with fxwarning and the
// operation fails instead.

[[noreturn]] void fxerror(const char* format, ...) __attribute__((format(printf, 1, 2)));
void fxwarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void fxmessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Prints only when level is below the trace level.
void fxtrace(FXuint level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Closes the display and aborts without a message.
[[noreturn]] void fxterminate();

// The threshold of fxtrace (0 at start: nothing prints); set from "-tracelevel".
FXuint fxgettracelevel();
void fxsettracelevel(FXuint level);

// What the display offers the toolkit's utilities. The display installs these when it opens and
// removes them when it closes, so the toolkit needs no display to be present.
struct FXDisplayServices {
    // Puts the text console back; fxerror and fxterminate call it before they print.
    void (*close_display)() = nullptr;
    // The key symbol that types a (lower-cased) character on the keyboard, 0 when none; null when
    // there is no keyboard device.
    FXuint (*keysym_for_char)(FXuint character) = nullptr;
};
void fxsetdisplayservices(const FXDisplayServices& services);
const FXDisplayServices& fxdisplayservices();

// ---------------------------------------------------------------------------------------------
// Memory: each helper takes the address of the pointer, reports failure by FALSE and never prints.
// Blocks come from malloc; fxfree releases them and clears the pointer.

FXbool fxmalloc(void** pointer, size_t size);
FXbool fxcalloc(void** pointer, size_t size);
// On failure (size not 0) the pointer keeps the old block; size 0 frees it and leaves null.
FXbool fxresize(void** pointer, size_t size);
FXbool fxmemdup(void** pointer, size_t size, const void* source);
void fxfree(void** pointer);
// A copy of a terminated UTF-16 text, freed with fxfree; null for a null text or when memory
// runs out.
UChar* fxstrdup(const UChar* text);

template <typename T> FXbool fxmalloc(T** pointer, size_t size) {
    return fxmalloc(reinterpret_cast<void**>(pointer), size);
}
template <typename T> FXbool fxcalloc(T** pointer, size_t size) {
    return fxcalloc(reinterpret_cast<void**>(pointer), size);
}
template <typename T> FXbool fxresize(T** pointer, size_t size) {
    return fxresize(reinterpret_cast<void**>(pointer), size);
}
template <typename T> FXbool fxmemdup(T** pointer, size_t size, const void* source) {
    return fxmemdup(reinterpret_cast<void**>(pointer), size, source);
}
template <typename T> void fxfree(T** pointer) {
    fxfree(reinterpret_cast<void**>(pointer));
}

// ---------------------------------------------------------------------------------------------
// Numbers, time and hashing

// Linear congruential step: seed = seed * 1664525 + 1013904223; returns the new seed.
FXuint fxrandom(FXuint& seed);
void fxsleep(FXuint microseconds);
// The 28-bit hash of the dictionaries over the units of a terminated text (null: 0).
FXuint fxstrhash(const UChar* text);

// 0 finite; 1 / -1 positive / negative infinity; 2 / -2 NaN with the sign bit clear / set.
FXint fxfloatclass(FXfloat value);
FXint fxdoubleclass(FXdouble value);

// ---------------------------------------------------------------------------------------------
// Hot keys and key symbols

// An accelerator text such as "Ctrl+S", "Alt-F4" or "shift ctl a": modifiers << 16 | key symbol;
// 0 when the text holds no key.
FXHotKey fxparseaccel(const FXWString& text);
// The hot key a label marks with '&' ("&File"), with the alt modifier; 0 when the label has none
// or there is no keyboard device.
FXHotKey fxparsehotkey(const FXWString& label);
// Index of the '&' that marks the hot key, -1 when none ("&&" is a literal '&'; a tab ends the
// search).
FXint fxfindhotkey(const FXWString& label);
// The label as it is shown: the marking '&' removed and every "&&" made one '&'.
FXWString fxstriphotkey(const FXWString& label);
// The character a key symbol types in the given key state as one UTF-16 unit; 0 when none.
UChar fxkeysymchar(FXuint keysym, FXuint state);

// ---------------------------------------------------------------------------------------------
// Colours

FXColor makeHiliteColor(FXColor color);
FXColor makeShadowColor(FXColor color);
// Hue in degrees 0..360; saturation, value and the channels 0..1.
void fxrgb_to_hsv(FXfloat& h, FXfloat& s, FXfloat& v, FXfloat r, FXfloat g, FXfloat b);
void fxhsv_to_rgb(FXfloat& r, FXfloat& g, FXfloat& b, FXfloat h, FXfloat s, FXfloat v);

// ---------------------------------------------------------------------------------------------
// Users, files and the process

// The login name of a user id, or the id in decimal (never negative) when the system has no entry.
FXWString fxusername(FXuint uid);
FXWString fxgroupname(FXuint gid);
// Ten characters such as "drwxr-xr-x".
FXWString fxmodestring(FXuint mode);
// mkdir of the path; 0 on success, -1 on failure.
FXint fxmkdir(const FXWString& path, FXuint mode);
FXint fxgetpid();
