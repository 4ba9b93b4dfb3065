// The application base class: the picture caches, its hooks, the credential prompt over a share
// directory of the test's own, and the GUI lock a worker thread takes while the loop runs (run
// under ThreadSanitizer too: build-tsan).
#include "tests/widgets/app_fixture.h"

#include "files/mounter/drive_mounter.h"
#include "files/mounter/mounter_dir.h"
#include "files/posix_dir.h"
#include "files/resource.h"
#include "gr/display_internal.h"
#include "tests/support/test_support.h"
#include "toolkit/FXIcon.h"
#include "toolkit/FXImage.h"
#include "toolkit/FXRootWindow.h"
#include "toolkit/FXTextField.h"
#include "toolkit/FXTopWindow.h"
#include "widgets/FXQPasswordDialog.h"
#include "widgets/FXQRegistry.h"
#include "widgets_pictures.h"

#include <filesystem>
#include <thread>

namespace {

using QuorvelApp = WidgetApp;

TEST_F(QuorvelApp, PicturesAreDecodedOncePerSourceAndNeverFreedByDeleteImage) {
    app->create();
    FXIcon* icon = app->createIcon(msgbox_info_png, FXuint(msgbox_info_png_size), 0, 0);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(app->createIcon(msgbox_info_png, FXuint(msgbox_info_png_size), IMAGE_KEEP, 0), icon);
    EXPECT_EQ(icon->getOptions() & IMAGE_OPAQUE, FXuint(IMAGE_OPAQUE)) << "options 0 become IMAGE_OPAQUE";

    FXImage* image = app->createImage(msgbox_info_png, FXuint(msgbox_info_png_size), 0);
    ASSERT_NE(image, nullptr);
    EXPECT_NE(static_cast<FXImage*>(icon), image) << "images and icons are cached apart";
    const FXuint options = image->getOptions();
    EXPECT_EQ(options & IMAGE_OPAQUE, FXuint(IMAGE_OPAQUE));
    EXPECT_EQ(app->createImage(msgbox_info_png, FXuint(msgbox_info_png_size), IMAGE_KEEP), image);
    EXPECT_EQ(image->getOptions(), options) << "a later call with other options changes nothing";

    // The same picture by name and by the address of its bytes: two cache entries.
    FXIcon* named = app->createIcon("banner.png");
    EXPECT_EQ(named->getWidth(), 120);
    EXPECT_EQ(app->createIcon("banner.png"), named);
    resource_data bytes = load_resource_data("banner.png");
    ASSERT_TRUE(bytes);
    FXIcon* byData = app->createIcon(bytes.bytes.get(), bytes.size, 0, 0);
    EXPECT_NE(byData, named);

    // Anyone may hand a cached picture to deleteImage: it stays.
    app->deleteImage(icon);
    app->deleteImage(named);
    EXPECT_EQ(app->createIcon(msgbox_info_png, FXuint(msgbox_info_png_size), 0, 0), icon);
    EXPECT_EQ(icon->getWidth(), 60);
}

TEST_F(QuorvelApp, AResourceThatCannotBeReadStillGivesAnIconCachedUnderItsName) {
    app->create();
    FXIcon* missing = app->createIcon("no-such-picture.png");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(app->createIcon("no-such-picture.png"), missing);
    EXPECT_NE(app->createIcon("No-Such-Picture.png"), missing) << "names compare byte for byte";
}

bool sentinel_prompt(rio_dir*, const char16_t*) {
    return false;
}

TEST_F(QuorvelApp, CreateInstallsTheHooksAndDestroyPutsBackWhatWasThere) {
    set_mount_prompt(sentinel_prompt);
    EXPECT_EQ(FXQuorvelApp::currentApp(), nullptr);
    app->create();
    EXPECT_EQ(FXQuorvelApp::currentApp(), app.get());
    EXPECT_EQ(get_mount_prompt(), &credentialPrompt);
    app->destroy();
    EXPECT_EQ(FXQuorvelApp::currentApp(), nullptr);
    EXPECT_EQ(get_mount_prompt(), &sentinel_prompt);
    set_mount_prompt(nullptr);
}

TEST_F(QuorvelApp, TheRegistryIsTheSettingsFileBesideTheExecutable) {
    std::unique_ptr<FXRegistry> registry(app->createRegistry());
    auto* settings = dynamic_cast<FXQRegistry*>(registry.get());
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(utf8(settings->getFileName()), utf8(FXQRegistry::settingsFileName()));
    EXPECT_EQ(utf8(settings->getAppKey()), "widget test");
}

TEST_F(QuorvelApp, TheGuiLockOnTheGuiThreadChangesNothingAndWakesNobody) {
    app->create();
    EXPECT_TRUE(app->isGuiThread());
    GrDrainWakePipe();
    app->lockGui();
    app->unlockGui();
    EXPECT_FALSE(GrDrainWakePipe()) << "no wake-up was sent";
    bool other = true;
    std::thread([&] { other = app->isGuiThread(); }).join();
    EXPECT_FALSE(other);
}

// A worker changes a label under the GUI lock again and again while the GUI thread runs its loop,
// which lays the label out and paints it between the changes: the label's text is the data both
// threads touch, so the lock must keep them apart (ThreadSanitizer reports it otherwise).
TEST_F(QuorvelApp, AWorkerTakesTheGuiLockAndChangesALabelWhileTheLoopRuns) {
    app->create();
    auto* shell = new FXTopWindow(app.get(), w("worker"), nullptr, nullptr, 0, 0, 0, 200, 60);
    auto* label = new FXLabel(shell, w("start"));
    shell->create();
    shell->show();
    constexpr int rounds = 40;
    FXuint done = 0;
    int repaints = 0;
    std::thread worker([&] {
        for (int i = 1; i <= rounds; ++i) {
            app->lockGui();
            label->setText(w("round " + std::to_string(i)));
            ++repaints; // plain data shared with the GUI thread's check below
            app->unlockGui();
        }
        app->lockGui();
        done = 1;
        app->unlockGui();
    });
    app->runUntil(done);
    worker.join();
    EXPECT_EQ(repaints, rounds);
    EXPECT_EQ(utf8(label->getText()), "round 40");
    delete shell;
}

// A share directory of the test's own: a real directory ".../Workgroup/my host/share", whose
// control operation records the credentials it is handed, and which runs the test's step once the
// prompt has started (the prompt asks for the directory's own entry after suspending the
// application, so the step is queued as a chore that the suspension does not park).
class ShareDir : public posix_dir {
public:
    ShareDir(FXApp& app, const std::string& path) : posix_dir(path), app_(app) {}
    i_dir::iterator* self() override {
        if (step.function) app_.addChore(&step);
        return posix_dir::self();
    }
    si_dir* open_dir(const char16_t* name) override { return noParent ? nullptr : posix_dir::open_dir(name); }
    void control(const void* record) override {
        ++handed;
        auto* command = static_cast<const mounter_password_command*>(record);
        tag = command->code;
        user = std::u16string(command->user_name);
        password = std::u16string(command->password);
    }
    FXCall step;
    bool noParent = false;
    int handed = 0;
    uint32_t tag = 0;
    std::u16string user, password;

private:
    FXApp& app_;
};

class CredentialPrompt : public QuorvelApp {
protected:
    void SetUp() override {
        QuorvelApp::SetUp();
        std::filesystem::create_directories(dir / "Workgroup/my host/share");
        app->create();
    }
    std::string share() const { return dir / "Workgroup/my host/share"; }
    temp_dir dir;
};

std::string narrow(const std::u16string& text) {
    return utf8(FXWString(reinterpret_cast<const UChar*>(text.c_str()), FXint(text.size())));
}

TEST_F(CredentialPrompt, AcceptedCredentialsReachTheDirectoryAndThePasswordIsNotKept) {
    ShareDir share(*app, this->share());
    FXTextField* passwordField = nullptr;
    bool focusOnPassword = false, suspended = false;
    std::string message;
    share.step.function = [&] {
        FXQPasswordDialog* dialog = FXQuorvelApp::credentialDialog();
        ASSERT_NE(dialog, nullptr);
        suspended = app->isSuspended();
        passwordField = dialog->getPasswordField();
        focusOnPassword = passwordField->hasFocus();
        if (FXLabel* label = labelWith(dialog, "share")) message = utf8(label->getText());
        passwordField->setText(w("s3cret"));
        dialog->handle(nullptr, FXSEL(SEL_COMMAND, FXDialogBox::ID_ACCEPT), nullptr);
    };
    EXPECT_TRUE(credentialPrompt(&share, u"bob"));
    EXPECT_TRUE(suspended) << "the application is suspended while the prompt is open";
    EXPECT_TRUE(focusOnPassword) << "a known user name sends the focus to the password";
    // The host's name is title-cased; both names go into catalogue pattern 191.
    EXPECT_EQ(message, "Enter the user name and password for share on My Host.");
    EXPECT_EQ(share.handed, 1);
    EXPECT_EQ(share.tag, 0x44575053u);
    EXPECT_EQ(narrow(share.user), "bob");
    EXPECT_EQ(narrow(share.password), "s3cret");
    EXPECT_EQ(FXQuorvelApp::credentialDialog(), nullptr) << "the dialog goes with the last prompt";
    EXPECT_FALSE(app->isSuspended());
}

TEST_F(CredentialPrompt, ACancelledPromptHandsNothingOver) {
    ShareDir share(*app, this->share());
    share.step.function = [&] {
        FXQPasswordDialog* dialog = FXQuorvelApp::credentialDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->getUserField()->hasFocus()) << "no user name: the focus stays on the user field";
        dialog->getPasswordField()->setText(w("typed"));
        dialog->handle(nullptr, FXSEL(SEL_COMMAND, FXDialogBox::ID_CANCEL), nullptr);
        EXPECT_EQ(dialog->getPasswordField()->getLength(), 0) << "cancelling forgets the password";
    };
    EXPECT_FALSE(credentialPrompt(&share, nullptr));
    EXPECT_EQ(share.handed, 0);
    EXPECT_EQ(FXQuorvelApp::credentialDialog(), nullptr);
    EXPECT_FALSE(app->isSuspended());
}

TEST_F(CredentialPrompt, APromptAskedForWhileOneIsShowingAnswersNoAtOnce) {
    ShareDir outer(*app, share()), inner(*app, share());
    bool innerAnswer = true;
    FXQPasswordDialog* during = nullptr;
    outer.step.function = [&] {
        innerAnswer = credentialPrompt(&inner, u"eve");
        during = FXQuorvelApp::credentialDialog();
        during->getPasswordField()->setText(w("pw"));
        during->handle(nullptr, FXSEL(SEL_COMMAND, FXDialogBox::ID_ACCEPT), nullptr);
    };
    EXPECT_TRUE(credentialPrompt(&outer, u"bob"));
    EXPECT_FALSE(innerAnswer);
    EXPECT_NE(during, nullptr) << "the inner prompt's end does not delete the outer prompt's dialog";
    EXPECT_EQ(inner.handed, 0);
    EXPECT_EQ(outer.handed, 1);
    EXPECT_EQ(narrow(outer.user), "eve") << "the dialog is shared; the inner request set its user name";
    EXPECT_EQ(FXQuorvelApp::credentialDialog(), nullptr);
    EXPECT_FALSE(app->isSuspended());
}

TEST_F(CredentialPrompt, ADirectoryWithoutAParentGetsNoPromptAndNoAnswer) {
    ShareDir share(*app, this->share());
    share.noParent = true;
    EXPECT_FALSE(credentialPrompt(&share, u"bob"));
    EXPECT_EQ(share.handed, 0);
    EXPECT_EQ(FXQuorvelApp::credentialDialog(), nullptr);
    EXPECT_FALSE(app->isSuspended()) << "the suspension ends with the prompt, dialog or not";
}

} // namespace
