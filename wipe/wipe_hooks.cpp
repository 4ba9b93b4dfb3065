/*
 * Keeps three process-wide hook pointers, each swapped and read atomically on its own, and
 * forwards calls to whichever function is installed at that moment.
 */
#include "wipe/wipe_hooks.h"

#include <atomic>

namespace {

// Atomic: the GUI thread installs hooks while a worker may be reading them.
std::atomic<wipe_cancel_hook_fn> cancel_hook{nullptr};
std::atomic<wipe_progress_hook_fn> progress_hook{nullptr};
std::atomic<wipe_pass_hook_fn> pass_hook{nullptr};

} // namespace

wipe_cancel_hook_fn get_wipe_cancel_hook() {
    return cancel_hook.load();
}

wipe_cancel_hook_fn set_wipe_cancel_hook(wipe_cancel_hook_fn hook) {
    // One atomic step, so the answer is exactly the hook this call replaced, even when two threads
    // install at once.
    return cancel_hook.exchange(hook);
}

wipe_progress_hook_fn get_wipe_progress_hook() {
    return progress_hook.load();
}

wipe_progress_hook_fn set_wipe_progress_hook(wipe_progress_hook_fn hook) {
    return progress_hook.exchange(hook);
}

wipe_pass_hook_fn get_wipe_pass_hook() {
    return pass_hook.load();
}

wipe_pass_hook_fn set_wipe_pass_hook(wipe_pass_hook_fn hook) {
    return pass_hook.exchange(hook);
}

bool call_wipe_cancel_hook() {
    // Loaded once: a second load for the call could find null after the test passed.
    wipe_cancel_hook_fn hook = cancel_hook.load();
    return hook ? hook() : false;
}

void call_wipe_progress_hook(uint64_t position, uint64_t total) {
    if (wipe_progress_hook_fn hook = progress_hook.load()) hook(position, total);
}

void call_wipe_pass_hook(int number, int count, bool verify) {
    // A hook replaced just after this load is still called, so it must stay callable past its
    // removal.
    if (wipe_pass_hook_fn hook = pass_hook.load()) hook(number, count, verify);
}
