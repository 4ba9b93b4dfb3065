// A local file on an open descriptor. Made by posix_dir; deleting it closes the descriptor.
#pragma once

#include "files/file_object.h"

class posix_file : public rio_file {
public:
    // Takes ownership of the descriptor.
    explicit posix_file(int fd) : fd_(fd) {}
    ~posix_file() override;
    posix_file(const posix_file&) = delete;
    posix_file& operator=(const posix_file&) = delete;

    void read(void* buffer, uint32_t length, uint32_t& done) override;
    void write(const void* buffer, uint32_t length, uint32_t& done) override;
    void flush() override;
    void truncate(uint64_t length) override;
    uint64_t seek_set(int64_t offset) override;
    uint64_t seek_cur(int64_t offset) override;
    uint64_t seek_end(int64_t offset) override;

    int descriptor() const { return fd_; }

private:
    uint64_t seek(int64_t offset, int whence);
    int fd_;
};
