// The file library never lets an exception out: an allocation that fails inside an operation
// becomes FO_MEMORY on the object and the operation's failure value.
#pragma once

#include <new>
#include <utility>

#include "files/file_object.h"

// A new T, or null when memory (or T's own construction) runs out.
template <typename T, typename... Args>
T* new_or_null(Args&&... args) noexcept {
    try {
        return new (std::nothrow) T(std::forward<Args>(args)...);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Runs body; a failed allocation inside sets FO_MEMORY on object and gives failure.
template <typename Result, typename Body>
Result memory_guard(file_object& object, Result failure, Body&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        object.error = FO_MEMORY;
        return failure;
    }
}
