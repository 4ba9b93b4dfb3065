// Group boxes: room for the title, its frame, radio exclusion.
#include "tests/toolkit/container_fixture.h"
#include "tests/toolkit/fixed_font.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXGroupBox.h"
#include "toolkit/FXShell.h"

namespace {

using GroupBoxes = Containers;

TEST_F(GroupBoxes, GroupBoxMakesRoomForItsTitle) {
    // The font lives on the stack and outlasts the box, which is freed by delete shell before this
    // scope ends.
    FixedFont font(&app);
    auto* shell = new FXShell(&app, 0, 0, 0, 100, 100);
    // The left, right, top and bottom paddings are 1, 1, 3 and 1, and FRAME_RIDGE adds a border of
    // 2 on each side.
    auto* box = new FXGroupBox(shell, FXWString(u"Title"), FRAME_RIDGE, 0, 0, 80, 60, 1, 1, 3, 1, 0, 0);
    box->setFont(&font);
    Leaf* child = new Leaf(box, "child", nullptr, LAYOUT_FILL_X, 5, 5);
    // Packer: 5 + 1 + 1 + 2 * 2 = 11, widened to the title: 5 * 6 + 16 = 46.
    EXPECT_EQ(box->getDefaultWidth(), 46);
    // Packer: 5 + 3 + 1 + 4 = 13, and the title's 10 + 4.
    EXPECT_EQ(box->getDefaultHeight(80), 27);
    box->layout();
    // The top padding is raised by 14 - 2 during the layout: y = 2 + 3 + 12.
    EXPECT_EQ(child->getY(), 17);
    EXPECT_EQ(child->getX(), 3);
    // LAYOUT_FILL_X stretches the child from its own width of 5 to the inner width: 80 - 4 - 2 =
    // 74.
    EXPECT_EQ(child->getWidth(), 80 - 2 * 2 - 2);
    // The raise lasts only for the layout; if it stayed, a second layout would push the child down
    // again.
    EXPECT_EQ(box->getPadTop(), 3);
    // An empty title takes away both the extra width and the 14 above the content, so the child
    // moves up to y = 2 + 3 = 5.
    box->setText(FXWString());
    EXPECT_EQ(box->getDefaultWidth(), 11);
    EXPECT_EQ(box->getDefaultHeight(80), 13);
    box->layout();
    EXPECT_EQ(child->getY(), 5);
    // The death check runs in a child process, so the box here keeps its font.
    EXPECT_DEATH(box->setFont(nullptr), "FXGroupBox::setFont: NULL font specified\\.");
    delete shell;
}

TEST_F(GroupBoxes, GroupBoxLineFrameIsTwoPixelsInTheShadowColour) {
    auto* shell = new FXShell(&app, 0, 0, 0, 100, 100);
    auto* line = new FXGroupBox(shell, FXWString(u"A"), FRAME_LINE);
    EXPECT_EQ(line->getBorderWidth(), 2);
    EXPECT_EQ(line->getBorderColor(), app.getShadowColor());
    auto* sunken = new FXGroupBox(shell, FXWString(u"A"), FRAME_SUNKEN | FRAME_THICK);
    EXPECT_EQ(sunken->getBorderWidth(), 2);
    EXPECT_TRUE(sunken->isEnabled() || !sunken->shown());
    EXPECT_TRUE(sunken->getFlags() & FLAG_ENABLED);
    delete shell;
}

// Logs the radio messages it gets.
class Radio : public Leaf {
public:
    using Leaf::Leaf;
    long handle(FXObject* sender, FXSelector sel, void* data) override {
        // FXSELTYPE drops the id, so the message counts whatever id it carries.
        if (FXSELTYPE(sel) == SEL_UNCHECK_RADIO) ++unchecked;
        return Leaf::handle(sender, sel, data);
    }
    int unchecked = 0;
};

TEST_F(GroupBoxes, GroupBoxUnchecksEveryOtherChild) {
    auto* shell = new FXShell(&app, 0, 0, 0, 100, 100);
    auto* box = new FXGroupBox(shell, FXWString(u"Choose"));
    Radio* a = new Radio(box, "a");
    Radio* b = new Radio(box, "b");
    Radio* c = new Radio(box, "c");
    // The sender is the child to spare: b hears nothing, while a and c get one message each.
    EXPECT_EQ(box->handle(b, FXSEL(SEL_UNCHECK_OTHER, 0), nullptr), 1);
    EXPECT_EQ(a->unchecked, 1);
    EXPECT_EQ(b->unchecked, 0);
    EXPECT_EQ(c->unchecked, 1);
    auto* lonely = new FXGroupBox(shell, FXWString(u"One"));
    Radio* only = new Radio(lonely, "only");
    // The answer is 1 even when the sender is the only child and nobody is told.
    EXPECT_EQ(lonely->handle(only, FXSEL(SEL_UNCHECK_OTHER, 0), nullptr), 1);
    EXPECT_EQ(only->unchecked, 0);
    delete shell;
}

} // namespace
