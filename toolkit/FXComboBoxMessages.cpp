// The combo box's message map: the parts' messages, the arrow keys, and the relay through which
// every change reaches the target.
#include "toolkit/FXComboBox.h"

#include "toolkit/FXList.h"
#include "toolkit/FXMenuButton.h"
#include "toolkit/FXPopup.h"
#include "toolkit/FXTextField.h"

#include <cstdint>

// Entries with ID 0 are the box's own messages. The parts' handlers end in the two relay entries
// by calling handle(this, ...), so a derived map that lists (SEL_COMMAND, 0) or (SEL_CHANGED, 0)
// is asked first. SEL_FOCUS_UP and SEL_FOCUS_DOWN take the place of the container's focus moves.
FXDEFMAP(FXComboBox) FXComboBoxMap[] = {
    FXMAPFUNC(SEL_COMMAND, FXComboBox::ID_TEXT, FXComboBox::onCmdText),
    FXMAPFUNC(SEL_CHANGED, FXComboBox::ID_TEXT, FXComboBox::onChgText),
    FXMAPFUNC(SEL_UPDATE, FXComboBox::ID_TEXT, FXComboBox::onUpdFmText),
    FXMAPFUNC(SEL_LEFTBUTTONPRESS, FXComboBox::ID_TEXT, FXComboBox::onTextButton),
    FXMAPFUNC(SEL_CLICKED, FXComboBox::ID_LIST, FXComboBox::onListClicked),
    FXMAPFUNC(SEL_CHANGED, FXComboBox::ID_LIST, FXComboBox::onListChanged),
    FXMAPFUNC(SEL_LEAVE, FXComboBox::ID_LIST, FXComboBox::onListLeave),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_POST, FXComboBox::onCmdPost),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_UNPOST, FXComboBox::onCmdUnpost),
    FXMAPFUNC(SEL_KEYPRESS, FXComboBox::ID_BUTTON, FXComboBox::onKeyButton),
    FXMAPFUNC(SEL_KEYRELEASE, FXComboBox::ID_BUTTON, FXComboBox::onKeyButton),
    FXMAPFUNC(SEL_FOCUS_SELF, 0, FXComboBox::onFocusSelf),
    FXMAPFUNC(SEL_FOCUS_UP, 0, FXComboBox::onFocusUp),
    FXMAPFUNC(SEL_FOCUS_DOWN, 0, FXComboBox::onFocusDown),
    FXMAPFUNC(SEL_COMMAND, 0, FXComboBox::onCmdRelay),
    FXMAPFUNC(SEL_CHANGED, 0, FXComboBox::onChgRelay),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SETVALUE, FXComboBox::onFwdToField),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SETINTVALUE, FXComboBox::onFwdToField),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SETREALVALUE, FXComboBox::onFwdToField),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SETSTRINGVALUE, FXComboBox::onFwdToField),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_GETINTVALUE, FXComboBox::onFwdToField),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_GETREALVALUE, FXComboBox::onFwdToField),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_GETSTRINGVALUE, FXComboBox::onFwdToField),
};
FXIMPLEMENT(FXComboBox, FXPacker, FXComboBoxMap, ARRAYNUMBER(FXComboBoxMap))

namespace {

// The modifiers with which Down drops the list of an editable combo box.
constexpr FXuint CONTROL_OR_ALT = 0x4 | 0x8;

// The text as the data of a notification: its UTF-16 units, 0 ended.
struct TextData {
    // The text is copied, so the data stays good even if a target's handler changes the field or
    // the list during the notification.
    explicit TextData(const FXWString& t) : text(t) {}
    // The pointer lives only as long as this object, so callers keep the TextData in a local until
    // handle returns.
    void* data() { return const_cast<UChar*>(text.getTerminatedBuffer()); }
    FXWString text;
};

} // namespace

// Replacing and inserting before or after need a current item; without one the text is not
// entered. Inserting first or last also works on an empty list. With current item 1, INSERT_BEFORE
// inserts at 1 and INSERT_AFTER at 2.
void FXComboBox::enterText(const FXWString& text) {
    const FXint c = list->getCurrentItem();
    switch (options & COMBOBOX_INS_MASK) {
    case COMBOBOX_REPLACE:
        if (c >= 0) replaceItem(c, text);
        break;
    case COMBOBOX_INSERT_BEFORE:
        if (c >= 0) insertItem(c, text);
        break;
    case COMBOBOX_INSERT_AFTER:
        if (c >= 0) insertItem(c + 1, text);
        break;
    case COMBOBOX_INSERT_FIRST:
        insertItem(0, text);
        break;
    case COMBOBOX_INSERT_LAST:
        appendItem(text);
        break;
    default:
        break;
    }
}

// The index must be that of an existing item; both callers check it. Setting the current item
// notifies nobody, so the relay message below is what tells the target.
void FXComboBox::stepTo(FXint index) {
    setCurrentItem(index);
    TextData text(list->getItemText(index));
    handle(this, FXSEL(SEL_COMMAND, 0), text.data());
}

long FXComboBox::onCmdText(FXObject*, FXSelector, void* data) {
    // The list is brought up to date before the relay, so a target that reads it already finds the
    // new text there.
    if (!(options & COMBOBOX_STATIC) && data) enterText(FXWString(static_cast<const UChar*>(data)));
    handle(this, FXSEL(SEL_COMMAND, 0), data);
    return 1;
}

long FXComboBox::onChgText(FXObject*, FXSelector, void* data) {
    handle(this, FXSEL(SEL_CHANGED, 0), data);
    return 1;
}

long FXComboBox::onUpdFmText(FXObject*, FXSelector, void*) {
    // While the list is down the field's GUI update does not ask the target.
    if (!target || pane->shown()) return 0;
    // The target hears from the combo box under the box's own message, not from the field, and its
    // answer is reduced to 1 or 0.
    return target->handle(this, FXSEL(SEL_UPDATE, message), nullptr) ? 1 : 0;
}

long FXComboBox::onTextButton(FXObject*, FXSelector, void*) {
    // For an editable box 0 reports the press as not handled here.
    if (!(options & COMBOBOX_STATIC)) return 0;
    button->handle(this, FXSEL(SEL_COMMAND, pane->shown() ? ID_UNPOST : ID_POST), nullptr);
    return 1;
}

long FXComboBox::onListClicked(FXObject*, FXSelector, void* data) {
    // The item index travels in the data pointer itself, not behind it. An index outside the list
    // changes and reports nothing, but the list is still closed.
    const FXint index = FXint(reinterpret_cast<intptr_t>(data));
    if (index >= 0 && index < list->getNumItems()) {
        field->setText(list->getItemText(index));
        TextData text(field->getText());
        handle(this, FXSEL(SEL_COMMAND, 0), text.data());
    }
    button->handle(this, FXSEL(SEL_COMMAND, ID_UNPOST), nullptr);
    return 1;
}

// The list's own change of current item is swallowed; the target hears of a choice from
// onListClicked or stepTo.
long FXComboBox::onListChanged(FXObject*, FXSelector, void*) {
    return 1;
}

long FXComboBox::onListLeave(FXObject*, FXSelector, void* data) {
    // The pointer left the list for somewhere outside the pane: the button takes the pointer grab
    // back. The combo box itself was not left, so the application's cursor window stays.
    if (pane->shown()) button->handle(this, FXSEL(SEL_LEAVE, 0), data);
    return 1;
}

long FXComboBox::onCmdPost(FXObject*, FXSelector, void* data) {
    if (options & COMBOBOX_STATIC) {
        // The item showing in the field is the one the list starts from (exact match).
        const FXint index = list->findItem(field->getText(), -1, SEARCH_FORWARD | SEARCH_WRAP);
        // Without a match the list keeps the current item it had.
        if (index >= 0) list->setCurrentItem(index);
    }
    if (!(options & COMBOBOX_NOFOCUS)) {
        field->handle(this, FXSEL(SEL_FOCUS_SELF, 0), data);
        // This comes after the focus message so that a selection made on taking the focus goes
        // too. onCmdUnpost selects the whole text again when the list closes.
        field->killSelection();
    }
    return 1;
}

long FXComboBox::onCmdUnpost(FXObject*, FXSelector, void*) {
    if (!(options & COMBOBOX_NOFOCUS) && hasFocus()) field->selectAll();
    return 1;
}

// Keys that arrive at the button are meant for the field. The ID is replaced by 0 because
// ID_BUTTON has a meaning only in this map; the type is kept, so one handler serves press and
// release.
long FXComboBox::onKeyButton(FXObject*, FXSelector sel, void* data) {
    return field->handle(this, FXSEL(FXSELTYPE(sel), 0), data);
}

long FXComboBox::onFocusSelf(FXObject* sender, FXSelector sel, void* data) {
    return field->handle(sender, sel, data);
}

// With 5 items, no current item leads to 4, and 3 leads to 2. At 0 the index stays 0 and the
// target is notified again. An empty list gives -1, which the range test drops.
long FXComboBox::onFocusUp(FXObject* sender, FXSelector sel, void* data) {
    if (options & COMBOBOX_STATIC) return FXPacker::onFocusPrev(sender, sel, data);
    const FXint n = list->getNumItems(), c = list->getCurrentItem();
    const FXint index = c < 0 ? n - 1 : (c > 0 ? c - 1 : 0);
    if (index >= 0 && index < n) stepTo(index);
    return 1;
}

// A static box, or Control or Alt held, drops the list instead of stepping; if it is already down
// the key is still used up. Missing event data counts as no modifier.
long FXComboBox::onFocusDown(FXObject*, FXSelector, void* data) {
    const auto* event = static_cast<const FXEvent*>(data);
    const FXbool modified = event && (event->state & CONTROL_OR_ALT);
    if ((options & COMBOBOX_STATIC) || modified) {
        if (!pane->shown()) button->handle(this, FXSEL(SEL_COMMAND, ID_POST), nullptr);
        return 1;
    }
    const FXint n = list->getNumItems(), c = list->getCurrentItem();
    // With 5 items, no current item leads to 0, 2 leads to 3, and 4 stays 4 and is reported again.
    // For an empty list 0 < n fails, so nothing is stepped to.
    const FXint index = c < 0 ? 0 : (c < n - 1 ? c + 1 : n - 1);
    if (index >= 0 && index < n) stepTo(index);
    return 1;
}

long FXComboBox::onCmdRelay(FXObject*, FXSelector, void* data) {
    if (target) {
        target->handle(this, FXSEL(SEL_CHANGED, message), data);
        target->handle(this, FXSEL(SEL_COMMAND, message), data);
    }
    // The length is read after the target has run, since its handler may have set another text.
    field->setCursorPos(field->getLength());
    return 1;
}

// The cursor is left where it is, unlike after a commit: this runs for each edit, and moving it
// would disturb typing in the middle of the text.
long FXComboBox::onChgRelay(FXObject*, FXSelector, void* data) {
    if (target) target->handle(this, FXSEL(SEL_CHANGED, message), data);
    return 1;
}

// The selector goes on unchanged, so a value set on or read from the combo box is the field's
// value.
long FXComboBox::onFwdToField(FXObject*, FXSelector sel, void* data) {
    return field->handle(this, sel, data);
}
