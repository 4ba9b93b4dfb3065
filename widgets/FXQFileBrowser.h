// The model behind the file-selection widgets: the root of the tree being browsed, the current
// directory and item, the file types (pattern, icons, preview), the name filters and the one in
// force, which drive kinds are shown, and a history of used paths kept in the settings. Views (the
// file list, the directory tree, the name field, the preview panel) register by sending it
// SEL_PAINT, leave with SEL_DESTROY and are told of changes with SEL_CHANGED ID_CHANGES and a mask;
// they read the browser back when they next update.
//
// The browser never changes the file system by itself: the save-target check asks the user before
// an existing file is overwritten and probes a directory's writability without touching the name.
#pragma once

#include "toolkit/FXId.h"
#include "toolkit/FXWString.h"
#include "widgets/FXQFileBrowserItem.h"

#include <list>
#include <set>
#include <vector>

class FXComposite;
class FXIcon;
class FXSettings;
class FXWindow;
class FXQFileBrowser;
class FXQFilePreview;

// Makes the preview pane of an entry of a file type.
using FXQPreviewFactory = FXQFilePreview* (*)(FXComposite* parent, FXQFileBrowser* browser);

// The default preview's factory and the directory preview's (defined with the previews).
FXQFilePreview* makeDefaultPreview(FXComposite* parent, FXQFileBrowser* browser);
FXQFilePreview* makeDirPreview(FXComposite* parent, FXQFileBrowser* browser);

// Which entries a file type applies to.
enum : FXuint {
    FILETYPE_FILES = 0x1,       // plain files
    FILETYPE_DIRECTORIES = 0x2, // directories
    FILETYPE_DRIVES = 0x4,      // drives and network entries
};

struct FXQFileType {
    FXWString pattern; // fxfilematch syntax, matched against the lower-cased name
    FXIcon* icon = nullptr;
    FXIcon* openIcon = nullptr;
    FXWString description;
    FXQPreviewFactory previewFactory = makeDefaultPreview;
    FXuint flags = FILETYPE_FILES;
};

// One line of the filter text: "Algorithm files (*.alg;*.txt)".
struct FXQFileFilter {
    FXWString description;           // the whole line
    std::vector<FXWString> patterns; // upper case
    FXWString defaultExtension;      // "alg": after the last '.' of the first pattern with one
};

// Drive kinds listed (the drive mask).
enum : FXuint {
    DRIVES_FIXED = 0x01,
    DRIVES_NETWORK = 0x02,
    DRIVES_FLOPPY = 0x04,
    DRIVES_CDROM = 0x10,
    DRIVES_OTHER = 0x20,
};

// Masks of the notifications sent to the views.
enum : FXuint {
    BROWSER_CURRENT_CHANGED = 0x10, // the current item or directory
    BROWSER_FILTERS_CHANGED = 0x20,
    BROWSER_EVERYTHING = ~0u, // views rebuild
};

// Number of shared icons.
constexpr FXint FILEBROWSER_ICONS = 26;

class FXQFileBrowser : public FXId {
    FXDECLARE(FXQFileBrowser)
public:
    // A browser over the root directory (not owned; the browser keeps handles of its own).
    FXQFileBrowser(i_dir* root, FXApp* a, FXObject* tgt = nullptr, FXSelector sel = 0);
    static FXQFileBrowser* newBrowser(i_dir* root, FXApp* a, FXObject* tgt = nullptr, FXSelector sel = 0);
    ~FXQFileBrowser() override;

    long onAttachView(FXObject* sender, FXSelector, void*);
    long onDetachView(FXObject* sender, FXSelector, void*);
    long onSelectItem(FXObject* sender, FXSelector, void* ptr);
    long onDeselectItem(FXObject* sender, FXSelector, void* ptr);

    // Lists the current directory: once with restart, then without until null. Each answer is a
    // new item the caller deletes.
    virtual FXQFileBrowserItem* nextEntry(FXbool restart);
    // The file library's error word of the last listing: FO_OK when it ran to its end, else why
    // it could not start or stopped early (an unreadable directory, a network place whose helper
    // failed or ran out of time), for the views to show instead of a plain empty list.
    FXint getListError() const { return listError; }
    // Views rebuild.
    virtual void refresh();
    // Whether a listing shows the entry the iterator stands on.
    virtual FXbool acceptEntry(i_dir* directory, i_dir::iterator* it);
    virtual FXbool hasChildren(FXQFileBrowserItem* item);
    virtual FXIcon* getItemIcon(FXQFileBrowserItem* item);
    virtual FXIcon* getItemOpenIcon(FXQFileBrowserItem* item);
    virtual FXint zeroQueryA() { return 0; }
    // The drive-letter root of the working directory.
    virtual i_dir* createRoot();
    // Appends one filter per non-empty line.
    virtual FXbool setFilters(const FXWString& text);
    virtual void setHistorySection(const FXWString& text) { section = text; }
    virtual void addToHistory(const FXWString& path);
    virtual void addCurrentToHistory();
    // The first 20 paths under the keys "0" ... "19" of the history section.
    virtual void saveHistory();
    virtual void loadHistory();
    // Stored in front: a type added later is tried first.
    virtual void addFileType(const FXQFileType& type);
    virtual void removeFileType(const FXWString& pattern);
    virtual FXWString getTypeText(FXQFileBrowserItem* item);
    virtual FXWString getDisplayName(FXQFileBrowserItem* item);
    // Directories first; then by entry within a's directory.
    virtual FXint compareItems(FXQFileBrowserItem* a, FXQFileBrowserItem* b);
    virtual FXint zeroQueryB() { return 0; }
    // Whether the current item may be written as a file. Asks before an existing file is
    // overwritten; never creates, empties or removes the target itself.
    virtual FXbool checkSaveTarget(FXWindow* owner);
    // Why the directory (the current one when none is given) cannot take a new file, as a text
    // for the user; empty where it may. Mounts nothing for writing: the drive list and the
    // network's lists never hold files, a CD never takes one, a drive that cannot be mounted (it is
    // looked at, read-only, to know) takes none, a folder of a drive or share is otherwise left to
    // the save itself, and only a local folder is probed.
    virtual FXWString newFileRefusal(i_dir* directory = nullptr);
    // The tree could not open the item's folder: where that is because its drive could not be
    // mounted, the user is told why at once (a drive listed empty would say nothing).
    virtual void tellUnopened(FXQFileBrowserItem* item);
    virtual FXint zeroQueryC() { return 0; }
    virtual FXint zeroQueryD() { return 0; }
    // Fills the item's display name and type text.
    virtual FXbool describeItem(FXQFileBrowserItem* item);
    // Directory watching for the tree: this browser watches nothing (handle 0); a view hands back
    // every handle it got.
    virtual FXuint watchDirectory(FXQFileBrowserItem*) { return 0; }
    virtual void unwatchDirectory(FXuint) {}
    // A context menu for an item at window coordinates; none here (false).
    virtual FXbool itemMenuHook(FXQFileBrowserItem*, FXWindow*, FXint, FXint) { return FALSE; }

    FXQFileBrowserItem* setCurrentItem(FXQFileBrowserItem* item, FXbool notify);
    FXQFileBrowserItem* setCurrentEntry(i_dir* directory, i_dir::iterator* it, FXbool notify);
    FXQFileBrowserItem* selectPath(const FXWString& path, FXbool notify);
    void setDirectory(i_dir* directory, FXbool notify);
    void changeDirectory(const FXWString& path, FXbool notify);
    // With the flag and a current item: the directory holding or being the current item.
    i_dir* getDirectory(FXbool current = FALSE);
    FXWString getCurrentPath();
    FXQFileBrowserItem* getCurrentItem() const { return currentItem; }
    FXQFileBrowserItem* getRootItem() const { return rootItem; }
    void setTarget(FXObject* tgt, FXSelector sel) {
        target = tgt;
        message = sel;
    }
    FXObject* getTarget() const { return target; }
    FXSelector getMessage() const { return message; }
    const FXQFileFilter* getCurrentFilter() const;
    FXint getCurrentFilterIndex() const { return filterIndex; }
    const std::vector<FXQFileFilter>& getFilters() const { return filters; }
    FXbool setCurrentFilter(FXint index);
    void clearFilters();
    void setMode(FXuint m);
    FXuint getMode() const { return mode; }
    void setDriveMask(FXuint mask);
    FXuint getDriveMask() const { return driveMask; }
    FXbool matchesFilter(const FXWString& name) const;
    const FXQFileType* findFileType(FXQFileBrowserItem* item);
    const FXQFileType* findFileTypeByPattern(const FXWString& pattern) const;
    const std::list<FXQFileType>& getFileTypes() const { return fileTypes; }
    const std::list<FXWString>& getHistory() const { return history; }
    FXIcon* getSharedIcon(FXint index);
    // Tells every view but the one left out, then the target; the target's answer.
    long notifyViews(FXObject* except, FXuint mask);
    void notifyAll(FXuint type, void* data);
    FXbool hasView(FXObject* view) const { return views.count(view) != 0; }

    // Index of the shared icon of an entry kind; open the open picture where there is one.
    static FXint iconIndexOfKind(FXint kind, FXbool open = FALSE);
    // Whether a name may be written as a file: not empty, not "." or "..", no '/', '\', NUL or
    // control characters.
    static FXbool isSafeFileName(const FXWString& name);

protected:
    FXQFileBrowser() = default;
    // Shows a message box (kind, text, no caption, standard buttons) and answers its button;
    // the seam tests replace to answer without a loop.
    virtual FXuint showMessage(FXWindow* owner, FXuint kind, const FXWString& text);
    // Where the history is kept: the application's registry (null without one).
    virtual FXSettings* historySettings();

private:
    static FXQFileFilter parseFilter(const FXWString& line);
    // True when a file could be made in the directory: a temporary name that exists nowhere is
    // created and removed again; the name asked for is never touched. On failure, failure (when
    // given) holds the file error that stopped the creation.
    static FXbool probeWritable(i_dir* directory, int32_t* failure = nullptr);
    // The shared icon of the index, not created; null outside the table or without icons.
    static FXIcon* peekSharedIcon(FXint index);
    void makeSharedIcons();
    void releaseSharedIcons();

    std::set<FXObject*> views;
    std::vector<FXQFileFilter> filters;
    FXint filterIndex = 0;
    i_dir* currentDir = nullptr;
    std::list<FXWString> history;
    FXWString section;
    FXQFileBrowserItem* rootItem = nullptr;
    FXQFileBrowserItem* currentItem = nullptr;
    std::list<FXQFileType> fileTypes;
    FXObject* target = nullptr;
    FXSelector message = 0;
    FXuint mode = 0;
    i_dir::iterator* lister = nullptr;
    FXuint driveMask = 0xFF;
    FXint listError = FO_OK;
    bool ownsIconShare = false;
};
