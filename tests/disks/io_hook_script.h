// Answers the disk layer's error hook from a script while it lives, and records what was asked.
// The hook that was installed before comes back when the script goes.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "disks/disk_hooks.h"

class io_hook_script {
public:
    struct question {
        uint32_t disk;
        int op;
        uint64_t sector;
        bool operator==(const question&) const = default;
    };

    // Answers are taken in order; once they run out, `otherwise` answers.
    explicit io_hook_script(std::deque<int> answers = {}, int otherwise = IO_ABORT);
    ~io_hook_script();
    io_hook_script(const io_hook_script&) = delete;
    io_hook_script& operator=(const io_hook_script&) = delete;

    std::deque<int> answers;
    int otherwise;
    std::vector<question> asked;

private:
    static int answer(uint32_t disk, int op, uint64_t sector);
    io_error_hook_fn previous_;
    io_hook_script* outer_;
};
