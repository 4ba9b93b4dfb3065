// How a wipe run tells the engine's user interface how far it is and learns that the user wants it
// stopped. The disk-administration engine installs its own progress hook and its cancel query
// here; until something is installed, a run is never cancelled and reports to nobody.
//
// Questions about failed sectors and verify mismatches go through the disk layer's error hook
// (disks/disk_hooks.h), so one handler answers all of them.
//
// Each hook is a global function pointer with a getter and a setter; whoever installs one keeps the
// previous value and puts it back. Hooks are called on the thread that runs the wipe.
#pragma once

#include <cstdint>

// Nonzero when the user asked to stop. Polled after every block.
using wipe_cancel_hook_fn = bool (*)();
// Sectors done and sectors in all, over every repetition of every pass of the run.
using wipe_progress_hook_fn = void (*)(uint64_t position, uint64_t total);
// A pass begins: its number among the run's passes of its kind (1-based), how many passes of
// that kind the run makes, and whether it reads the range back (a check) or writes it. Write
// passes and checks are counted apart, as the user counts them ("pass 2 of 3", "the check").
using wipe_pass_hook_fn = void (*)(int number, int count, bool verify);

wipe_cancel_hook_fn get_wipe_cancel_hook();
wipe_cancel_hook_fn set_wipe_cancel_hook(wipe_cancel_hook_fn hook); // answers the previous hook
wipe_progress_hook_fn get_wipe_progress_hook();
wipe_progress_hook_fn set_wipe_progress_hook(wipe_progress_hook_fn hook);
wipe_pass_hook_fn get_wipe_pass_hook();
wipe_pass_hook_fn set_wipe_pass_hook(wipe_pass_hook_fn hook);

// False without a hook.
bool call_wipe_cancel_hook();
// Nothing without a hook.
void call_wipe_progress_hook(uint64_t position, uint64_t total);
void call_wipe_pass_hook(int number, int count, bool verify);
