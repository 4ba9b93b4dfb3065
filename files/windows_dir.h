// The drive-letter view of directories: a root whose entries are drive letters ("C:"), and paths
// inside drives or network shares written the Windows way, with '\' as the separator.
#pragma once

#include <string>

#include "files/file_object.h"

// Thrown only by normalize_windows_path, for a reserved device name; carries FO_CREATE.
class file_error {
public:
    explicit file_error(int32_t code) : code(code) {}
    int32_t code;
};

// A read-write directory in the drive-letter tree. The current location is empty at the
// drive-letter root, otherwise a drive root ("C:\") or a share root ("\\host\share\") followed
// by components, each ending in '\'. Subclasses supply the storage.
class windows_dir : public rio_dir {
public:
    class root_iterator;

    explicit windows_dir(std::u16string location = {}) : location_(std::move(location)) {}

    // Splits at the last '/', ':' or '\'.
    si_dir* open_parent(const char16_t*& path) override;
    const char16_t* display_name() override { return location_.c_str(); }

    const std::u16string& location() const { return location_; }

protected:
    std::u16string location_;
};

// The entry that stands for the drive-letter root itself; answered alone, never listed.
class windows_dir::root_iterator : public i_dir::iterator {
public:
    void next() override {}
    i_dir::identifier* identifier() override { return nullptr; }
    const char16_t* name() override { return u""; }
    uint64_t size() override { return 0; }
    uint64_t allocated_size() override { return 0; }
    int32_t kind() override { return KIND_DRIVE_ROOT; }
};

// Whether name may name an entry of dir: at the drive-letter root only a letter and ':';
// elsewhere no control characters, none of "*/:<>?\| and not only spaces and dots.
bool is_valid_windows_name(const windows_dir* dir, const char16_t* name);

// Turns a path typed in Windows form into a canonical absolute one (every component followed by
// '\'; empty for the drive-letter root), taking a relative path from dir's current location.
// False for a path that cannot be accepted; throws file_error for a reserved device name.
bool normalize_windows_path(const windows_dir* dir, std::u16string& out, const char16_t* in);
