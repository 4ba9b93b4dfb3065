// Status lines and the status bars around them over the memory display: the help text of the
// widget under the pointer or of the focused widget, the target's text, the idle text, and the
// frame each theme gives the line.
#include "tests/toolkit/live_app.h"
#include "toolkit/FXButton.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXLabel.h"
#include "toolkit/FXShell.h"
#include "toolkit/FXDragCorner.h"
#include "toolkit/FXImage.h"
#include "toolkit/FXStatusbar.h"
#include "toolkit/FXStatusline.h"
#include "toolkit/FXThemeXPGeometry.h"
#include "toolkit/FXTopWindow.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

FXWString text(const char16_t* s) {
    return FXWString(reinterpret_cast<const UChar*>(s));
}

// Answers the status line's update with a text of its own while `busy` is set.
class Supplier : public FXObject {
public:
    long handle(FXObject* sender, FXSelector sel, void*) override {
        if (FXSELTYPE(sel) != SEL_UPDATE || !busy) return 0;
        FXWString message = text(u"Working");
        sender->handle(this, FXSEL(SEL_COMMAND, FXWindow::ID_SETSTRINGVALUE), &message);
        return 1;
    }
    bool busy = false;
};

// A main window with a label that has help text, one without, a button with help and a status
// line along the bottom.
class Statuslines : public LiveApp {
protected:
    void build(const std::string& mode) {
        open(mode);
        main = new FXShell(app.get(), 0, 10, 10, 300, 150);
        helpful = new FXLabel(main, text(u"&Open\tOpen tip\tOpens a file"));
        plain = new FXLabel(main, text(u"Plain"));
        button = new FXButton(main, text(u"&Go\tGo tip\tGoes somewhere"));
        status = new FXStatusline(main, &supplier, 7);
        main->create();
        main->show();
        helpful->position(10, 10, 80, 20);
        plain->position(100, 10, 80, 20);
        button->position(190, 10, 80, 20);
        status->position(0, 130, 300, status->getDefaultHeight());
        settle();
    }
    void TearDown() override {
        delete main;
        close();
    }

    FXShell* main = nullptr;
    FXLabel* helpful = nullptr;
    FXLabel* plain = nullptr;
    FXButton* button = nullptr;
    FXStatusline* status = nullptr;
    Supplier supplier;
};

TEST_F(Statuslines, ShowsTheHelpOfTheWidgetUnderThePointerAndThenTheIdleTextAgain) {
    build("320x200x32");
    status->setNormalText(text(u"Idle"));
    settle();
    EXPECT_EQ(status->getText(), text(u"Idle"));
    moveTo(helpful);
    EXPECT_EQ(helpful->getHelpText(), text(u"Opens a file"));
    EXPECT_EQ(status->getText(), text(u"Opens a file"));
    moveTo(plain);
    EXPECT_EQ(status->getText(), text(u"Idle"));
    moveTo(button);
    EXPECT_EQ(status->getText(), text(u"Goes somewhere"));
    moveTo(main, 5, 100);
    EXPECT_EQ(status->getText(), text(u"Idle"));
}

TEST_F(Statuslines, FocusedWidgetThenTargetThenIdleText) {
    build("320x200x32");
    status->setNormalText(text(u"Idle"));
    // The main window is active and has the keyboard focus, which is on the button.
    main->setFocus();
    main->handle(main, FXSEL(SEL_FOCUSIN, 0), nullptr);
    button->setFocus();
    moveTo(plain);
    // Nothing under the pointer answers: the focused button's help.
    EXPECT_EQ(status->getText(), text(u"Goes somewhere"));
    button->killFocus();
    supplier.busy = true;
    moveTo(plain, 4, 4);
    EXPECT_EQ(status->getText(), text(u"Working"));
    supplier.busy = false;
    moveTo(plain, 5, 5);
    EXPECT_EQ(status->getText(), text(u"Idle"));
}

TEST_F(Statuslines, ATemporaryMessageLastsUntilTheNextUpdate) {
    build("320x200x32");
    status->setNormalText(text(u"Idle"));
    settle();
    FXWString message = text(u"Saved");
    EXPECT_EQ(status->handle(nullptr, FXSEL(SEL_COMMAND, FXWindow::ID_SETSTRINGVALUE), &message), 1);
    FXWString got;
    status->handle(nullptr, FXSEL(SEL_COMMAND, FXWindow::ID_GETSTRINGVALUE), &got);
    EXPECT_EQ(got, text(u"Saved"));
    status->handle(status, FXSEL(SEL_UPDATE, 0), nullptr);
    EXPECT_EQ(status->getText(), text(u"Idle"));
    EXPECT_DEATH(status->handle(nullptr, FXSEL(SEL_COMMAND, FXWindow::ID_SETSTRINGVALUE), nullptr),
                 "FXStatusline::onCmdSetStringValue: NULL pointer\\.");
    EXPECT_DEATH(status->handle(nullptr, FXSEL(SEL_COMMAND, FXWindow::ID_GETSTRINGVALUE), nullptr),
                 "FXStatusline::onCmdGetStringValue: NULL pointer\\.");
}

TEST_F(Statuslines, NewIdleTextShowsAtTheNextUpdateOnly) {
    build("320x200x32");
    status->setNormalText(text(u"One"));
    settle();
    EXPECT_EQ(status->getText(), text(u"One"));
    status->setNormalText(text(u"Two"));
    EXPECT_EQ(status->getNormalText(), text(u"Two"));
    EXPECT_EQ(status->getText(), text(u"One"));
    status->handle(status, FXSEL(SEL_UPDATE, 0), nullptr);
    EXPECT_EQ(status->getText(), text(u"Two"));
}

TEST_F(Statuslines, SizeIgnoresTheTextAndEachThemeFramesItsOwnWay) {
    struct Case {
        const char* mode;
        FXuint frame;
        bool shadowBorder;
    } cases[] = {
        {"320x200x32", 0, false},
        {"320x200x8", FRAME_LINE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        build(c.mode);
        EXPECT_EQ(status->getFrameStyle(), c.frame);
        // The border's room stays when the frame goes.
        EXPECT_EQ(status->getBorderWidth(), 1);
        if (c.shadowBorder) {
            EXPECT_EQ(status->getBorderColor(), app->getShadowColor());
        }
        EXPECT_EQ(status->getDefaultWidth(), 4 + 4 + 2 + 8);
        EXPECT_EQ(status->getDefaultHeight(), status->getFont()->getFontHeight() + 2 + 2 + 2);
        EXPECT_EQ(status->getTextMode(), LABEL_ONELINE | LABEL_ELLIPSIS);
        EXPECT_EQ(status->getLayoutHints(), LAYOUT_FILL_X | LAYOUT_FILL_Y);
        delete main;
        main = nullptr;
        close();
    }
    // TearDown closes again.
    open();
}

// ------------------------------------------------------------------------------- status bars

// A bar in a plain shell (not a top window: the drag corner never shows) on the memory display.
class Statusbars : public LiveApp {
protected:
    void build(const std::string& mode = "320x200x32", FXuint opts = LAYOUT_FILL_X | STATUSBAR_WITH_DRAGCORNER) {
        open(mode);
        main = new FXShell(app.get(), 0, 0, 0, 300, 100);
        bar = new FXStatusbar(main, opts, 0, 0, 0, 0, 3, 3, 2, 2, 4, 0);
    }
    void TearDown() override {
        delete main;
        close();
    }
    FXShell* main = nullptr;
    FXStatusbar* bar = nullptr;
};

// A leaf of a chosen default size.
class Piece : public FXWindow {
public:
    Piece(FXComposite* p, FXuint opts, FXint w, FXint h) : FXWindow(p, opts), w_(w), h_(h) { flags |= FLAG_SHOWN; }
    FXint getDefaultWidth() override { return w_; }
    FXint getDefaultHeight(FXint) override { return h_; }

private:
    FXint w_, h_;
};

TEST_F(Statusbars, TheCornersWidthCountsOnlyBesideAnotherWidget) {
    build();
    EXPECT_EQ(bar->getFirst(), reinterpret_cast<FXWindow*>(bar->getDragCorner()));
    EXPECT_EQ(bar->getDragCorner()->getNext(), bar->getStatusLine());
    FXint line = bar->getStatusLine()->getDefaultWidth();
    // The status line alone: no corner, no spacing.
    EXPECT_EQ(bar->getDefaultWidth(), 3 + 3 + line);
    new Piece(bar, 0, 30, 10);
    EXPECT_EQ(bar->getDefaultWidth(), 3 + 3 + line + 4 + 30 + bar->getDragCorner()->getDefaultWidth());
    bar->setDragCorner(FALSE);
    EXPECT_FALSE(bar->hasDragCorner());
    EXPECT_EQ(bar->getDefaultWidth(), 3 + 3 + line + 4 + 30);
}

TEST_F(Statusbars, TheHeightIsTheTallestChildAtLeastTheCorners) {
    build();
    FXint line = bar->getStatusLine()->getDefaultHeight();
    EXPECT_EQ(bar->getDefaultHeight(), std::max(line + 2 + 2, bar->getDragCorner()->getDefaultHeight()));
    new Piece(bar, 0, 30, 40);
    EXPECT_EQ(bar->getDefaultHeight(), 40 + 2 + 2);
}

TEST_F(Statusbars, OutsideATopWindowTheCornerHidesAndTheLineTakesItsRoom) {
    build();
    Piece* fixed = new Piece(bar, LAYOUT_RIGHT | LAYOUT_CENTER_Y, 30, 8);
    main->create();
    bar->position(0, 80, 300, 20);
    bar->layout();
    EXPECT_FALSE(bar->getDragCorner()->shown());
    FXStatusline* line = bar->getStatusLine();
    // 300 - 3 - 3 = 294 inside; the piece takes 30 and one spacing of 4.
    EXPECT_EQ(line->getX(), 3);
    EXPECT_EQ(line->getWidth(), 294 - 30 - 4);
    EXPECT_EQ(line->getY(), 2);
    EXPECT_EQ(line->getHeight(), 20 - 4);
    EXPECT_EQ(fixed->getX(), 300 - 3 - 30);
    EXPECT_EQ(fixed->getY(), 2 + (16 - 8) / 2);
}

TEST_F(Statusbars, StretchedChildrenShareTheRoomExactly) {
    build("320x200x32", LAYOUT_FILL_X);
    Piece* a = new Piece(bar, LAYOUT_FILL_X, 10, 5);
    Piece* b = new Piece(bar, LAYOUT_FILL_X, 20, 5);
    main->create();
    bar->position(0, 0, 300, 20);
    bar->layout();
    FXStatusline* line = bar->getStatusLine();
    // 294 inside less two spacings: 286 shared by 18 : 10 : 20 (the line's default width is 18).
    FXint total = line->getWidth() + a->getWidth() + b->getWidth();
    EXPECT_EQ(total, 286);
    EXPECT_EQ(a->getX(), 3 + line->getWidth() + 4);
    EXPECT_EQ(b->getX() + b->getWidth(), 300 - 3);
}

TEST_F(Statusbars, ThePictureIsMadeOnTheFirstThemedPaintAndGoesWithTheLastBar) {
    build();
    main->create();
    main->show();
    bar->position(0, 80, 300, 20);
    settle();
    EXPECT_TRUE(bar->getFlags() & FLAG_WINDOWLESSCHILDREN);
    EXPECT_NE(FXStatusbar::picture(), nullptr);
    EXPECT_EQ(FXStatusbar::picture()->getWidth(), 68);
    EXPECT_EQ(FXStatusbar::picture()->getHeight(), 15);
    auto* second = new FXStatusbar(main);
    second->create();
    bar->destroy();
    EXPECT_NE(FXStatusbar::picture(), nullptr);
    second->destroy();
    EXPECT_EQ(FXStatusbar::picture(), nullptr);
    // A new bar makes it again at its first themed paint; deleting the bar (without destroy)
    // gives it up too.
    auto* third = new FXStatusbar(main);
    third->create();
    third->position(0, 0, 300, 20);
    third->show();
    settle();
    EXPECT_NE(FXStatusbar::picture(), nullptr);
    delete third;
    EXPECT_EQ(FXStatusbar::picture(), nullptr);
}

// A main window: a top window in its frame on the desktop.
class TopWindow : public FXTopWindow {
public:
    explicit TopWindow(FXApp* a) : FXTopWindow(a, FXWString(u"Main"), nullptr, nullptr, DECOR_TITLE, 10, 10, 250, 100) {}
};

TEST_F(Statusbars, InATopWindowTheCornerSitsAtTheRightEndOfTheBar) {
    open("320x200x32");
    auto* top = new TopWindow(app.get());
    auto* sbar = new FXStatusbar(top, LAYOUT_FILL_X | STATUSBAR_WITH_DRAGCORNER, 0, 0, 0, 0, 3, 3, 2, 2, 4, 0);
    top->create();
    top->show();
    sbar->position(0, 60, 250, 22);
    sbar->layout();
    FXDragCorner* corner = sbar->getDragCorner();
    const FXint cw = corner->getDefaultWidth(), ch = corner->getDefaultHeight();
    EXPECT_TRUE(corner->shown());
    EXPECT_EQ(corner->getX(), 250 - 3 - cw);
    EXPECT_EQ(corner->getY(), 22 - 2 - ch);
    // The line ends where the corner starts: no spacing between them.
    EXPECT_EQ(sbar->getStatusLine()->getX() + sbar->getStatusLine()->getWidth(), corner->getX());
    sbar->setDragCorner(FALSE);
    sbar->layout();
    EXPECT_FALSE(corner->shown());
    EXPECT_EQ(sbar->getStatusLine()->getWidth(), 250 - 6);
    delete top;
}

} // namespace
