// Status lines (and the status bar around them) over the memory display: the help text of the
// widget under the pointer or of the focused widget, the target's text, the idle text, and the
// frame each theme gives the line.
#include "tests/toolkit/live_app.h"
#include "toolkit/FXButton.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXLabel.h"
#include "toolkit/FXShell.h"
#include "toolkit/FXStatusline.h"

#include <gtest/gtest.h>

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
        if (c.shadowBorder) EXPECT_EQ(status->getBorderColor(), app->getShadowColor());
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

} // namespace
