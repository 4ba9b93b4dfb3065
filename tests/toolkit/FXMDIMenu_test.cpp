// The window menu: its six commands in order with their ids, icons and target, the four icons'
// pictures, and what happens without the catalogue's texts.
#include <gtest/gtest.h>

#include <string>

#include "toolkit/FXApp.h"
#include "toolkit/FXIcon.h"
#include "toolkit/FXMDIMenu.h"
#include "toolkit/FXMenuCommand.h"
#include "toolkit/FXRootWindow.h"

namespace {

// The pictures as the window menu's icons must show them (# black, . transparent).
const char* const kClose[14] = {
    "...............", "...............", "...##.....##...", "...###...###...", "....###.###....",
    ".....#####.....", "......###......", ".....#####.....", "....###.###....", "...###...###...",
    "...##.....##...", "...............", "...............", "..............."};
// Each picture is 14 rows of 15 characters, the size the icon itself must have. The thick top edge
// takes two rows.
const char* const kMaximize[14] = {
    "...............", "...............", "...#########...", "...#########...", "...#.......#...",
    "...#.......#...", "...#.......#...", "...#.......#...", "...#.......#...", "...#.......#...",
    "...#########...", "...............", "...............", "..............."};
// Only rows 9 and 10 are drawn, as a bar from column 3 to 11.
const char* const kMinimize[14] = {
    "...............", "...............", "...............", "...............", "...............",
    "...............", "...............", "...............", "...............", "...#########...",
    "...#########...", "...............", "...............", "..............."};
const char* const kRestore[14] = {
    "...............", "...............", ".....#######...", ".....#######...", ".....#.....#...",
    "...#######.#...", "...#######.#...", "...#.....###...", "...#.....#.....", "...#.....#.....",
    "...#######.....", "...............", "...............", "..............."};

// Turns one row of pixels into text so that it compares directly with a table row. The row must
// lie within the icon's height, as nothing here checks it.
std::string picture(const FXIcon* icon, FXint row) {
    std::string s;
    const FXuchar* px = icon->getData();
    for (FXint x = 0; x < icon->getWidth(); ++x) {
        // Pixels lie row after row, four bytes each, with alpha in the fourth. In an icon 15 wide,
        // row 2 and column 3 start at byte (2 * 15 + 3) * 4 = 132.
        const FXuchar* p = px + (size_t(row) * icon->getWidth() + x) * 4;
        // Only fully opaque black counts as drawn, and alpha 0 counts as empty whatever its
        // colour. Anything else gives '?', which no table contains, so a tinted or
        // half-transparent pixel fails the comparison.
        s += (p[3] == 255 && p[0] == 0 && p[1] == 0 && p[2] == 0) ? '#' : p[3] == 0 ? '.' : '?';
    }
    return s;
}

class MDIMenu : public ::testing::Test {
protected:
    FXApp app;
};

TEST_F(MDIMenu, SixCommandsInOrderToTheTarget) {
    FXObject target;
    // The target is declared before the menu, so it is destroyed after the menu and its commands.
    FXMDIMenu menu(app.getRootWindow(), &target);
    // The expected icons are read from the menu itself, so it must exist before this table. Next
    // and previous must have no icon.
    struct Want {
        FXSelector id;
        FXIcon* icon;
    } want[] = {{FXWindow::ID_MDI_NEXT, nullptr},
                {FXWindow::ID_MDI_PREVIOUS, nullptr},
                {FXWindow::ID_MDI_RESTORE, menu.getRestoreIcon()},
                {FXWindow::ID_MDI_MINIMIZE, menu.getMinimizeIcon()},
                {FXWindow::ID_MDI_MAXIMIZE, menu.getMaximizeIcon()},
                {FXWindow::ID_MDI_CLOSE, menu.getCloseIcon()}};
    FXWindow* entry = menu.getFirst();
    for (const Want& w : want) {
        ASSERT_NE(entry, nullptr);
        auto* command = dynamic_cast<FXMenuCommand*>(entry);
        // An entry of another kind, such as a separator, stops the test here before the pointer is
        // used.
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->getSelector(), w.id);
        EXPECT_EQ(command->getTarget(), &target);
        EXPECT_EQ(command->getIcon(), w.icon);
        // Without a catalogue the texts are empty, the ids and icons stay.
        EXPECT_TRUE(command->getText().isEmpty());
        entry = entry->getNext();
    }
    // After six steps the chain must end, so an extra entry at the end fails too.
    EXPECT_EQ(entry, nullptr);
    EXPECT_STREQ(menu.getClassName(), "FXMDIMenu");
}

TEST_F(MDIMenu, EntriesAppendedLaterComeAfterTheSix) {
    FXMDIMenu menu(app.getRootWindow(), nullptr);
    // The menu is the parent and deletes the command with itself, so the test does not.
    auto* extra = new FXMenuCommand(&menu, FXWString("Extra"), nullptr, nullptr, 99, 0);
    // Indexes count from 0, so 6 is the seventh place.
    EXPECT_EQ(menu.indexOfChild(extra), 6);
    EXPECT_EQ(menu.childAtIndex(0)->getSelector(), FXSelector(FXWindow::ID_MDI_NEXT));
}

TEST_F(MDIMenu, IconsShowTheirPictures) {
    FXMDIMenu menu(app.getRootWindow(), nullptr);
    struct Case {
        const char* name;
        const FXIcon* icon;
        const char* const* rows;
    } cases[] = {{"close", menu.getCloseIcon(), kClose},
                 {"maximize", menu.getMaximizeIcon(), kMaximize},
                 {"minimize", menu.getMinimizeIcon(), kMinimize},
                 {"restore", menu.getRestoreIcon(), kRestore}};
    for (const Case& c : cases) {
        ASSERT_NE(c.icon, nullptr) << c.name;
        // Size mismatches stop the test, because the loop below reads 14 rows and would run past
        // the data of a shorter icon.
        ASSERT_EQ(c.icon->getWidth(), 15) << c.name;
        ASSERT_EQ(c.icon->getHeight(), 14) << c.name;
        for (FXint row = 0; row < 14; ++row) EXPECT_EQ(picture(c.icon, row), c.rows[row]) << c.name << " row " << row;
    }
}

}  // namespace
