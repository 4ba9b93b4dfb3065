// The random generator, sleeping, the dictionary hash, float classes, user and group names, mode
// strings and the process id.
#include "toolkit/fxutils.h"
#include "toolkit/fxwsyscalls.h"

#include <cerrno>
#include <cmath>
#include <ctime>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>
#include <vector>

// One linear congruential step modulo 2^32: the whole state is the caller's seed, so equal seeds
// replay equal sequences. Multiplier and increment are both odd, so the lowest bit flips on each
// call; take ranges from the high bits.
FXuint fxrandom(FXuint& seed) {
    seed = seed * 1664525u + 1013904223u;
    return seed;
}

void fxsleep(FXuint microseconds) {
    struct timespec wanted;
    // Splitting keeps tv_nsec below the 1000000000 that nanosleep requires: 2500000 becomes 2 s
    // and 500000000 ns.
    wanted.tv_sec = microseconds / 1000000u;
    wanted.tv_nsec = long(microseconds % 1000000u) * 1000;
    // A signal (the GUI thread's wake-up) only shortens the wait by what has passed.
    while (nanosleep(&wanted, &wanted) != 0 && errno == EINTR) {
    }
}

// Shift-and-add hash kept to 28 bits, so the next shift by 4 cannot overflow 32: "ab" gives 0x61,
// then 0x610 + 0x62 = 0x672. Null and empty text both give 0.
FXuint fxstrhash(const UChar* text) {
    FXuint h = 0;
    for (const UChar* p = text; p && *p; ++p) {
        h = (h << 4) + FXuint(*p);
        FXuint g = h & 0xF0000000u;
        // The shift is on a signed value: with bit 31 set, g = 0x80000000 folds in as 0xFFFFFF80,
        // flipping bits 7 to 27 as well. An unsigned shift would change the hashes.
        if (g) h ^= FXuint(FXint(g) >> 24);
        h &= 0x0FFFFFFFu;
    }
    return h;
}

namespace {

template <typename T> FXint float_class(T value) {
    // NaN compares false with everything, so its sign has to come from signbit.
    if (std::isnan(value)) return std::signbit(value) ? -2 : 2;
    if (std::isinf(value)) return value < 0 ? -1 : 1;
    return 0;
}

// Reads a password or group entry with the reentrant call, growing the buffer while it is too
// small; a name from the system's buffer never outlives this call.
template <typename Entry, typename Lookup>
FXWString entry_name(FXuint id, Lookup lookup, char* Entry::*name_field) {
    std::vector<char> buffer(1024);
    for (;;) {
        Entry entry;
        Entry* found = nullptr;
        int error = lookup(id, &entry, buffer.data(), buffer.size(), &found);
        // The buffer doubles from 1024 bytes up to 1 MiB; ERANGE at that size falls through to the
        // number.
        if (error == ERANGE && buffer.size() < (size_t(1) << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error == 0 && found && found->*name_field) return FXWString(found->*name_field);
        // An id without an entry, or a failed lookup, reads as its decimal number.
        return FXWString().format(L"%u", id);
    }
}

} // namespace

FXint fxfloatclass(FXfloat value) {
    return float_class(value);
}

FXint fxdoubleclass(FXdouble value) {
    return float_class(value);
}

FXWString fxusername(FXuint uid) {
    return entry_name<struct passwd>(
        uid, [](FXuint id, passwd* e, char* b, size_t n, passwd** r) { return getpwuid_r(id, e, b, n, r); },
        &passwd::pw_name);
}

FXWString fxgroupname(FXuint gid) {
    return entry_name<struct group>(
        gid, [](FXuint id, group* e, char* b, size_t n, group** r) { return getgrgid_r(id, e, b, n, r); },
        &group::gr_name);
}

FXWString fxmodestring(FXuint mode) {
    UChar type = u'?';
    // The type is a four-bit value, not separate flags: 0x6000 contains the bits of both 0x2000
    // and 0x4000, so it is compared whole.
    switch (mode & 0xF000) {
    case 0x1000:
        type = u'p';
        break;
    case 0x2000:
        type = u'c';
        break;
    case 0x4000:
        type = u'd';
        break;
    case 0x6000:
        type = u'b';
        break;
    case 0x8000:
        type = u'-';
        break;
    case 0xA000:
        type = u'l';
        break;
    case 0xC000:
        type = u's';
        break;
    default:
        break;
    }
    FXWString s;
    s.append(type);
    auto bit = [&](FXuint mask, UChar set) { s.append((mode & mask) ? set : u'-'); };
    // The special bit hides the execute bit: 0104755 gives "-rwsr-xr-x", 0100755 "-rwxr-xr-x".
    auto third = [&](FXuint special, UChar special_char, FXuint execute) {
        s.append((mode & special) ? special_char : (mode & execute) ? u'x' : u'-');
    };
    bit(0400, u'r');
    bit(0200, u'w');
    third(04000, u's', 0100);
    bit(040, u'r');
    bit(020, u'w');
    third(02000, u's', 010);
    bit(04, u'r');
    bit(02, u'w');
    third(01000, u't', 01);
    return s;
}

FXint fxmkdir(const FXWString& path, FXuint mode) {
    return fxwmkdir(path, mode) == 0 ? 0 : -1;
}

FXint fxgetpid() {
    return FXint(getpid());
}
