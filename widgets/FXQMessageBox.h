// FXQMessageBox: the program's modal message and question box. A picture on the left, a mark-up
// text beside it and a row of equally wide buttons below; the answer is the bit of the pressed
// button (2 for Escape and the close box, the same as the cancel button's bit).
//
// Buttons, by bit of the buttons word, appear from left to right in this order: 0x01 (text 106),
// 0x04 (128), 0x10 (111), 0x20 (112), 0x40 (114), 0x80 (99), 0x100 (100), 0x08 (104), 0x02 (80),
// then 0x200, 0x400, 0x800, 0x1000 labelled with the fields 0-3 of the labels text (split at
// tabs). Bits 28-31 give the default button, counted among the buttons made.
//
// A worker thread asks through showFromAnyThread: the question goes to the GUI thread, which shows
// the box in its own loop, and the answer comes back to the worker, which waits without holding the
// GUI lock.
#pragma once

#include "toolkit/FXDialogBox.h"

class FXHorizontalFrame;
class FXIcon;

// Kinds of createMessageBox: the picture, the default caption and the default buttons.
enum : FXuint {
    MBOX_INFORMATION = 0,
    MBOX_WARNING = 1,
    MBOX_ERROR = 2,
    MBOX_QUESTION = 3,
};

// Button bits.
enum : FXuint {
    MBOX_OK = 0x01,
    MBOX_CANCEL = 0x02,
    MBOX_YES = 0x04,
    MBOX_NO = 0x08,
    MBOX_YES_ALL = 0x10,
    MBOX_RETRY = 0x20,
    MBOX_IGNORE = 0x40,
    MBOX_IGNORE_ALL = 0x80,
    MBOX_ABORT = 0x100,
    MBOX_LABEL_0 = 0x200,
    MBOX_LABEL_1 = 0x400,
    MBOX_LABEL_2 = 0x800,
    MBOX_LABEL_3 = 0x1000,
};

// The default button's index among the buttons made, for bits 28-31 of the buttons word.
constexpr FXuint mboxDefault(FXuint index) {
    return (index & 0xF) << 28;
}

class FXQMessageBox : public FXDialogBox {
    FXDECLARE(FXQMessageBox)
public:
    FXQMessageBox(FXWindow* owner, const FXWString& caption, const FXWString& text, FXuint buttons,
                  FXIcon* icon = nullptr, FXuint opts = DIALOG_DECORATIONS, const FXWString& labels = FXWString());

    // Shows a box of the kind modally and answers the pressed button's bit. Any thread may call
    // it: on a worker the box is shown by the GUI thread, whose loop must be running.
    static FXuint showFromAnyThread(FXWindow* window, FXuint kind, const FXWString& text,
                                    const FXWString& caption = FXWString(), FXuint buttons = 0,
                                    const FXWString& labels = FXWString());

    // Gives every button the width of the widest, at least 80.
    virtual void equalizeButtons();
    void layout() override;
    // At most 450 wide, so long texts wrap, unless the buttons need more.
    FXint getDefaultWidth() override;

    FXHorizontalFrame* getButtonFrame() const { return buttonFrame; }
    // The default button takes the keyboard focus too, so that Space presses it as Return does.
    void focusDefaultButton();

    long onCmdClicked(FXObject* sender, FXSelector sel, void* data);

protected:
    FXQMessageBox() = default;

private:
    FXHorizontalFrame* buttonFrame = nullptr;
};

// A new box of the kind (the caller deletes it): an empty caption and a buttons word of 0 take
// the kind's defaults.
FXQMessageBox* createMessageBox(FXWindow* owner, FXuint kind, const FXWString& text,
                                const FXWString& caption = FXWString(), FXuint buttons = 0,
                                const FXWString& labels = FXWString());

// The application's about box, shown until it is closed. Flags: 0x01 the registered sign after
// the name in the text, 0x02 "text 1 MAJOR.MINOR", 0x04 the major number, 0x08/0x10/0x20/0x40
// the edition words 402/405/403/406.
void showAboutBox(FXWindow* owner, const char16_t* product, FXuint flags, FXint major, FXint minor, FXint build,
                  FXIcon* icon, const FXWString& extra);
