/*
 * Default bodies for the file-object interfaces: optional operations refuse with FO_UNSUPPORTED,
 * and the writable-directory calls reuse the reading ones, then cast the result to its writable
 * side.
 */
#include "files/file_object.h"

void file_object::control(const void*) {
    fail(FO_UNSUPPORTED);
}

uint64_t raccess_file::size() {
    uint64_t here = seek_cur(0);
    uint64_t end = seek_end(0);
    seek_set(int64_t(here));
    return end;
}

void i_dir::volume_space(uint64_t& total, uint64_t& free, uint64_t& available) {
    total = free = available = 0;
    fail(FO_UNSUPPORTED);
}

void i_dir::volume_label(char16_t* buffer, uint32_t capacity) {
    if (capacity != 0) buffer[0] = 0;
    fail(FO_UNSUPPORTED);
}

ro_dir* rio_dir::open_dir_w(const char16_t* name) {
    si_dir* d = open_dir(name);
    if (!d) return nullptr;
    if (auto w = dynamic_cast<ro_dir*>(d)) return w;
    delete d;
    return nullptr;
}

ro_dir* rio_dir::open_parent_w(const char16_t*& path) {
    const char16_t* p = path;
    si_dir* d = open_parent(p);
    if (!d) return nullptr;
    if (auto w = dynamic_cast<ro_dir*>(d)) {
        // The caller's path moves only on success; after a null result it still holds the whole
        // path.
        path = p;
        return w;
    }
    delete d;
    return nullptr;
}

o_dir* rio_dir::openWritable() {
    return open_dir_w(u".");
}
