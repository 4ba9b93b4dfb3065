/*
 * Asks for a user name and a password. The constructor builds the banner, the message, both fields
 * and the buttons; the caller may preset the name, runs the dialog and then reads the fields
 * through the getters. Cancelling empties the password field before the dialog ends, whereas after
 * accepting the password stays there for the caller until clearPassword is called.
 */
#include "widgets/FXQPasswordDialog.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXButton.h"
#include "toolkit/FXHorizontalFrame.h"
#include "toolkit/FXLabel.h"
#include "toolkit/FXMatrix.h"
#include "toolkit/FXTextField.h"
#include "toolkit/FXVerticalFrame.h"
#include "widgets/FXQuorvelApp.h"
#include "widgets/fxqtext.h"
#include "widgets_pictures.h"

// Cancelling alone is taken over here; ID_ACCEPT is left to FXDialogBox.
FXDEFMAP(FXQPasswordDialog) FXQPasswordDialogMap[] = {
    FXMAPFUNC(SEL_COMMAND, FXDialogBox::ID_CANCEL, FXQPasswordDialog::onCmdCancel),
};
FXIMPLEMENT(FXQPasswordDialog, FXDialogBox, FXQPasswordDialogMap, ARRAYNUMBER(FXQPasswordDialogMap))

namespace {

constexpr FXuint MATRIX_COLUMNS_FILL_X = 0x20400;
constexpr FXuint FIELD_OPTIONS = 0x1401;                       // sunken, fill x, spare width to its column
constexpr FXuint BUTTON_ROW_OPTIONS = 0x10014;                 // uniform width, bottom, right
constexpr FXuint ACCEPT_OPTIONS = 0x4106000;                   // default, icon before text, raised, thick
constexpr FXuint CANCEL_OPTIONS = 0x106000;

} // namespace

FXQPasswordDialog::FXQPasswordDialog(FXWindow* owner, const FXWString& caption, const FXWString& message,
                                     FXuint opts)
    : FXDialogBox(owner, caption, opts, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4) {
    // The banner is shared by every prompt: the application keeps it.
    FXIcon* banner = nullptr;
    // Under another application class the banner stays null and its label is empty.
    if (auto* app = dynamic_cast<FXQuorvelApp*>(getApp()))
        banner = app->createIcon(password_banner_png, FXuint(password_banner_png_size), 0, 0xff000000);
    new FXLabel(this, FXWString(), banner, ICON_BEFORE_TEXT, 0, 0, 0, 0, 0, 0, 0, 0);
    auto* body = new FXVerticalFrame(this, LAYOUT_FILL_X | LAYOUT_FILL_Y, 0, 0, 0, 0, 4, 4, 4, 4, 4, 4);
    new FXLabel(body, message, nullptr, ICON_BEFORE_TEXT, 0, 0, 0, 0, 2, 2, 2, 2);
    // The two columns fill in the order of creation, so each label has to be made right before its
    // field.
    auto* matrix = new FXMatrix(body, 2, MATRIX_COLUMNS_FILL_X, 0, 0, 0, 0, 4, 4, 4, 4, 4, 4);
    new FXLabel(matrix, fxqtext(1466), nullptr, LABEL_NORMAL, 0, 0, 0, 0, 2, 2, 2, 2);
    userField = new FXTextField(matrix, 0, nullptr, 0, FIELD_OPTIONS, 0, 0, 0, 0, 2, 2, 2, 2);
    new FXLabel(matrix, fxqtext(1097), nullptr, LABEL_NORMAL, 0, 0, 0, 0, 2, 2, 2, 2);
    passwordField = new FXTextField(matrix, 0, nullptr, 0, FIELD_OPTIONS | TEXTFIELD_PASSWORD, 0, 0, 0, 0, 2, 2, 2, 2);
    auto* buttons = new FXHorizontalFrame(body, BUTTON_ROW_OPTIONS, 0, 0, 0, 0, 4, 4, 4, 4, 4, 4);
    new FXButton(buttons, fxqtext(106), nullptr, this, ID_ACCEPT, ACCEPT_OPTIONS, 0, 0, 0, 0, 20, 20, 2, 2);
    new FXButton(buttons, fxqtext(80), nullptr, this, ID_CANCEL, CANCEL_OPTIONS, 0, 0, 0, 0, 20, 20, 2, 2);
    userField->setFocus();
}

void FXQPasswordDialog::setUserName(const FXWString& name) {
    userField->setText(name);
    // With the name known, typing starts at the password; an empty name leaves the focus alone,
    // which the constructor put on the user field.
    if (!name.isEmpty()) passwordField->handle(this, FXSEL(SEL_FOCUS_SELF, 0), nullptr);
}

FXWString FXQPasswordDialog::getUserName() const {
    return userField->getText();
}

FXWString FXQPasswordDialog::getPassword() const {
    return passwordField->getText();
}

void FXQPasswordDialog::getPassword(FXSecretString& password) const {
    FXWString text = passwordField->getText();
    fxsetsecret(password, text.getBuffer(), text.length());
    // Comes after fxsetsecret, which reads the characters from this string's buffer. The field
    // itself still holds the password.
    fxwipe(text);
}

void FXQPasswordDialog::clearPassword() {
    passwordField->setText(FXWString());
}

long FXQPasswordDialog::onCmdCancel(FXObject* sender, FXSelector sel, void* data) {
    // Has to precede the base class call, which ends the dialog: code that continues after it then
    // finds the password field empty.
    clearPassword();
    return FXDialogBox::onCmdCancel(sender, sel, data);
}
