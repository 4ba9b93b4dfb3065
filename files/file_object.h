// File objects: one set of interfaces over every kind of storage the program reads or writes
// (local files and directories, zip members, mounted drives, network shares).
//
// Nothing here throws. Every object carries a sticky error code: files stop transferring once it is
// set until the owner clears it; directories set it to the outcome of each open, find or iterate;
// iterators stop moving once it is set (2 is the normal end of a listing). A caller that needs
// exactly n bytes makes one read and, when fewer arrive and no error is set, sets FO_SHORT itself.
//
// Every object an operation returns is new and belongs to the caller, who deletes it.
// Names are NUL-terminated UTF-16 texts; sizes and positions are 64-bit.
#pragma once

#include <cstdint>

// The sticky error codes.
constexpr int32_t FO_OK = 0;
constexpr int32_t FO_READ = 1;         // read or system call failed; iterator asked about no entry
constexpr int32_t FO_SHORT = 2;        // short transfer, or end of entries
constexpr int32_t FO_WRITE = 3;        // write, flush or truncate failed
constexpr int32_t FO_SEEK = 5;         // seek failed
constexpr int32_t FO_MEMORY = 6;       // out of memory; a name that does not convert to the code page
constexpr int32_t FO_NOT_FOUND = 7;    // open, opendir or find failed
constexpr int32_t FO_DELETE = 8;       // unlink or rmdir failed
constexpr int32_t FO_RENAME = 9;       // rename failed
constexpr int32_t FO_CREATE = 10;      // cannot create; reserved device name
constexpr int32_t FO_MOUNT = 11;       // mount or network-share helper failed
constexpr int32_t FO_NOT_WRITABLE = 12;// the drive cannot be made writable
constexpr int32_t FO_FORMAT = 13;      // bad format (zip archives)
constexpr int32_t FO_UNSUPPORTED = 14; // operation not supported
constexpr int32_t FO_CANCELLED = 15;   // cancelled by the user
constexpr int32_t FO_RELEASE = 16;     // the mount of an exchanged medium cannot be released
constexpr int32_t FO_NO_SPACE = 17;    // write or flush failed: the medium is full (or the quota spent)

// Entry kinds answered by i_dir::iterator::kind.
constexpr int32_t KIND_FILE = 0;
constexpr int32_t KIND_CHAR_DEVICE = 1;
constexpr int32_t KIND_BLOCK_DEVICE = 2;
constexpr int32_t KIND_FIFO = 3;
constexpr int32_t KIND_SOCKET = 4;
constexpr int32_t KIND_SYMLINK = 5;
constexpr int32_t KIND_DIRECTORY = 7;
constexpr int32_t KIND_FLOPPY = 8;
constexpr int32_t KIND_REMOVABLE = 9;
constexpr int32_t KIND_HD_PARTITION = 10;
constexpr int32_t KIND_NETWORK_VOLUME = 11;
constexpr int32_t KIND_CDROM = 12;
constexpr int32_t KIND_UNKNOWN_VOLUME = 15;
constexpr int32_t KIND_DRIVE_ROOT = 16;
constexpr int32_t KIND_NETWORK_ROOT = 17;
constexpr int32_t KIND_WORKGROUP = 18;
constexpr int32_t KIND_HOST = 19;
constexpr int32_t KIND_SHARE = 20;

class file_object {
public:
    int32_t error = FO_OK;

    virtual ~file_object() = default;
    // Carries out a command record that begins with a 32-bit four-character code. Objects that
    // take no commands refuse with FO_UNSUPPORTED, unless an error is already set.
    virtual void control(const void* record);

protected:
    // Sets the code only when none is set yet: the first failure sticks.
    void fail(int32_t code) {
        if (error == FO_OK) error = code;
    }
};

class i_file : public virtual file_object {
public:
    // Reads up to length bytes; done is the count, 0 at the end of the data or on failure.
    // Does nothing (done 0, buffer untouched) while the error is set.
    virtual void read(void* buffer, uint32_t length, uint32_t& done) = 0;
};

class o_file : public virtual file_object {
public:
    virtual void write(const void* buffer, uint32_t length, uint32_t& done) = 0;
    virtual void flush() {}
};

class sized_file {
public:
    virtual uint64_t rewind() = 0;
    virtual uint64_t size() = 0;

protected:
    virtual ~sized_file() = default;
};

class si_file : public i_file, public virtual sized_file {};

class raccess_file : public virtual sized_file {
public:
    uint64_t rewind() override { return seek_set(0); }
    // The total size; the position is left where it was.
    uint64_t size() override;
    // Each returns the new position from the start, or 0 on failure (FO_SEEK). Seeks run
    // whatever the error code.
    virtual uint64_t seek_set(int64_t offset) = 0;
    virtual uint64_t seek_cur(int64_t offset) = 0;
    virtual uint64_t seek_end(int64_t offset) = 0;
};

class ri_file : public si_file, public virtual raccess_file {};

class ro_file : public o_file, public virtual raccess_file {
public:
    virtual void truncate(uint64_t length) = 0;
};

class rio_file : public ri_file, public ro_file {};

class si_dir;
class o_dir;
class ro_dir;

class i_dir : public virtual file_object {
public:
    class iterator;
    class identifier;

    virtual si_file* open_file(const char16_t* name) = 0;
    virtual si_file* open_file(iterator* it) = 0;
    virtual si_dir* open_dir(const char16_t* name) = 0;
    virtual si_dir* open_dir(iterator* it) = 0;
    // For a path with separators, opens the directory that holds its last component and moves
    // path to that component; without a separator, opens this directory itself.
    virtual si_dir* open_parent(const char16_t*& path) = 0;
    // A writable handle on this same directory, or null where the directory cannot be written.
    // Savers treat null as a failed save.
    virtual o_dir* openWritable() { return nullptr; }
    virtual si_dir* reopen() { return nullptr; }
    virtual iterator* iterate() = 0;
    virtual iterator* find(const char16_t* name) = 0;
    virtual iterator* find(const identifier* id) = 0;
    virtual iterator* self() = 0;
    // Owned by the directory.
    virtual const char16_t* display_name() { return nullptr; }
    // 0 the same directory, 1 the other lies inside this one, 2 unrelated.
    virtual int relation(i_dir* other) = 0;
    virtual int compare(const identifier* a, const identifier* b) = 0;
    virtual bool entryFlag(const identifier* id, int flag) { return false; }
    virtual int32_t volume_kind() { return KIND_UNKNOWN_VOLUME; }
    virtual void volume_space(uint64_t& total, uint64_t& free, uint64_t& available);
    virtual void volume_label(char16_t* buffer, uint32_t capacity);
    virtual bool is_separator(char16_t c) { return c == u'/' || c == u'\\'; }
    virtual char16_t separator() { return u'\\'; }
};

class si_dir : public i_dir {};
class ri_dir : public si_dir {};

class o_dir : public virtual file_object {
public:
    // Opens an existing file for writing: no create, no truncate.
    virtual ro_file* open_file_w(const char16_t* name) = 0;
    // Creates the file, or empties an existing one.
    virtual ro_file* create_file(const char16_t* name) = 0;
    // Creates the file only where no entry of that name exists (a link, even a dangling one,
    // counts): FO_CREATE otherwise, and nothing there is touched. For a file meant to be new.
    virtual ro_file* create_new_file(const char16_t* name) {
        error = FO_UNSUPPORTED;
        return nullptr;
    }
    // Each sets the error to the outcome and answers whether it succeeded.
    virtual bool remove_file(const char16_t* name) = 0;
    virtual bool rename(const char16_t* old_name, const char16_t* new_name) = 0;
    // Renames only where no entry has the new name (a link, even a dangling one, counts): FO_RENAME
    // otherwise, and what is there is not touched. For putting a file meant to be new in place.
    virtual bool rename_new(const char16_t* old_name, const char16_t* new_name) {
        error = FO_UNSUPPORTED;
        return false;
    }
    virtual bool make_dir(const char16_t* name) = 0;
    virtual bool remove_dir(const char16_t* name) = 0;
    virtual ro_dir* open_dir_w(const char16_t* name) = 0;
    virtual ro_dir* open_parent_w(const char16_t*& path) = 0;
};

class ro_dir : public o_dir {};

class rio_dir : public ri_dir, public ro_dir {
public:
    virtual ro_file* open_file_w(i_dir::iterator* it) = 0;
    virtual rio_file* open_file_rw(const char16_t* name) = 0;
    virtual rio_file* open_file_rw(i_dir::iterator* it) = 0;
    ro_file* open_file_w(const char16_t* name) override = 0;
    ro_dir* open_dir_w(const char16_t* name) override;
    ro_dir* open_parent_w(const char16_t*& path) override;
    si_dir* reopen() override { return open_dir(u"."); }
    o_dir* openWritable() override;
};

class i_dir::identifier {
public:
    virtual ~identifier() = default;
    virtual identifier* clone() const = 0;
};

class i_dir::iterator : public virtual file_object {
public:
    // Moves to the following entry; past the last one sets FO_SHORT.
    virtual void next() = 0;
    virtual i_dir::identifier* identifier() = 0;
    // Owned by the iterator, valid until it moves.
    virtual const char16_t* name() = 0;
    virtual const char16_t* display_name() { return name(); }
    virtual uint64_t size() = 0;
    virtual uint64_t allocated_size() = 0;
    virtual int32_t kind() = 0;
    // Milliseconds since 1970-01-01 UTC.
    virtual int64_t modification_time() { return 0; }
    virtual int64_t change_time() { return 0; }
    virtual int64_t access_time() { return 0; }
    virtual int32_t mode() { return -1; }
    virtual bool hidden() { return false; }
    virtual int32_t uid() { return -1; }
    virtual int32_t gid() { return -1; }
    // Only the mounter's drive and network entries can answer true.
    virtual bool hasChildren() { return false; }
    virtual uint32_t link_count() { return 1; }
    // For a symbolic link: a new directory holding the link's final target and the target's
    // identifier in it.
    virtual bool resolve_link(i_dir*& directory, i_dir::identifier*& id) { return false; }
};
