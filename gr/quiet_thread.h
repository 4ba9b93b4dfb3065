// Threads of the layer that must never take a signal: the console-switch signal and the wake-up
// signal belong to the display's thread, so helper threads start with every signal blocked.
#pragma once

#include <csignal>
#include <pthread.h>
#include <thread>
#include <utility>

// Starts `thread` running `run`; false (and no thread) when it cannot be made.
template <class F> bool GrStartQuietThread(std::thread& thread, F&& run) {
    sigset_t all, saved;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &saved);
    bool started = true;
    try {
        thread = std::thread(std::forward<F>(run));
    } catch (...) {
        started = false;
    }
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    return started;
}
