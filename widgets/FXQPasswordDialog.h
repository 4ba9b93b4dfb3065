// FXQPasswordDialog: asks for a user name and a password (the credential prompt of a network
// share). A banner, the message, the two fields in a matrix, and the accept and cancel buttons;
// execute answers 1 for accept and 0 for cancel, Escape or the close box.
//
// The password lives only as long as it has to: the field's buffers are wiped whenever its text is
// replaced or read out (FXTextField), the dialog empties the field when it is cancelled, and the
// caller empties it (clearPassword) as soon as it has handed the password on. The user name stays.
#pragma once

#include "toolkit/FXDialogBox.h"
#include "toolkit/fxsecret.h"

class FXTextField;

class FXQPasswordDialog : public FXDialogBox {
    FXDECLARE(FXQPasswordDialog)
public:
    FXQPasswordDialog(FXWindow* owner, const FXWString& caption, const FXWString& message,
                      FXuint opts = DIALOG_DECORATIONS);

    // Fills the user-name field; a name that is not empty sends the focus to the password field.
    void setUserName(const FXWString& name);
    FXWString getUserName() const;
    // The typed password (not the glyphs shown), in a buffer of the caller's own that the caller
    // wipes (fxwipe) when done; prefer the overload below.
    FXWString getPassword() const;
    // The typed password into a scratch string that wipes itself.
    void getPassword(FXSecretString& password) const;
    // Empties the password field (its old buffer wiped).
    void clearPassword();

    FXTextField* getUserField() const { return userField; }
    FXTextField* getPasswordField() const { return passwordField; }

    // Cancelling also forgets what was typed as the password.
    long onCmdCancel(FXObject* sender, FXSelector sel, void* data);

protected:
    FXQPasswordDialog() = default;

private:
    FXTextField* userField = nullptr;
    FXTextField* passwordField = nullptr;
};
