// Spinners: steps in both directions, clamped and cyclic, over small ranges and the whole integer
// range (64-bit arithmetic, no division by zero); ranges and increments given wrongly refused;
// the arrow buttons' update and command messages; typed values and Enter; the style bits; the
// layout of the field and the buttons.
#include "tests/toolkit/text_field_fixture.h"

#include "toolkit/FXArrowButton.h"
#include "toolkit/FXSpinner.h"
#include "toolkit/fxtextfilter.h"

#include <climits>
#include <string>
#include <vector>

namespace {

// Fixture for the spinner tests: builds a laid-out spinner in the shell, reads its field as UTF-16
// and forms the records expected from the target. TextFieldApp::SetUp must run before spinner(),
// which uses its shell.
class Spinners : public TextFieldApp {
protected:
    void SetUp() override {
        TextFieldApp::SetUp();
        // The spinner's messages carry an integer, not text; value() below expects the target to
        // record it as "#" and the digits.
        target.valuesAreIntegers = true;
    }
    // Sends its messages to the target under id 7, the id value() expects. Position and layout are
    // called by hand, so the field and the buttons have their places before a test looks at them.
    // Without setRange the limits are 0 to 100, the increment is 1 and the value starts at 0.
    FXSpinner* spinner(FXuint opts = SPIN_NORMAL) {
        auto* s = new FXSpinner(shell, 5, &target, 7, opts, 0, 0, 100, 22);
        s->create();
        s->position(0, 0, 100, 22);
        s->layout();
        return s;
    }
    static std::u16string shown(FXSpinner* s) {
        // The copy stays in a local because the buffer pointer is used on the next line, and the
        // length is passed so that the result does not depend on a terminator.
        FXWString t = s->getTextField()->getText();
        return std::u16string(t.getBuffer(), size_t(t.length()));
    }
    // The record expected for one message: value(SEL_COMMAND, 9) is type SEL_COMMAND, id 7 and the
    // text "#9".
    static Told value(FXuint type, FXint v) { return Told{type, 7, u"#" + TextTarget::to_u16(std::to_string(v))}; }
};

// Answers the update messages the spinner sends its buttons, remembering the last.
class UpdateSender : public FXObject {
public:
    long handle(FXObject*, FXSelector sel, void*) override {
        // The spinner answers an update by sending ID_ENABLE or ID_DISABLE back to the sender;
        // only the id part of the selector is kept, so a test can compare it directly.
        last = FXSELID(sel);
        return 1;
    }
    FXuint last = 0;
};

} // namespace

// A cyclic step counts modulo the number of values, hi - lo + 1. In 0 to 9, 8 + 4 = 12 becomes 2,
// and 3 - 25 = -22 becomes 8 after adding 30. Over the whole integer range that number is 2^32,
// which does not fit in an FXint: two steps of INT_MAX from 5 add 2^32 - 2, which ends at 3.
TEST_F(Spinners, Steps) {
    enum Op { UP, DOWN };
    struct Case {
        const char* name;
        FXuint opts;
        FXint lo, hi, incr, start;
        std::vector<Op> ops;
        FXint result;
    } cases[] = {
        {"up inside the range", SPIN_NORMAL, 0, 9, 1, 3, {UP, UP}, 5},
        {"up stops at the top", SPIN_NORMAL, 0, 9, 1, 9, {UP}, 9},
        {"down stops at the bottom", SPIN_NORMAL, 0, 9, 1, 0, {DOWN}, 0},
        {"cyclic up wraps to the bottom", SPIN_CYCLIC, 0, 9, 1, 9, {UP}, 0},
        {"cyclic down wraps to the top", SPIN_CYCLIC, 0, 9, 1, 0, {DOWN}, 9},
        {"cyclic with a step of 4", SPIN_CYCLIC, 0, 9, 4, 8, {UP}, 2},
        {"cyclic step larger than the range", SPIN_CYCLIC, 0, 9, 25, 3, {DOWN}, 8},
        {"cyclic negative range", SPIN_CYCLIC, -5, -1, 1, -1, {UP}, -5},
        {"a one-value range does not move", SPIN_CYCLIC, 4, 4, 1, 4, {UP, DOWN}, 4},
        {"step past INT_MAX clamps", SPIN_NOMAX, 0, INT_MAX, 1000, INT_MAX - 10, {UP}, INT_MAX},
        {"step below INT_MIN clamps", SPIN_NOMIN, INT_MIN, 0, 1000, INT_MIN + 10, {DOWN}, INT_MIN},
        {"cyclic over the whole range up", SPIN_CYCLIC | SPIN_NOMIN | SPIN_NOMAX, INT_MIN, INT_MAX, 1, INT_MAX,
         {UP}, INT_MIN},
        {"cyclic over the whole range down", SPIN_CYCLIC | SPIN_NOMIN | SPIN_NOMAX, INT_MIN, INT_MAX, 3, INT_MIN + 1,
         {DOWN}, INT_MAX - 1},
        {"cyclic huge step", SPIN_CYCLIC | SPIN_NOMIN | SPIN_NOMAX, INT_MIN, INT_MAX, INT_MAX, 5, {UP, UP}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FXSpinner* s = spinner(c.opts);
        // The range goes in before the start value, since setValue clamps: a start of -1 would not
        // survive the default range of 0 to 100.
        ASSERT_TRUE(s->setRange(c.lo, c.hi));
        ASSERT_TRUE(s->setIncrement(c.incr));
        s->setValue(c.start);
        // Stops here if the start was clamped, as the steps below would then prove nothing about
        // the case.
        ASSERT_EQ(s->getValue(), c.start);
        for (Op op : c.ops)
            op == UP ? s->increment() : s->decrement();
        EXPECT_EQ(s->getValue(), c.result);
        // The field is parsed back to a number instead of compared as text, so the check holds
        // whatever digit form the locale gives.
        EXPECT_EQ(FXIntVal(s->getTextField()->getText()), c.result);
        EXPECT_TRUE(target.take().empty()); // stepping by the program tells nobody
        delete s;
    }
}

TEST_F(Spinners, WrongRangesAndIncrementsAreRefused) {
    FXSpinner* s = spinner();
    s->setValue(50);
    EXPECT_FALSE(s->setRange(10, 5));
    FXint lo = 0, hi = 0;
    s->getRange(lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 100);
    FXint reversed[2] = {9, 3};
    // The message counts as handled, so the answer is 1, even though the reversed range is refused
    // and the old limits stay.
    EXPECT_EQ(s->handle(app.get(), FXSEL(SEL_COMMAND, FXWindow::ID_SETINTRANGE), reversed), 1);
    s->getRange(lo, hi);
    EXPECT_EQ(hi, 100);
    EXPECT_FALSE(s->setIncrement(0));
    EXPECT_FALSE(s->setIncrement(-4));
    EXPECT_EQ(s->getIncrement(), 1);
    // A new range clamps the value into it.
    FXint range[2] = {60, 70};
    // The value is still 50, below the new minimum, so it moves up to 60.
    s->handle(app.get(), FXSEL(SEL_COMMAND, FXWindow::ID_SETINTRANGE), range);
    EXPECT_EQ(s->getValue(), 60);
    FXint got[2] = {0, 0};
    s->handle(app.get(), FXSEL(SEL_COMMAND, FXWindow::ID_GETINTRANGE), got);
    EXPECT_EQ(got[0], 60);
    EXPECT_EQ(got[1], 70);
}

// At a limit only the button pointing past it is disabled, and on a cyclic spinner neither is,
// because a step from 100 wraps to 0.
TEST_F(Spinners, ButtonsAreEnabledByTheUpdateOnlyWhereAStepCanGo) {
    struct Case {
        FXuint opts;
        FXint value;
        FXuint up, down;
    } cases[] = {
        {SPIN_NORMAL, 50, FXWindow::ID_ENABLE, FXWindow::ID_ENABLE},
        {SPIN_NORMAL, 100, FXWindow::ID_DISABLE, FXWindow::ID_ENABLE},
        {SPIN_NORMAL, 0, FXWindow::ID_ENABLE, FXWindow::ID_DISABLE},
        {SPIN_CYCLIC, 100, FXWindow::ID_ENABLE, FXWindow::ID_ENABLE},
        {SPIN_CYCLIC, 0, FXWindow::ID_ENABLE, FXWindow::ID_ENABLE},
    };
    UpdateSender button;
    for (const Case& c : cases) {
        FXSpinner* s = spinner(c.opts);
        s->setValue(c.value);
        s->handle(&button, FXSEL(SEL_UPDATE, FXSpinner::ID_INCREMENT), nullptr);
        EXPECT_EQ(button.last, c.up) << c.opts << " " << c.value;
        s->handle(&button, FXSEL(SEL_UPDATE, FXSpinner::ID_DECREMENT), nullptr);
        EXPECT_EQ(button.last, c.down) << c.opts << " " << c.value;
        s->disable();
        // Disabling outweighs the value: at 50 this same update was answered with ID_ENABLE a
        // moment before.
        s->handle(&button, FXSEL(SEL_UPDATE, FXSpinner::ID_INCREMENT), nullptr);
        EXPECT_EQ(button.last, FXuint(FXWindow::ID_DISABLE));
        EXPECT_FALSE(s->getTextField()->isEnabled());
        delete s;
    }
}

TEST_F(Spinners, ButtonsKeysAndEntriesTellTheTarget) {
    FXSpinner* s = spinner(SPIN_CYCLIC);
    s->setRange(0, 9);
    // The buttons' commands, as each click and each auto-repeat sends them.
    s->handle(s->getUpButton(), FXSEL(SEL_COMMAND, FXSpinner::ID_INCREMENT), reinterpret_cast<void*>(1));
    s->handle(s->getDownButton(), FXSEL(SEL_COMMAND, FXSpinner::ID_DECREMENT), reinterpret_cast<void*>(1));
    s->handle(s->getDownButton(), FXSEL(SEL_COMMAND, FXSpinner::ID_DECREMENT), reinterpret_cast<void*>(1));
    s->handle(s->getDownButton(), FXSEL(SEL_COMMAND, FXSpinner::ID_DECREMENT), reinterpret_cast<void*>(1));
    // From 0 in the range 0 to 9: up gives 1, then down gives 0, wraps to 9 and gives 8. Taking
    // the records also empties them, so the next check sees only what the keys send.
    EXPECT_EQ(target.take(), (std::vector<Told>{value(SEL_COMMAND, 1), value(SEL_COMMAND, 0), value(SEL_COMMAND, 9),
                                                 value(SEL_COMMAND, 8)}));
    // Up and Down keys, the keypad's too.
    key(s, 0xff52);
    // The keypad's Down key, twice: after Up has made 9 of 8, these give 8 and 7.
    key(s, 0xff99);
    key(s, 0xff99);
    EXPECT_EQ(target.take(), (std::vector<Told>{value(SEL_COMMAND, 9), value(SEL_COMMAND, 8), value(SEL_COMMAND, 7)}));
    // The release of a step key is consumed as well, but it makes no further step.
    EXPECT_EQ(key(s, 0xff52, 0, FXWString(), SEL_KEYRELEASE), 1);
    // Typing: each change of the value while the text stays as typed; Enter writes it back.
    s->setRange(0, 10);
    // End puts the cursor behind the 7 and BackSpace removes it. An empty field is no number, so
    // the value stays 7 and the target hears nothing.
    key(s, 0xff57);
    key(s, 0xff08);
    EXPECT_EQ(shown(s), u"");
    EXPECT_EQ(s->getValue(), 7);
    // The "1" makes the value 1. The "2" makes the text 12, above the maximum, so the value
    // becomes 10: typed numbers are clamped even on a cyclic spinner.
    type(s, u"12");
    EXPECT_EQ(shown(s), u"12");
    EXPECT_EQ(s->getValue(), 10);
    key(s, 0xff0d);
    EXPECT_EQ(shown(s), u"10");
    EXPECT_EQ(target.take(), (std::vector<Told>{value(SEL_CHANGED, 1), value(SEL_CHANGED, 10), value(SEL_COMMAND, 10)}));
    // A disabled spinner takes no steps.
    s->disable();
    // An answer of 0 means the message was not taken; the value stays at 10.
    EXPECT_EQ(s->handle(s->getUpButton(), FXSEL(SEL_COMMAND, FXSpinner::ID_INCREMENT), nullptr), 0);
    EXPECT_EQ(key(s, 0xff52), 0);
    EXPECT_EQ(s->getValue(), 10);
}

TEST_F(Spinners, ValueMessagesAndTheShownText) {
    FXSpinner* s = spinner(SPIN_NOMAX);
    // ID_SETVALUE carries the number in the pointer itself, while ID_SETINTVALUE and
    // ID_GETINTVALUE below pass the address of an FXint.
    s->handle(app.get(), FXSEL(SEL_COMMAND, FXWindow::ID_SETVALUE), reinterpret_cast<void*>(42));
    EXPECT_EQ(s->getValue(), 42);
    FXint v = -5;
    s->handle(app.get(), FXSEL(SEL_COMMAND, FXWindow::ID_SETINTVALUE), &v);
    EXPECT_EQ(s->getValue(), 0); // clamped to the range
    // Far above the default maximum of 100; it is kept because SPIN_NOMAX opens the upper end. The
    // lower limit of 0 still held for -5.
    v = 123456789;
    s->handle(app.get(), FXSEL(SEL_COMMAND, FXWindow::ID_SETINTVALUE), &v);
    FXint got = 0;
    s->handle(app.get(), FXSEL(SEL_COMMAND, FXWindow::ID_GETINTVALUE), &got);
    EXPECT_EQ(got, 123456789);
    // Whatever the locale's form, the shown text is one the integer field accepts and reads back.
    FXWString text = s->getTextField()->getText();
    EXPECT_TRUE(fxtextisinteger(text.getBuffer(), text.length()));
    EXPECT_EQ(FXIntVal(text), 123456789);
    FXSpinner* plain = spinner(SPIN_NOMAX | SPIN_PLAIN_DIGITS);
    plain->setValue(12345);
    EXPECT_EQ(shown(plain), u"12345");
    // Values set by message or by the program are not reported back to the target.
    EXPECT_TRUE(target.take().empty());
}

TEST_F(Spinners, StyleBitsAndRange) {
    FXSpinner* s = spinner();
    // Setting the bit opens the lower end at once and leaves the maximum alone.
    s->setSpinnerStyle(SPIN_NOMIN);
    FXint lo = 0, hi = 0;
    s->getRange(lo, hi);
    EXPECT_EQ(lo, INT_MIN);
    EXPECT_EQ(hi, 100);
    s->setSpinnerStyle(0);
    s->getRange(lo, hi);
    EXPECT_EQ(lo, INT_MIN); // clearing the bit leaves the range
    EXPECT_EQ(s->getSpinnerStyle(), 0u);
    s->setCyclic(TRUE);
    EXPECT_TRUE(s->isCyclic());
    s->setTextVisible(FALSE);
    EXPECT_FALSE(s->isTextVisible());
    s->setEditable(FALSE);
    EXPECT_FALSE(s->isEditable());
    // The spinner's setting must reach the text field inside it, which is what takes the typing.
    EXPECT_FALSE(s->getTextField()->isEditable());
    // The class must be registered under its name, so that it can be looked up at run time.
    EXPECT_NE(FXMetaClass::getMetaClassFromName("FXSpinner"), nullptr);
}

TEST_F(Spinners, LayoutPutsTheButtonsInAColumnBesideTheField) {
    FXSpinner* s = spinner();
    const FXint b = s->getBorderWidth();
    // The button column is 14 pixels wide, and the border counts once on either side.
    EXPECT_EQ(s->getDefaultWidth(), 14 + 2 * b + s->getTextField()->getDefaultWidth());
    EXPECT_EQ(s->getDefaultHeight(), s->getTextField()->getDefaultHeight() + 2 * b);
    // An odd height leaves an odd number of pixels inside the border. The upper button gets half,
    // rounded down, and the lower one must still end exactly at the border, with no row left over
    // beneath it.
    s->position(0, 0, 100, 23);
    s->layout();
    FXTextField* f = s->getTextField();
    EXPECT_EQ(f->getWidth(), 100 - 14 - 2 * b);
    EXPECT_EQ(s->getUpButton()->getX(), b + f->getWidth());
    EXPECT_EQ(s->getUpButton()->getHeight(), (23 - 2 * b) / 2);
    EXPECT_EQ(s->getDownButton()->getY() + s->getDownButton()->getHeight(), 23 - b);
    // With the field hidden, the default width shrinks to the button column and the border, and
    // after a new layout the buttons widen to fill all the room inside the border.
    s->setTextVisible(FALSE);
    EXPECT_EQ(s->getDefaultWidth(), 14 + 2 * b);
    s->layout();
    EXPECT_EQ(s->getUpButton()->getWidth(), 100 - 2 * b);
}
