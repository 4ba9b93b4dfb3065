// The editor window over an image in WIPER_SYSROOT, opened through the open dialog: the range the
// dialog picks (the whole disk, or exactly a partition's sectors, against sfdisk's layout), what
// the window offers under the wiper's policy, the clipboard copy of a byte range, and that typing,
// pasting, undoing and writing back leave the image byte-identical.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "disks/engine/da.h"
#include "editor/de_control.h"
#include "editor/de_dialogs.h"
#include "editor/de_encodings.h"
#include "editor/de_specimen.h"
#include "editor/de_init.h"
#include "editor/de_open_dlg.h"
#include "editor/fx_de_hex.h"
#include "editor/de_switcher.h"
#include "editor/de_switcher_dialogs.h"
#include "editor/de_views.h"
#include "editor/fx_de_window.h"
#include "editor/sector_cache.h"
#include "tests/disks/driver_run.h"
#include "tests/disks/memory_disk.h"
#include "tests/disks/sysroot_scope.h"
#include "tests/disks/table_fixtures.h"
#include "tests/toolkit/app_idle.h"
#include "tests/widgets/app_fixture.h"
#include "tests/widgets/modal_answer.h"
#include "toolkit/FXButton.h"
#include "toolkit/FXComboBox.h"
#include "toolkit/FXDialogBox.h"
#include "toolkit/FXSettings.h"
#include "toolkit/FXStatusline.h"
#include "toolkit/FXEvent.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXMenuCaption.h"
#include "toolkit/FXLabel.h"
#include "toolkit/FXMenuCommand.h"
#include "toolkit/FXMenuTitle.h"
#include "toolkit/FXMenubar.h"
#include "toolkit/fxplacement.h"
#include "toolkit/FXMenuPane.h"
#include "toolkit/FXToolbar.h"
#include "widgets/FXQDaBrowser.h"
#include "widgets/FXQDaGraphView.h"
#include "widgets/fxqtext.h"
#include "wiper/wiper_de_specimen.h"
#include "wiper/wiper_de_window.h"

namespace {

constexpr uint64_t SECTORS = 4096;
const char* const LAYOUT = "label: dos\nstart=2048, size=1024, type=83\n";

class EditorWindow : public WidgetApp {
protected:
    void SetUp() override {
        WidgetApp::SetUp();
        if (!have_tool("sfdisk")) GTEST_SKIP() << "needs sfdisk";
        ASSERT_TRUE(make_sfdisk_image(image, SECTORS * 512, LAYOUT));
        // Every sector past the table carries its own number, so a misplaced byte shows.
        std::string bytes = read_file(image);
        for (uint64_t s = 1; s < SECTORS; ++s)
            for (int i = 0; i < 512; ++i) bytes[s * 512 + i] = char((s + i) & 0xFF);
        write_file(image, bytes);
        before = bytes;
        ASSERT_TRUE(make_sysroot(root, plain_entry(image)));
        scope = std::make_unique<sysroot_scope>(root);
        da_register_file_systems();
        da_init(0);
        app->create();
        de_init(app.get(), &wiper_de_specimen);
    }
    void TearDown() override {
        if (scope) {
            de_done();
            if (dialog) {
                dialog->destroy();
                delete dialog;
            }
            if (window) {
                window->destroy();
                delete window;
            }
            da_done();
        }
        WidgetApp::TearDown();
        scope.reset();
    }

    // The browser's disk item and the partition's item.
    std::unique_ptr<FXQBrowserItem> item(bool partition) {
        FXQDaBrowser* browser = dialog->getBrowser();
        std::unique_ptr<FXQBrowser::iterator> disks(browser->createIterator(nullptr));
        if (!disks || !disks->isValid()) return nullptr;
        std::unique_ptr<FXQBrowserItem> disk(disks->getItem()->copy());
        if (!partition) return disk;
        std::unique_ptr<FXQBrowser::iterator> holders(browser->createIterator(disk.get()));
        for (; holders && holders->isValid(); holders->next())
            if (holders->getItem()->kind() == DAITEM_PRIMARY) return std::unique_ptr<FXQBrowserItem>(holders->getItem()->copy());
        return nullptr;
    }
    void key(FXWindow* target, FXuint code, const std::string& text = "", FXuint state = 0) {
        FXEvent ev;
        ev.code = FXint(code);
        ev.text = w(text);
        ev.state = state;
        target->handle(nullptr, FXSEL(SEL_KEYPRESS, 0), &ev);
    }
    void command(FXObject* target, FXuint id) { target->handle(nullptr, FXSEL(SEL_COMMAND, id), nullptr); }
    // The open dialog, the whole disk chosen in it, and the window OK opens.
    void openWholeDisk() {
        dialog = de_open_disk(app.get());
        auto disk = item(false);
        if (!disk) return;
        dialog->getBrowser()->selectItem(disk.get(), 0, TRUE);
        command(dialog, de_open_dlg::ID_OPEN);
        window = dialog->getOpened();
    }

    // The window the wiper's disk viewer opens over the whole disk (in place of any open one).
    void openAsTheWiperDoes() {
        openWholeDisk();
        ASSERT_NE(window, nullptr);
        const uint32_t disk = window->getSwitcher()->diskId();
        window->destroy();
        delete window;
        dialog->destroy();
        delete dialog;
        dialog = nullptr;
        window = new wiper_de_window(app.get(), disk, 0, SECTORS, 0, 0, 0xFE0000, 0, 0, 0, 450);
    }

    temp_dir dir;
    std::string image = dir / "disk.img", root = dir / "root";
    std::string before;
    std::unique_ptr<sysroot_scope> scope;
    de_open_dlg* dialog = nullptr;
    fx_de_window* window = nullptr;
};

TEST_F(EditorWindow, TheOpenDialogPicksAWholeDiskOrExactlyAPartition) {
    dialog = de_open_disk(app.get());
    EXPECT_EQ(de_open_dialog_count, 1);
    EXPECT_FALSE(dialog->getOkButton()->isEnabled()) << "nothing chosen yet";
    auto disk = item(false);
    ASSERT_TRUE(disk);
    dialog->getBrowser()->selectItem(disk.get(), 0, TRUE);
    EXPECT_EQ(dialog->getFirstSector(), 0u);
    EXPECT_EQ(dialog->getSectorCount(), SECTORS);
    EXPECT_TRUE(dialog->getOkButton()->isEnabled());
    auto partition = item(true);
    ASSERT_TRUE(partition);
    dialog->getBrowser()->selectItem(partition.get(), 0, TRUE);
    // sfdisk's layout is the oracle: start 2048, 1024 sectors.
    EXPECT_EQ(dialog->getFirstSector(), 2048u);
    EXPECT_EQ(dialog->getSectorCount(), 1024u);
    command(dialog, de_open_dlg::ID_OPEN);
    EXPECT_EQ(de_open_dialog_count, 0) << "a hidden dialog no longer counts";
    window = dialog->getOpened();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(de_window_count, 1);
    EXPECT_EQ(window->getSwitcher()->firstSector(), 2048u);
    EXPECT_EQ(window->getSwitcher()->sectorCount(), 1024u);
    EXPECT_EQ(window->getSwitcher()->cursor().sector, 2048u);
}

TEST_F(EditorWindow, TheMapShowsTheBrowserAndADoubleClickOnItOpens) {
    dialog = de_open_disk(app.get());
    auto* map = find<FXQDaGraphView>(dialog);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getTarget(), dialog);
    auto partition = item(true);
    ASSERT_TRUE(partition);
    dialog->getBrowser()->selectItem(partition.get(), 0, TRUE);
    dialog->handle(map, FXSEL(SEL_DOUBLECLICKED, de_open_dlg::ID_MAP), nullptr);
    window = dialog->getOpened();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getSwitcher()->firstSector(), 2048u);
    // Cancel on a dialog while a window is open leaves the editor running.
    command(dialog, de_open_dlg::ID_CANCEL_OPEN);
    EXPECT_EQ(de_window_count, 1);
}

// The entries of a menu pane or the buttons of a tool bar, by message id.
std::vector<FXuint> ids(FXComposite* composite) {
    std::vector<FXuint> out;
    for (FXWindow* child = composite->getFirst(); child; child = child->getNext())
        if (dynamic_cast<FXMenuCommand*>(child) || dynamic_cast<FXButton*>(child)) out.push_back(child->getSelector());
    return out;
}

TEST_F(EditorWindow, WithTheWipersPolicyTheWindowOffersNoChange) {
    openWholeDisk();
    ASSERT_NE(window, nullptr);
    EXPECT_NE(utf8(window->getTitle()).find(utf8(fxqtext(1199))), std::string::npos) << utf8(window->getTitle());
    EXPECT_NE(utf8(window->getTitle()).find("0 to 4095"), std::string::npos) << utf8(window->getTitle());
    EXPECT_EQ(ids(window->getMenu(0)), (std::vector<FXuint>{de_switcher::ID_PROPERTIES, fx_de_window::ID_CLOSE_WINDOW}));
    EXPECT_EQ(ids(window->getMenu(1)), (std::vector<FXuint>{de_switcher::ID_MARK_BLOCK, de_switcher::ID_COPY}));
    EXPECT_EQ(ids(window->getMainToolbar()),
              (std::vector<FXuint>{de_switcher::ID_COPY, de_switcher::ID_SEARCH, de_switcher::ID_SEARCH_AGAIN,
                                   de_switcher::ID_GOTO, de_switcher::ID_BACK, de_switcher::ID_LINK}));
}

// What a user sees of the words: every menu title has its text and width, every menu entry and
// the view in the status bar are named, every tool-bar button but the link has a tip. Every title
// and entry has its own mnemonic: no two titles of the bar, nor two entries of a pane, share one.
TEST_F(EditorWindow, MenusStatusAndToolBarAreWorded) {
    openWholeDisk();
    ASSERT_NE(window, nullptr);
    run_until_idle(*app);
    auto* menubar = find<FXMenubar>(window);
    ASSERT_NE(menubar, nullptr);
    int titles = 0;
    std::set<FXHotKey> titleKeys;
    for (FXWindow* child = menubar->getFirst(); child; child = child->getNext())
        if (auto* title = dynamic_cast<FXMenuTitle*>(child)) {
            ++titles;
            EXPECT_FALSE(title->getText().isEmpty()) << "title " << titles;
            EXPECT_GT(title->getWidth(), 8) << "title " << titles << " " << utf8(title->getText());
            EXPECT_NE(title->getHotKey(), 0u) << "no mnemonic: " << utf8(title->getText());
            EXPECT_TRUE(titleKeys.insert(title->getHotKey()).second) << "mnemonic taken: " << utf8(title->getText());
        }
    EXPECT_EQ(titles, 5);
    for (int m = 0; m < 5; ++m) {
        FXMenuPane* pane = window->getMenu(m);
        ASSERT_NE(pane, nullptr);
        int entries = 0;
        std::set<FXHotKey> keys;
        for (FXWindow* child = pane->getFirst(); child; child = child->getNext())
            if (auto* entry = dynamic_cast<FXMenuCommand*>(child)) {
                ++entries;
                EXPECT_FALSE(entry->getText().isEmpty()) << "menu " << m << " entry " << entries;
                EXPECT_NE(entry->getHotKey(), 0u) << "menu " << m << ": no mnemonic: " << utf8(entry->getText());
                EXPECT_TRUE(keys.insert(entry->getHotKey()).second)
                    << "menu " << m << ": mnemonic taken: " << utf8(entry->getText());
            }
        EXPECT_GT(entries, 0) << "menu " << m;
        // An open menu is as wide as its widest entry's words, not a bare strip.
        EXPECT_GT(pane->getDefaultWidth(), 60) << "menu " << m;
    }
    const std::string view = utf8(window->getSwitcher()->viewLabel()->getText());
    EXPECT_GT(view.size(), utf8(fxqtext(1472)).size() + 2) << view;
    int buttons = 0;
    for (FXWindow* child = window->getMainToolbar()->getFirst(); child; child = child->getNext())
        if (auto* button = dynamic_cast<FXButton*>(child); button && button->getSelector() != de_switcher::ID_LINK) {
            ++buttons;
            EXPECT_FALSE(button->getTipText().isEmpty()) << "button for " << button->getSelector();
        }
    EXPECT_EQ(buttons, 5);
}

// Disk properties over an image disk, whose model is empty: each value stands on its own label's
// row, the empty one too (a row of its own, not a shorter one that lifts the values below it).
TEST_F(EditorWindow, DiskPropertiesStandEachValueBesideItsLabel) {
    openWholeDisk();
    ASSERT_NE(window, nullptr);
    const uint32_t disk = window->getSwitcher()->diskId();
    da_execute(DA_DISK_ID, disk);
    const auto* model = reinterpret_cast<const char*>(uintptr_t(da_query(DA_DISK_MODEL)));
    ASSERT_TRUE(model && !*model) << "an image disk has a model, but an empty one";
    std::string name;
    for (auto* c = reinterpret_cast<const char32_t*>(uintptr_t(da_query(DA_DISK_NAME))); c && *c; ++c)
        name.push_back(char(*c));
    const int labelTexts[] = {1153, 1144, 1149, 1140, 1137, 1154, 1141, 1136, 1135, 1142, 1131, 1134, 1138};
    const std::map<std::string, std::string> expected = {
        {utf8(fxqtext(1153)), name},
        {utf8(fxqtext(1144)), ""},
        {utf8(fxqtext(1149)), std::to_string(da_query(DA_DISK_SECTORS_PER_TRACK))},
        {utf8(fxqtext(1140)), std::to_string(da_query(DA_DISK_MAX_HEAD) + 1)},
        {utf8(fxqtext(1137)), std::to_string(da_query(DA_DISK_CYLINDERS) + 1)},
    };
    struct placed {
        std::string text;
        FXint x, y, w, h;
    };
    std::vector<placed> labels, values;
    ModalAnswer<FXDialogBox> user(app.get(), [&](FXDialogBox* dialog) {
        std::function<void(FXWindow*)> walk = [&](FXWindow* w) {
            for (FXWindow* child = w->getFirst(); child; child = child->getNext()) {
                if (child->getMetaClass() == &FXLabel::metaClass && child->shown()) {
                    FXint x = 0, y = 0;
                    child->translateCoordinatesTo(x, y, dialog, 0, 0);
                    const std::string text = utf8(static_cast<FXLabel*>(child)->getText());
                    bool isLabel = false;
                    for (int t : labelTexts) isLabel = isLabel || text == utf8(fxqtext(t));
                    (isLabel ? labels : values).push_back({text, x, y, child->getWidth(), child->getHeight()});
                }
                walk(child);
            }
        };
        walk(dialog);
        dialog->handle(dialog, FXSEL(SEL_COMMAND, FXDialogBox::ID_ACCEPT), nullptr);
        return true;
    });
    de_show_disk_properties(window, disk);
    ASSERT_EQ(user.answered(), 1);
    ASSERT_GE(labels.size(), expected.size() + 1) << "name, model, geometry and size at least";
    for (const placed& label : labels) {
        std::vector<std::string> beside;
        for (const placed& value : values) {
            const FXint middle = value.y + value.h / 2;
            if (value.x >= label.x + label.w && middle >= label.y && middle < label.y + label.h)
                beside.push_back(value.text);
        }
        ASSERT_EQ(beside.size(), 1u) << label.text;
        auto it = expected.find(label.text);
        if (it != expected.end()) {
            EXPECT_EQ(beside[0], it->second) << label.text;
        }
    }
}

// The wiper's window (450 high, its width from the editor's fixed font) lies wholly on a 640x480
// screen, and its hex view shows 16 bytes a row: the second row starts at offset 0010.
TEST_F(EditorWindow, TheWipersWindowFitsA640x480ScreenWithSixteenBytesARow) {
    openAsTheWiperDoes();
    window->create();
    run_until_idle(*app);
    ASSERT_TRUE(window->shown());
    EXPECT_GE(window->getX(), 0);
    EXPECT_GE(window->getY(), 0);
    EXPECT_LE(window->getX() + window->getWidth(), 640) << "width " << window->getWidth();
    EXPECT_LE(window->getY() + window->getHeight(), 480) << "height " << window->getHeight();
    auto* hex = dynamic_cast<fx_de_hex*>(window->getSwitcher()->view()->window());
    ASSERT_NE(hex, nullptr);
    EXPECT_EQ(hex->bytesPerRow(), 16);
    // The rows' cells: 7 for the offset, 3 a byte, a gap of 2 and a text column: all inside the view.
    EXPECT_LE(hex->getContentWidth(), hex->getViewportWidth());
}

// Escape and Alt+F4 end the editor's modal loop as its close box does; other keys do not.
TEST_F(EditorWindow, EscapeAndAltF4CloseTheWindow) {
    constexpr FXuint ESCAPE = 0xFF1B, F4 = 0xFFC1;
    struct {
        const char* what;
        FXuint code, state;
        bool closes;
    } cases[] = {
        {"Escape", ESCAPE, 0, true},
        {"Alt+F4", F4, ALTMASK, true},
        {"F4 alone", F4, 0, false},
        {"Ctrl+Escape", ESCAPE, CONTROLMASK, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        openAsTheWiperDoes();
        bool closedByKey = false;
        ModalAnswer<wiper_de_window> user(app.get(), [&](wiper_de_window* editor) {
            key(editor, c.code, "", c.state);
            closedByKey = !editor->shown();
            if (!closedByKey) editor->handle(nullptr, FXSEL(SEL_CLOSE, 0), nullptr);
            return true;
        });
        EXPECT_EQ(window->execute(PLACEMENT_SCREEN), 1u);
        EXPECT_EQ(user.answered(), 1);
        EXPECT_EQ(closedByKey, c.closes);
        delete window;
        window = nullptr;
    }
}

TEST_F(EditorWindow, TypingPastingUndoingAndWritingBackLeaveTheImageByteIdentical) {
    openWholeDisk();
    ASSERT_NE(window, nullptr);
    de_switcher* switcher = window->getSwitcher();
    // Sector 0 holds sfdisk's table, which the automatic choice shows as a form.
    switcher->setView(DE_VIEW_HEX);
    auto* view = dynamic_cast<fx_de_hex*>(switcher->view());
    ASSERT_NE(view, nullptr);

    // Move to sector 1, byte 4, mark 4 bytes and copy them: the clipboard holds the image's bytes.
    // Down goes a row at a time whatever the row's width; Right a hex digit at a time.
    for (int i = 0; i < 600 && switcher->cursor().sector == 0; ++i) key(view, KEY_Down);
    key(view, KEY_Home);
    for (int i = 0; i < 8; ++i) key(view, KEY_Right);
    EXPECT_EQ(switcher->cursor().sector, 1u);
    EXPECT_EQ(switcher->cursor().offset, 4u);
    command(switcher, de_switcher::ID_MARK_BLOCK);
    for (int i = 0; i < 3; ++i) key(view, KEY_Right, "", SHIFTMASK);
    EXPECT_TRUE(view->blockMarked);
    EXPECT_EQ(view->blockAnchor.offset, 4u);
    EXPECT_EQ(switcher->cursor().offset, 7u);
    command(switcher, de_switcher::ID_COPY);
    const de_clipboard& clip = de_the_clipboard();
    ASSERT_EQ(clip.length, 4u);
    ASSERT_TRUE(clip.bytes);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(clip.bytes.get()), 4), before.substr(512 + 4, 4));

    // Everything a user could try.
    for (const char* digit : {"a", "B", "0", "f", "9"}) key(view, 0, digit);
    for (FXuint id : {de_switcher::ID_PASTE, de_switcher::ID_UNDO, de_switcher::ID_UNDO_ALL, de_switcher::ID_FILL,
                      de_switcher::ID_READ_FROM_FILE, de_switcher::ID_WRITE_BACK, de_switcher::ID_COMPLETE_ENTRY})
        command(switcher, id);
    de_the_clipboard().paste(switcher->cursor());
    for (de_list::node* n = de_cache()->list().first(); n; n = n->next)
        EXPECT_FALSE(static_cast<de_sector*>(n->element)->hasChanges());

    window->handle(nullptr, FXSEL(SEL_CLOSE, 0), nullptr);
    EXPECT_EQ(de_window_count, 0);
    // The disk layer writes straight to the image file: what is in it now is all it would get.
    EXPECT_TRUE(read_file(image) == before) << "the image changed";
}

TEST_F(EditorWindow, StatusTextsAndSettingsFollowTheSwitcher) {
    openWholeDisk();
    ASSERT_NE(window, nullptr);
    de_switcher* switcher = window->getSwitcher();
    ASSERT_NE(switcher->positionLabel(), nullptr);
    // Sector 0 holds sfdisk's table: the partition-table view puts the cursor on entry 1's type.
    EXPECT_EQ(utf8(switcher->positionLabel()->getText()), utf8(fxqtext(238)) + " 450");
    EXPECT_EQ(utf8(switcher->statusLine()->getNormalText()), utf8(fxqtext(239)) + " 0");
    EXPECT_EQ(utf8(switcher->viewLabel()->getText()), utf8(fxqtext(1472)) + " " + utf8(fxqtext(899)));
    switcher->goToSector(3000);
    EXPECT_EQ(utf8(switcher->statusLine()->getNormalText()), utf8(fxqtext(239)) + " 3000");

    // Saved: the range, the position, the view and the encoding's converter name.
    FXSettings store;
    switcher->saveSettings(store);
    auto entry = [&](const char16_t* key) { return utf8(store.readStringEntry(u"SWITCHER", key)); };
    EXPECT_EQ(entry(u"FirstSector"), "0");
    EXPECT_EQ(entry(u"SectorsCnt"), std::to_string(SECTORS));
    EXPECT_EQ(entry(u"Sector"), "3000");
    EXPECT_EQ(entry(u"Pos"), "0");
    EXPECT_EQ(entry(u"DiskNum"), "1");
    EXPECT_EQ(entry(u"View"), "Hex");
    EXPECT_EQ(entry(u"Encoding"), de_default_encoding());

    // Restored: a known encoding is chosen in the window; an unknown one changes nothing.
    store.writeStringEntry(u"SWITCHER", u"Encoding", u"koi8-r");
    switcher->restoreSettings(store);
    const int32_t koi8 = de_encoding_by_name("koi8-r");
    ASSERT_GE(koi8, 0);
    EXPECT_EQ(switcher->converter(), de_converter(koi8));
    EXPECT_EQ(switcher->searchParams().encoding, koi8);
    EXPECT_EQ(utf8(switcher->encodingChooser()->getText()), utf8(FXWString(de_encoding_display(koi8).c_str())));
    store.writeStringEntry(u"SWITCHER", u"Encoding", u"no-such-page");
    switcher->restoreSettings(store);
    EXPECT_EQ(switcher->converter(), de_converter(koi8));
    // With a second switcher alive, nothing is restored.
    auto* second = new de_switcher(DE_VIEW_HEX, window, switcher->diskId(), 0, SECTORS, 0, 0, nullptr);
    second->setRegistrySection(FXWString("SWITCHER"));
    store.writeStringEntry(u"SWITCHER", u"Encoding", FXWString(de_default_encoding().c_str()));
    switcher->restoreSettings(store);
    EXPECT_EQ(switcher->converter(), de_converter(koi8));
    delete second;
    switcher->restoreSettings(store);
    EXPECT_EQ(switcher->converter(), de_converter(de_encoding_by_name(de_default_encoding())));
}

} // namespace

namespace {

class EditorDialogs : public WidgetApp {};

TEST_F(EditorDialogs, TheCaptionCarriesTheReadOnlyMarkUnderAReadOnlyPolicyOrDisk) {
    struct open_policy : de_specimen {
        bool mayModify() override { return true; }
        bool ownsApplication() override { return false; }
    } open;
    const std::string name = utf8(fxqtext(315)), mark = utf8(fxqtext(1199));
    de_set_policy(&wiper_de_specimen);
    EXPECT_EQ(utf8(de_caption(false)), name + " " + mark);
    de_set_policy(&open);
    EXPECT_EQ(utf8(de_caption(false)), name);
    EXPECT_EQ(utf8(de_caption(true)), name + " " + mark);
    de_set_policy(nullptr);
}

TEST_F(EditorDialogs, TheProgressCancelButtonOnlyRaisesTheFlag) {
    app->create();
    bool cancel = false;
    de_progress_start(w("Working"), &cancel);
    de_progress* progress = de_progress_shown();
    ASSERT_NE(progress, nullptr);
    de_progress_start(w("Second"), &cancel);
    EXPECT_EQ(de_progress_shown(), progress) << "one progress dialog at a time";
    de_progress_step();
    de_progress_text(42);
    EXPECT_NE(utf8(progress->getLabel()->getText()).find("42"), std::string::npos);
    auto* button = find<FXButton>(progress);
    ASSERT_NE(button, nullptr);
    progress->handle(button, FXSEL(SEL_COMMAND, 59), nullptr);
    EXPECT_TRUE(cancel);
    EXPECT_EQ(de_progress_shown(), progress) << "the operation closes the dialog itself";
    de_progress_stop();
    EXPECT_EQ(de_progress_shown(), nullptr);
}

TEST_F(EditorDialogs, TheChsTextFollowsTheDisksGeometry) {
    memory_disk disk(100000);
    disk.setGeometry(disk_geometry{63, 15, 0});
    // 1 x 16 x 63 + 2 x 63 + 4 = sector 1138: cylinder 1, head 2, sector 5.
    const std::string text = utf8(de_chs_text(de_cursor(&disk, 1138, 0)));
    EXPECT_EQ(text, utf8(fxqformat(1305, {icu::Formattable(int64_t(1138)), icu::Formattable(int64_t(1)),
                                          icu::Formattable(int64_t(2)), icu::Formattable(int64_t(5))})));
}

} // namespace

// On a 640x480 screen every help text the status line shows (a tool button's, a menu entry's) fits
// it whole beside the position and the view's words: none is cut off.
TEST_F(EditorWindow, EveryHelpTextFitsTheStatusLineAtSixHundredFortyPixels) {
    openAsTheWiperDoes();
    window->create();
    run_until_idle(*app);
    ASSERT_TRUE(window->shown());
    FXStatusline* line = find<FXStatusline>(window);
    ASSERT_NE(line, nullptr);
    // The position and the view's words as they stand while the help is shown.
    window->getSwitcher()->handle(nullptr, FXSEL(SEL_UPDATE, 0), nullptr);
    run_until_idle(*app);
    shoot("editor-640x480.png");
    std::vector<FXWindow*> roots = {window};
    for (int i = 0; i < 5; ++i)
        if (window->getMenu(i)) roots.push_back(window->getMenu(i));
    int helps = 0;
    const FXint room = line->getWidth() - line->getPadLeft() - line->getPadRight() - 2 * line->getBorderWidth();
    const auto fits = [&](const FXWString& help) {
        if (help.isEmpty()) return false;
        ++helps;
        EXPECT_LE(line->getFont()->getTextWidth(help), room) << "cut off: " << utf8(help);
        return false;
    };
    for (FXWindow* root : roots) {
        find<FXLabel>(root, [&](FXLabel* label) { return fits(label->getHelpText()); });
        find<FXMenuCaption>(root, [&](FXMenuCaption* entry) { return fits(entry->getHelpText()); });
    }
    EXPECT_GE(helps, 5) << "the tool buttons' help texts were not found";
}
