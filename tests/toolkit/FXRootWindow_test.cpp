// The root window as the screen and the desktop it makes: the desktop's size on screens of two
// sizes, that it never scrolls, the root window's fixed geometry, layout, focus and modal
// exemption, and the order in which destroy takes the top-level windows and the desktop.
#include "gr/input_hooks.h"
#include "gr/window.h"
#include "tests/gr/memory_display.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXMDIChild.h"
#include "toolkit/FXRootWindow.h"
#include "toolkit/FXScrollbar.h"
#include "toolkit/FXShell.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A top-level window that notes, when it is destroyed, whether the desktop still exists.
class WatchingShell : public FXShell {
  public:
    WatchingShell(FXApp* a, bool& desktopAliveAtDestroy) : FXShell(a, 0, 0, 0, 50, 50), seen(desktopAliveAtDestroy) {}
    void destroy() override {
        if (isCreated()) seen = getApp()->getRootMDIClient()->isCreated();
        FXShell::destroy();
    }
    bool& seen;
};

class Desktop : public ::testing::Test {
  protected:
    void open(const std::string& mode) {
        GrSetInputHooks(GrInputHooks{});
        ASSERT_NE(UseMemoryDisplay("memory:" + mode), nullptr);
        app = std::make_unique<FXApp>(FXWString(u"DesktopTest"), FXWString(u"Wiper"));
        ASSERT_TRUE(app->openDisplay());
        root = app->getRootWindow();
        desktop = app->getRootMDIClient();
    }
    void TearDown() override {
        app.reset();
        GrCloseDisplay();
        GrSetInputHooks(GrInputHooks{});
    }

    std::unique_ptr<FXApp> app;
    FXRootWindow* root = nullptr;
    FXRootMDIClient* desktop = nullptr;
};

} // namespace

TEST_F(Desktop, CoversTheScreenAndIsTheRootsFirstChild) {
    struct Case {
        const char* mode;
        FXint w, h;
    } cases[] = {{"640x480x32", 640, 480}, {"1024x768x16", 1024, 768}, {"640x480x8", 640, 480}};
    for (const Case& c : cases) {
        open(c.mode);
        ASSERT_NE(desktop, nullptr);
        EXPECT_EQ(root->getFirst(), desktop);
        EXPECT_EQ(desktop->getParent(), root);
        EXPECT_STREQ(desktop->getClassName(), "FXRootMDIClient");
        EXPECT_TRUE(desktop->isMemberOf(FXMetaClass::getMetaClassFromName("FXMDIClient")));
        EXPECT_TRUE(root->isMemberOf(FXMetaClass::getMetaClassFromName("FXComposite")));
        EXPECT_EQ(desktop->getBackColor(), FXRootMDIClient::DESKTOP_COLOR);
        EXPECT_EQ(desktop->getBackColor(), FXRGB(58, 110, 165));
        EXPECT_FALSE(desktop->isHorizontalScrollable());
        EXPECT_FALSE(desktop->isVerticalScrollable());
        // The screen's size before create and after it.
        EXPECT_EQ(root->getDefaultWidth(), c.w);
        EXPECT_EQ(root->getDefaultHeight(), c.h);
        app->create();
        EXPECT_EQ(root->getDefaultWidth(), c.w);
        EXPECT_EQ(root->getDefaultHeight(), c.h);
        EXPECT_TRUE(desktop->isCreated());
        EXPECT_EQ((std::vector<FXint>{desktop->getX(), desktop->getY(), desktop->getWidth(), desktop->getHeight()}),
                  (std::vector<FXint>{0, 0, c.w, c.h}))
            << c.mode;
        // A second create changes nothing.
        GrWindow* record = desktop->getGrWindow();
        root->create();
        EXPECT_EQ(desktop->getGrWindow(), record);
        app->destroy();
        EXPECT_FALSE(desktop->isCreated());
        TearDown();
    }
}

TEST_F(Desktop, NeverScrollsWhereverItsFramesAre) {
    open("640x480x32");
    app->create();
    // Frames left of, above, right of and below the screen.
    auto* left = new FXMDIChild(desktop, FXWString(u"left"), nullptr, nullptr, 0, -200, -100, 300, 200);
    auto* far = new FXMDIChild(desktop, FXWString(u"far"), nullptr, nullptr, 0, 600, 400, 500, 400);
    left->create();
    far->create();
    desktop->layout();
    EXPECT_FALSE(desktop->horizontalScrollBar()->shown());
    EXPECT_FALSE(desktop->verticalScrollBar()->shown());
    FXint px = 1, py = 1;
    desktop->getPosition(px, py);
    EXPECT_EQ(px, 0);
    EXPECT_EQ(py, 0);
    EXPECT_EQ(left->getX(), -200);
    EXPECT_EQ(left->getY(), -100);
    EXPECT_EQ(far->getX(), 600);
    EXPECT_EQ((std::vector<FXint>{desktop->getWidth(), desktop->getHeight()}), (std::vector<FXint>{640, 480}));
}

TEST_F(Desktop, TheRootWindowKeepsTheScreensGeometryAndTakesNoFocus) {
    open("640x480x32");
    app->create();
    root->move(10, 10);
    root->resize(20, 20);
    root->position(1, 2, 3, 4);
    EXPECT_EQ((std::vector<FXint>{root->getX(), root->getY(), root->getWidth(), root->getHeight()}),
              (std::vector<FXint>{0, 0, 640, 480}));
    root->setFocus();
    EXPECT_FALSE(root->hasFocus());
    // Layout places nothing: the desktop keeps its own size however it was changed.
    desktop->resize(100, 100);
    root->recalc();
    EXPECT_TRUE(root->getFlags() & FLAG_DIRTY);
    EXPECT_EQ(app->getRefresher(), root);
    EXPECT_TRUE(app->refreshRequested());
    root->layout();
    EXPECT_FALSE(root->getFlags() & FLAG_DIRTY);
    EXPECT_EQ(desktop->getWidth(), 100);
}

TEST_F(Desktop, TheRootWindowTakesInputWhileAModalLoopRuns) {
    open("640x480x32");
    app->create();
    auto* dialog = new FXShell(app.get(), 0, 10, 10, 100, 100);
    auto* other = new FXShell(app.get(), 0, 200, 10, 100, 100);
    dialog->create();
    other->create();
    app->beginModalSession(dialog);
    EXPECT_TRUE(app->isInputAllowed(dialog));
    EXPECT_FALSE(app->isInputAllowed(other));
    EXPECT_TRUE(app->isInputAllowed(root));
    app->endModalSession(dialog);
}

TEST_F(Desktop, DestroyTakesTheTopLevelWindowsBeforeTheDesktop) {
    open("640x480x32");
    bool before = false, after = false;
    auto* early = new WatchingShell(app.get(), before);
    auto* late = new WatchingShell(app.get(), after);
    // Whatever the order of the children: one of them before the desktop.
    early->linkBefore(desktop);
    ASSERT_EQ(root->getFirst(), early);
    app->create();
    ASSERT_TRUE(early->isCreated());
    ASSERT_TRUE(late->isCreated());
    app->destroy();
    EXPECT_TRUE(before);
    EXPECT_TRUE(after);
    EXPECT_FALSE(desktop->isCreated());
    EXPECT_EQ(root->getLast(), desktop);
    EXPECT_EQ(GrRootWindow()->owner, nullptr);
}

TEST_F(Desktop, ARootWhoseDesktopWasDeletedStillCreatesAndDestroys) {
    open("640x480x32");
    delete desktop;
    EXPECT_EQ(app->getRootMDIClient(), nullptr);
    EXPECT_EQ(root->getFirst(), nullptr);
    app->create();
    EXPECT_EQ(root->getWidth(), 640);
    app->destroy();
    EXPECT_FALSE(root->isCreated());
}

TEST_F(Desktop, ALoweredShellStaysAboveTheDesktop) {
    open("320x200x32");
    auto* upper = new FXShell(app.get(), 0, 10, 10, 50, 50);
    auto* lowered = new FXShell(app.get(), 0, 20, 20, 50, 50);
    app->create();
    upper->show();
    lowered->show();
    lowered->lower();
    // The graphics layer's stacking: the desktop stays the bottommost of the root's windows, the
    // lowered shell right above it.
    GrWindow* bottom = root->getGrWindow()->lastChild;
    ASSERT_NE(bottom, nullptr);
    EXPECT_EQ(bottom, desktop->getGrWindow()) << "the desktop is still the lowest";
    EXPECT_EQ(bottom->previous, lowered->getGrWindow()) << "the lowered shell is just above it";
    delete lowered;
    delete upper;
}
