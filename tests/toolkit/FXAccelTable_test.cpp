// The accelerator table: which key states match which entries, and what each entry sends.
#include "tests/toolkit/recorder.h"
#include "tests/toolkit/tk_text.h"
#include "toolkit/FXAccelTable.h"
#include "toolkit/FXEvent.h"
#include "toolkit/fxutils.h"

#include <gtest/gtest.h>

namespace {

// One key press against a table that holds a single entry, and whether that entry must answer.
struct KeyCase {
    const char* name;
    const char* accel; // entered with press id 1, release id 2
    FXuint keysym;
    FXuint state;
    bool press_sent;
};

} // namespace

TEST(FXAccelTable, OnlyShiftControlAndAltTakePartInTheMatch) {
    // The rows with "Ctrl+S" expect keysym 's' with control alone to match: the capital letter in
    // the text does not ask for shift.
    const KeyCase cases[] = {
        {"bare key", "s", 's', 0, true},
        {"caps lock ignored", "s", 's', CAPSLOCKMASK, true},
        {"mouse buttons and the tap bit ignored", "s", 's', 0x80 | 0x200 | 0x800, true},
        {"num lock ignored", "s", 's', 0x20, true},
        {"shift held does not match the bare entry", "s", 's', SHIFTMASK, false},
        {"ctrl+s", "Ctrl+S", 's', CONTROLMASK, true},
        {"ctrl+s without ctrl", "Ctrl+S", 's', 0, false},
        {"alt+f4", "Alt+F4", 0xFFC1, ALTMASK | CAPSLOCKMASK, true},
        {"ctrl+alt+s with only ctrl", "Ctrl+Alt+S", 's', CONTROLMASK, false},
        {"ctrl+alt+s", "Ctrl+Alt+S", 's', CONTROLMASK | ALTMASK, true},
        {"another key", "Ctrl+S", 'a', CONTROLMASK, false},
    };
    for (const KeyCase& c : cases) {
        // Log, target and table are new for each row, so no entry or message of one row can answer
        // for the next.
        std::vector<Received> log;
        Recorder target("target", log);
        FXAccelTable table;
        FXHotKey code = fxparseaccel(w(c.accel));
        // A code of zero stops the test before it is added as an entry.
        ASSERT_NE(code, 0u) << c.name;
        table.addAccel(code, &target, FXSEL(SEL_COMMAND, 1), FXSEL(SEL_COMMAND, 2));
        FXEvent event;
        event.code = FXint(c.keysym);
        event.state = c.state;
        FXObject sender;
        long answer = table.handle(&sender, FXSEL(SEL_KEYPRESS, 0), &event);
        EXPECT_EQ(answer, c.press_sent ? 1 : 0) << c.name;
        EXPECT_EQ(log.size(), c.press_sent ? 1u : 0u) << c.name;
        if (c.press_sent) {
            // Id 1 is the press message; an entry that sent its release message here would log 2
            // and fail.
            EXPECT_EQ(log[0], (Received{"target", SEL_COMMAND, 1})) << c.name;
            // The target gets the sender and the event that handle() was given, the same objects
            // and not copies.
            EXPECT_EQ(target.last_sender, &sender) << c.name;
            EXPECT_EQ(target.last_data, &event) << c.name;
        }
    }
}

TEST(FXAccelTable, EachDirectionSendsItsOwnMessageAndZeroSendsNothing) {
    std::vector<Received> log;
    Recorder target("target", log);
    target.answer = 0; // the target's answer does not change the table's
    FXAccelTable table;
    table.addAccel('q', &target, 0, FXSEL(SEL_COMMAND, 9));
    FXEvent event;
    event.code = 'q';
    // The entry matches, but its press message is 0: nothing is sent and the answer is 0. The
    // release then sends id 9 and is answered with 1, although the target itself returns 0.
    EXPECT_EQ(table.handle(nullptr, FXSEL(SEL_KEYPRESS, 0), &event), 0);
    EXPECT_EQ(table.handle(nullptr, FXSEL(SEL_KEYRELEASE, 0), &event), 1);
    EXPECT_EQ(log, (std::vector<Received>{{"target", SEL_COMMAND, 9}}));
    // This entry has a press message but no target, so the press must be answered with 0 and not
    // be sent through the null pointer.
    table.addAccel('r', nullptr, FXSEL(SEL_COMMAND, 1), 0);
    event.code = 'r';
    EXPECT_EQ(table.handle(nullptr, FXSEL(SEL_KEYPRESS, 0), &event), 0);
}

TEST(FXAccelTable, AddingACodeAgainReplacesTheEntryAndRemovingAMissingOneChangesNothing) {
    std::vector<Received> log;
    Recorder first("first", log), second("second", log);
    FXAccelTable table;
    table.addAccel('x', &first, FXSEL(SEL_COMMAND, 1), FXSEL(SEL_COMMAND, 2));
    // No release message is given this time. The new entry must replace the old one whole: if id 2
    // of the first were kept, the release below would be answered with 1.
    table.addAccel('x', &second, FXSEL(SEL_COMMAND, 3));
    EXPECT_EQ(table.targetOfAccel('x'), &second);
    EXPECT_EQ(table.targetOfAccel('y'), nullptr);
    // Still one entry: the second call took the place of the first and did not add to it.
    EXPECT_EQ(table.count(), 1u);
    FXEvent event;
    event.code = 'x';
    table.handle(nullptr, FXSEL(SEL_KEYPRESS, 0), &event);
    EXPECT_EQ(table.handle(nullptr, FXSEL(SEL_KEYRELEASE, 0), &event), 0);
    EXPECT_EQ(log, (std::vector<Received>{{"second", SEL_COMMAND, 3}}));
    // No entry has this code; the one for 'x' must survive the call.
    table.removeAccel('y');
    EXPECT_TRUE(table.hasAccel('x'));
    table.removeAccel('x');
    EXPECT_FALSE(table.hasAccel('x'));
}

TEST(FXAccelTable, ATargetMayRemoveItsOwnEntryWhileHandlingIt) {
    std::vector<Received> log;
    Recorder target("target", log);
    FXAccelTable table;
    table.addAccel('z', &target, FXSEL(SEL_COMMAND, 1));
    // The entry goes away while handle() is still sending its message, so the table must not
    // depend on it after the target returns; the press still counts as handled.
    target.action = [&](FXObject*, FXSelector, void*) { table.removeAccel('z'); };
    FXEvent event;
    event.code = 'z';
    EXPECT_EQ(table.handle(nullptr, FXSEL(SEL_KEYPRESS, 0), &event), 1);
    EXPECT_FALSE(table.hasAccel('z'));
}

TEST(FXAccelTable, IsRegisteredAndMadeEmptyByItsFactory) {
    // The class is looked up by its name at run time, so this also shows that its record is
    // registered.
    const FXMetaClass* record = FXMetaClass::getMetaClassFromName("FXAccelTable");
    ASSERT_NE(record, nullptr);
    FXObject* made = record->makeInstance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<FXAccelTable*>(made)->count(), 0u);
    // The test owns the instance the factory made and deletes it through the base class.
    delete made;
}
