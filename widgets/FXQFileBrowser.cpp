/*
 * Keeps the state that several file views share (current directory, current item, filters, drive
 * mask, file types and path history) and tells them when it changes. Views register by message. To
 * list a directory, a caller runs nextEntry, first with restart set and then without, until it
 * returns null; acceptEntry decides what is shown. A selection from a view or a path ends up as an
 * item the browser owns, and the other views and the target are then told. For saving,
 * newFileRefusal judges a place while it is being chosen, and checkSaveTarget makes the full
 * check, ending with a probe file created by probeWritable.
 */
#include "widgets/FXQFileBrowser.h"

#include "files/mounter/drive_mounter.h"
#include "files/posix_dir.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXRegistry.h"
#include "toolkit/FXRootWindow.h"
#include "toolkit/FXWindow.h"
#include "toolkit/fxfilematch.h"
#include "widgets/FXQMessageBox.h"
#include "widgets/fxqtext.h"

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

// Catalogue texts of the browser.
namespace {

constexpr int TEXT_CANNOT_WRITE_FILE = 428; // {0}: the file's path
constexpr int TEXT_CANNOT_WRITE_DIR = 433;  // {0}: the directory's display name
// {0}: the file's path; why no file could be made beside it
constexpr int TEXT_CANNOT_WRITE_FULL = 1739;
constexpr int TEXT_CANNOT_WRITE_FOLDER = 1740;
// {0}: the file's name; the drive that holds its folder could not be mounted (the save page's words)
constexpr int TEXT_DRIVE_NOT_MOUNTED = 1895;
// {0}: the file's path, {1}: why its drive could not be mounted
constexpr int TEXT_DRIVE_NOT_MOUNTED_BECAUSE = 2090;
// Nothing can be saved on a drive that could not be mounted ({0} the folder, {1} why); a drive the
// tree could not open ({0} the drive, {1} why).
constexpr int TEXT_NO_SAVE_UNMOUNTED = 2210;
constexpr int TEXT_DRIVE_NOT_OPENED = 2211;
constexpr int TEXT_OVERWRITE = 480;
constexpr int TEXT_FILE_OF_TYPE = 482; // {0}: the extension in upper case
constexpr int TEXT_FILE = 492;

// The limit applies when saveHistory writes the list; addToHistory does not trim the one in
// memory.
constexpr FXint HISTORY_KEPT = 20;

// Links come in two kinds, numbered next to each other; describeItem gives each its own type text.
FXbool isLinkKind(FXint kind) {
    return kind == KIND_SYMLINK || kind == KIND_SYMLINK + 1;
}

// Which file types apply to an entry kind; 0 for none.
FXuint typeFlagsOfKind(FXint kind) {
    if (kind == KIND_FILE) return FILETYPE_FILES;
    if (kind == KIND_DIRECTORY) return FILETYPE_DIRECTORIES;
    // Whatever is numbered above KIND_DIRECTORY counts as a drive here, so the order of these
    // tests and of the kind numbers matters. Links and devices below it fall through to 0, and
    // findFileType then finds no type for them.
    if (kind > KIND_DIRECTORY) return FILETYPE_DRIVES;
    return 0;
}

} // namespace

// Views talk to the browser with these four messages under id 0. SEL_PAINT serves to register a
// view and SEL_DESTROY to take it out again; neither draws or destroys anything here.
FXDEFMAP(FXQFileBrowser) FXQFileBrowserMap[] = {
    FXMAPFUNC(SEL_PAINT, 0, FXQFileBrowser::onAttachView),
    FXMAPFUNC(SEL_DESTROY, 0, FXQFileBrowser::onDetachView),
    FXMAPFUNC(SEL_SELECTED, 0, FXQFileBrowser::onSelectItem),
    FXMAPFUNC(SEL_DESELECTED, 0, FXQFileBrowser::onDeselectItem),
};
FXIMPLEMENT(FXQFileBrowser, FXId, FXQFileBrowserMap, ARRAYNUMBER(FXQFileBrowserMap))

FXQFileBrowser::FXQFileBrowser(i_dir* root, FXApp* a, FXObject* tgt, FXSelector sel)
    : FXId(a), target(tgt), message(sel) {
    // Without a root the browser starts with no directory and no root item; nextEntry then lists
    // nothing and changeDirectory does nothing. The current directory is opened separately from
    // the root item, so that it can be replaced and deleted on its own.
    if (root) {
        currentDir = root->open_dir(u".");
        rootItem = new FXQFileBrowserItem(root);
    }
    // Must run before peekSharedIcon is asked for the icons below; the destructor balances it with
    // releaseSharedIcons.
    makeSharedIcons();
    FXQFileType files;
    files.pattern = FXWString(u"*");
    files.icon = files.openIcon = peekSharedIcon(4);
    addFileType(files);
    // addFileType puts each type at the front and findFileType takes the first match, so the
    // special type is added after the general one. With the two swapped, "*" would catch setup.exe
    // before "*.exe" was tried.
    FXQFileType programs;
    programs.pattern = FXWString(u"*.exe");
    programs.icon = programs.openIcon = peekSharedIcon(5);
    addFileType(programs);
    FXQFileType directories;
    directories.pattern = FXWString(u"*");
    directories.previewFactory = makeDirPreview;
    // The flags keep this "*" apart from the one for files: findFileType checks them against the
    // entry's kind before it looks at the pattern.
    directories.flags = FILETYPE_DIRECTORIES | FILETYPE_DRIVES;
    addFileType(directories);
}

FXQFileBrowser* FXQFileBrowser::newBrowser(i_dir* root, FXApp* a, FXObject* tgt, FXSelector sel) {
    return new FXQFileBrowser(root, a, tgt, sel);
}

FXQFileBrowser::~FXQFileBrowser() {
    releaseSharedIcons();
    delete currentItem;
    delete currentDir;
    delete rootItem;
    delete lister;
}

// ---------------------------------------------------------------------------------------------
// Views

long FXQFileBrowser::onAttachView(FXObject* sender, FXSelector, void*) {
    // The set makes repeated registration harmless. It holds plain pointers, so a view has to send
    // SEL_DESTROY before it goes away.
    if (sender) views.insert(sender);
    return 0;
}

long FXQFileBrowser::onDetachView(FXObject* sender, FXSelector, void*) {
    views.erase(sender);
    return 0;
}

long FXQFileBrowser::onSelectItem(FXObject* sender, FXSelector, void* ptr) {
    // The views are not told here but by the next call, which can leave out the sender: it already
    // shows the selection and would otherwise be told of its own change.
    setCurrentItem(static_cast<FXQFileBrowserItem*>(ptr), FALSE);
    notifyViews(sender, BROWSER_CURRENT_CHANGED);
    return 0;
}

long FXQFileBrowser::onDeselectItem(FXObject* sender, FXSelector, void* ptr) {
    auto* item = static_cast<FXQFileBrowserItem*>(ptr);
    // Only the entry that is still current is cleared. If another item has been selected in the
    // meantime, a late deselect of the old one changes nothing and tells nobody.
    if (item && currentItem && currentItem->equals(*item)) {
        delete currentItem;
        currentItem = nullptr;
        notifyViews(sender, BROWSER_CURRENT_CHANGED);
    }
    return 0;
}

long FXQFileBrowser::notifyViews(FXObject* except, FXuint mask) {
    // A view may leave while it is told: go through a copy.
    const std::set<FXObject*> told = views;
    // A view must still be in the live set when its turn comes, because an earlier view's handler
    // may have removed it. The mask of changes travels as the value of the data pointer, so a
    // receiver must not dereference it.
    for (FXObject* view : told)
        if (view != except && views.count(view))
            view->handle(this, FXSEL(SEL_CHANGED, FXWindow::ID_CHANGES), reinterpret_cast<void*>(uintptr_t(mask)));
    // The target is told even when a view was left out, and it receives the current item, which
    // may be null, instead of the mask. Its answer becomes the result; without a target that is 0.
    return target ? target->handle(this, FXSEL(SEL_CHANGED, message), currentItem) : 0;
}

// Sends a message of any type to the registered views with the caller's data. Unlike notifyViews
// it excludes no view and does not reach the target.
void FXQFileBrowser::notifyAll(FXuint type, void* data) {
    const std::set<FXObject*> told = views;
    for (FXObject* view : told)
        if (views.count(view)) view->handle(this, FXSEL(type, FXWindow::ID_CHANGES), data);
}

void FXQFileBrowser::refresh() {
    if (app) app->beginWaitCursor();
    notifyViews(nullptr, BROWSER_EVERYTHING);
    if (app) app->endWaitCursor();
}

// ---------------------------------------------------------------------------------------------
// Listing

FXQFileBrowserItem* FXQFileBrowser::nextEntry(FXbool restart) {
    // A restart drops an unfinished listing and begins again at the current directory. If no
    // iterator can be had, listError takes the directory's own error, or FO_NOT_FOUND when it has
    // none or there is no directory.
    if (restart) {
        delete lister;
        lister = currentDir ? currentDir->iterate() : nullptr;
        listError = FO_OK;
        if (!lister) listError = currentDir && currentDir->error != FO_OK ? currentDir->error : FO_NOT_FOUND;
    }
    while (lister && lister->error == FO_OK) {
        if (acceptEntry(currentDir, lister)) {
            // The item is built while the iterator still stands on its entry; only then does the
            // iterator move on, ready for the next call. The caller owns the item returned.
            auto* item = new FXQFileBrowserItem(currentDir, lister);
            lister->next();
            return item;
        }
        lister->next();
    }
    // Past the last entry is the normal end; any other word stopped the listing early.
    if (lister && lister->error != FO_SHORT) listError = lister->error;
    // With the iterator gone, further calls without restart keep returning null and leave
    // listError as it is, so the caller can read it after the last entry.
    delete lister;
    lister = nullptr;
    return nullptr;
}

// Decides whether an entry is listed. A link is judged by the kind and name of what it points to:
// a link called "latest" to report.txt passes or fails a file filter as report.txt.
FXbool FXQFileBrowser::acceptEntry(i_dir*, i_dir::iterator* it) {
    if (!it) return FALSE;
    FXint kind = it->kind();
    const char16_t* raw = it->name();
    if (!raw || !*raw) return FALSE;
    FXWString name(raw);
    if (isLinkKind(kind)) {
        i_dir* targetDir = nullptr;
        i_dir::identifier* targetId = nullptr;
        const bool resolved = it->resolve_link(targetDir, targetId);
        // Ownership is taken before the result is looked at, so whatever resolve_link handed out
        // is freed on each of the returns below.
        std::unique_ptr<i_dir> ownedDir(targetDir);
        std::unique_ptr<i_dir::identifier> ownedId(targetId);
        if (!resolved) return FALSE;
        // A link whose target is not there (dangling) would list as a nameless entry: left out.
        if (!targetDir || !targetId) return FALSE;
        std::unique_ptr<i_dir::iterator> found(targetDir->find(targetId));
        if (!found || found->error != FO_OK) return FALSE;
        const char16_t* targetName = found->name();
        if (!targetName || !*targetName) return FALSE;
        kind = found->kind();
        name = FXWString(targetName);
    }
    switch (kind) {
    // The name filter concerns files alone. Directories reach the default branch and stay visible
    // under any filter, so the user can still walk through them; drives depend on the drive mask.
    case KIND_FILE: return filters.empty() || matchesFilter(name);
    case KIND_FLOPPY:
    case KIND_REMOVABLE: return (driveMask & DRIVES_FLOPPY) != 0;
    case KIND_HD_PARTITION: return (driveMask & DRIVES_FIXED) != 0;
    case KIND_NETWORK_VOLUME:
    case KIND_NETWORK_ROOT: return (driveMask & DRIVES_NETWORK) != 0;
    case KIND_CDROM: return (driveMask & DRIVES_CDROM) != 0;
    case 14:
    case KIND_UNKNOWN_VOLUME: return (driveMask & DRIVES_OTHER) != 0;
    default: return TRUE;
    }
}

FXbool FXQFileBrowser::hasChildren(FXQFileBrowserItem* item) {
    if (!item || item->getKind() <= KIND_SYMLINK + 1) return FALSE;
    // The cheap answer comes first: an item already flagged needs no directory access. Otherwise
    // the entries are read until one passes acceptEntry, so a directory whose files are all
    // filtered out counts as having no children.
    if (item->getFlags() & ITEM_HASCHILDREN) return TRUE;
    // A link to a directory has the children of its target.
    FXQFileBrowserItem* entry = item->getLinkTarget();
    if (!entry) return FALSE;
    if (entry->getFlags() & ITEM_HASCHILDREN) return TRUE;
    std::unique_ptr<i_dir::iterator> it(entry->iterate());
    if (!it) return FALSE;
    for (; it->error == FO_OK; it->next())
        if (acceptEntry(entry->getDirectory(), it.get())) return TRUE;
    return FALSE;
}

// Sort order for the views: containers come before files and links. For a directory a and a file
// b, aDir is 1 and bDir is 0, which gives -1 and puts a first.
FXint FXQFileBrowser::compareItems(FXQFileBrowserItem* a, FXQFileBrowserItem* b) {
    const FXint aDir = a->getKind() > KIND_SYMLINK + 1;
    const FXint bDir = b->getKind() > KIND_SYMLINK + 1;
    if (aDir != bDir) return bDir - aDir;
    i_dir* holder = a->getHoldingDirectory();
    if (!holder) return 0;
    const i_dir::identifier* ia = a->getIdentifier();
    const i_dir::identifier* ib = b->getIdentifier();
    if (!ia || !ib) return 0;
    // Within a group the holding directory of a decides, so both items are taken to be entries of
    // the same directory. The result is reduced to -1, 0 or 1; items without a holder or
    // identifier count as equal.
    const int order = holder->compare(ia, ib);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// The working directory is only a stepping stone for opening the path and is freed on return. The
// caller owns the result, which is null if either step fails.
i_dir* FXQFileBrowser::createRoot() {
    std::unique_ptr<posix_dir> cwd(posix_cwd());
    return cwd ? cwd->open_dir(u"/../..") : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Current item and directory

FXQFileBrowserItem* FXQFileBrowser::setCurrentItem(FXQFileBrowserItem* item, FXbool notify) {
    // An equal item does not replace the current one, so pointers to it stay valid and the views
    // are not told; only its flags are brought up to date.
    if (currentItem && item && currentItem->equals(*item)) {
        currentItem->setFlags(item->getFlags());
        return currentItem;
    }
    if (item == currentItem) return currentItem;
    // The browser keeps a clone and the caller keeps its item. As the old item goes before the
    // clone is made, the item passed in must not depend on it. The second test above covers null
    // replacing null.
    delete currentItem;
    currentItem = item ? item->clone() : nullptr;
    if (notify) notifyViews(nullptr, BROWSER_CURRENT_CHANGED);
    return currentItem;
}

FXQFileBrowserItem* FXQFileBrowser::setCurrentEntry(i_dir* directory, i_dir::iterator* it, FXbool notify) {
    if (!directory) return currentItem;
    // Without an iterator the item stands for the directory itself, otherwise for the entry the
    // iterator is on. Unlike the clone in setCurrentItem, this new item is kept as it is, or
    // deleted if it equals the current one.
    auto* item = it ? new FXQFileBrowserItem(directory, it) : new FXQFileBrowserItem(directory);
    if (currentItem && currentItem->equals(*item)) {
        delete item;
        return currentItem;
    }
    delete currentItem;
    currentItem = item;
    if (notify) notifyViews(nullptr, BROWSER_CURRENT_CHANGED);
    return currentItem;
}

FXQFileBrowserItem* FXQFileBrowser::selectPath(const FXWString& path, FXbool notify) {
    if (!currentDir) return currentItem;
    const FXWString copy(path);
    const char16_t* rest = copy.text();
    // open_parent opens the directory that holds the last part of the path and leaves rest
    // pointing at that part: for "docs/a.txt", the directory docs and the name "a.txt". Since rest
    // points into copy, copy has to live until the item is made.
    std::unique_ptr<i_dir> holder(currentDir->open_parent(rest));
    if (!holder || !rest) return currentItem;
    FXQFileBrowserItem item(holder.get(), FXWString(rest), FALSE);
    return setCurrentItem(&item, notify);
}

void FXQFileBrowser::setDirectory(i_dir* directory, FXbool notify) {
    if (!directory) return;
    // A relation of 0 means the same place, so neither an unfinished listing nor the views are
    // disturbed.
    if (currentDir && currentDir->relation(directory) == 0) return;
    // The browser opens its own copy and the caller keeps the directory passed in; changeDirectory
    // relies on this, as it frees its own on return. Opening comes before any deletion, so a
    // failure leaves the old directory in place.
    i_dir* same = directory->open_dir(u".");
    if (!same) return;
    // A listing left unfinished belongs to the directory it began in: its further entries would
    // be taken for the new directory's.
    delete lister;
    lister = nullptr;
    delete currentDir;
    currentDir = same;
    // An item already chosen is left alone, so the current item may lie outside the new directory.
    // Only when there is none does the directory itself become current.
    if (!currentItem) currentItem = new FXQFileBrowserItem(directory);
    if (notify) notifyViews(nullptr, BROWSER_CURRENT_CHANGED);
}

void FXQFileBrowser::changeDirectory(const FXWString& path, FXbool notify) {
    // Paths are resolved from the root item, not from the current directory, whereas selectPath
    // starts at the current directory.
    i_dir* base = rootItem ? rootItem->getDirectory() : nullptr;
    if (!base) return;
    std::unique_ptr<i_dir> directory(base->open_dir(path.text()));
    if (!directory) return;
    // Some directories open by name without being there: only one that can be read is taken.
    std::unique_ptr<i_dir::iterator> self(directory->self());
    if (!self || self->error != FO_OK) return;
    setDirectory(directory.get(), notify);
}

i_dir* FXQFileBrowser::getDirectory(FXbool current) {
    if (current && currentItem) {
        // With current set, a file or link answers with the directory it lies in, and a directory
        // or drive with itself. If that gives nothing, the browser's directory is used. The
        // pointer stays owned by the item or the browser, so callers must not delete it or keep it
        // past a change.
        i_dir* d = currentItem->getKind() < KIND_DIRECTORY ? currentItem->getHoldingDirectory()
                                                           : currentItem->getDirectory();
        if (d) return d;
    }
    return currentDir;
}

FXWString FXQFileBrowser::getCurrentPath() {
    return currentItem ? currentItem->getPath() : FXWString();
}

void FXQFileBrowser::setMode(FXuint m) {
    if (m == mode) return;
    mode = m;
    notifyViews(nullptr, BROWSER_EVERYTHING);
}

void FXQFileBrowser::setDriveMask(FXuint mask) {
    if (mask == driveMask) return;
    // acceptEntry reads the mask entry by entry, so the views are told to rebuild; an unchanged
    // mask returns early to save them that work.
    driveMask = mask;
    notifyViews(nullptr, BROWSER_EVERYTHING);
}

// ---------------------------------------------------------------------------------------------
// Filters

FXQFileFilter FXQFileBrowser::parseFilter(const FXWString& line) {
    // For "Images (*.PNG;*.jpg)" the list is "*.PNG;*.jpg". The loop cuts 0 to 5 and 6 to 11, then
    // stops at start 12. Empty pieces, as in "a;;b", are dropped, and a missing closing bracket
    // means the list runs to the end of the line.
    FXQFileFilter filter;
    filter.description = line;
    const FXint open = line.indexOf(u'(');
    if (open < 0) return filter;
    FXint close = line.indexOf(u')', open + 1);
    if (close < 0) close = line.length();
    const FXWString list(line.tempSubString(open + 1, close - open - 1));
    for (FXint start = 0; start <= list.length();) {
        FXint end = list.indexOf(u';', start);
        if (end < 0) end = list.length();
        if (end > start) filter.patterns.emplace_back(list.tempSubString(start, end - start));
        start = end + 1;
    }
    for (const FXWString& pattern : filter.patterns) {
        // The default extension comes from the first pattern that has a dot, here "PNG". It is
        // taken before the patterns are put in upper case, so it keeps the spelling of the filter
        // line.
        const FXint dot = pattern.lastIndexOf(u'.');
        if (dot >= 0) {
            filter.defaultExtension = FXWString(pattern.tempSubString(dot + 1));
            break;
        }
    }
    // matchesFilter puts the file name in upper case too, which makes the match ignore case.
    // Patterns left in lower case would not match.
    for (FXWString& pattern : filter.patterns) pattern.toUpper();
    return filter;
}

FXbool FXQFileBrowser::setFilters(const FXWString& text) {
    // Takes one filter per line and skips empty lines. The new filters are added behind those
    // already there; to replace the list, call clearFilters first.
    for (FXint start = 0; start < text.length();) {
        FXint end = text.indexOf(u'\n', start);
        if (end < 0) end = text.length();
        if (end > start) filters.push_back(parseFilter(FXWString(text.tempSubString(start, end - start))));
        start = end + 1;
    }
    notifyViews(nullptr, BROWSER_FILTERS_CHANGED);
    return TRUE;
}

const FXQFileFilter* FXQFileBrowser::getCurrentFilter() const {
    return filterIndex >= 0 && filterIndex < FXint(filters.size()) ? &filters[size_t(filterIndex)] : nullptr;
}

FXbool FXQFileBrowser::setCurrentFilter(FXint index) {
    // FALSE means that nothing changed: the index is out of range or already in force. The views
    // are told only after a real change.
    if (index == filterIndex || index < 0 || index >= FXint(filters.size())) return FALSE;
    filterIndex = index;
    notifyViews(nullptr, BROWSER_FILTERS_CHANGED);
    return TRUE;
}

void FXQFileBrowser::clearFilters() {
    if (filters.empty()) return;
    // filterIndex is kept, so the same position applies again once a new list has been set.
    filters.clear();
    notifyViews(nullptr, BROWSER_FILTERS_CHANGED);
}

FXbool FXQFileBrowser::matchesFilter(const FXWString& name) const {
    // No filter in force (none, or the index lies beyond a shorter list): every file passes.
    const FXQFileFilter* filter = getCurrentFilter();
    if (!filter) return TRUE;
    FXWString upper(name);
    upper.toUpper();
    for (const FXWString& pattern : filter->patterns)
        if (fxfilematch(pattern, upper, MATCH_PATHNAME | MATCH_NOESCAPE)) return TRUE;
    return FALSE;
}

// ---------------------------------------------------------------------------------------------
// File types, icons and descriptions

void FXQFileBrowser::addFileType(const FXQFileType& type) {
    fileTypes.push_front(type);
}

void FXQFileBrowser::removeFileType(const FXWString& pattern) {
    // Removes each type with exactly this pattern, whatever it applies to: "*" takes away both the
    // general file type and the one for directories and drives.
    fileTypes.remove_if([&](const FXQFileType& type) { return type.pattern == pattern; });
}

const FXQFileType* FXQFileBrowser::findFileType(FXQFileBrowserItem* item) {
    if (!item) return nullptr;
    FXWString name = item->getName();
    // Only the name is put in lower case, so patterns have to be registered in lower case:
    // SETUP.EXE becomes setup.exe and matches "*.exe".
    name.toLower();
    const FXuint applies = typeFlagsOfKind(item->getKind());
    if (!applies) return nullptr;
    for (const FXQFileType& type : fileTypes)
        if ((type.flags & applies) && fxfilematch(type.pattern, name, MATCH_NOESCAPE)) return &type;
    return nullptr;
}

// Compares the pattern text itself and ignores flags. Where several types share a pattern, the one
// added last is found.
const FXQFileType* FXQFileBrowser::findFileTypeByPattern(const FXWString& pattern) const {
    for (const FXQFileType& type : fileTypes)
        if (type.pattern == pattern) return &type;
    return nullptr;
}

FXIcon* FXQFileBrowser::getItemIcon(FXQFileBrowserItem* item) {
    if (!item) return nullptr;
    const FXQFileType* type = findFileType(item);
    // The icon of a matching file type goes before the general icon of the entry's kind.
    if (type && type->icon) return type->icon;
    return getSharedIcon(iconIndexOfKind(item->getKind()));
}

FXIcon* FXQFileBrowser::getItemOpenIcon(FXQFileBrowserItem* item) {
    if (!item) return nullptr;
    const FXQFileType* type = findFileType(item);
    if (type && type->icon) return type->openIcon;
    return getSharedIcon(iconIndexOfKind(item->getKind(), TRUE));
}

FXint FXQFileBrowser::iconIndexOfKind(FXint kind, FXbool open) {
    static constexpr FXint table[][2] = {{0, 4},   {1, 9},   {2, 10},  {3, 11},  {4, 12},  {5, 13},  {7, 6},
                                         {9, 14},  {8, 14},  {10, 16}, {11, 18}, {12, 20}, {14, 22}, {15, 22},
                                         {16, 0},  {17, 1},  {18, 2},  {19, 3},  {20, 8}};
    for (const auto& pair : table) {
        if (pair[0] != kind) continue;
        // For these kinds the open icon sits right after the closed one: kind 14 has 22 closed and
        // 23 open. Other kinds show the same icon either way, and a kind that is not in the table
        // gets icon 0.
        const bool hasOpen = (kind >= KIND_DIRECTORY && kind <= KIND_CDROM) || kind == 14 || kind == 15;
        return pair[1] + (open && hasOpen ? 1 : 0);
    }
    return 0;
}

FXWString FXQFileBrowser::getTypeText(FXQFileBrowserItem* item) {
    if (!item) return {};
    // The description is made on first use and stored in the item, so volume labels are not read
    // again each time a view draws the entry. getDisplayName shares the same stored copy.
    if (!item->getDescription()) describeItem(item);
    return item->getDescription() ? item->getDescription()->typeText : FXWString();
}

FXWString FXQFileBrowser::getDisplayName(FXQFileBrowserItem* item) {
    if (!item) return {};
    if (!item->getDescription()) describeItem(item);
    return item->getDescription() ? item->getDescription()->displayName : FXWString();
}

// Works out the display name and type text together and stores both in the item. The display name
// starts as the plain name, and only the cases that need another one replace it.
FXbool FXQFileBrowser::describeItem(FXQFileBrowserItem* item) {
    if (!item) return FALSE;
    const FXint kind = item->getKind();
    const FXWString name = item->getName();
    FXWString titled(name);
    if (kind == KIND_WORKGROUP || kind == KIND_HOST) titled.toTitle(nullptr);
    const auto withName = [&](int text) { return fxqtext(text) + u" (" + name + u")"; };
    auto* d = new FXQFileDescription;
    d->displayName = name;
    switch (kind) {
    case KIND_FILE: {
        // A listed name without a dot answers "." as its extension: that is no extension either.
        FXWString extension = item->getExtension();
        if (extension.length() > 1) {
            // The extension arrives with its dot, so ".txt" becomes "TXT" in the type text. The
            // length test above keeps a lone "." from leaving an empty word there.
            extension.remove(0, 1);
            extension.toUpper();
            d->typeText = fxqformat(TEXT_FILE_OF_TYPE, {icu::Formattable(extension)});
        } else {
            d->typeText = fxqtext(TEXT_FILE);
        }
        break;
    }
    case KIND_CHAR_DEVICE: d->typeText = fxqtext(465); break;
    case KIND_BLOCK_DEVICE: d->typeText = fxqtext(459); break;
    case KIND_FIFO: d->typeText = fxqtext(470); break;
    case KIND_SOCKET: d->typeText = fxqtext(487); break;
    case KIND_SYMLINK: d->typeText = fxqtext(488); break;
    case KIND_SYMLINK + 1: d->typeText = fxqtext(486); break;
    case KIND_DIRECTORY: d->typeText = fxqtext(467); break;
    case KIND_FLOPPY: d->displayName = withName(473); d->typeText = fxqtext(474); break;
    case KIND_REMOVABLE: d->displayName = withName(484); d->typeText = fxqtext(485); break;
    case KIND_HD_PARTITION: {
        // The buffer has one unit more than the length asked for, and the last one is set to zero,
        // so the text ends even when the label fills it. A label "Data" on a drive named "C:"
        // shows as "Data (C:)"; without a label a catalogue text takes its place.
        char16_t label[129] = {};
        if (i_dir* drive = item->getDirectory()) drive->volume_label(label, 128);
        label[128] = 0;
        const FXWString shown = label[0] ? FXWString(label) : fxqtext(471);
        d->displayName = shown + u" (" + name + u")";
        d->typeText = fxqtext(472);
        break;
    }
    case KIND_NETWORK_VOLUME: d->typeText = fxqtext(483); break;
    case KIND_CDROM: d->displayName = withName(462); d->typeText = fxqtext(463); break;
    case 14: d->typeText = fxqtext(481); break;
    case KIND_DRIVE_ROOT: d->displayName = fxqtext(938); break;
    case KIND_NETWORK_ROOT: d->displayName = fxqtext(477); break;
    case KIND_WORKGROUP: d->displayName = titled; d->typeText = fxqtext(479); break;
    case KIND_HOST: {
        char16_t comment[129] = {};
        if (i_dir* host = item->getDirectory()) host->volume_label(comment, 128);
        comment[128] = 0;
        // A host with a comment shows it before its name in title case, as in "Accounts (Server)";
        // without one the name stands alone.
        d->displayName = comment[0] ? FXWString(comment) + u" (" + titled + u")" : titled;
        d->typeText = fxqtext(476);
        break;
    }
    case KIND_SHARE: d->typeText = fxqtext(478); break;
    default: d->typeText = fxqtext(491); break;
    }
    item->setDescription(d);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// History

void FXQFileBrowser::addToHistory(const FXWString& path) {
    // Removing the path first keeps it in the list once, and the newest stays in front. Paths are
    // compared as text, so two spellings of one place are two entries.
    history.remove(path);
    history.push_front(path);
}

void FXQFileBrowser::addCurrentToHistory() {
    if (currentItem) addToHistory(currentItem->getPath());
}

FXSettings* FXQFileBrowser::historySettings() {
    return app ? app->getRegistry() : nullptr;
}

void FXQFileBrowser::saveHistory() {
    FXSettings* registry = historySettings();
    if (section.isEmpty() || !registry) return;
    // The old entries have to go first. With 15 saved earlier and 3 now, numbers 3 to 14 would
    // remain, and loadHistory, which reads on until a number is missing, would bring them back.
    registry->deleteSection(section);
    FXint n = 0;
    for (const FXWString& path : history) {
        if (n == HISTORY_KEPT) break;
        registry->writeStringEntry(section, FXWStringVal(n++), path);
    }
}

void FXQFileBrowser::loadHistory() {
    FXSettings* registry = historySettings();
    if (section.isEmpty() || !registry) return;
    // Entries are numbered from 0 without gaps, newest first, and reading stops at the first
    // missing number. Appending keeps that order; a path already in the list moves to the end.
    for (FXint n = 0; registry->existingEntry(section, FXWStringVal(n)); ++n) {
        const FXWString path = registry->readStringEntry(section, FXWStringVal(n));
        history.remove(path);
        history.push_back(path);
    }
}

// ---------------------------------------------------------------------------------------------
// Saving

FXbool FXQFileBrowser::isSafeFileName(const FXWString& name) {
    // The name must be a single path component: "." and ".." would name a directory, and either
    // slash would lead into another one. Control characters are refused as well.
    if (name.isEmpty() || name == FXWString(u".") || name == FXWString(u"..")) return FALSE;
    for (FXint i = 0; i < name.length(); ++i) {
        const char16_t c = name.charAt(i);
        if (c < 0x20 || c == 0x7F || c == u'/' || c == u'\\') return FALSE;
    }
    return TRUE;
}

FXuint FXQFileBrowser::showMessage(FXWindow* owner, FXuint kind, const FXWString& text) {
    return FXQMessageBox::showFromAnyThread(owner, kind, text);
}

// Finds out whether a file can be created in the directory by making one and removing it again.
// When opening the directory or creating the file fails, the cause goes into failure, which may be
// null.
FXbool FXQFileBrowser::probeWritable(i_dir* directory, int32_t* failure) {
    std::unique_ptr<o_dir> writable(directory->openWritable());
    if (!writable) {
        if (failure) *failure = directory->error != FO_OK ? directory->error : FO_NOT_WRITABLE;
        return FALSE;
    }
    // The process id keeps two running programs apart, and the atomic counter two threads or two
    // calls in one program. A name that is already taken costs one of the eight attempts, and the
    // next number is tried.
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::string probe =
            ".wiper-write-check-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        const FXWString wide(probe.c_str());
        // Only a name that exists nowhere is made (the creation itself refuses any other), so
        // nothing of anybody's is emptied, not even one made between a look and the creation.
        std::unique_ptr<i_dir::iterator> existing(directory->find(wide.text()));
        // Not finding the name is the outcome wanted here, so the error the lookup may leave is
        // cleared; otherwise later callers would take it for a failure of the directory.
        directory->error = FO_OK;
        if (existing && existing->error == FO_OK) continue;
        std::unique_ptr<ro_file> file(writable->create_new_file(wide.text()));
        if (!file) {
            if (failure) *failure = writable->error;
            return FALSE;
        }
        // The file is closed before it is removed, so that no open handle stands in the way.
        file.reset();
        writable->remove_file(wide.text());
        return TRUE;
    }
    return FALSE;
}

// TRUE means the save may go ahead with the current item. The steps run from cheap to costly: the
// name, what is on the disk now, opening the folder for writing, and last a probe file. Most
// refusals show a message first.
FXbool FXQFileBrowser::checkSaveTarget(FXWindow* owner) {
    if (!currentItem) return FALSE;
    FXWindow* window = owner ? owner : (app ? static_cast<FXWindow*>(app->getRootWindow()) : nullptr);
    // A hostile name could reach another directory or a device: refused before it is looked up.
    if (!isSafeFileName(currentItem->getName())) {
        showMessage(window, MBOX_ERROR, fxqformat(TEXT_CANNOT_WRITE_FILE, {icu::Formattable(currentItem->getPath())}));
        return FALSE;
    }
    // What is on the disk now decides, not what was read when the item was made: an entry
    // listed a while ago may have gone or changed kind, and a typed name marked as not there
    // may have been made since (it would be overwritten without a question).
    currentItem->refresh();
    // For a link the target decides whether there is something to overwrite, so it is read again
    // too. An item may be its own target, and then it is not refreshed twice.
    if (FXQFileBrowserItem* target = currentItem->getLinkTarget(); target && target != currentItem) target->refresh();
    if (currentItem->exists()) {
        // Something that exists but is not a file is refused without a message. For an existing
        // file the user's answer is the result, and the folder is not probed.
        if (!currentItem->isFile()) return FALSE;
        return showMessage(window, MBOX_QUESTION, fxqtext(TEXT_OVERWRITE)) == MBOX_YES;
    }
    i_dir* directory = currentItem->getDirectory();
    std::unique_ptr<o_dir> writable(directory ? directory->openWritable() : nullptr);
    // A drive that could not be mounted is no write-protected folder: the user is told which it was.
    const auto notMounted = [&] {
        // Why, where the mounter knows: a drive without a device of its own is no write-protected one.
        const FXWString path = currentItem->getPath();
        const std::string why = mount_failure_words(reinterpret_cast<const char16_t*>(path.text()));
        showMessage(window, MBOX_ERROR,
                    why.empty() ? fxqformat(TEXT_DRIVE_NOT_MOUNTED, {icu::Formattable(currentItem->getName())})
                                : fxqformat(TEXT_DRIVE_NOT_MOUNTED_BECAUSE,
                                            {icu::Formattable(path), icu::Formattable(FXWString(why.c_str(), "UTF-8"))}));
        return FALSE;
    };
    // A drive that could not be mounted is named so, with why, whatever the folder answered.
    const bool unmountable = !mount_failure_words(reinterpret_cast<const char16_t*>(currentItem->getPath().text())).empty();
    if (!writable && directory && (directory->error == FO_MOUNT || unmountable)) {
        // The error is cleared once it has been acted on, so that it does not colour later uses of
        // the same directory.
        directory->error = FO_OK;
        return notMounted();
    }
    if (!writable) {
        FXWString shown;
        if (directory) {
            // A temporary item for the directory lets getDisplayName word it as the views do, with
            // a volume label for instance. Without a directory the message is shown with an empty
            // name.
            FXQFileBrowserItem self(directory);
            shown = getDisplayName(&self);
        }
        showMessage(window, MBOX_ERROR, fxqformat(TEXT_CANNOT_WRITE_DIR, {icu::Formattable(shown)}));
        return FALSE;
    }
    // Opening for writing was only the first test. This handle is given up before probeWritable
    // opens one of its own.
    writable.reset();
    // The cause is named: a full drive wants room made, a folder that refuses new files another place.
    int32_t failure = FO_OK;
    if (!probeWritable(directory, &failure)) {
        // A failed mount may show only when a file is really created, so the question is asked
        // again after the probe, before the failure is put down to a full drive or to the folder.
        if (failure == FO_MOUNT || !mount_failure_words(reinterpret_cast<const char16_t*>(currentItem->getPath().text())).empty())
            return notMounted();
        const int text = failure == FO_NO_SPACE ? TEXT_CANNOT_WRITE_FULL : TEXT_CANNOT_WRITE_FOLDER;
        showMessage(window, MBOX_ERROR, fxqformat(text, {icu::Formattable(currentItem->getPath())}));
        return FALSE;
    }
    return TRUE;
}

void FXQFileBrowser::tellUnopened(FXQFileBrowserItem* item) {
    if (!item) return;
    const FXWString path = item->getPath();
    const std::string why = mount_failure_words(reinterpret_cast<const char16_t*>(path.text()));
    // Without words from the mounter nothing is shown, so a caller may pass an item whose failure
    // had another cause.
    if (why.empty()) return;
    FXWindow* window = app ? static_cast<FXWindow*>(app->getRootWindow()) : nullptr;
    showMessage(window, MBOX_ERROR,
                fxqformat(TEXT_DRIVE_NOT_OPENED, {icu::Formattable(getDisplayName(item)),
                                                  icu::Formattable(FXWString(why.c_str(), "UTF-8"))}));
}

// Answers with the reason why no new file can go into the directory, or an empty text when there
// is no objection. It shows no box and makes no probe file, so an empty answer does not replace
// checkSaveTarget.
FXWString FXQFileBrowser::newFileRefusal(i_dir* directory) {
    // Null stands for the browser's own directory, not that of the selected item.
    if (!directory) directory = getDirectory(FALSE);
    if (!directory) return fxqformat(TEXT_CANNOT_WRITE_DIR, {icu::Formattable(FXWString())});
    FXQFileBrowserItem self(directory);
    const FXint kind = self.getKind();
    const int32_t volume = directory->volume_kind();
    directory->error = FO_OK;
    // These are settled by kind, without trying to write: the roots, workgroups and hosts, and
    // anything on a CD-ROM volume.
    bool refused = kind == KIND_DRIVE_ROOT || kind == KIND_NETWORK_ROOT || kind == KIND_WORKGROUP ||
                   kind == KIND_HOST || volume == KIND_CDROM;
    // A drive or share would have to be mounted for writing to be asked: the save itself does
    // that, once the user has chosen the place.
    const bool onVolume = volume != KIND_UNKNOWN_VOLUME;
    // A partition's drive that cannot be mounted even to be read is no place to save: said while
    // the place is chosen, not first on Next. Reading it mounts it read-only, as listing it would.
    if (!refused && volume == KIND_HD_PARTITION) {
        // The iterator is never read. Asking for it makes the drive mount, and the outcome is then
        // taken from the mounter's words; the directory's error is cleared because it is not the
        // answer wanted here.
        std::unique_ptr<i_dir::iterator> look(directory->iterate());
        directory->error = FO_OK;
        const FXWString path = self.getPath();
        if (const std::string why = mount_failure_words(reinterpret_cast<const char16_t*>(path.text()));
            !why.empty())
            return fxqformat(TEXT_NO_SAVE_UNMOUNTED, {icu::Formattable(getDisplayName(&self)),
                                                      icu::Formattable(FXWString(why.c_str(), "UTF-8"))});
    }
    // Only a plain directory that lies on no known volume is opened for writing here. Other places
    // not refused so far pass, and their check is left to the save.
    if (!refused && !onVolume && kind == KIND_DIRECTORY) {
        std::unique_ptr<o_dir> writable(directory->openWritable());
        directory->error = FO_OK;
        refused = !writable;
    }
    if (!refused) return FXWString();
    return fxqformat(TEXT_CANNOT_WRITE_DIR, {icu::Formattable(getDisplayName(&self))});
}
