// Diagnostics on the error stream, and the display services the utilities rely on.
#include "toolkit/fxutils.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

// Atomic, so threads may read and change the level without a lock.
std::atomic<FXuint> trace_level{0};

// The static is built on the first call, so even a start-up initialiser elsewhere can install or
// read services.
FXDisplayServices& services() {
    static FXDisplayServices installed;
    return installed;
}

// The test makes this a no-op until a closing service has been installed.
void close_display() {
    if (services().close_display) services().close_display();
}

} // namespace

void fxsetdisplayservices(const FXDisplayServices& replacement) {
    services() = replacement;
}

const FXDisplayServices& fxdisplayservices() {
    return services();
}

FXuint fxgettracelevel() {
    return trace_level.load();
}

void fxsettracelevel(FXuint level) {
    trace_level.store(level);
}

void fxerror(const char* format, ...) {
    // The console must be readable again before the message is worth printing.
    close_display();
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    // abort() need not flush the streams, so the message is pushed out first.
    std::fflush(stderr);
    std::abort();
}

void fxwarning(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
}

void fxmessage(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
}

// The comparison is strict: at the starting level 0 nothing is printed, and a message of level 1
// appears only once the trace level is 2 or more.
void fxtrace(FXuint level, const char* format, ...) {
    if (!(level < trace_level.load())) return;
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
}

void fxterminate() {
    close_display();
    std::abort();
}
