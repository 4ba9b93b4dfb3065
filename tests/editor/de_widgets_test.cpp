// The editor's widget factories: what each makes (class, options, margins, target and message,
// enabled state, text from the catalogue, empty for a missing one), the button rows' default and
// focus, and the window helpers (focused leaf, selection ownership through owners, offsets).
#include <string>

#include "editor/de_widgets.h"
#include "files/catalogue.h"
#include "tests/toolkit/live_app.h"
#include "tests/toolkit/tk_text.h"
#include "toolkit/FXButton.h"
#include "toolkit/FXExchange.h"
#include "toolkit/FXHorizontalFrame.h"
#include "toolkit/FXLabel.h"
#include "toolkit/FXMatrix.h"
#include "toolkit/FXMenuCommand.h"
#include "toolkit/FXMenuPane.h"
#include "toolkit/FXMenuTitle.h"
#include "toolkit/FXTextField.h"
#include "toolkit/FXTopWindow.h"
#include "toolkit/FXVerticalFrame.h"
#include "widgets/fxqtext.h"

namespace {

// A catalogue number that holds no text (the first such; the catalogue is loaded by then).
int widgets_test_empty_text() {
    // Gives -1 if every number has a text, which the first test rules out before it uses the
    // result.
    for (int n = 0; n < MESSAGE_COUNT; ++n)
        if (fxqtext(n).isEmpty()) return n;
    return -1;
}

// A catalogue text as a label shows it: the hot-key mark taken out.
std::string shown(int n) {
    std::string text = utf8(fxqtext(n));
    // Every mark is taken out wherever it stands, so a text such as "&Help" is compared as "Help".
    std::erase(text, '&');
    return text;
}

// The shell is left uncreated here, since most checks read only what a factory stored in its
// widget. A test that needs real windows creates it itself.
class Widgets : public LiveApp {
protected:
    void SetUp() override {
        ASSERT_EQ(load_message_catalogue(), catalogue_status::ok);
        open("640x480x32");
        shell = new FXTopWindow(app.get(), w("widgets"), nullptr, nullptr, 0, 0, 0, 400, 300);
    }
    void TearDown() override {
        // Deletes the widgets made under the shell as well, while the target they point to still
        // exists. If SetUp stopped early the pointer is null and nothing is deleted.
        delete shell;
        close();
    }
    // A template, because labels, text fields and packers have these getters without sharing one
    // base for them. The order is left, right, top, bottom.
    template <class P>
    void expectPads(const P* w, FXint l, FXint r, FXint t, FXint b) {
        EXPECT_EQ(w->getPadLeft(), l);
        EXPECT_EQ(w->getPadRight(), r);
        EXPECT_EQ(w->getPadTop(), t);
        EXPECT_EQ(w->getPadBottom(), b);
    }
    FXTopWindow* shell = nullptr;
    // A plain object that is there to have an address: the tests compare it with the target a
    // widget reports.
    FXObject target;
};

TEST_F(Widgets, LabelsFieldsAndButtons) {
    ASSERT_GE(widgets_test_empty_text(), 0);
    FXLabel* label = de_make_label(shell, 996);
    EXPECT_EQ(utf8(label->getText()), shown(996));
    EXPECT_EQ(label->getIcon(), nullptr);
    // Options are compared whole, so a flag added or lost in the factory fails the check.
    EXPECT_EQ(label->getOptions(), 0x100000u);
    expectPads(label, 2, 2, 2, 2);
    EXPECT_TRUE(de_make_label(shell, widgets_test_empty_text())->getText().isEmpty());

    FXLabel* targetLabel = de_make_target_label(shell, 97, &target, 56, LAYOUT_RIGHT);
    EXPECT_EQ(targetLabel->getTarget(), &target);
    EXPECT_EQ(targetLabel->getSelector(), 56u);
    EXPECT_EQ(targetLabel->getOptions(), FXuint(LAYOUT_RIGHT));
    expectPads(targetLabel, 2, 2, 2, 2);

    FXTextField* field = de_make_text_field(shell, 10, &target, 61, FRAME_SUNKEN);
    EXPECT_EQ(field->getNumColumns(), 10);
    EXPECT_EQ(field->getTarget(), &target);
    EXPECT_EQ(field->getSelector(), 61u);
    expectPads(field, 2, 2, 2, 2);

    // The wide side margins of 30 come from the factory, whereas the options are the caller's and
    // must arrive unchanged.
    FXButton* button = de_make_button(shell, 1529, &target, 59, 0x106000);
    EXPECT_EQ(utf8(button->getText()), shown(1529));
    EXPECT_EQ(button->getIcon(), nullptr);
    EXPECT_EQ(button->getOptions(), 0x106000u);
    expectPads(button, 30, 30, 2, 2);

    // A tool button may have neither text nor icon, and a catalogue number without text must give
    // an empty label and not an error.
    FXButton* tool = de_make_tool_button(shell, widgets_test_empty_text(), nullptr, &target, 75);
    EXPECT_TRUE(tool->getText().isEmpty());
    EXPECT_EQ(tool->getOptions(), 0x2002000u);
    expectPads(tool, 2, 2, 2, 2);
}

TEST_F(Widgets, GridsFramesAndRows) {
    // The factories run while this table is being built, so all five packers are children of the
    // one shell. The matrix must stay the first row, as it is picked out by its place below.
    struct packer_case {
        const char* what;
        FXPacker* packer;
        FXuint options;
        FXint pad, spacing;
        FXObject* target;
        FXSelector message;
    } cases[] = {
        {"matrix", de_make_matrix(shell, 13), 0x20000, 4, 4, nullptr, 0},
        {"matrix with a target", de_make_matrix(shell, 2, &target, 56), 0x20000, 4, 4, &target, 56},
        {"vertical frame", de_make_vertical_frame(shell, &target, 56, LAYOUT_FILL_Y), LAYOUT_FILL_Y, 4, 4, &target, 56},
        {"row", de_make_row(shell), LAYOUT_FILL_X, 0, 4, nullptr, 0},
        {"row with a target", de_make_row(shell, &target, 56), LAYOUT_FILL_X, 0, 4, &target, 56},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.packer->getOptions(), c.options);
        expectPads(c.packer, c.pad, c.pad, c.pad, c.pad);
        EXPECT_EQ(c.packer->getHSpacing(), c.spacing);
        EXPECT_EQ(c.packer->getVSpacing(), c.spacing);
        EXPECT_EQ(c.packer->getTarget(), c.target);
        EXPECT_EQ(c.packer->getSelector(), c.message);
        // The forms with a target report to it, so they are enabled.
        if (c.target) {
            EXPECT_TRUE(c.packer->isEnabled());
        }
    }
    auto* matrix = dynamic_cast<FXMatrix*>(cases[0].packer);
    ASSERT_NE(matrix, nullptr);
    // 26 labels fill two rows of 13. A matrix that took 13 as its number of rows would report 2
    // columns instead.
    for (int i = 0; i < 26; ++i) de_make_label(matrix, widgets_test_empty_text());
    EXPECT_EQ(matrix->getNumColumns(), 13);
}

TEST_F(Widgets, ButtonRowsGiveTheDefaultAndTheFocusToTheChosenButton) {
    // Each pair is the message id and the catalogue number of the text, in the order the buttons
    // stand in the row.
    const de_row_button buttons[3] = {{61, 128}, {62, 104}, {59, 1529}};
    // 0 and 1 choose their own button. Every other value, here 2, 7 and -1, falls to the third
    // one.
    for (int index : {0, 1, 2, 7, -1}) {
        SCOPED_TRACE(index);
        // Each round gets its own holder and deletes it at the end, so rows and default buttons do
        // not pile up in the shell.
        auto* holder = new FXVerticalFrame(shell);
        FXButton* chosen = de_make_button_row(holder, &target, index, 20, buttons, LAYOUT_BOTTOM);
        // The helper returns the chosen button and not the row, so the row is reached through the
        // button's parent.
        auto* row = dynamic_cast<FXHorizontalFrame*>(chosen->getParent());
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->getOptions(), FXuint(LAYOUT_BOTTOM | PACK_UNIFORM_WIDTH | LAYOUT_CENTER_X));
        expectPads(row, 0, 0, 10, 0);
        EXPECT_EQ(row->getHSpacing(), 20);
        const int wanted = index == 0 ? 0 : index == 1 ? 1 : 2;
        int i = 0;
        for (FXWindow* child = row->getFirst(); child; child = child->getNext(), ++i) {
            auto* button = dynamic_cast<FXButton*>(child);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->getSelector(), buttons[i].id);
            EXPECT_EQ(utf8(button->getText()), shown(buttons[i].text));
            // The toolkit marks a default button its shell's initial one as well.
            EXPECT_EQ(button->getOptions() & ~BUTTON_INITIAL, i == wanted ? 0x4106000u : 0x106000u);
            EXPECT_EQ(button == chosen, i == wanted);
        }
        // Ensures that no button is missing, which the loop alone would pass over.
        EXPECT_EQ(i, 3);
        EXPECT_EQ(row->getFocus(), chosen);
        delete holder;
    }
    FXButton* ok = de_make_ok_cancel_help(shell, &target, 4, 65, 0);
    FXWindow* row = ok->getParent();
    // The caller passes only 65, for the help button; 60 and 59 come from the helper itself.
    const FXSelector ids[3] = {60, 59, 65};
    const int texts[3] = {996, 1529, 97};
    int i = 0;
    for (FXWindow* child = row->getFirst(); child; child = child->getNext(), ++i) {
        auto* button = dynamic_cast<FXButton*>(child);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getSelector(), ids[i]);
        EXPECT_EQ(utf8(button->getText()), shown(texts[i]));
    }
    // The returned button is the first in the row, so the default is OK.
    EXPECT_EQ(ok, row->getFirst());
}

TEST_F(Widgets, MenuTitlesAndCommands) {
    auto* bar = new FXHorizontalFrame(shell);
    // The pane belongs to the shell and not to the bar. The title only refers to it as its menu.
    auto* pane = new FXMenuPane(shell);
    FXMenuTitle* title = de_make_menu_title(bar, 98, pane);
    EXPECT_EQ(utf8(title->getText()), shown(98));
    EXPECT_EQ(title->getMenu(), pane);
    EXPECT_EQ(title->getIcon(), nullptr);
    FXMenuCommand* command = de_make_menu_command(pane, widgets_test_empty_text(), nullptr, &target, 68);
    EXPECT_TRUE(command->getText().isEmpty());
    EXPECT_EQ(command->getTarget(), &target);
    EXPECT_EQ(command->getSelector(), 68u);
}

TEST_F(Widgets, SelectionOwnershipFollowsOwnerLinksAndOffsetsAddUp) {
    // The zeros take away the frames' default padding and spacing, so the positions come from the
    // layout alone.
    auto* outer = new FXVerticalFrame(shell, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    auto* inner = new FXHorizontalFrame(outer, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    auto* field = new FXTextField(inner, 5);
    auto* other = new FXVerticalFrame(shell);
    // The windows have to exist before one of them can acquire the selection, and the layout must
    // have run before positions are read.
    shell->create();
    shell->show();
    settle();
    const FXDragType types[1] = {FXWindow::stringType};
    ASSERT_TRUE(field->acquireSelection(types, 1));
    EXPECT_TRUE(de_owns_selection(field));
    // The field owns the selection, and the frames around it count as owners because the field's
    // owner links lead up to them. The sibling frame is not on that path.
    EXPECT_TRUE(de_owns_selection(inner));
    EXPECT_TRUE(de_owns_selection(outer));
    EXPECT_FALSE(de_owns_selection(other));
    EXPECT_FALSE(de_owns_selection(nullptr));
    field->releaseSelection();
    EXPECT_FALSE(de_owns_selection(outer));

    FXint x = 0, y = 0;
    // Adds up the position of each window in its parent, from the field up to but not including
    // outer: the field's place in inner plus inner's place in outer.
    de_offset_in(x, y, field, outer);
    EXPECT_EQ(x, field->getX() + inner->getX());
    EXPECT_EQ(y, field->getY() + inner->getY());
    // The variables still hold the last sum, so they are cleared before the call that must leave
    // them at 0.
    x = y = 0;
    de_offset_in(x, y, field, field);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);

    // The focused leaf: from the active top window down its focus links.
    field->setFocus();
    shell->setFocus();
    // The window system decides whether the shell becomes active, so the leaf is checked only when
    // it did.
    if (app->getActiveWindow() == shell) {
        EXPECT_EQ(de_focused_leaf(app.get()), field);
    }
    // Without an application there is no active window to start from, and the answer is null.
    EXPECT_EQ(de_focused_leaf(nullptr), nullptr);
}

} // namespace
