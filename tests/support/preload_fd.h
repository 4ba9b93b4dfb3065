// For test doubles loaded with LD_PRELOAD: whether a descriptor is the one file a test named in an
// environment variable, by the path the kernel gives the descriptor (so a relative or linked name
// the program used still matches). Header-only: a preloaded double links nothing of the tests.
#pragma once

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

inline bool preload_fd_is_named_file(int fd, const char* variable) {
    const char* wanted = getenv(variable);
    if (!wanted) return false;
    char link[64], path[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0) return false;
    path[n] = 0;
    return strcmp(path, wanted) == 0;
}
