/*
 * Lays out a search-and-replace dialog, runs it modally and keeps past searches in the registry.
 * The constructor makes the dialog the target of its buttons and fields, and the message map sends
 * their commands to handlers that change searchMode, step through the history or end the run. The
 * handlers that end a run go through finish, which records the fields and hands a result code to
 * the modal loop that execute waits in. searchMode holds the true state of the option buttons, and
 * the update handlers check or uncheck them to match. Both fields share historyIndex, which
 * execute sets back to 0.
 */
#include "toolkit/FXReplaceDialog.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXArrowButton.h"
#include "toolkit/FXButton.h"
#include "toolkit/FXCheckButton.h"
#include "toolkit/FXEvent.h"
#include "toolkit/FXHorizontalFrame.h"
#include "toolkit/FXLabel.h"
#include "toolkit/FXRadioButton.h"
#include "toolkit/FXRegistry.h"
#include "toolkit/FXSeparator.h"
#include "toolkit/FXStream.h"
#include "toolkit/FXTextField.h"
#include "toolkit/FXVerticalFrame.h"

// Buttons that share a handler are told apart by the id in the selector: onCmdNext looks for
// ID_PREV, the history handlers for their UP id. ID_CANCEL has no entry here, so Cancel goes to
// the base class and leaves the history as it was. The range from ID_MODE to ID_MODE + 8 takes in
// Exact at + 0 and Ignore Case at + 4.
FXDEFMAP(FXReplaceDialog) FXReplaceDialogMap[] = {
    FXMAPFUNC(SEL_COMMAND, FXDialogBox::ID_ACCEPT, FXReplaceDialog::onCmdAccept),
    FXMAPFUNC(SEL_COMMAND, FXReplaceDialog::ID_SEARCH_TEXT, FXReplaceDialog::onCmdAccept),
    FXMAPFUNC(SEL_COMMAND, FXReplaceDialog::ID_REPLACE_TEXT, FXReplaceDialog::onCmdAccept),
    FXMAPFUNC(SEL_COMMAND, FXReplaceDialog::ID_ALL, FXReplaceDialog::onCmdAll),
    FXMAPFUNC(SEL_COMMAND, FXReplaceDialog::ID_NEXT, FXReplaceDialog::onCmdNext),
    FXMAPFUNC(SEL_COMMAND, FXReplaceDialog::ID_PREV, FXReplaceDialog::onCmdNext),
    FXMAPFUNC(SEL_COMMAND, FXReplaceDialog::ID_DIR, FXReplaceDialog::onCmdDirection),
    FXMAPFUNC(SEL_UPDATE, FXReplaceDialog::ID_DIR, FXReplaceDialog::onUpdDirection),
    FXMAPFUNCS(SEL_COMMAND, FXReplaceDialog::ID_MODE, FXReplaceDialog::ID_MODE + 8, FXReplaceDialog::onCmdMode),
    FXMAPFUNCS(SEL_UPDATE, FXReplaceDialog::ID_MODE, FXReplaceDialog::ID_MODE + 8, FXReplaceDialog::onUpdMode),
    FXMAPFUNCS(SEL_COMMAND, FXReplaceDialog::ID_SEARCH_UP, FXReplaceDialog::ID_SEARCH_DN,
               FXReplaceDialog::onCmdSearchHist),
    FXMAPFUNCS(SEL_COMMAND, FXReplaceDialog::ID_REPLACE_UP, FXReplaceDialog::ID_REPLACE_DN,
               FXReplaceDialog::onCmdReplaceHist),
    FXMAPFUNC(SEL_KEYPRESS, FXReplaceDialog::ID_SEARCH_TEXT, FXReplaceDialog::onFieldKey),
    FXMAPFUNC(SEL_KEYPRESS, FXReplaceDialog::ID_REPLACE_TEXT, FXReplaceDialog::onFieldKey),
};

// FXSearchDialog brings no map entries of its own, so its messages are looked up in
// FXReplaceDialog's map.
FXIMPLEMENT(FXReplaceDialog, FXDialogBox, FXReplaceDialogMap, ARRAYNUMBER(FXReplaceDialogMap))
FXIMPLEMENT(FXSearchDialog, FXReplaceDialog, nullptr, 0)

namespace {

constexpr FXuint DIALOG_FRAME = 0x620000;  // title, border and resize
constexpr FXuint BUTTON_ROW = 0x18401;     // bottom, fill x, uniform width and height
constexpr FXuint ACCEPT = 0xC006804;       // initial, default, raised, thick, fill y, right
constexpr FXuint REPLACE_ALL = 0x6024;     // raised, thick, centre y, right
constexpr FXuint CANCEL = 0x6804;          // raised, thick, fill y, right
constexpr FXuint ARROW_ROW = 0x804;        // fill y, right
constexpr FXuint STEP_ARROW = 0x6800;      // raised, thick, fill y
constexpr FXuint SEPARATOR = 0x8401;       // bottom, fill x, groove
constexpr FXuint UPPER_ROW = 0x421;        // bottom, fill x, centre y
constexpr FXuint ICON_LABEL = 0x100C00;    // icon before text, fill x and y
constexpr FXuint COLUMN = 0x420;           // fill x, centre y
constexpr FXuint PROMPT_LABEL = 0x108400;  // icon before text, left, fill x
constexpr FXuint FIELD_BOX = 0x5420;       // sunken, thick, fill x, centre y
// Enter only matters to the message map: a field's SEL_COMMAND is bound to onCmdAccept, so a
// command sent merely because the focus left the field would end the run.
constexpr FXuint FIELD = 0x8000C00;        // enter only, fill x and y
constexpr FXuint HISTORY_ARROWS = 0x804;   // fill y, right
constexpr FXuint HISTORY_ARROW = 0x806900; // repeat, raised, thick, fill y, fixed width
constexpr FXuint OPTIONS_ROW = 0x400;      // fill x
constexpr FXuint OPTION = 0x100008;        // icon before text, centre x
// The modifier is in the high half and the key's lower-case character in the low half: 0x62 is
// 'b', 0x66 is 'f'.
constexpr FXHotKey CONTROL_B = 0x40062;
constexpr FXHotKey CONTROL_F = 0x40066;
// X key codes. The keypad arrows have codes of their own, so onFieldKey tests for both pairs.
constexpr FXint KEY_UP = 0xff52, KEY_DOWN = 0xff54, KEY_KP_UP = 0xff97, KEY_KP_DOWN = 0xff99;

const FXWString& section() {
    static const FXWString name(u"SearchReplace");
    return name;
}

// The registry key of entry k's value kind ('S', 'R' or 'M').
FXWString historyKey(UChar kind, FXint k) {
    // k must lie in 0 to HISTORY_SIZE - 1, which gives the letters A to T: kind 'R' with k = 2
    // gives "RC". The closing 0 ends the string for the FXWString constructor.
    const UChar name[3] = {kind, UChar(u'A' + k), 0};
    return FXWString(name);
}

// A field with its two history arrows in a sunken box.
FXTextField* historyField(FXComposite* column, FXHorizontalFrame*& box, FXObject* tgt, FXSelector field,
                          FXSelector older) {
    // The box is handed back through the reference so that the field and its arrows can be hidden
    // together, as FXSearchDialog does with replaceBox.
    box = new FXHorizontalFrame(column, FIELD_BOX, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    auto* text = new FXTextField(box, 26, tgt, field, FIELD, 0, 0, 0, 0, 4, 4, 4, 4);
    auto* arrows = new FXVerticalFrame(box, HISTORY_ARROWS, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    auto* up = new FXArrowButton(arrows, tgt, older, HISTORY_ARROW | ARROW_UP, 0, 0, 16, 0, 1, 1, 1, 1);
    // The newer step is taken to be the id right after the older one, so each UP and DN pair in
    // the header's enum must stay adjacent and in that order.
    auto* down = new FXArrowButton(arrows, tgt, older + 1, HISTORY_ARROW | ARROW_DOWN, 0, 0, 16, 0, 1, 1, 1, 1);
    up->setArrowSize(3);
    down->setArrowSize(3);
    return text;
}

} // namespace

// The order in which children are made is the layout. The button row, the separator and the upper
// row all pack against the bottom, so the first one made is the lowest and the upper row ends
// above the separator.
FXReplaceDialog::FXReplaceDialog(FXWindow* owner, const FXWString& caption, FXIcon* icon, FXuint opts, FXint x,
                                 FXint y, FXint w, FXint h)
    : FXDialogBox(owner, caption, opts | DIALOG_FRAME, x, y, w, h, 10, 10, 10, 10, 10, 10) {
    auto* buttons = new FXHorizontalFrame(this, BUTTON_ROW, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4);
    // Children packed to the right fill the row from its right edge inwards, so this button is the
    // rightmost, followed leftwards by Replace All, Cancel and the pair of step arrows.
    acceptButton = new FXButton(buttons, FXWString(u"&Replace"), nullptr, this, ID_ACCEPT, ACCEPT, 0, 0, 0, 0, 12,
                                12, 2, 2);
    replaceAllButton = new FXButton(buttons, FXWString(u"Replace &All"), nullptr, this, ID_ALL, REPLACE_ALL, 0, 0, 0,
                                    0, 6, 6, 2, 2);
    cancelButton = new FXButton(buttons, FXWString(u"&Cancel"), nullptr, this, ID_CANCEL, CANCEL, 0, 0, 0, 0, 12, 12,
                                2, 2);
    auto* steps = new FXHorizontalFrame(buttons, ARROW_ROW, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4);
    auto* back = new FXArrowButton(steps, this, ID_PREV, STEP_ARROW | ARROW_LEFT, 0, 0, 0, 0, 12, 12, 2, 2);
    auto* forth = new FXArrowButton(steps, this, ID_NEXT, STEP_ARROW | ARROW_RIGHT, 0, 0, 0, 0, 12, 12, 2, 2);
    new FXHorizontalSeparator(this, SEPARATOR, 0, 0, 0, 0, 1, 1, 0, 0);
    auto* upper = new FXHorizontalFrame(this, UPPER_ROW, 0, 0, 0, 0, 0, 0, 0, 0, 10, 10);
    new FXLabel(upper, FXWString(), icon, ICON_LABEL, 0, 0, 0, 0, 2, 2, 2, 2);
    auto* column = new FXVerticalFrame(upper, COLUMN, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4);
    searchLabel = new FXLabel(column, FXWString(u"&Search for:"), nullptr, PROMPT_LABEL, 0, 0, 0, 0, 2, 2, 2, 2);
    searchText = historyField(column, searchBox, this, ID_SEARCH_TEXT, ID_SEARCH_UP);
    replaceLabel = new FXLabel(column, FXWString(u"Replace &with:"), nullptr, 0, 0, 0, 0, 0, 2, 2, 2, 2);
    replaceText = historyField(column, replaceBox, this, ID_REPLACE_TEXT, ID_REPLACE_UP);
    auto* choices = new FXHorizontalFrame(column, OPTIONS_ROW, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4);
    // The button's id carries its mode bits: Ignore Case sits at ID_MODE + 4, and onCmdMode gets
    // the 4 back by subtracting ID_MODE. A new mode button needs an id inside the mapped range and
    // a place in onCmdMode's test.
    new FXRadioButton(choices, FXWString(u"Ex&act"), this, ID_MODE + MODE_EXACT, OPTION, 0, 0, 0, 0, 2, 2, 2, 2);
    new FXRadioButton(choices, FXWString(u"&Ignore Case"), this, ID_MODE + MODE_IGNORECASE, OPTION, 0, 0, 0, 0, 2,
                      2, 2, 2);
    new FXCheckButton(choices, FXWString(u"&Backward"), this, ID_DIR, OPTION, 0, 0, 0, 0, 2, 2, 2, 2);
    // The hot keys belong to the arrow buttons, so the keyboard takes the same path through
    // onCmdNext as a click.
    back->addHotKey(CONTROL_B);
    forth->addHotKey(CONTROL_F);
}

// The replacement widgets are hidden, not left out, so the inherited handlers can use replaceText
// without a test. Stepping through the history still fills the hidden field, and finish still
// records its text with the search.
FXSearchDialog::FXSearchDialog(FXWindow* owner, const FXWString& caption, FXIcon* icon, FXuint opts, FXint x,
                               FXint y, FXint w, FXint h)
    : FXReplaceDialog(owner, caption, icon, opts, x, y, w, h) {
    acceptButton->setText(FXWString(u"&Search"));
    replaceAllButton->hide();
    replaceLabel->hide();
    replaceBox->hide();
}

void FXReplaceDialog::setSearchText(const FXWString& text) {
    searchText->setText(text);
}

FXWString FXReplaceDialog::getSearchText() const {
    return searchText->getText();
}

void FXReplaceDialog::setReplaceText(const FXWString& text) {
    replaceText->setText(text);
}

FXWString FXReplaceDialog::getReplaceText() const {
    return replaceText->getText();
}

// The result is the code that finish, or the base class on Cancel, gave to stopModal. It is kept
// in a local because destroy follows before the return. The widget objects outlive destroy, so the
// caller can still read the texts and the mode afterwards.
FXuint FXReplaceDialog::execute(FXuint placement) {
    create();
    searchText->setFocus();
    showPlaced(placement);
    // Each run starts outside the history, so the first step to an older entry shows the newest
    // one.
    historyIndex = 0;
    const FXuint result = FXuint(getApp()->runModalFor(this));
    destroy();
    return result;
}

// load must read the same members in the same order, since the stream is read back by position.
// historyIndex is left out, as it has meaning only within a run.
void FXReplaceDialog::save(FXStream& store) const {
    FXDialogBox::save(store);
    store.saveObject(searchLabel);
    store.saveObject(searchText);
    store.saveObject(searchBox);
    store.saveObject(replaceLabel);
    store.saveObject(replaceText);
    store.saveObject(replaceBox);
    store.saveObject(acceptButton);
    store.saveObject(cancelButton);
    store.saveObject(replaceAllButton);
    store << searchMode;
}

void FXReplaceDialog::load(FXStream& store) {
    FXDialogBox::load(store);
    store.loadObject(searchLabel);
    store.loadObject(searchText);
    store.loadObject(searchBox);
    store.loadObject(replaceLabel);
    store.loadObject(replaceText);
    store.loadObject(replaceBox);
    store.loadObject(acceptButton);
    store.loadObject(cancelButton);
    store.loadObject(replaceAllButton);
    store >> searchMode;
}

// ---------------------------------------------------------------------------------------------
// History

void FXReplaceDialog::appendHistory(const FXWString& search, const FXWString& replace, FXuint mode) {
    FXRegistry* reg = getApp()->getRegistry();
    // An empty text marks the end of the history in stepHistory, so storing one would cut off the
    // entries behind it.
    if (search.isEmpty() || !reg) return;
    // The entry that goes: the same search further back, else the oldest.
    FXint gone = HISTORY_SIZE - 1;
    for (FXint k = 0; k < HISTORY_SIZE; ++k) {
        if (reg->readStringEntry(section(), historyKey(u'S', k)) == search) {
            gone = k;
            break;
        }
    }
    // Moves the entries in front of the gap one place back, starting at the gap so that each is
    // copied before it is overwritten. With A, B, C stored and C searched again, gone is 2: B goes
    // to 2, A to 1, and C is then written at 0. A new search leaves gone at 19, so the oldest
    // entry is overwritten.
    for (FXint k = gone; k > 0; --k) {
        for (UChar kind : {u'S', u'R', u'M'}) {
            const FXWString from = historyKey(kind, k - 1), to = historyKey(kind, k);
            // Where the source has no value, the target's old one is deleted; left in place, it
            // would be paired with another entry's search text.
            if (reg->existingEntry(section(), from))
                reg->writeStringEntry(section(), to, reg->readStringEntry(section(), from));
            else
                reg->deleteEntry(section(), to);
        }
    }
    // Slot 0 is written after the move; written earlier, the new search would be copied into slot
    // 1 and the former newest entry lost. A repeated search also takes on the replacement and mode
    // given now.
    reg->writeStringEntry(section(), historyKey(u'S', 0), search);
    reg->writeStringEntry(section(), historyKey(u'R', 0), replace);
    reg->writeUnsignedEntry(section(), historyKey(u'M', 0), mode);
}

// The index runs from 0 to HISTORY_SIZE and stands one above the entry shown. With three entries
// it climbs to 3 and stays there, because entry 3 ("SD") reads as empty. The size test comes first
// so that no key past "ST" is read.
void FXReplaceDialog::stepHistory(FXbool older) {
    FXRegistry* reg = getApp()->getRegistry();
    if (older) {
        if (reg && historyIndex < HISTORY_SIZE && !reg->readStringEntry(section(), historyKey(u'S', historyIndex)).isEmpty())
            ++historyIndex;
    } else if (historyIndex > 0) {
        --historyIndex;
    }
}

long FXReplaceDialog::onCmdSearchHist(FXObject*, FXSelector sel, void*) {
    stepHistory(FXSELID(sel) == ID_SEARCH_UP);
    FXRegistry* reg = getApp()->getRegistry();
    // Stepping newer than the newest entry clears both fields and returns the mode to exact and
    // forward.
    if (historyIndex == 0 || !reg) {
        searchText->setText(FXWString());
        replaceText->setText(FXWString());
        searchMode = 0;
        return 1;
    }
    const FXint k = historyIndex - 1;
    searchText->setText(reg->readStringEntry(section(), historyKey(u'S', k)));
    replaceText->setText(reg->readStringEntry(section(), historyKey(u'R', k)));
    searchMode = reg->readUnsignedEntry(section(), historyKey(u'M', k), 0);
    return 1;
}

// Moves the same index as the search arrows but changes just the replacement, so one can pair the
// current search with an older replacement. The next search step goes on from wherever this one
// stopped.
long FXReplaceDialog::onCmdReplaceHist(FXObject*, FXSelector sel, void*) {
    stepHistory(FXSELID(sel) == ID_REPLACE_UP);
    FXRegistry* reg = getApp()->getRegistry();
    if (historyIndex == 0 || !reg)
        replaceText->setText(FXWString());
    else
        replaceText->setText(reg->readStringEntry(section(), historyKey(u'R', historyIndex - 1)));
    return 1;
}

// Up and Down in a field step through its history, as its arrows do.
long FXReplaceDialog::onFieldKey(FXObject*, FXSelector sel, void* ptr) {
    const FXuint older = FXSELID(sel) == ID_SEARCH_TEXT ? ID_SEARCH_UP : ID_REPLACE_UP;
    FXuint step = 0;
    switch (static_cast<const FXEvent*>(ptr)->code) {
    case KEY_UP:
    case KEY_KP_UP:
        step = older;
        break;
    case KEY_DOWN:
    case KEY_KP_DOWN:
        step = older + 1;
        break;
    default:
        // Returning 0 reports the key as not handled here, which leaves ordinary typing to the
        // field.
        return 0;
    }
    // Sends the arrow button's own command through the message map, so keys and arrows end in the
    // same history handler.
    return handle(this, FXSEL(SEL_COMMAND, step), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Buttons

long FXReplaceDialog::finish(FXuint code, FXbool hideIt) {
    // searchMode must be final by now, as it is stored with the texts; onCmdNext therefore sets
    // the direction before it calls this.
    appendHistory(getSearchText(), getReplaceText(), searchMode);
    getApp()->stopModal(this, FXint(code));
    if (hideIt) hide();
    return 1;
}

long FXReplaceDialog::onCmdAccept(FXObject*, FXSelector, void*) {
    return finish(RESULT_ACCEPTED, TRUE);
}

long FXReplaceDialog::onCmdAll(FXObject*, FXSelector, void*) {
    return finish(RESULT_REPLACE_ALL, TRUE);
}

// The arrow sets the direction for good, not just for this step: mode 4 becomes 5 after ID_PREV
// and 4 again after ID_NEXT, and the Backward check button follows at its next update.
long FXReplaceDialog::onCmdNext(FXObject*, FXSelector sel, void*) {
    if (FXSELID(sel) == ID_PREV)
        searchMode |= MODE_BACKWARD;
    else
        searchMode &= ~MODE_BACKWARD;
    return finish(RESULT_SEARCH_NEXT, FALSE);
}

// Flips the bit without asking the button for its state; onUpdDirection then makes the button show
// the result.
long FXReplaceDialog::onCmdDirection(FXObject*, FXSelector, void*) {
    searchMode ^= MODE_BACKWARD;
    return 1;
}

long FXReplaceDialog::onUpdDirection(FXObject* sender, FXSelector, void*) {
    sender->handle(this, FXSEL(SEL_COMMAND, (searchMode & MODE_BACKWARD) ? ID_CHECK : ID_UNCHECK), nullptr);
    return 1;
}

// Each mode button stands at ID_MODE plus its mode bits.
long FXReplaceDialog::onCmdMode(FXObject*, FXSelector sel, void*) {
    const FXuint mode = FXSELID(sel) - ID_MODE;
    // The mapped range holds ids without a button, such as ID_MODE + 1; they are taken as handled
    // but change nothing.
    if (mode != MODE_EXACT && mode != MODE_IGNORECASE) return 1;
    // Replaces just the bits under MODE_MASK, so the direction survives: Exact chosen in mode 5
    // gives 1, still backward.
    searchMode = (searchMode & ~MODE_MASK) | mode;
    return 1;
}

// The direction bit is masked off before the comparison, so mode 5 still checks the button at
// ID_MODE + 4. As each button tests itself against the one mode, choosing one unchecks the other.
long FXReplaceDialog::onUpdMode(FXObject* sender, FXSelector sel, void*) {
    const FXbool on = FXSELID(sel) - ID_MODE == (searchMode & MODE_MASK);
    sender->handle(this, FXSEL(SEL_COMMAND, on ? ID_CHECK : ID_UNCHECK), nullptr);
    return 1;
}
