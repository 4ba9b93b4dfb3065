// FXReplaceDialog asks for a search text, a replacement and a search mode; FXSearchDialog is the
// same dialog without the replacement. A caller runs it in a loop: each run answers which button
// ended it (RESULT_*), the caller searches or replaces, and runs it again while the user steps
// through the matches with the arrow buttons (Control+F forward, Control+B backward).
//
// Both keep the last 20 searches in the application's registry, section "SearchReplace" (entry k's
// search text under "S" + letter k, "SA".."ST", its replacement under "RA".."RT", its mode under
// "MA".."MT"; entry 0 is the newest); the arrows beside a field and Up and Down in it step through
// them. A search already in the history moves to the front instead of being there twice, and an
// entry's three values always move together.
//
// The mode: MODE_EXACT or MODE_IGNORECASE (the text widget's case-folding search bit), and
// MODE_BACKWARD. There is no expression search, so no button offers one.
#pragma once

#include "toolkit/FXDialogBox.h"

class FXButton;
class FXHorizontalFrame;
class FXIcon;
class FXLabel;
class FXTextField;

class FXReplaceDialog : public FXDialogBox {
    FXDECLARE(FXReplaceDialog)
public:
    enum {
        ID_NEXT = FXDialogBox::ID_LAST, // 61: search on forward
        ID_PREV,                        // 62: search on backward
        ID_SEARCH_UP,                   // 63: an older search text
        ID_SEARCH_DN,                   // 64: a newer one
        ID_REPLACE_UP,                  // 65: an older replacement
        ID_REPLACE_DN,                  // 66: a newer one
        ID_ALL,                         // 67: replace all
        ID_DIR,                         // 68: the Backward check button
        ID_SEARCH_TEXT,                 // 69: the search field
        ID_REPLACE_TEXT,                // 70: the replacement field
        ID_MODE,                        // 71 Exact; each mode button at ID_MODE + its mode bits
        ID_LAST = ID_MODE + 9,
    };
    // What ended a run of execute.
    enum : FXuint {
        RESULT_DONE = 0,        // Cancel, Escape or the close box
        RESULT_ACCEPTED = 1,    // the accept button, or Enter in a field
        RESULT_SEARCH_NEXT = 2, // an arrow button: search on (the dialog stays shown)
        RESULT_REPLACE_ALL = 3, // Replace All
    };
    // Search mode bits.
    static constexpr FXuint MODE_EXACT = 0;
    static constexpr FXuint MODE_BACKWARD = 0x1;
    static constexpr FXuint MODE_IGNORECASE = 0x4;
    static constexpr FXuint MODE_MASK = 0xC;
    static constexpr FXint HISTORY_SIZE = 20;

    FXReplaceDialog(FXWindow* owner, const FXWString& caption, FXIcon* icon = nullptr, FXuint opts = 0, FXint x = 0,
                    FXint y = 0, FXint w = 0, FXint h = 0);

    void setSearchText(const FXWString& text);
    FXWString getSearchText() const;
    void setReplaceText(const FXWString& text);
    FXWString getReplaceText() const;
    void setSearchMode(FXuint mode) { searchMode = mode; }
    FXuint getSearchMode() const { return searchMode; }
    FXint getHistoryIndex() const { return historyIndex; }

    // Creates the dialog, focuses the search field, shows it by the placement and runs it
    // modally; one of RESULT_*.
    FXuint execute(FXuint placement = PLACEMENT_CURSOR) override;

    // Records a search as the newest history entry (nothing for an empty search text).
    void appendHistory(const FXWString& search, const FXWString& replace, FXuint mode);

    FXTextField* getSearchField() const { return searchText; }
    FXTextField* getReplaceField() const { return replaceText; }
    FXButton* getAcceptButton() const { return acceptButton; }
    FXButton* getReplaceAllButton() const { return replaceAllButton; }

    void save(FXStream& store) const override;
    void load(FXStream& store) override;

    long onCmdAccept(FXObject*, FXSelector, void*);
    long onCmdAll(FXObject*, FXSelector, void*);
    long onCmdNext(FXObject*, FXSelector, void*);
    long onCmdDirection(FXObject*, FXSelector, void*);
    long onUpdDirection(FXObject*, FXSelector, void*);
    long onCmdMode(FXObject*, FXSelector, void*);
    long onUpdMode(FXObject*, FXSelector, void*);
    long onCmdSearchHist(FXObject*, FXSelector, void*);
    long onCmdReplaceHist(FXObject*, FXSelector, void*);
    long onFieldKey(FXObject*, FXSelector, void*);

protected:
    FXReplaceDialog() = default;

    FXLabel* searchLabel = nullptr;
    FXTextField* searchText = nullptr;
    FXHorizontalFrame* searchBox = nullptr;
    FXLabel* replaceLabel = nullptr;
    FXTextField* replaceText = nullptr;
    FXHorizontalFrame* replaceBox = nullptr;
    FXButton* acceptButton = nullptr;
    FXButton* cancelButton = nullptr;
    FXButton* replaceAllButton = nullptr;
    FXuint searchMode = 0;
    // How far back the history is shown: 0 none, k entry k - 1.
    FXint historyIndex = 0;

private:
    // Records the fields and ends the run with code; hide: the dialog goes away.
    long finish(FXuint code, FXbool hide);
    // Steps the shared history index older or newer, as far as there are entries.
    void stepHistory(FXbool older);
};

class FXSearchDialog : public FXReplaceDialog {
    FXDECLARE(FXSearchDialog)
public:
    FXSearchDialog(FXWindow* owner, const FXWString& caption, FXIcon* icon = nullptr, FXuint opts = 0, FXint x = 0,
                   FXint y = 0, FXint w = 0, FXint h = 0);

protected:
    FXSearchDialog() = default;
};
