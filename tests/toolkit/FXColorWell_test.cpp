// Colour wells as objects: the two halves a colour shows, the opaque-only option, the default
// size, what clicks of each count tell the target, and the value messages.
#include "tests/toolkit/controls_fixture.h"
#include "toolkit/FXColorWell.h"

namespace {

class ColorWellTest : public ControlsTest {
protected:
    FXColorWell* well(FXColor c, FXuint opts = COLORWELL_NORMAL) {
        return place(new FXColorWell(shell, c, &target, 9, opts), 10, 10, 23, 23);
    }
    // A left click of that count, released where it was pressed (or after moving).
    void click(FXColorWell* w, FXint count, FXbool moved = FALSE) {
        event = FXEvent{};
        event.type = SEL_LEFTBUTTONPRESS;
        event.win_x = event.win_y = 5;
        event.click_count = count;
        w->handle(app, FXSEL(SEL_LEFTBUTTONPRESS, 0), &event);
        event.type = SEL_LEFTBUTTONRELEASE;
        event.moved = moved;
        w->handle(app, FXSEL(SEL_LEFTBUTTONRELEASE, 0), &event);
    }
    std::vector<FXuint> types() const {
        std::vector<FXuint> out;
        for (const ControlTarget::Message& m : target.got)
            if (m.type != SEL_LEFTBUTTONPRESS && m.type != SEL_LEFTBUTTONRELEASE && m.type != SEL_FOCUSIN &&
                m.type != SEL_SELECTION_GAINED)
                out.push_back(m.type);
        return out;
    }
    ControlTarget target;
};

TEST_F(ColorWellTest, AHalfTransparentColourShowsOverWhiteAndOverBlack) {
    FXColorWell* w = well(FXRGBA(255, 0, 0, 128));
    EXPECT_EQ(w->getWellColor(0), FXRGB(255, 127, 127));
    EXPECT_EQ(w->getWellColor(1), FXRGB(128, 0, 0));
    w->setRGBA(FXRGB(1, 2, 3));
    EXPECT_EQ(w->getWellColor(0), FXRGB(1, 2, 3));
    EXPECT_EQ(w->getWellColor(1), FXRGB(1, 2, 3));
}

TEST_F(ColorWellTest, OpaqueOnlyAppliesFromTheNextColourOn) {
    FXColorWell* w = well(FXRGBA(9, 9, 9, 0), COLORWELL_OPAQUEONLY);
    EXPECT_EQ(w->getRGBA(), FXRGBA(9, 9, 9, 0));  // the construction colour is kept as given
    w->setRGBA(FXRGBA(1, 2, 3, 0));
    EXPECT_EQ(w->getRGBA(), FXRGB(1, 2, 3));
    w->setOpaqueOnly(FALSE);
    w->setRGBA(FXRGBA(1, 2, 3, 7));
    EXPECT_EQ(w->getRGBA(), FXRGBA(1, 2, 3, 7));
    w->setOpaqueOnly(TRUE);
    EXPECT_EQ(w->getRGBA(), FXRGB(1, 2, 3));
    EXPECT_TRUE(w->isOpaqueOnly());
}

TEST_F(ColorWellTest, DefaultSizeIsTheSquareAndThePaddings) {
    FXColorWell w(shell, 0, nullptr, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2);
    EXPECT_EQ(w.getDefaultWidth(), 23);
    EXPECT_EQ(w.getDefaultHeight(), 23);
    FXColorWell x(shell, 0, nullptr, 0, 0, 0, 0, 0, 0, 1, 5, 0, 3);
    EXPECT_EQ(x.getDefaultWidth(), 25);
    EXPECT_EQ(x.getDefaultHeight(), 22);
}

TEST_F(ColorWellTest, ClicksOfEachCountTellTheTarget) {
    struct Case {
        FXint count;
        FXbool moved;
        std::vector<FXuint> told;
    } cases[] = {
        {1, FALSE, {SEL_CLICKED, SEL_COMMAND}},
        {1, TRUE, {SEL_CLICKED}},
        {2, FALSE, {SEL_DOUBLECLICKED}},  // the target takes it: no colour dialog opens
        {3, FALSE, {SEL_TRIPLECLICKED}},
    };
    FXColorWell* w = well(FXRGB(0, 0, 255));
    // A target that takes the double click keeps the colour dialog closed (the selector's tests
    // open it).
    target.takes = {SEL_DOUBLECLICKED};
    for (const Case& c : cases) {
        target.got.clear();
        click(w, c.count, c.moved);
        EXPECT_EQ(types(), c.told) << c.count << " " << c.moved;
        for (const ControlTarget::Message& m : target.got)
            if (m.type >= SEL_CLICKED && m.type <= SEL_TRIPLECLICKED) {
                EXPECT_EQ(FXColor(m.data), FXRGB(0, 0, 255));
            }
    }
    EXPECT_TRUE(w->hasSelection());
}

TEST_F(ColorWellTest, ValueMessages) {
    FXColorWell* w = well(0);
    FXint v = FXint(FXRGBA(1, 2, 3, 4));
    w->handle(app, FXSEL(SEL_COMMAND, FXWindow::ID_SETINTVALUE), &v);
    EXPECT_EQ(w->getRGBA(), FXRGBA(1, 2, 3, 4));
    w->handle(app, FXSEL(SEL_COMMAND, FXWindow::ID_SETVALUE), reinterpret_cast<void*>(uintptr_t(FXRGB(5, 6, 7))));
    FXint got = 0;
    w->handle(app, FXSEL(SEL_COMMAND, FXWindow::ID_GETINTVALUE), &got);
    EXPECT_EQ(FXColor(got), FXRGB(5, 6, 7));
    for (const ControlTarget::Message& m : target.got)  // setters tell nobody of the colour
        EXPECT_TRUE(m.type != SEL_CHANGED && m.type != SEL_COMMAND) << m.type;
}

} // namespace
