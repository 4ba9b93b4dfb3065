// A readable random-access file in memory for the zip and resource tests, with one fault to
// inject: reads that touch bytes at or past fail_from fail with FO_READ.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "files/file_object.h"

class memory_file : public ri_file {
public:
    explicit memory_file(std::string bytes = {}) : data(std::move(bytes)) {}

    std::string data;
    uint64_t position = 0;
    uint64_t fail_from = UINT64_MAX;
    int reads = 0;

    void read(void* buffer, uint32_t length, uint32_t& done) override {
        done = 0;
        if (error || length == 0) return;
        ++reads;
        if (position + length > fail_from) {
            fail(FO_READ);
            return;
        }
        uint64_t n = position < data.size() ? std::min<uint64_t>(length, data.size() - position) : 0;
        std::memcpy(buffer, data.data() + position, n);
        position += n;
        done = uint32_t(n);
    }
    uint64_t seek_set(int64_t offset) override {
        if (offset < 0) {
            fail(FO_SEEK);
            return 0;
        }
        return position = uint64_t(offset);
    }
    uint64_t seek_cur(int64_t offset) override { return seek_set(int64_t(position) + offset); }
    uint64_t seek_end(int64_t offset) override { return seek_set(int64_t(data.size()) + offset); }
};
