// One entry of a directory as the file browser and its views see it: a file, a device, a link, a
// directory, a drive letter, the network, a workgroup, a host or a share. An item is a value: it
// keeps handles of its own on the directory that holds the entry and, for entries that open as
// directories, on the entry itself; copies own their own handles. The entry's facts are read
// lazily, the first time they are asked for.
#pragma once

#include "files/file_object.h"
#include "toolkit/FXWString.h"
#include "toolkit/fxdefs.h"

// Item flags.
enum : FXuint {
    ITEM_HASCHILDREN = 0x1, // the listing said the entry has entries below it (kinds 7 and above)
    ITEM_HIDDEN = 0x2,      // the listing said the entry is hidden
    ITEM_VALID = 0x4,       // the entry's facts were read
    ITEM_MISSING = 0x8,     // the entry was not found, or is a name that does not exist yet
    ITEM_TYPED = 0x10,      // made from a name typed or proposed rather than listed
    ITEM_LINKTRIED = 0x20,  // resolving the link's target was tried once
};

// The texts the browser shows for an item; filled by the browser, dropped by `refresh`.
struct FXQFileDescription {
    FXWString displayName;
    FXWString typeText;
};

class FXQFileBrowserItem {
public:
    // The entry the iterator stands on, in that directory.
    FXQFileBrowserItem(i_dir* directory, i_dir::iterator* it);
    // A bare name in a directory (or none); read when first needed. With `missing`, nothing is
    // looked up until `refresh`: a name the user typed for a file that does not exist yet.
    FXQFileBrowserItem(i_dir* directory, const FXWString& name, FXbool missing);
    // The entry of that identifier in the directory.
    FXQFileBrowserItem(i_dir* directory, const i_dir::identifier* id);
    // The directory itself (its "self item").
    explicit FXQFileBrowserItem(i_dir* directory);
    FXQFileBrowserItem(const FXQFileBrowserItem& other);
    FXQFileBrowserItem& operator=(const FXQFileBrowserItem&) = delete;
    virtual ~FXQFileBrowserItem();

    virtual FXQFileBrowserItem* clone() const;
    // The item itself when it is not a link; for a link its target's item, resolved at most once;
    // null when the target cannot be found.
    virtual FXQFileBrowserItem* getLinkTarget();

    // The questions below follow links to their target.
    FXint getKind();
    const i_dir::identifier* getIdentifier();
    FXbool isDirectory();
    FXbool isFolder();
    FXbool isFile();
    FXbool exists();
    // Reads the entry again and drops the texts the browser made for it.
    FXbool refresh();
    // The directory to list for this entry: the entry itself when it opens as one, else the one
    // that holds it. Not owned by the caller.
    i_dir* getListDirectory() const;
    i_dir* getDirectory();
    // The directory that holds the entry itself (not following links); not owned.
    i_dir* getHoldingDirectory() const { return dir; }
    i_dir* getParentDirectory();
    FXWString getName();
    // The holder's display name followed by the name, or the directory's own display name.
    FXWString getPath();
    // ".txt" for report.txt; empty for .profile; for a name without a dot, "." when listed and
    // empty when typed, so a caller can tell "no extension" from "not chosen yet".
    FXWString getExtension();
    FXbool equals(const FXQFileBrowserItem& other) const;
    FXbool notEquals(const FXQFileBrowserItem& other) const { return !equals(other); }
    // A new listing of the entry's own entries; null for an entry that is not a directory.
    i_dir::iterator* iterate();
    FXbool queryEntryFlag(FXint flag);

    FXuint getFlags() const { return flags; }
    void setFlags(FXuint f) { flags = f; }
    // The browser's texts for this item, or null before the browser made them.
    FXQFileDescription* getDescription() const { return cache; }
    // Takes ownership.
    void setDescription(FXQFileDescription* description);

private:
    // Reads (or re-reads) the entry's facts; false when it is not found.
    FXbool readInfo();
    // Kind, sub-directory and flags from an iterator on the entry.
    void takeFacts(i_dir::iterator* it);
    // The item questions are asked of: the item itself, or a link's target (null when none).
    FXQFileBrowserItem* followed();

    FXint kind = -1;
    i_dir* dir = nullptr;
    i_dir* subdir = nullptr;
    FXWString name;
    FXuint flags = 0;
    i_dir::identifier* identifier = nullptr;
    FXQFileBrowserItem* linkTarget = nullptr;
    FXQFileDescription* cache = nullptr;
};
