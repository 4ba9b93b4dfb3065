/*
 * Builds a two-column dialog out of nested frames and, when run, empties the waiting event queue
 * before the modal loop starts. The constructor fills the left panel with pictures and the right
 * column with a picture, the text view and the button row, and keeps the image panel and the
 * button row in fields. setPanelBackColor works through that stored panel, so it needs an object
 * made by the public constructor, not by the protected default one.
 */
#include "widgets/FXQFinishDialog.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXButton.h"
#include "toolkit/FXEventSource.h"
#include "toolkit/FXHorizontalFrame.h"
#include "toolkit/FXLabel.h"
#include "toolkit/FXVerticalFrame.h"
#include "toolkit/fxframedraw.h"
#include "widgets/FXQTextView.h"
#include "widgets/FXQuorvelApp.h"
#include "widgets/fxqtext.h"

FXIMPLEMENT(FXQFinishDialog, FXDialogBox, nullptr, 0)

namespace {

constexpr FXuint FINISH_DECORATIONS = 0xb20000; // title, close box, border, menu


} // namespace

FXQFinishDialog::FXQFinishDialog(FXWindow* owner, const FXWString& caption, const FXWString& markup, FXIcon* banner)
    : FXDialogBox(owner, caption, FINISH_DECORATIONS, 0, 0, 0, 0, 10, 10, 10, 10, 4, 4) {
    auto* columns = new FXHorizontalFrame(this, LAYOUT_FILL_X, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4);
    imagePanel = new FXVerticalFrame(columns, FRAME_LINE | LAYOUT_FILL_X | LAYOUT_FILL_Y, 0, 0, 0, 0, 4, 4, 4, 4, 4, 4);
    new FXLabel(imagePanel, FXWString(), banner ? banner : fxqNamedIcon(getApp(), "banner.png"), 0, 0, 0, 0, 0, 2, 2,
                2, 2);
    new FXLabel(imagePanel, FXWString(), fxqNamedIcon(getApp(), "quorvel.png"), 0, 0, 0, 0, 0, 2, 2, 2, 2);
    auto* right = new FXVerticalFrame(columns, LAYOUT_FILL_X | LAYOUT_FILL_Y, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4);
    new FXLabel(right, FXWString(), fxqNamedIcon(getApp(), "congratulation.png"), ICON_BEFORE_TEXT, 0, 0, 0, 0, 2, 2,
                2, 2);
    auto* view = new FXQTextView(right, nullptr, 0,
                                 TEXTVIEW_JUSTIFY | TEXTVIEW_BASECOLOR | LAYOUT_FILL_X | LAYOUT_IGNORE_WIDTH);
    view->setText(markup);
    buttonFrame = new FXHorizontalFrame(right, PACK_UNIFORM_WIDTH | PACK_UNIFORM_HEIGHT | LAYOUT_BOTTOM | LAYOUT_RIGHT,
                                        0, 0, 0, 0, 0, 0, 0, 0, 4, 4);
    new FXButton(buttonFrame, fxqtext(91), nullptr, this, ID_ACCEPT,
                 BUTTON_DEFAULT | ICON_BEFORE_TEXT | FRAME_RAISED | FRAME_THICK, 0, 0, 0, 0, 20, 20, 2, 2);
}

FXuint FXQFinishDialog::execute(FXuint placement) {
    FXApp* application = getApp();
    // Everything already waiting is taken now; what is not a key goes where it would have gone.
    // Bounded: a source that never runs dry must not hold the dialog back.
    for (int taken = 0; taken < 10000 && application->peekEvent(); ++taken) {
        FXRawEvent event;
        // FALSE asks without blocking, so a peek that yields no event cannot stall the loop. The
        // failed try still counts towards the 10000 rounds.
        if (!application->getNextEvent(event, FALSE)) continue;
        if (event.type != RAW_KEY_PRESS && event.type != RAW_KEY_RELEASE) application->dispatchEvent(event);
    }
    return FXDialogBox::execute(placement);
}

void FXQFinishDialog::setPanelBackColor(FXColor color) {
    imagePanel->setBackColor(color);
    // The labels paint their own background, so colouring the panel alone would leave their old
    // colour around the pictures. The loop reaches direct children, and a child added later keeps
    // its own colour until the next call.
    for (FXWindow* child = imagePanel->getFirst(); child; child = child->getNext())
        child->setBackColor(color);
}
