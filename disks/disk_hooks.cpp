/*
 * Keeps one process-wide slot per hook, null until a handler is installed; the setters swap a
 * slot's pointer, and the call functions read it and either run the handler on the calling thread
 * or fall back to a default.
 */
#include "disks/disk_hooks.h"

#include <atomic>

namespace {
std::atomic<io_error_hook_fn> io_error_hook{nullptr};
std::atomic<volume_locked_hook_fn> volume_locked_hook{nullptr};
std::atomic<disk_progress_hook_fn> disk_progress_hook{nullptr};
std::atomic<volume_changed_hook_fn> volume_changed_hook{nullptr};
} // namespace

io_error_hook_fn get_io_error_hook() {
    return io_error_hook.load();
}
io_error_hook_fn set_io_error_hook(io_error_hook_fn hook) {
    // The swap is one atomic step, so two threads installing at once each get back the handler
    // they really displaced; null uninstalls.
    return io_error_hook.exchange(hook);
}
volume_locked_hook_fn get_volume_locked_hook() {
    return volume_locked_hook.load();
}
volume_locked_hook_fn set_volume_locked_hook(volume_locked_hook_fn hook) {
    return volume_locked_hook.exchange(hook);
}
disk_progress_hook_fn get_disk_progress_hook() {
    return disk_progress_hook.load();
}
disk_progress_hook_fn set_disk_progress_hook(disk_progress_hook_fn hook) {
    return disk_progress_hook.exchange(hook);
}
volume_changed_hook_fn get_volume_changed_hook() {
    return volume_changed_hook.load();
}
volume_changed_hook_fn set_volume_changed_hook(volume_changed_hook_fn hook) {
    return volume_changed_hook.exchange(hook);
}

int call_io_error_hook(uint32_t disk_id, int operation, uint64_t sector) {
    // Read once, so the test and the call use the same pointer even if another thread clears the
    // slot in between. A replaced handler may therefore still be entered after its setter
    // returned, and must stay callable.
    io_error_hook_fn hook = io_error_hook.load();
    return hook ? hook(disk_id, operation, sector) : IO_ABORT;
}

int call_volume_locked_hook(void* caller, uint32_t volume_id, const char16_t* description) {
    volume_locked_hook_fn hook = volume_locked_hook.load();
    return hook ? hook(caller, volume_id, description) : 1;
}

void call_disk_progress_hook(void* object, uint64_t done, uint64_t total) {
    if (disk_progress_hook_fn hook = disk_progress_hook.load()) hook(object, done, total);
}

void call_volume_changed_hook(uint64_t value) {
    // With an empty slot the value is dropped, not queued for a handler installed later.
    if (volume_changed_hook_fn hook = volume_changed_hook.load()) hook(value);
}
