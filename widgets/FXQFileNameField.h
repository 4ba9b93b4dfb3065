// The two combo boxes of the file selection. The name field is where the user types a file name:
// it completes the last path component from the directory as the user types, offers the recent
// names, and resolves the typed text into a browser item half a second after the typing stops
// (tentative, flagged as typed) or at once after Enter (confirmed). The filter chooses the
// browser's current file type. Both are views of a file browser.
#pragma once

#include "toolkit/FXComboBox.h"
#include "toolkit/FXTimerQueue.h"
#include "widgets/FXQFileBrowser.h"

// Name field option: complete the typed name while typing.
enum : FXuint { FILENAMEFIELD_COMPLETE = 0x80000000 };

class FXQFileNameField : public FXComboBox {
    FXDECLARE(FXQFileNameField)
public:
    enum {
        ID_RESOLVE = FXComboBox::ID_LAST, // 59
        ID_COMPLETE,                      // 60
        ID_COMPLETE_STEP,                 // 61
        ID_LAST,
    };
    static constexpr FXint RESOLVE_DELAY = 500;
    static constexpr FXint COMPLETE_DELAY = 200;
    // The list closes and completion ends past this many candidates.
    static constexpr FXint MAX_CANDIDATES = 20;
    static constexpr FXint MAX_ROWS = 10;
    // What the drop-down list holds.
    enum { LIST_NOTHING = 0, LIST_CANDIDATES = 1, LIST_HISTORY = 2 };

    FXQFileNameField(FXComposite* p, FXQFileBrowser* b, FXuint opts = 0, FXint x = 0, FXint y = 0, FXint w = 0,
                     FXint h = 0, FXint pl = DEFAULT_PAD, FXint pr = DEFAULT_PAD, FXint pt = DEFAULT_PAD,
                     FXint pb = DEFAULT_PAD);
    ~FXQFileNameField() override;

    // Joins the browser's views and lists the history.
    void create() override;
    // A pending resolution runs at once; completion stops; leaves the browser.
    void destroy() override;
    // The text shows the browser's current item's full path (empty without one).
    void applyPendingChanges(FXuint mask) override;
    // Opens the typed directory for completion; false when there is nothing to complete.
    FXbool startCompletion();

    FXQFileBrowser* getBrowser() const { return browser; }
    FXint getListMode() const { return listMode; }
    FXbool isResolvePending() const;
    FXbool isCompletionRunning() const { return completionIter != nullptr; }
    FXbool isCompletionBlocked() const { return noCompletion; }

    long onChanged(FXObject*, FXSelector, void*);
    long onCommand(FXObject*, FXSelector, void*);
    long onFocusOut(FXObject*, FXSelector, void*);
    long onCompleteTimer(FXObject*, FXSelector, void*);
    long onCompleteStep(FXObject*, FXSelector, void*);
    long onResolveTimer(FXObject*, FXSelector, void*);
    long onResolveChore(FXObject*, FXSelector, void*);
    long onUnpost(FXObject*, FXSelector, void*);

protected:
    FXQFileNameField() = default;

private:
    void stopCompletion();
    void fillHistory(const FXWString& prefix);
    void resolve(FXbool tentative);
    void closeList();
    void showRows();
    // Sends the browser an item as its new current item.
    void select(FXQFileBrowserItem* item);

    FXQFileBrowser* browser = nullptr;
    FXTimer resolveTimer;
    FXChore resolveChore;
    FXTimer completeTimer;
    FXChore completeChore;
    FXint listMode = LIST_NOTHING;
    FXbool noCompletion = FALSE;
    i_dir* completionDir = nullptr;
    i_dir::iterator* completionIter = nullptr;
    FXWString typedPrefix;
    FXWString typedLeaf;
    FXbool resolveAfterCompletion = FALSE;
};

class FXQFileNameFilter : public FXComboBox {
    FXDECLARE(FXQFileNameFilter)
public:
    FXQFileNameFilter(FXComposite* p, FXQFileBrowser* b, FXuint opts = 0, FXint x = 0, FXint y = 0, FXint w = 0,
                      FXint h = 0, FXint pl = DEFAULT_PAD, FXint pr = DEFAULT_PAD, FXint pt = DEFAULT_PAD,
                      FXint pb = DEFAULT_PAD);

    void create() override;
    void destroy() override;
    // 0x20: the browser's file types, its current one shown.
    void applyPendingChanges(FXuint mask) override;

    FXQFileBrowser* getBrowser() const { return browser; }

    long onCommand(FXObject*, FXSelector, void*);

protected:
    FXQFileNameFilter() = default;

private:
    FXQFileBrowser* browser = nullptr;
};
