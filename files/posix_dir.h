// Local directories, named by an absolute 8-bit path. Names arrive as 16-bit texts and are converted
// to the code page before any system call; a name that does not convert makes no call at all.
#pragma once

#include <dirent.h>
#include <optional>
#include <string>
#include <sys/stat.h>

#include "files/file_object.h"

class posix_file;

class posix_dir : public rio_dir {
public:
    class stat_iterator;
    class iterator;
    class self_iterator;

    // The path is absolute, without a trailing '/' except for the root. The directory need not
    // exist: failures show when it is used.
    explicit posix_dir(std::string path);

    si_file* open_file(const char16_t* name) override;
    si_file* open_file(i_dir::iterator* it) override;
    si_dir* open_dir(const char16_t* name) override;
    si_dir* open_dir(i_dir::iterator* it) override;
    si_dir* open_parent(const char16_t*& path) override;
    // Null when the directory cannot be written: found out by making (and removing) a new entry
    // there, since permission bits say yes to root where the file system or the server says no.
    o_dir* openWritable() override;
    i_dir::iterator* iterate() override;
    i_dir::iterator* find(const char16_t* name) override;
    i_dir::iterator* find(const i_dir::identifier* id) override;
    i_dir::iterator* self() override;
    const char16_t* display_name() override;
    int relation(i_dir* other) override;
    int compare(const i_dir::identifier* a, const i_dir::identifier* b) override;
    void volume_space(uint64_t& total, uint64_t& free, uint64_t& available) override;
    bool is_separator(char16_t c) override { return c == u'/'; }
    char16_t separator() override { return u'/'; }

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

    const std::string& path() const { return path_; }

    // Joins an 8-bit name to a directory path without consulting the file system: an absolute
    // name replaces the path, empty components and "." are skipped, ".." removes a component
    // lexically and stops at the root. The result is absolute without a trailing '/'.
    static std::string join(const std::string& directory, const std::string& name);

private:
    friend class stat_iterator;
    // The name converted and joined to this directory, or nothing when it does not convert.
    std::optional<std::string> joined(const char16_t* name) const;
    // The iterator's entry joined to this directory, or nothing for a foreign or failed iterator.
    std::optional<std::string> joined(i_dir::iterator* it) const;
    posix_file* open_path(const std::optional<std::string>& path, int flags, int32_t failure);
    posix_file* open_named(const char16_t* name, int flags, int32_t failure);
    posix_file* open_entry(i_dir::iterator* it, int flags);
    si_dir* new_dir(const std::optional<std::string>& path, int32_t failure);
    // A self iterator on the path, or null with the error it met.
    i_dir::iterator* found(const std::string& full_path);

    std::string path_;
    std::u16string display_;
    bool display_made_ = false;
};

// The common base of the POSIX iterators: entry facts come from lstat of the entry's full path.
class posix_dir::stat_iterator : public i_dir::iterator {
public:
    // The current entry's 8-bit name, or null.
    virtual const char* narrow_name() = 0;
    // Reads the current entry's status.
    virtual void refresh() = 0;

    i_dir::identifier* identifier() override;
    const char16_t* name() override;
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
    uint32_t link_count() override;
    bool resolve_link(i_dir*& directory, i_dir::identifier*& id) override;

protected:
    // lstat of full_path: on success error 0 and, for a link, the link path becomes full_path.
    void read_status(const std::string& full_path);
    // Forgets what belongs to the entry the iterator stood on.
    void moved();
    // Whether a status is at hand after refresh.
    bool refreshed();
    bool follow_link(i_dir*& directory, i_dir::identifier*& id);
    // The error says the iterator stands on no entry, not merely that the entry's status failed:
    // the name of an entry whose status cannot be read is still known.
    bool entry_lost() const;

    std::optional<std::u16string> name_;
    bool status_read_ = false;
    bool status_failed_ = false;
    struct stat status_ {};
    std::string link_path_;
    bool link_resolved_ = false;
};

// A listing of a directory, standing on one entry at a time; "." and ".." are left out. An entry
// whose status cannot be read answers its queries with their failure values and FO_READ, but next
// still moves on: only the end of the stream (FO_SHORT) or a failing stream (FO_READ) ends it.
class posix_dir::iterator : public posix_dir::stat_iterator {
public:
    // Takes ownership of the open stream and stands on its first entry.
    iterator(const std::string& directory, DIR* stream);
    ~iterator() override;

    void next() override;
    int32_t kind() override;
    const char* narrow_name() override;
    void refresh() override;

private:
    std::string prefix_;
    DIR* stream_;
    struct dirent* entry_ = nullptr;
    bool ended_ = false;
};

// One entry named by its full path; its status is read once, when it is made.
class posix_dir::self_iterator : public posix_dir::stat_iterator {
public:
    explicit self_iterator(const std::string& full_path);

    void next() override;
    const char* narrow_name() override { return name_bytes_.c_str(); }
    void refresh() override;

private:
    std::string name_bytes_;
    bool stat_ok_ = false;
};

// The directory of the working directory as it was at first use, shared by the whole process and
// never destroyed; "/" when the working directory cannot be read.
posix_dir* posix_cwd();
