// FXQDaLockDialog: the question asked when the engine cannot lock a volume it has to change. An
// explanation (and the sentence that names the volume) above up to five pictured buttons; the
// caller chooses the buttons with option bits and decides what each answer means:
//
//   bit          button                          answer
//   0x10000000   try again                       1
//   0x08000000   release the volume, try again   2
//   0x20000000   go on without the lock          3
//   0x40000000   go on, for every further volume 3   (the caller sets at most one of the two)
//   0x00100000   give up                         0
//
// Closing the dialog (close box, Escape) answers 0, the same as giving up. The whole option word is
// also the dialog box's decoration word. GUI thread only.
#pragma once

#include "toolkit/FXDialogBox.h"

constexpr FXuint LOCK_ASK_REPEAT = 0x10000000;
constexpr FXuint LOCK_ASK_RELEASE = 0x08000000;
constexpr FXuint LOCK_ASK_GO_ON = 0x20000000;
constexpr FXuint LOCK_ASK_GO_ON_ALL = 0x40000000;
constexpr FXuint LOCK_ASK_GIVE_UP = 0x00100000;

class FXQTextView;

class FXQDaLockDialog : public FXDialogBox {
    FXDECLARE(FXQDaLockDialog)
public:
    enum {
        ID_LOCK_TEXT = 61,
        ID_GIVE_UP = 62, // answer = id - 62
        ID_REPEAT = 63,
        ID_RELEASE = 64,
        ID_GO_ON = 65,
        ID_LAST_ANSWER = 67,
    };

    // sentence: what the caller says about the volume, shown under the explanation (none: the
    // explanation alone).
    FXQDaLockDialog(FXWindow* owner, FXuint opts, const FXWString& sentence = FXWString());

    // The top window's default width, but at most 400 pixels: long texts wrap.
    FXint getDefaultWidth() override;

    FXQTextView* getTextView() const { return textView; }
    // The button that gives the option's answer; null when the options did not ask for it.
    FXWindow* buttonFor(FXuint option) const;

    long onCmdLockText(FXObject* sender, FXSelector sel, void* data);
    long onCmdAnswer(FXObject* sender, FXSelector sel, void* data);

protected:
    FXQDaLockDialog() = default;

private:
    FXQTextView* textView = nullptr;
    FXWindow* buttons[5] = {};
};
