// The disk layer's four hooks: how sector I/O asks the user interface what to do about a failed
// sector, and how volume locking and volume changes are reported.
//
// Each hook is a global function pointer with a getter and a setter. Whoever installs one keeps the
// value the getter gave and restores it when it removes its own. The hooks are called on the thread
// that does the I/O (the worker thread during a run); a handler that touches the user interface
// takes the GUI lock itself. The pointers are atomic because the GUI thread installs them while a
// worker may be calling them.
#pragma once

#include <cstdint>

// Operations of a disk's sector I/O, also the operation named to the error hook.
constexpr int DISK_READ = 2;
constexpr int DISK_WRITE = 3;
constexpr int DISK_VERIFY = 4; // a verify pass found other bytes than were written (wipe engine)
constexpr int DISK_FLUSH = 5;

// Answers of the error hook.
constexpr int IO_ABORT = 1;      // stop the request; it fails
constexpr int IO_IGNORE = 2;     // skip this sector
constexpr int IO_IGNORE_ALL = 3; // skip this sector and every later failure on this disk in this run
constexpr int IO_RETRY = 5;      // try the same sector again

// (disk id, operation, sector) -> answer. Without a hook every failure aborts.
using io_error_hook_fn = int (*)(uint32_t disk_id, int operation, uint64_t sector);
// (caller object, volume id, description) -> answer: 1 fail, 3 go on without the lock and stop
// asking, 4 force, 5 retry, 6 force unmount and retry. Without a hook: 1.
using volume_locked_hook_fn = int (*)(void* caller, uint32_t volume_id, const char16_t* description);
// (object, done, total): progress of a long disk-layer step. Without a hook: nothing.
using disk_progress_hook_fn = void (*)(void* object, uint64_t done, uint64_t total);
// (opaque value): a volume appeared, changed or went. Without a hook: nothing.
using volume_changed_hook_fn = void (*)(uint64_t value);

io_error_hook_fn get_io_error_hook();
io_error_hook_fn set_io_error_hook(io_error_hook_fn hook); // answers the previous hook
volume_locked_hook_fn get_volume_locked_hook();
volume_locked_hook_fn set_volume_locked_hook(volume_locked_hook_fn hook);
disk_progress_hook_fn get_disk_progress_hook();
disk_progress_hook_fn set_disk_progress_hook(disk_progress_hook_fn hook);
volume_changed_hook_fn get_volume_changed_hook();
volume_changed_hook_fn set_volume_changed_hook(volume_changed_hook_fn hook);

// Callers use these; each applies the default when no hook is installed.
int call_io_error_hook(uint32_t disk_id, int operation, uint64_t sector);
int call_volume_locked_hook(void* caller, uint32_t volume_id, const char16_t* description);
void call_disk_progress_hook(void* object, uint64_t done, uint64_t total);
void call_volume_changed_hook(uint64_t value);
