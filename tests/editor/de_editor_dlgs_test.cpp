// The editor's dialogs driven by keys while they run modally from the switcher's commands: go to a
// sector by number (hexadecimal read as hexadecimal) and by cylinder, head and sector on a disk of
// known geometry, and back through the history; the fill value; the file dialog's OK rules; the
// search dialog's pattern in text and hex; the save questions under a writable test policy; and,
// with the wiper's policy, no write path reaches the disk.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "disks/computer.h"
#include "editor/de_editor_dlgs.h"
#include "editor/de_hex_field.h"
#include "editor/de_search_dlg.h"
#include "editor/de_sector.h"
#include "editor/de_switcher.h"
#include "editor/de_views.h"
#include "editor/fx_de_hex.h"
#include "editor/sector_cache.h"
#include "files/catalogue.h"
#include "tests/disks/memory_disk.h"
#include "tests/editor/editor_doubles.h"
#include "tests/support/test_support.h"
#include "tests/toolkit/live_app.h"
#include "tests/toolkit/tk_text.h"
#include "widgets/fxqtext.h"
#include "toolkit/FXButton.h"
#include "toolkit/FXLabel.h"
#include "gr/display.h"
#include "tests/gr/png_io.h"
#include "toolkit/FXCheckButton.h"
#include "toolkit/FXComboBox.h"
#include "toolkit/FXMenuCommand.h"
#include "toolkit/FXText.h"
#include "toolkit/FXTextField.h"
#include "toolkit/FXTopWindow.h"
#include "wiper/wiper_de_specimen.h"

namespace {

constexpr FXuint KEY_ESCAPE = 0xFF1B;

class FXCallback : public FXObject {
public:
    long handle(FXObject*, FXSelector, void*) override {
        if (function) function();
        return 1;
    }
    std::function<void()> function;
};

class EditorDialogs : public LiveApp {
protected:
    void SetUp() override {
        ASSERT_EQ(load_message_catalogue(), catalogue_status::ok);
        open("800x600x32");
        de_set_policy(&writable);
    }
    void TearDown() override {
        delete shell;
        shell = nullptr;
        computer.reset();
        de_set_policy(previous);
        close();
    }
    // A disk of 80 sectors: 4 a track, heads 0-1, cylinders 0-9; every byte its sector's number.
    memory_disk* smallDisk() {
        computer = std::make_unique<da_computer>();
        auto* disk = new memory_disk(80);
        disk->setGeometry(disk_geometry{4, 1, 9});
        disk->fill_with_sector_numbers();
        disk->setWritable(true);
        computer->appendDisk(disk);
        return disk;
    }
    void make(stddisk* disk, uint64_t first, uint64_t count, uint64_t start) {
        shell = new FXTopWindow(app.get(), w("dialogs"), nullptr, nullptr, 0, 0, 0, 640, 400);
        switcher = new de_switcher(DE_VIEW_HEX, shell, disk->id(), first, count, start, 0, nullptr);
        sender = new FXMenuCommand(shell, w("probe"));
        shell->create();
        shell->show();
        settle();
    }
    // Runs the command; when a dialog of type T runs modally, the script gets it.
    template <typename T> bool commandAnswering(FXuint id, const std::function<void(T*)>& script) {
        bool shown = false;
        responder.function = [&] {
            auto* dialog = dynamic_cast<T*>(app->getModalWindow());
            if (!dialog) {
                app->addTimeout(1, &responder);
                return;
            }
            shown = true;
            script(dialog);
        };
        FXTimer timer = app->addTimeout(1, &responder);
        switcher->handle(sender, FXSEL(SEL_COMMAND, id), nullptr);
        if (app->hasTimeout(timer)) app->removeTimeout(timer);
        responder.function = nullptr;
        return shown;
    }
    void type(FXTextField* field, const std::string& text) {
        field->setText(FXWString());
        field->setFocus();
        settle();
        for (char c : text) tap(FXuint(uint8_t(c)), 0, c);
    }
    static std::string text(FXTextField* field) { return utf8(field->getText()); }

    fixed_policy writable{true};
    de_specimen* previous = de_policy();
    std::unique_ptr<da_computer> computer;
    FXTopWindow* shell = nullptr;
    de_switcher* switcher = nullptr;
    FXMenuCommand* sender = nullptr;
    FXCallback responder;
    temp_dir dir;
};

TEST_F(EditorDialogs, GoToBySectorAndByAddressAndBackThroughTheHistory) {
    memory_disk* disk = smallDisk();
    make(disk, 0, 80, 5);
    struct step {
        int field;         // 0 sector, 1-3 cylinder, head, sector in the track
        std::string typed; // replaces the field's text
        std::vector<std::string> shown; // the four fields afterwards
        bool ok;
    };
    struct go_case {
        const char* what;
        std::vector<step> steps;
        uint64_t to; // where Enter leads; the cursor's sector when OK stays disabled
    } cases[] = {
        {"decimal", {{0, "42", {"42", "5", "0", "3"}, true}}, 42},
        {"hexadecimal read as hexadecimal", {{0, "0x2A", {"0x2A", "5", "0", "3"}, true}}, 42},
        {"h suffix", {{0, "4Fh", {"4Fh", "9", "1", "4"}, true}}, 79},
        {"past the disk", {{0, "80", {"80", "?", "?", "?"}, false}}, 5},
        // From sector 5: cylinder 0, head 1, sector 2.
        {"by address",
         {{1, "3", {"29", "3", "1", "2"}, true},
          {2, "0", {"25", "3", "0", "2"}, true},
          {3, "5", {"?", "3", "0", "5"}, false}, // past the sectors of a track
          {3, "4", {"27", "3", "0", "4"}, true}},
         27},
        {"sector 0 of a track", {{3, "0", {"?", "0", "1", "0"}, false}}, 5},
        {"a cylinder past the disk", {{1, "10", {"?", "10", "1", "2"}, false}}, 5},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        const uint64_t from = switcher->cursor().sector;
        const size_t history = switcher->history().size();
        const bool shown = commandAnswering<de_goto_dlg>(de_switcher::ID_GOTO, [&](de_goto_dlg* dialog) {
            for (auto& s : c.steps) {
                type(dialog->field(s.field), s.typed);
                for (int i = 0; i < 4; ++i) EXPECT_EQ(text(dialog->field(i)), s.shown[size_t(i)]) << "field " << i;
                EXPECT_EQ(bool(dialog->okButton()->isEnabled()), s.ok) << s.typed;
            }
            if (dialog->okButton()->isEnabled()) tap(KEY_Return);
            else tap(KEY_ESCAPE);
        });
        ASSERT_TRUE(shown);
        EXPECT_EQ(switcher->cursor().sector, c.to);
        if (c.to != from) {
            EXPECT_EQ(switcher->history().size(), history + 1);
            switcher->handle(sender, FXSEL(SEL_COMMAND, de_switcher::ID_BACK), nullptr);
            EXPECT_EQ(switcher->cursor().sector, from) << "Back returns";
        }
        EXPECT_EQ(switcher->history().size(), history);
    }
}

// A dialog opens with its field's value selected, so what is typed replaces it rather than
// joining it ("0" and 100 typed make 100, not 1000).
TEST_F(EditorDialogs, TheValueShownIsSelectedSoTypingReplacesIt) {
    memory_disk* disk = smallDisk();
    make(disk, 0, 80, 5);
    auto whollySelected = [](FXTextField* field) {
        const FXint length = field->getText().length();
        return length > 0 && field->getAnchorPos() == 0 && field->getCursorPos() == length &&
               field->isPosSelected(0) && field->isPosSelected(length - 1);
    };
    // Go to, from sector 5: 42 typed goes to sector 42.
    const bool shown = commandAnswering<de_goto_dlg>(de_switcher::ID_GOTO, [&](de_goto_dlg* dialog) {
        EXPECT_EQ(text(dialog->field(0)), "5");
        EXPECT_TRUE(whollySelected(dialog->field(0)));
        for (char c : std::string("42")) tap(FXuint(uint8_t(c)), 0, c);
        EXPECT_EQ(text(dialog->field(0)), "42");
        tap(dialog->okButton()->isEnabled() ? KEY_Return : KEY_ESCAPE);
    });
    ASSERT_TRUE(shown);
    EXPECT_EQ(switcher->cursor().sector, 42u);
    // Fill (under this test's writable policy): 7 typed over the 0 shown.
    de_fill_dlg fill(shell);
    fill.create();
    fill.show();
    settle();
    EXPECT_EQ(text(fill.valueField()), "0");
    EXPECT_TRUE(whollySelected(fill.valueField()));
    tap(FXuint('7'), 0, '7');
    uint8_t value = 0;
    EXPECT_TRUE(fill.getFillValue(value));
    EXPECT_EQ(value, 7);
}

// Where a jump lands in the hex view: its sector's caption on the view's top line when the caption
// and the target's row fit in the view together, else the target's row in the view's middle; never
// on the view's last line (where it would stand if the view only scrolled it into sight).
void expect_shown_from_the_top(fx_de_hex* view, const de_cursor& at, bool& fits) {
    const FXint lh = de_line_height();
    FXint x = 0;
    FXlong y = 0;
    view->cellPosition(x, y, at);
    const FXlong caption = y - FXlong(at.offset / uint32_t(view->bytesPerRow()) + 1) * lh;
    const FXlong top = -view->getYPosition();
    const FXlong height = view->getVisibleHeight();
    fits = y + lh - caption <= height;
    if (fits) {
        EXPECT_EQ(top, std::min(caption, view->getContentHeight() - height)) << "sector " << at.sector;
    } else {
        EXPECT_LE(std::abs((y - top) - (height - lh) / 2), lh) << "sector " << at.sector << " offset " << at.offset;
    }
    EXPECT_LE(y + 2 * lh, top + height) << "sector " << at.sector << ": the target is not on the last line";
}

TEST_F(EditorDialogs, JumpsShowTheTargetFromTheTopWithItsCaption) {
    memory_disk* disk = smallDisk();
    const std::string mark = "WIPE";
    std::copy(mark.begin(), mark.end(), disk->sector(30) + 160);
    std::copy(mark.begin(), mark.end(), disk->sector(60) + 496);
    make(disk, 0, 80, 5);
    // A low view: a target far into its sector cannot show with its caption.
    shell->resize(640, 200);
    settle();
    auto* view = dynamic_cast<fx_de_hex*>(switcher->view());
    ASSERT_NE(view, nullptr);
    switcher->searchParams().pattern.assign(mark.begin(), mark.end());
    switcher->searchParams().ignoreCase = false;
    struct jump {
        const char* what;
        std::function<void()> act;
        uint64_t sector;
        uint32_t offset;
    };
    auto searchAgain = [&] { switcher->handle(sender, FXSEL(SEL_COMMAND, de_switcher::ID_SEARCH_AGAIN), nullptr); };
    auto back = [&] { switcher->handle(sender, FXSEL(SEL_COMMAND, de_switcher::ID_BACK), nullptr); };
    const jump jumps[] = {
        {"a hit near a sector's start", searchAgain, 30, 160},
        {"a hit near a sector's end", searchAgain, 60, 496},
        {"go to 42",
         [&] {
             commandAnswering<de_goto_dlg>(de_switcher::ID_GOTO, [&](de_goto_dlg* dialog) {
                 type(dialog->field(0), "42");
                 tap(KEY_Return);
             });
         },
         42, 0},
        {"back to the second hit", back, 60, 496},
        {"back to where the second search started", back, 30, 161},
    };
    int fitting = 0, centred = 0;
    for (const jump& j : jumps) {
        SCOPED_TRACE(j.what);
        j.act();
        settle();
        ASSERT_EQ(switcher->cursor().sector, j.sector);
        ASSERT_EQ(switcher->cursor().offset, j.offset);
        bool fits = false;
        expect_shown_from_the_top(view, switcher->cursor(), fits);
        ++(fits ? fitting : centred);
    }
    EXPECT_GT(fitting, 0);
    EXPECT_GT(centred, 0) << "a target too far into its sector for its caption to show with it";
}

TEST_F(EditorDialogs, FillValuesAcceptedAndRefused) {
    make(smallDisk(), 0, 80, 0);
    struct {
        std::string typed;
        bool ok;
        uint8_t value;
    } cases[] = {{"0", true, 0},       {"255", true, 255}, {"256", false, 0}, {"0xFF", true, 255},
                 {"1Fh", true, 31},    {"0x100", false, 0}, {"x", false, 0},  {"", false, 0},
                 {" 7 ", true, 7},     {"-1", false, 0}};
    de_fill_dlg dialog(shell);
    dialog.create();
    dialog.show();
    settle();
    EXPECT_EQ(text(dialog.valueField()), "0");
    EXPECT_TRUE(dialog.okButton()->isEnabled());
    for (auto& c : cases) {
        type(dialog.valueField(), c.typed);
        EXPECT_EQ(bool(dialog.okButton()->isEnabled()), c.ok) << c.typed;
        uint8_t v = 0;
        EXPECT_EQ(dialog.getFillValue(v), c.ok) << c.typed;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.typed;
        }
    }
}

TEST_F(EditorDialogs, TheFileDialogsOkNeedsANameACountAndAReadableFile) {
    make(smallDisk(), 0, 80, 0);
    write_file(dir / "empty", "");
    write_file(dir / "six", "abcdef");
    {
        de_file_request request;
        fx_file_dlg dialog(shell, request);
        dialog.create();
        dialog.show();
        settle();
        struct {
            std::string name, offset;
            bool ok;
            uint64_t count;
        } cases[] = {{dir / "six", "0", true, 6},          {dir / "empty", "0", false, 0},
                     {dir / "missing", "0", false, 0},      {"", "0", false, 0},
                     {dir / "six", "4294967296", false, 6}, {dir / "six", "0x10", true, 6}};
        for (auto& c : cases) {
            type(dialog.field(0), c.name);
            type(dialog.field(1), c.offset);
            settle();
            EXPECT_EQ(bool(dialog.okButton()->isEnabled()), c.ok) << c.name << " " << c.offset;
            EXPECT_EQ(request.byteCount, c.count) << c.name;
            EXPECT_EQ(text(dialog.field(2)), std::to_string(c.count));
        }
        EXPECT_EQ(request.fileOffset, 16u);
    }
    {
        de_file_request request;
        fx_file_dlg dialog(shell, request, 300);
        dialog.create();
        dialog.show();
        settle();
        EXPECT_EQ(text(dialog.field(2)), "300");
        EXPECT_FALSE(dialog.okButton()->isEnabled()) << "no name yet";
        type(dialog.field(0), dir / "out");
        settle();
        EXPECT_TRUE(dialog.okButton()->isEnabled()) << "writing needs no existing file";
        type(dialog.field(2), "0");
        settle();
        EXPECT_FALSE(dialog.okButton()->isEnabled());
    }
}

// Where a window lies on the screen.
struct dialog_box_on_screen {
    FXint x, y, w, h;
};
dialog_box_on_screen dialog_rect_of(FXWindow* window) {
    FXint x = 0, y = 0;
    window->translateCoordinatesTo(x, y, window->getRoot(), 0, 0);
    return {x, y, window->getWidth(), window->getHeight()};
}

// The plain labels of the dialog whose middle lies on the field's row, left of it.
std::vector<std::string> dialog_labels_beside(FXWindow* dialog, FXWindow* field) {
    const dialog_box_on_screen f = dialog_rect_of(field);
    std::vector<std::string> found;
    std::function<void(FXWindow*)> walk = [&](FXWindow* w) {
        for (FXWindow* child = w->getFirst(); child; child = child->getNext()) {
            if (child->getMetaClass() == &FXLabel::metaClass && child->shown()) {
                const dialog_box_on_screen l = dialog_rect_of(child);
                const FXint middle = l.y + l.h / 2;
                if (middle >= f.y && middle < f.y + f.h && l.x + l.w <= f.x)
                    found.push_back(utf8(static_cast<FXLabel*>(child)->getText()));
            }
            walk(child);
        }
    };
    walk(dialog);
    return found;
}

// Each label of the go-to and the search dialog stands on its own field's row, and the search
// dialog's encoding box has nothing of the hex field beside or under it.
TEST_F(EditorDialogs, EachLabelStandsOnItsFieldsRow) {
    make(smallDisk(), 0, 80, 5);
    {
        de_goto_dlg dialog(shell, switcher->cursor(), 0, 79);
        dialog.create();
        dialog.show();
        settle();
        const std::string expected[4] = {"Sector (0 to 79):", "Cylinder (0 to 9):", "Head (0 to 1):",
                                         "Sector in the track (1 to 4):"};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(dialog_labels_beside(&dialog, dialog.field(i)), std::vector<std::string>{expected[i]})
                << "field " << i;
    }
    de_search_params params;
    de_search_dlg dialog(shell, nullptr, 8, params, 512);
    dialog.create();
    dialog.show();
    settle();
    const struct {
        FXWindow* field;
        int text;
    } rows[] = {{dialog.textField(), 15}, {dialog.hexField()->getParent(), 754}, {dialog.encodingBox(), 409}};
    for (const auto& row : rows)
        EXPECT_EQ(dialog_labels_beside(&dialog, row.field), std::vector<std::string>{utf8(fxqtext(row.text))})
            << utf8(fxqtext(row.text));
    // The hex field's sunken frame ends above the encoding box.
    const dialog_box_on_screen hex = dialog_rect_of(dialog.hexField()->getParent());
    const dialog_box_on_screen box = dialog_rect_of(dialog.encodingBox());
    EXPECT_LE(hex.y + hex.h, box.y);
    // On the screen, the encoding box's row right of the box, down to the check box below, is the
    // dialog's own background: nothing of the editor behind it shows through.
    const std::string shot = dir / "search.png";
    ASSERT_TRUE(GrScreenshotTo(shot.c_str()));
    RgbImage screen;
    ASSERT_TRUE(read_png(shot, screen));
    const dialog_box_on_screen whole = dialog_rect_of(&dialog);
    const FXColor back = dialog.getBackColor();
    const uint32_t expected = FXREDVAL(back) | (FXGREENVAL(back) << 8) | (uint32_t(FXBLUEVAL(back)) << 16);
    int differing = 0;
    for (FXint y = box.y; y < box.y + box.h + 4; y += 2)
        for (FXint x = box.x + box.w + 2; x < whole.x + whole.w - 12; x += 5)
            if (screen.word(x, y) != expected) ++differing;
    EXPECT_EQ(differing, 0);
}

TEST_F(EditorDialogs, SearchDialogKeepsTextAndHexTogether) {
    make(smallDisk(), 0, 80, 0);
    de_search_params params;
    de_search_dlg dialog(shell, nullptr, 8, params, 512);
    dialog.create();
    dialog.show();
    settle();
    type(dialog.textField(), "Ab");
    EXPECT_EQ(params.pattern, (std::vector<uint8_t>{'A', 'b'}));
    EXPECT_TRUE(params.textIsSource);
    // Typing hex digits at the end appends bytes and shows them as text.
    dialog.hexField()->setFocus();
    settle();
    tap(0xFF57); // End
    for (char c : std::string("43")) tap(FXuint(uint8_t(c)), 0, c);
    EXPECT_EQ(params.pattern, (std::vector<uint8_t>{'A', 'b', 'C'}));
    EXPECT_EQ(text(dialog.textField()), "AbC");
    EXPECT_FALSE(params.textIsSource);
    tap(0xFF08); // Backspace: the low digit of C goes
    EXPECT_EQ(params.pattern, (std::vector<uint8_t>{'A', 'b', 0x40}));
    // Match case clears folding; an offset outside the sector refuses OK.
    EXPECT_TRUE(params.ignoreCase);
    click(dialog.caseBox());
    EXPECT_FALSE(params.ignoreCase);
    EXPECT_TRUE(dialog.acceptable());
    click(dialog.offsetBox());
    EXPECT_TRUE(params.atOffset);
    EXPECT_EQ(text(dialog.offsetField()), "0");
    type(dialog.offsetField(), "0x200");
    EXPECT_EQ(params.offset, 512u);
    EXPECT_FALSE(dialog.acceptable());
    type(dialog.offsetField(), "511");
    EXPECT_TRUE(dialog.acceptable());
    // 2^32 + 511 must not wrap round to 511; the hexadecimal form is read as it is checked.
    type(dialog.offsetField(), "4294967807");
    EXPECT_FALSE(dialog.acceptable());
    type(dialog.offsetField(), "1FFh");
    EXPECT_EQ(params.offset, 511u);
    EXPECT_TRUE(dialog.acceptable());
    // More than 48 bytes of text is refused while typed.
    type(dialog.textField(), std::string(60, 'x'));
    EXPECT_EQ(params.pattern.size(), 48u);
    EXPECT_EQ(text(dialog.textField()).size(), 48u);
}

TEST_F(EditorDialogs, HexFieldKeysEditTheBytes) {
    std::vector<uint8_t> bytes;
    de_hex_edit edit(bytes, 3);
    bool moved = false;
    for (char c : std::string("12abF")) edit.key(uint32_t(uint8_t(c)), moved);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x12, 0xAB, 0xF0}));
    EXPECT_EQ(edit.cursor(), 2u);
    EXPECT_TRUE(edit.secondDigit());
    edit.key(0xFF50, moved); // Home
    edit.key(0xFFFF, moved); // Delete
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0xAB, 0xF0}));
    edit.key(0xFF53, moved); // Right: second digit
    edit.key(uint32_t('5'), moved);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0xA5, 0xF0}));
    edit.key(0xFF57, moved); // End
    EXPECT_EQ(edit.cursor(), 2u);
    EXPECT_FALSE(edit.key(0xFFFF, moved)) << "nothing to delete at the end";
    edit.key(0xFF08, moved); // Backspace onto F0's low digit
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0xA5, 0xF0}));
    edit.key(0xFF08, moved); // and the byte itself
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0xA5}));
    // Full: 48 bytes; a digit at a first digit overwrites instead of inserting.
    bytes.assign(48, 0x11);
    edit.key(0xFF50, moved);
    edit.key(uint32_t('9'), moved);
    EXPECT_EQ(bytes.size(), 48u);
    EXPECT_EQ(bytes[0], 0x91);
    edit.key(0xFF57, moved);
    EXPECT_EQ(edit.cursor(), 47u);
    EXPECT_TRUE(edit.secondDigit());
    edit.click(1, 5, false); // row 1, the third character of byte 17: its right half is byte 18
    EXPECT_EQ(edit.cursor(), 17u);
    edit.click(1, 5, true);
    EXPECT_EQ(edit.cursor(), 18u);
    EXPECT_FALSE(edit.secondDigit());
}

TEST_F(EditorDialogs, TheSaveQuestionsListEachChangedSectorOnceAndAnswer) {
    memory_disk* disk = smallDisk();
    make(disk, 0, 80, 0);
    sector_cache* cache = de_cache();
    ASSERT_NE(cache, nullptr);
    for (uint64_t sector : {7, 3, 7}) {
        de_cursor at(disk, sector, 0);
        de_sector* s = cache->find(at);
        if (!s) s = cache->create(at, true);
        s->setByte(at, 1, 0xEE);
    }
    {
        de_save_dlg dialog(shell, nullptr);
        std::vector<std::string> labels;
        for (FXWindow* c = dialog.getFirst()->getFirst(); c; c = c->getNext())
            if (auto* label = dynamic_cast<FXLabel*>(c); label && !dynamic_cast<FXButton*>(c))
                labels.push_back(utf8(label->getText()));
        ASSERT_GE(labels.size(), 4u);
        EXPECT_EQ(std::vector<std::string>(labels.begin() + 1, labels.begin() + 3),
                  (std::vector<std::string>{"Disk 1, sector 7", "Disk 1, sector 3"}));
    }
    struct {
        FXuint key;
        int answer;
    } keys[] = {{KEY_Return, 1}, {KEY_ESCAPE, 2}};
    for (auto& k : keys) {
        int answer = -1;
        responder.function = [&] {
            if (!dynamic_cast<de_save_dlg*>(app->getModalWindow())) {
                app->addTimeout(1, &responder);
                return;
            }
            tap(k.key);
        };
        app->addTimeout(1, &responder);
        answer = de_ask_save_all(shell);
        EXPECT_EQ(answer, k.answer);
    }
    // The wiper's policy: no question, nothing written.
    de_set_policy(&wiper_de_specimen);
    EXPECT_EQ(de_ask_save_all(shell), 1);
    de_set_policy(&writable);
    for (de_list::node* n = cache->list().first(); n; n = n->next) static_cast<de_sector*>(n->element)->writeBack();
    EXPECT_EQ(disk->sector(7)[1], 0xEE);
    EXPECT_EQ(disk->sector(3)[1], 0xEE);
}

TEST_F(EditorDialogs, WithTheWipersPolicyNoWritePathReachesTheDisk) {
    memory_disk* disk = smallDisk();
    make(disk, 0, 80, 2);
    write_file(dir / "in", std::string(1024, 'Z'));
    const std::vector<uint8_t> before = disk->data;
    de_set_policy(&wiper_de_specimen);
    // Reading a file into sectors is not even asked for; write-back and the close question have
    // nothing to write.
    bool asked = commandAnswering<fx_file_dlg>(de_switcher::ID_READ_FROM_FILE, [&](fx_file_dlg* dialog) {
        type(dialog->field(0), dir / "in");
        tap(KEY_Return);
    });
    EXPECT_FALSE(asked);
    uint8_t value = 0;
    EXPECT_FALSE(de_run_fill_dialog(shell, value));
    de_file_request request{u"x", 0, 4};
    EXPECT_FALSE(de_run_file_dialog(shell, false, 0, request));
    for (FXuint id : {de_switcher::ID_WRITE_BACK, de_switcher::ID_UNDO, de_switcher::ID_UNDO_ALL})
        switcher->handle(sender, FXSEL(SEL_COMMAND, id), nullptr);
    de_cache()->readFromFile(u"in", de_cursor(disk, 2, 0), 0, 1024);
    de_cache()->fill(de_cursor(disk, 2, 0), 0x77);
    EXPECT_TRUE(disk->written.empty());
    EXPECT_TRUE(disk->data == before);
    // Saving sectors to a file only reads them, so it works under that policy too.
    const bool saved = commandAnswering<fx_file_dlg>(de_switcher::ID_SAVE_TO_FILE, [&](fx_file_dlg* dialog) {
        type(dialog->field(0), dir / "out");
        type(dialog->field(2), "4");
        tap(KEY_Return);
    });
    EXPECT_TRUE(saved);
    EXPECT_EQ(read_file(dir / "out"), std::string(4, '\x02'));
}

TEST_F(EditorDialogs, HelpShowsTheTopicsTextAndOtherTopicsNothing) {
    make(smallDisk(), 0, 80, 0);
    std::string shown;
    responder.function = [&] {
        auto* dialog = dynamic_cast<FXDialogBox*>(app->getModalWindow());
        if (!dialog) {
            app->addTimeout(1, &responder);
            return;
        }
        for (FXWindow* frame = dialog->getFirst(); frame; frame = frame->getNext())
            for (FXWindow* c = frame->getFirst(); c; c = c->getNext())
                if (auto* t = dynamic_cast<FXText*>(c)) shown = utf8(t->getText());
        tap(KEY_Return);
    };
    // The editor's own topic says what the editor does under its policy: the read-only editor
    // does not claim to change sectors.
    const struct {
        de_specimen* policy;
        int topic, text;
    } topics[] = {{&writable, 6, 526}, {&writable, 0, 897}, {&wiper_de_specimen, 0, 1556}, {&wiper_de_specimen, 5, 1300}};
    for (const auto& t : topics) {
        de_set_policy(t.policy);
        shown.clear();
        app->addTimeout(1, &responder);
        de_show_help(shell, t.topic);
        EXPECT_EQ(shown, utf8(fxqtext(t.text))) << "topic " << t.topic;
        EXPECT_FALSE(shown.empty()) << "topic " << t.topic;
    }
    de_set_policy(&writable);
    // Unknown topics open nothing (a dialog would wait here for ever).
    responder.function = nullptr;
    de_show_help(shell, 7);
    de_show_help(shell, -1);
}

} // namespace
