/*
 * Builds the lock question from one table of buttons and turns a click into the modal answer. The
 * constructor and buttonFor walk that table in the same order with the same option test, so the
 * position of a button in the packed array can be worked out again from the options alone. Clicks
 * and text view commands come back to the dialog through its message map.
 */
#include "widgets/FXQDaLockDialog.h"

#include "toolkit/FXButton.h"
#include "toolkit/FXHorizontalFrame.h"
#include "toolkit/FXVerticalFrame.h"
#include "widgets/FXQDaPictures.h"
#include "widgets/FXQTextView.h"
#include "widgets/FXQuorvelApp.h"
#include "widgets/fxqtext.h"

#include <algorithm>

FXDEFMAP(FXQDaLockDialog) FXQDaLockDialogMap[] = {
    FXMAPFUNC(SEL_COMMAND, FXQDaLockDialog::ID_LOCK_TEXT, FXQDaLockDialog::onCmdLockText),
    FXMAPFUNCS(SEL_COMMAND, FXQDaLockDialog::ID_GIVE_UP, FXQDaLockDialog::ID_LAST_ANSWER, FXQDaLockDialog::onCmdAnswer),
};
FXIMPLEMENT(FXQDaLockDialog, FXDialogBox, FXQDaLockDialogMap, ARRAYNUMBER(FXQDaLockDialogMap))

namespace {

constexpr FXint MAX_WIDTH = 400;
constexpr FXuint TEXT_OPTIONS = 0x140420;
constexpr FXuint BUTTON_OPTIONS = 0x210A400;
constexpr FXuint THREE_PICTURES = 0x200;

// The option identifies a row; the id does not, since both go-on rows send ID_GO_ON and so give
// the same answer.
struct LockButton {
    FXuint option;
    int caption;
    FXSelector id;
    FXQLockPicture picture;
};

// In the order they are shown.
constexpr LockButton lock_buttons[] = {
    {LOCK_ASK_REPEAT, 821, FXQDaLockDialog::ID_REPEAT, FXQLockPicture::Repeat},
    {LOCK_ASK_RELEASE, 818, FXQDaLockDialog::ID_RELEASE, FXQLockPicture::Force},
    {LOCK_ASK_GO_ON, 820, FXQDaLockDialog::ID_GO_ON, FXQLockPicture::GoOn},
    {LOCK_ASK_GO_ON_ALL, 819, FXQDaLockDialog::ID_GO_ON, FXQLockPicture::GoOn},
    {LOCK_ASK_GIVE_UP, 817, FXQDaLockDialog::ID_GIVE_UP, FXQLockPicture::Back},
};

// Null when the application is not an FXQuorvelApp or the picture has no bytes; the button is then
// made without an icon.
FXIcon* lock_icon(FXApp* app, FXQLockPicture which) {
    auto* quorvel = dynamic_cast<FXQuorvelApp*>(app);
    const FXQPicture picture = lockButtonPicture(which);
    if (!quorvel || !picture.bytes) return nullptr;
    return quorvel->createIcon(picture.bytes, FXuint(picture.size), THREE_PICTURES, 0xFF000000);
}

} // namespace

FXQDaLockDialog::FXQDaLockDialog(FXWindow* owner, FXuint opts, const FXWString& sentence)
    : FXDialogBox(owner, fxqtext(824), opts, 0, 0, 0, 0, 10, 10, 10, 10, 4, 4) {
    auto* top = new FXHorizontalFrame(this, 0x400, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4);
    textView = new FXQTextView(top, this, ID_LOCK_TEXT, TEXT_OPTIONS);
    FXWString text = fxqtext(822);
    // The volume the answer is for is named, so that no answer is taken for another one.
    if (sentence.length()) text += FXWString(u"\n") + sentence;
    textView->setText(text);
    auto* column = new FXVerticalFrame(this, 0x8C00, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4);
    int made = 0;
    for (const LockButton& b : lock_buttons) {
        // Skipped rows leave no gap in the array, which has room for exactly the table's five
        // rows.
        if (!(opts & b.option)) continue;
        buttons[made++] = new FXButton(column, fxqtext(b.caption), lock_icon(getApp(), b.picture), this, b.id,
                                       BUTTON_OPTIONS, 0, 0, 0, 0, 2, 2, 2, 2);
    }
}

// The option must be a single bit, as it is compared whole. With release and give up asked for,
// give up is found at index 1: only the release row before it was counted.
FXWindow* FXQDaLockDialog::buttonFor(FXuint option) const {
    int index = 0;
    for (const LockButton& b : lock_buttons) {
        if (!(options & b.option)) continue;
        if (b.option == option) return buttons[index];
        ++index;
    }
    return nullptr;
}

FXint FXQDaLockDialog::getDefaultWidth() {
    return std::min(FXDialogBox::getDefaultWidth(), MAX_WIDTH);
}

// Passed on to the dialog's own target under the dialog's message id, without data; 0 when there
// is no target.
long FXQDaLockDialog::onCmdLockText(FXObject*, FXSelector, void*) {
    return target ? target->handle(this, FXSEL(SEL_COMMAND, message), nullptr) : 0;
}

long FXQDaLockDialog::onCmdAnswer(FXObject*, FXSelector sel, void*) {
    // ID_RELEASE, for example, ends the modal loop with 64 - 62 = 2.
    getApp()->stopModal(this, FXint(FXSELID(sel)) - ID_GIVE_UP);
    hide();
    return 1;
}
