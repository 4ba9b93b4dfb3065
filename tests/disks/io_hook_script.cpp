/*
 * Keeps scripts as a stack: the constructor saves the installed hook and current script, the
 * destructor puts both back. Nested scripts must therefore go in reverse order of their creation.
 */
#include "tests/disks/io_hook_script.h"

namespace {
// The static hook receives no object and finds its script here.
io_hook_script* current = nullptr;
}

io_hook_script::io_hook_script(std::deque<int> a, int o) : answers(std::move(a)), otherwise(o) {
    outer_ = current;
    current = this;
    previous_ = set_io_error_hook(&io_hook_script::answer);
}

io_hook_script::~io_hook_script() {
    set_io_error_hook(previous_);
    current = outer_;
}

int io_hook_script::answer(uint32_t disk, int op, uint64_t sector) {
    io_hook_script* s = current;
    s->asked.push_back({disk, op, sector});
    if (s->answers.empty()) return s->otherwise;
    int a = s->answers.front();
    s->answers.pop_front();
    return a;
}
