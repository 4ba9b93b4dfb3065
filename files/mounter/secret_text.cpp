/*
 * Copies and wipes the secret's buffer: assignment and destruction both pass through clear(),
 * which overwrites before freeing.
 */
#include "files/mounter/secret_text.h"

#include <cstring>
#include <string.h>

void clear_memory(void* memory, size_t size) {
    if (memory && size) explicit_bzero(memory, size);
}

secret_text& secret_text::operator=(const secret_text& other) {
    if (this != &other) assign(other.view());
    return *this;
}

void secret_text::assign(std::string_view text) {
    std::unique_ptr<char[]> fresh(new char[text.size() + 1]);
    std::memcpy(fresh.get(), text.data(), text.size());
    fresh[text.size()] = 0;
    // Clearing after the copy lets text point into the old buffer, and a failed allocation keeps
    // the old secret.
    clear();
    bytes_ = std::move(fresh);
    size_ = text.size();
}

void secret_text::clear() {
    if (bytes_) clear_memory(bytes_.get(), size_ + 1);
    bytes_.reset();
    size_ = 0;
}
