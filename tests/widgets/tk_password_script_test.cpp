// The password dialog driven by `tk-driver run` scripts: keys typed into its fields, its buttons,
// Escape and the close box, what the caller reads afterwards, and its picture in both looks.
#include "tests/toolkit/tk_run.h"
#include "tests/toolkit/tk_screenshot.h"
#include "tests/widgets/tk_widget_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A password dialog P (texts from the catalogue, its parts named), then the lines.
std::string dialog(const std::string& user, const std::string& lines) {
    // An empty user leaves the setUserName line out altogether. Otherwise the name is set before
    // the given lines, so it is in place when they query or execute the dialog.
    return "catalogue\n"
           "new FXQPasswordDialog P - caption=Network\\spassword message=Password\\sfor\\sshare\n"
           "parts P\n" +
           (user.empty() ? std::string() : "call P setUserName \"" + user + "\"\n") + lines;
}

std::string password_value(const char* field, const std::string& text) {
    return tk_text_line("P", field, text);
}
// 1 means accepted, 0 means cancelled, closed or left by Escape.
std::string password_result(int r) {
    return tk_result_line("P", r);
}

// The focus is asked without execute, so it must already be right before the dialog runs.
TEST(PasswordDialogScript, TheFocusStartsOnThePasswordOnlyWhenTheUserIsKnown) {
    ScriptRun known = run_tk_script(dialog("bob", "query P focus\n"));
    ASSERT_EQ(known.status, 0) << known.err;
    EXPECT_EQ(known.out, password_value("focus", "password"));
    ScriptRun unknown = run_tk_script(dialog("", "query P focus\n"));
    ASSERT_EQ(unknown.status, 0) << unknown.err;
    EXPECT_EQ(unknown.out, password_value("focus", "user"));
}

// Both ways of accepting keep the typed text, space included; the three ways of cancelling leave
// an empty password. The user name stays bob in every case.
TEST(PasswordDialogScript, TypedTextReachesTheCallerAndGoesWhenClearedOrCancelled) {
    struct Case {
        const char* how;
        const char* end; // the lines that end the dialog after the password was typed
        int result;
        const char* password; // what the caller reads afterwards
    } cases[] = {
        {"Return presses the default button", "key P Return\n", 1, "s3 cr"},
        {"a click on the accept button", "press P.accept 4 4\nrelease P.accept\n", 1, "s3 cr"},
        {"Escape", "key P Escape\n", 0, ""},
        {"a click on the cancel button", "press P.cancel 4 4\nrelease P.cancel\n", 0, ""},
        {"the close box", "frame P F\npress F.close 3 3\nrelease F.close\n", 0, ""},
    };
    for (const Case& c : cases) {
        // With the user known, the focus starts on the password, so the keys land there without a
        // Tab. The queries come after the lines that end the dialog and read what a caller would
        // find then.
        ScriptRun run = run_tk_script(dialog("bob", "execute P\nkey P s\nkey P 3\nkey P space\nkey P c\nkey P r\n" +
                                                        std::string(c.end) + "query P getPassword\nquery P getUserName\n"),
                                      {}, "memory:640x480x16");
        // A failed status ends the whole test, while a wrong output below is reported and the
        // remaining cases still run.
        ASSERT_EQ(run.status, 0) << c.how << "\n" << run.err;
        EXPECT_EQ(run.out, password_result(c.result) + password_value("getPassword", c.password) +
                               password_value("getUserName", "bob"))
            << c.how;
    }
}

// No user is given, so typing starts in the user field: "al", then Tab, then "pw". The password is
// read twice, before and after clearPassword, to show that accepting alone keeps it and the call
// empties it.
TEST(PasswordDialogScript, TheCallerClearsThePasswordOnceHandedOverAndTheUserNameStays) {
    ScriptRun run = run_tk_script(dialog("", "execute P\nkey P a\nkey P l\nkey P Tab\nkey P p\nkey P w\n"
                                             "key P Return\nquery P getPassword\ncall P clearPassword\n"
                                             "query P getPassword\nquery P getUserName\n"),
                                  {}, "memory:640x480x16");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, password_result(1) + password_value("getPassword", "pw") +
                           password_value("getPassword", "") + password_value("getUserName", "al"));
}

} // namespace

namespace {

// One character is typed first so that the picture shows a filled password field. The screenshot
// has to come before Escape, while the dialog is still open.
TEST(PasswordDialogScript, ItsPictureInBothLooks) {
    const std::string script = dialog("bob", "execute P\nkey P x\nscreenshot\nkey P Escape\n");
    // The two displays differ only in colour depth, 8 and 32 bits. The mode is also part of the
    // picture's name, so each depth is compared with its own stored picture.
    for (const char* mode : {"400x260x8", "400x260x32"})
        expect_screenshot(script, mode, std::string("password_dialog_") + mode);
}

} // namespace
