/*
 * Holds one directory entry as a value that owns its directory handles, identifier, cached texts
 * and resolved link target. Constructors given an iterator or identifier take the facts at once,
 * while an item made from a bare name keeps kind -1 until a question triggers readInfo. Most
 * questions first go through followed, which answers the item itself or a link's target, and then
 * read that item's fields. The valid and missing flags record the outcome of the last lookup, so
 * later questions need not search the directory again until refresh is called.
 */
#include "widgets/FXQFileBrowserItem.h"

#include <memory>

namespace {

constexpr FXint KIND_LINK_OTHER = 6;

FXbool isLinkKind(FXint kind) {
    return kind == KIND_SYMLINK || kind == KIND_LINK_OTHER;
}

// A handle of our own on the same directory; null for none.
i_dir* sameDirectory(i_dir* directory) {
    // Opening "." yields a separate handle, which is why each item can delete its own without
    // affecting the caller's or a copy's.
    return directory ? directory->open_dir(u".") : nullptr;
}

FXWString text(const char16_t* chars) {
    return chars ? FXWString(chars) : FXWString();
}

FXWString upper(FXWString s) {
    s.toUpper();
    return s;
}

} // namespace

FXQFileBrowserItem::FXQFileBrowserItem(i_dir* directory, i_dir::iterator* it)
    : kind(it->kind()), dir(sameDirectory(directory)), name(text(it->name())), flags(ITEM_VALID),
      identifier(it->identifier()) {
    if (!isLinkKind(kind) && kind >= KIND_DIRECTORY) {
        if (it->hasChildren()) flags |= ITEM_HASCHILDREN;
        // Links are kept out of this branch and are opened only through their target. A directory
        // that cannot be opened is demoted to a file, so a directory kind set here has a handle to
        // list.
        subdir = directory->open_dir(it);
        if (!subdir) kind = KIND_FILE;
    }
    if (it->hidden()) flags |= ITEM_HIDDEN;
}

// With missing set, the flag blocks the lazy read; otherwise kind -1 without that flag makes the
// first question look the name up.
FXQFileBrowserItem::FXQFileBrowserItem(i_dir* directory, const FXWString& n, FXbool missing)
    : dir(sameDirectory(directory)), name(n), flags(missing ? FXuint(ITEM_MISSING) : 0u) {}

FXQFileBrowserItem::FXQFileBrowserItem(i_dir* directory, const i_dir::identifier* id)
    : dir(sameDirectory(directory)), identifier(id ? id->clone() : nullptr) {
    if (!id || !directory) return;
    std::unique_ptr<i_dir::iterator> it(directory->find(id));
    // A failed lookup sets neither the valid nor the missing flag, so the next question tries
    // again through readInfo.
    if (!it || it->error != FO_OK) return;
    kind = it->kind();
    name = text(it->name());
    takeFacts(it.get());
    flags |= ITEM_VALID;
}

// The holder is reached through ".." and may be null, in which case readInfo later asks the
// directory about itself.
FXQFileBrowserItem::FXQFileBrowserItem(i_dir* directory)
    : dir(directory ? directory->open_dir(u"..") : nullptr), subdir(sameDirectory(directory)) {
    if (!directory) return;
    std::unique_ptr<i_dir::iterator> it(directory->self());
    if (!it || it->error != FO_OK) return;
    kind = it->kind();
    name = text(it->name());
    identifier = it->identifier();
    if (!isLinkKind(kind) && kind >= KIND_DIRECTORY && it->hasChildren()) flags |= ITEM_HASCHILDREN;
    flags |= ITEM_VALID;
}

// Everything owned is reopened or cloned, because both destructors delete their members. The flags
// come along, so a link that failed to resolve is not tried again by the copy.
FXQFileBrowserItem::FXQFileBrowserItem(const FXQFileBrowserItem& other)
    : kind(other.kind), dir(sameDirectory(other.dir)), subdir(sameDirectory(other.subdir)), name(other.name),
      flags(other.flags), identifier(other.identifier ? other.identifier->clone() : nullptr),
      linkTarget(other.linkTarget ? other.linkTarget->clone() : nullptr),
      cache(other.cache ? new FXQFileDescription(*other.cache) : nullptr) {}

FXQFileBrowserItem::~FXQFileBrowserItem() {
    delete subdir;
    delete dir;
    delete identifier;
    delete cache;
    delete linkTarget;
}

FXQFileBrowserItem* FXQFileBrowserItem::clone() const {
    return new FXQFileBrowserItem(*this);
}

void FXQFileBrowserItem::setDescription(FXQFileDescription* description) {
    // Passing the text already held must not delete it and then keep the dangling pointer.
    if (description == cache) return;
    delete cache;
    cache = description;
}

// Kind, sub-directory, children and hidden flags from an iterator on the entry; `dir` must be
// the directory the iterator lists.
void FXQFileBrowserItem::takeFacts(i_dir::iterator* it) {
    if (!isLinkKind(kind) && kind >= KIND_DIRECTORY) {
        if (it->hasChildren()) flags |= ITEM_HASCHILDREN;
        // On a second read the old handle is released before the directory is opened afresh.
        delete subdir;
        subdir = dir ? dir->open_dir(it) : nullptr;
        if (!subdir) kind = KIND_FILE;
    }
    if (it->hidden()) flags |= ITEM_HIDDEN;
}

FXbool FXQFileBrowserItem::readInfo() {
    std::unique_ptr<i_dir::iterator> it;
    if (dir) {
        // The identifier is preferred; the name serves only until a successful read has supplied
        // one.
        if (identifier) it.reset(dir->find(identifier));
        else if (!name.isEmpty()) it.reset(dir->find(reinterpret_cast<const char16_t*>(name.getTerminatedBuffer())));
    } else if (subdir) {
        it.reset(subdir->self());
    }
    if (!it || it->error != FO_OK) {
        // An entry that has gone is no longer valid: every question answers as for a missing one.
        flags = (flags | ITEM_MISSING) & ~ITEM_VALID;
        return FALSE;
    }
    kind = it->kind();
    // The old identifier is given up only when the iterator provides a replacement.
    if (i_dir::identifier* id = it->identifier()) {
        delete identifier;
        identifier = id;
    }
    if (dir) {
        takeFacts(it.get());
    } else {
        // The self item of a directory keeps its handle on the directory.
        if (!isLinkKind(kind) && kind >= KIND_DIRECTORY && it->hasChildren()) flags |= ITEM_HASCHILDREN;
        if (it->hidden()) flags |= ITEM_HIDDEN;
    }
    flags = (flags & ~ITEM_MISSING) | ITEM_VALID;
    return TRUE;
}

FXQFileBrowserItem* FXQFileBrowserItem::getLinkTarget() {
    // The kind must be known before the link test, since an unread item would pass for a non-link.
    if (kind == -1 && !(flags & ITEM_MISSING)) readInfo();
    if (!isLinkKind(kind)) return this;
    if (linkTarget) return linkTarget;
    if (flags & ITEM_LINKTRIED) return nullptr;
    // Set before any attempt, so each early return below counts as the single try and later calls
    // answer null at once.
    flags |= ITEM_LINKTRIED;
    if (!dir || !identifier) return nullptr;
    std::unique_ptr<i_dir::iterator> it(dir->find(identifier));
    if (!it || it->error != FO_OK) return nullptr;
    i_dir* targetDir = nullptr;
    i_dir::identifier* targetId = nullptr;
    if (!it->resolve_link(targetDir, targetId)) return nullptr;
    std::unique_ptr<i_dir> ownedDir(targetDir);
    std::unique_ptr<i_dir::identifier> ownedId(targetId);
    if (!targetDir || !targetId) return nullptr;
    std::unique_ptr<i_dir::iterator> target(targetDir->find(targetId));
    if (!target || target->error != FO_OK) return nullptr;
    // The new item opens its own handles on the target's directory, so the ones received from
    // resolve_link can be freed on return. Only one step is followed: a target that is itself a
    // link is not resolved by this call.
    linkTarget = new FXQFileBrowserItem(targetDir, target.get());
    return linkTarget;
}

FXQFileBrowserItem* FXQFileBrowserItem::followed() {
    return getLinkTarget();
}

FXint FXQFileBrowserItem::getKind() {
    FXQFileBrowserItem* item = followed();
    // An unresolvable link reports the file kind here, yet isFile, isFolder and isDirectory all
    // deny it because they test followed first.
    if (!item) return KIND_FILE;
    if (item->kind == -1 && !(item->flags & ITEM_MISSING)) item->readInfo();
    return item->kind;
}

// Answers the item's own identifier, a link's rather than its target's. It stays owned by the
// item, and a later read may replace it.
const i_dir::identifier* FXQFileBrowserItem::getIdentifier() {
    if (!identifier && !(flags & ITEM_MISSING)) readInfo();
    return identifier;
}

FXbool FXQFileBrowserItem::isDirectory() {
    // Kinds above 6 count, so drives and network places pass here, while isFolder accepts plain
    // directories only.
    return followed() && getKind() > KIND_LINK_OTHER;
}

FXbool FXQFileBrowserItem::isFolder() {
    return followed() && getKind() == KIND_DIRECTORY;
}

FXbool FXQFileBrowserItem::isFile() {
    return followed() && getKind() == KIND_FILE;
}

FXbool FXQFileBrowserItem::exists() {
    FXQFileBrowserItem* item = followed();
    if (!item) return FALSE;
    // A settled flag answers without a lookup, so an entry deleted after it was read still exists
    // here until refresh.
    if (item->flags & ITEM_VALID) return TRUE;
    if (item->flags & ITEM_MISSING) return FALSE;
    item->readInfo();
    return (item->flags & ITEM_VALID) != 0;
}

FXbool FXQFileBrowserItem::refresh() {
    setDescription(nullptr);
    return readInfo();
}

// Neither follows links nor triggers a read: an unread item, with kind -1, answers its holder.
i_dir* FXQFileBrowserItem::getListDirectory() const {
    return kind >= KIND_DIRECTORY ? subdir : dir;
}

i_dir* FXQFileBrowserItem::getDirectory() {
    FXQFileBrowserItem* item = followed();
    return item ? item->getListDirectory() : nullptr;
}

i_dir* FXQFileBrowserItem::getParentDirectory() {
    FXQFileBrowserItem* item = followed();
    return item ? item->dir : nullptr;
}

FXWString FXQFileBrowserItem::getName() {
    FXQFileBrowserItem* item = followed();
    return item ? item->name : FXWString();
}

FXWString FXQFileBrowserItem::getPath() {
    FXQFileBrowserItem* item = followed();
    if (!item) return {};
    // Entries that open as directories name themselves; joining holder and name is left to the
    // other kinds.
    if (item->kind >= KIND_DIRECTORY) return item->subdir ? text(item->subdir->display_name()) : FXWString();
    if (!item->dir) return {};
    // Directories name themselves with their separator at the end; one that does not still gets
    // its separator, so the name never runs into the directory's last component.
    FXWString path = text(item->dir->display_name());
    if (!path.isEmpty() && !item->dir->is_separator(path.charAt(path.length() - 1))) path += item->dir->separator();
    return path + item->name;
}

FXWString FXQFileBrowserItem::getExtension() {
    FXQFileBrowserItem* item = followed();
    if (!item) return {};
    // The last dot decides: "report.txt" has it at 6 and gives ".txt", ".profile" at 0 gives
    // nothing, and ".profile.bak" gives ".bak".
    FXint dot = item->name.lastIndexOf(u'.');
    if (dot > 0) return item->name.tempSubString(dot);
    if (dot == 0) return {};
    // The typed flag is read from this item, not from a link's target.
    return (flags & ITEM_TYPED) ? FXWString() : FXWString(u".");
}

FXbool FXQFileBrowserItem::equals(const FXQFileBrowserItem& other) const {
    // Two handles on the same directory settle it at once, even if the items were reached through
    // different holders.
    if (subdir && other.subdir && subdir->relation(other.subdir) == 0) return TRUE;
    if (dir) {
        if (!other.dir || dir->relation(other.dir) != 0) return FALSE;
        if (identifier && other.identifier) return dir->compare(identifier, other.identifier) == 0;
    } else if (other.dir) {
        return FALSE;
    }
    // Without identifiers on both sides the names decide, ignoring case: "Readme.TXT" equals
    // "README.txt".
    return upper(name) == upper(other.name);
}

i_dir::iterator* FXQFileBrowserItem::iterate() {
    // Nothing is read lazily here, so an item made from a bare name answers null until another
    // question has read it.
    return subdir ? subdir->iterate() : nullptr;
}

FXbool FXQFileBrowserItem::queryEntryFlag(FXint flag) {
    // Only the value 1 is passed on as true; every other flag asks the opposite question.
    return dir && dir->entryFlag(identifier, flag == 1);
}
