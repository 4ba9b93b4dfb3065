// A password held only as long as it is needed: its bytes live in one buffer of its own, which is
// cleared before it is freed or replaced, and it is never copied into an ordinary string.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

class secret_text {
public:
    secret_text() = default;
    explicit secret_text(std::string_view text) { assign(text); }
    secret_text(const secret_text& other) { assign(other.view()); }
    secret_text& operator=(const secret_text& other);
    ~secret_text() { clear(); }

    void assign(std::string_view text);
    // Clears the bytes and forgets them.
    void clear();
    bool empty() const { return size_ == 0; }
    std::string_view view() const { return {bytes_.get(), size_}; }

private:
    std::unique_ptr<char[]> bytes_;
    size_t size_ = 0;
};

// Overwrites memory in a way the compiler may not leave out.
void clear_memory(void* memory, size_t size);
