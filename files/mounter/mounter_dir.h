// The directory tree the file browser sees: the drive letters and "net" at its root, a drive's
// directories inside the mounted partition, floppy, removable disk or CD-ROM, and under "net" the
// workgroups, hosts and shares of the network.
//
// A mounter_dir speaks Windows-style paths ("C:\dir\file", "\\HOST\SHARE\file") and wraps a local
// directory under "/mnt": each operation translates its names into paths under "/mnt", makes sure
// the drive or share concerned is mounted (for writing when it writes), and hands the work to the
// wrapped directory. Nothing it is given can name a place outside "/mnt". Its paths are the tree's
// ("/mnt/..."); the wrapped directories lie where the machine holds that root (mount_root_path).
#pragma once

#include <cstdint>
#include <string>

#include "files/windows_dir.h"

// The command records of control: a 32-bit four-character code, then its arguments.
constexpr uint32_t MOUNTER_SET_PASSWORD = 0x44575053; // "SPWD": user name, password
constexpr uint32_t MOUNTER_RELEASE = 0x544E4D44;      // "DMNT": release a floppy or removable disk

struct mounter_password_command {
    uint32_t code = MOUNTER_SET_PASSWORD;
    const char16_t* user_name = nullptr;
    const char16_t* password = nullptr;
};

class mounter_dir : public windows_dir {
public:
    class iterator;
    class drive_iterator;
    class workgroup_iterator;
    class host_iterator;
    class share_iterator;

    // Takes ownership of the wrapped directory (a directory under "/mnt"); null, with the wrapped
    // directory destroyed, when memory runs out.
    static mounter_dir* wrap(rio_dir* wrapped);
    explicit mounter_dir(rio_dir* wrapped);
    ~mounter_dir() override;

    si_file* open_file(const char16_t* name) override;
    si_file* open_file(i_dir::iterator* it) override;
    si_dir* open_dir(const char16_t* name) override;
    si_dir* open_dir(i_dir::iterator* it) override;
    i_dir::iterator* iterate() override;
    i_dir::iterator* find(const char16_t* name) override;
    i_dir::iterator* find(const i_dir::identifier* id) override;
    i_dir::iterator* self() override;
    int relation(i_dir* other) override;
    int compare(const i_dir::identifier* a, const i_dir::identifier* b) override;
    int32_t volume_kind() override;
    void volume_space(uint64_t& total, uint64_t& free, uint64_t& available) override;
    void volume_label(char16_t* buffer, uint32_t capacity) override;

    ro_file* open_file_w(const char16_t* name) override;
    ro_file* open_file_w(i_dir::iterator* it) override;
    rio_file* open_file_rw(const char16_t* name) override;
    rio_file* open_file_rw(i_dir::iterator* it) override;
    ro_file* create_file(const char16_t* name) override;
    ro_file* create_new_file(const char16_t* name) override;
    bool remove_file(const char16_t* name) override;
    bool rename(const char16_t* old_name, const char16_t* new_name) override;
    bool rename_new(const char16_t* old_name, const char16_t* new_name) override;
    bool make_dir(const char16_t* name) override;
    bool remove_dir(const char16_t* name) override;
    void control(const void* record) override;

    // The wrapped directory's path: "/mnt/" and the rest, ending with '/'.
    const std::u16string& own_path() const { return own_path_; }

private:
    friend bool translate_path(mounter_dir* dir, std::u16string& out, const char16_t* name);
    // Takes over the wrapped directory's error and clears it there.
    void take_error();
    // mount_for_path with its outcome as this directory's error; true on success.
    bool mount(const std::u16string& path, bool for_write);
    i_dir::iterator* wrap_iterator(i_dir::iterator* wrapped, const std::u16string& path);
    // Translates a file name, mounts it and answers the path, or sets failure and answers false.
    bool prepare_file(const char16_t* name, bool for_write, int32_t failure, std::u16string& path);
    template <typename Result, typename Call>
    Result on_iterator(i_dir::iterator* it, bool for_write, Call&& call);
    template <typename Call>
    bool change(const char16_t* name, int32_t failure, Call&& call);
    // rename and rename_new: both names on one drive, mounted for writing.
    bool rename_with(const char16_t* old_name, const char16_t* new_name, bool only_new);

    rio_dir* wrapped_;
    std::u16string own_path_;
};

// The one root of the tree, on "/mnt" (under WIPER_SYSROOT when set); made on first use and never
// destroyed.
mounter_dir* mounter_root();

// A Windows-style name taken from dir's location, as a path under "/mnt" ending with '/'; false for
// a name that names nothing there. Throws file_error for a reserved device name.
bool translate_path(mounter_dir* dir, std::u16string& out, const char16_t* name);
// As translate_path, for a file: without the trailing '/', and inside a drive or a share.
bool translate_name(mounter_dir* dir, std::u16string& out, const char16_t* name);

// A wrapped listing: forwards every query while no error is set, then takes over the wrapped
// iterator's error.
class mounter_dir::iterator : public i_dir::iterator {
public:
    explicit iterator(i_dir::iterator* wrapped);
    ~iterator() override;

    void next() override;
    i_dir::identifier* identifier() override;
    const char16_t* name() override;
    const char16_t* display_name() override;
    uint64_t size() override;
    uint64_t allocated_size() override;
    int32_t kind() override;
    int64_t modification_time() override;
    int64_t change_time() override;
    int64_t access_time() override;
    int32_t mode() override;
    bool hidden() override;
    int32_t uid() override;
    int32_t gid() override;
    bool hasChildren() override;
    uint32_t link_count() override;

    i_dir::iterator* wrapped() const { return wrapped_; }

private:
    template <typename Result, typename Call>
    Result forward(Result none, Call&& call);

    i_dir::iterator* wrapped_;
};

// Entries of the root: drive letters and "net".
class mounter_dir::drive_iterator : public mounter_dir::iterator {
public:
    using iterator::iterator;
    int32_t kind() override;
};

class mounter_dir::workgroup_iterator : public mounter_dir::iterator {
public:
    using iterator::iterator;
    int32_t kind() override { return KIND_WORKGROUP; }
};

class mounter_dir::host_iterator : public mounter_dir::iterator {
public:
    using iterator::iterator;
    int32_t kind() override { return KIND_HOST; }
};

class mounter_dir::share_iterator : public mounter_dir::iterator {
public:
    using iterator::iterator;
    int32_t kind() override { return KIND_SHARE; }
};
