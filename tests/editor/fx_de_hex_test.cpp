// The hex view over disks with known contents: the rows it paints (offset, hex and text columns)
// against a dump that python makes with binascii and its own code pages, the bytes per row for a
// width, positions under the pointer, cursor keys across row and sector edges, selections by keys
// and by dragging, typing under closed and open write gates, and unreadable sectors.
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unicode/ucnv.h>

#include "disks/computer.h"
#include "editor/FXScrollbarLong.h"
#include "editor/de_dialogs.h"
#include "editor/de_encodings.h"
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
#include "toolkit/FXComposite.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXEvent.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXTopWindow.h"
#include "widgets/fxqtext.h"
#include "wiper/wiper_de_specimen.h"

namespace {

constexpr FXuint KEY_BackSpace = 0xFF08;

// Collects what a paint draws: each text at its position.
class RecordingDC : public FXDCWindow {
public:
    using FXDCWindow::FXDCWindow;
    void drawText(FXint x, FXint y, const UChar* string, FXuint length) override {
        texts.push_back({x, y, FXWString(string, FXint(length))});
        FXDCWindow::drawText(x, y, string, length);
    }
    struct text {
        FXint x, y;
        FXWString units;
    };
    std::vector<text> texts;
};

// A disk whose bytes are a fixed pseudo-random run, so every row differs.
void fill_pattern(memory_disk& disk) {
    uint32_t state = 12345;
    for (auto& b : disk.data) {
        state = state * 1103515245u + 12345u;
        b = uint8_t(state >> 16);
    }
}

class HexView : public LiveApp {
protected:
    void SetUp() override {
        ASSERT_EQ(load_message_catalogue(), catalogue_status::ok);
        open("800x600x32");
    }
    void TearDown() override {
        delete shell;
        shell = nullptr;
        destroyComputers();
        de_close_converters();
        de_set_policy(previous);
        close();
    }

    // A hex view over sectors first .. first + count - 1 of a disk of `sectors` sectors.
    void build(uint64_t sectors, uint32_t sectorSize, uint64_t first, uint64_t count, uint64_t start = UINT64_MAX) {
        computer = new da_computer;
        disk = new memory_disk(sectors, sectorSize);
        fill_pattern(*disk);
        computer->appendDisk(disk);
        shell = new FXTopWindow(app.get(), w("hex"), nullptr, nullptr, 0, 0, 0, 700, 500);
        switcher = new de_switcher(DE_VIEW_HEX, shell, disk->id(), first, count, start == UINT64_MAX ? first : start,
                                   0, nullptr);
        view = dynamic_cast<fx_de_hex*>(switcher->view());
        ASSERT_NE(view, nullptr);
        shell->create();
        shell->show();
        settle();
    }
    // Widens or narrows the window until the view shows n bytes per row.
    void setBytesPerRow(FXint n) {
        const FXint cw = de_char_width();
        FXint width = (4 * n + 8) * cw + 40;
        for (int i = 0; i < 200 && view->bytesPerRow() != n; ++i) {
            width += view->bytesPerRow() < n ? cw / 2 + 1 : -(cw / 2 + 1);
            shell->resize(width, shell->getHeight());
            settle();
        }
        ASSERT_EQ(view->bytesPerRow(), n);
    }
    void key(FXuint code, const std::string& text = "", FXuint state = 0) {
        FXEvent ev;
        ev.code = FXint(code);
        ev.text = w(text);
        ev.state = state;
        view->handle(nullptr, FXSEL(SEL_KEYPRESS, 0), &ev);
    }
    void place(uint64_t sector, uint32_t offset, bool inText = false, bool low = false) {
        switcher->cursor().moveTo(de_cursor(disk, sector, offset, inText, low));
        view->cursorMoved(nullptr);
    }
    // The window coordinates of a position's cell.
    void windowPoint(const de_cursor& position, FXint& x, FXint& y) {
        FXint cx = 0;
        FXlong cy = 0;
        view->cellPosition(cx, cy, position);
        x = cx + view->getXPosition();
        y = FXint(cy + view->getYPosition());
    }
    void mouse(FXSelector sel, FXint x, FXint y) {
        FXEvent ev;
        ev.win_x = x;
        ev.win_y = y;
        view->handle(nullptr, sel, &ev);
    }

    // The rows a paint of the whole viewport draws, by content row: the data rows as cells (a space
    // where nothing is drawn), the caption rows as their text.
    std::map<FXlong, std::string> paintedRows(std::map<FXlong, std::string>* captions = nullptr) {
        RecordingDC dc(view);
        view->paint(dc, FXRectangle(0, 0, view->getVisibleWidth(), view->getVisibleHeight()));
        const FXint cw = de_char_width(), lh = de_line_height();
        const FXint width = 4 * view->bytesPerRow() + 8;
        std::map<FXlong, std::vector<std::string>> cells;
        for (const auto& t : dc.texts) {
            const FXlong row = (FXlong(t.y) - view->getYPosition()) / lh;
            // Data rows are drawn a cell at a time; a caption row as one text.
            if (t.units.length() > 1) {
                if (captions) (*captions)[row] = utf8(t.units);
                continue;
            }
            std::vector<std::string>& line = cells[row];
            if (line.empty()) line.assign(size_t(width), " ");
            const FXint cell = (t.x - view->getXPosition()) / cw;
            if (cell >= 0 && cell < width) line[size_t(cell)] = utf8(t.units);
        }
        std::map<FXlong, std::string> rows;
        for (const auto& [row, line] : cells)
            for (const std::string& cell : line) rows[row] += cell;
        return rows;
    }

    // Chooses an encoding by the name the chooser shows; none for ISO-8859-1 without a converter.
    void chooseEncoding(const char* display) {
        if (!display) {
            switcher->handle(nullptr, FXSEL(SEL_COMMAND, de_switcher::ID_ENCODING), nullptr);
            ASSERT_EQ(switcher->converter(), nullptr);
            return;
        }
        const FXWString shown = w(display);
        const std::u16string name(shown.getBuffer(), size_t(shown.length()));
        ASSERT_GE(de_encoding_by_display(name), 0) << display;
        switcher->handle(nullptr, FXSEL(SEL_COMMAND, de_switcher::ID_ENCODING), const_cast<char16_t*>(name.c_str()));
        ASSERT_NE(switcher->converter(), nullptr);
    }

    // The rows shown now against python's dump of the same rows: offset, hex by binascii, text
    // through python's codec with the placeholder for controls, undecodable bytes, non-printables
    // and U+00FF; and each caption row names its sector.
    void expectRowsAsPython(const char* codec, uint64_t first) {
        std::map<FXlong, std::string> captions;
        const auto rows = paintedRows(&captions);
        ASSERT_GT(rows.size(), 10u);
        temp_dir dir;
        write_file(dir / "disk", std::string(disk->data.begin(), disk->data.end()));
        std::ostringstream wanted;
        for (const auto& [row, line] : rows) wanted << row << ' ';
        write_file(dir / "rows", wanted.str());
        const std::string dump = python_output(R"(
import binascii, sys, unicodedata
path, first, n, codec, rowsPerBlock, size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], int(sys.argv[5]), int(sys.argv[7])
data = open(path, 'rb').read()
def cell(b):
    if b < 32: return '.'
    try: ch = bytes([b]).decode(codec)
    except UnicodeDecodeError: return '.'
    if len(ch) != 1 or ch == '\xff' or unicodedata.category(ch)[0] == 'C': return '.'
    return ch
for row in map(int, open(sys.argv[6]).read().split()):
    block, r = divmod(row, rowsPerBlock)
    offset = n * (r - 1)
    sector = data[(first + block) * size:(first + block + 1) * size]
    chunk = sector[offset:offset + n]
    hexes = ' '.join(binascii.hexlify(bytes([b])).decode().upper() for b in chunk)
    text = ''.join(cell(b) for b in chunk)
    sys.stdout.buffer.write(('%d|%04X:  %s  %s\n' % (row, offset, hexes.ljust(3 * n - 1), text.ljust(n))).encode('utf-8'))
)",
                                               shell_quote(dir / "disk") + " " + std::to_string(first) + " " +
                                                   std::to_string(view->bytesPerRow()) + " " + codec + " " +
                                                   std::to_string(view->rowsPerBlock()) + " " +
                                                   shell_quote(dir / "rows") + " " +
                                                   std::to_string(disk->sectorSize()));
        std::istringstream lines(dump);
        std::string line;
        size_t compared = 0;
        while (std::getline(lines, line)) {
            const auto bar = line.find('|');
            ASSERT_NE(bar, std::string::npos) << line;
            const FXlong row = std::stoll(line.substr(0, bar));
            ASSERT_TRUE(rows.count(row));
            EXPECT_EQ(rows.at(row), line.substr(bar + 1)) << "row " << row;
            ++compared;
        }
        EXPECT_EQ(compared, rows.size());
        ASSERT_FALSE(captions.empty());
        for (const auto& [row, text] : captions) {
            EXPECT_EQ(row % FXlong(view->rowsPerBlock()), 0);
            const uint64_t sector = first + uint64_t(row) / view->rowsPerBlock();
            EXPECT_EQ(text, utf8(de_chs_text(de_cursor(disk, sector, 0))));
        }
    }

    fixed_policy writable{true};
    de_specimen* previous = de_policy();
    da_computer* computer = nullptr;
    memory_disk* disk = nullptr;
    FXTopWindow* shell = nullptr;
    de_switcher* switcher = nullptr;
    fx_de_hex* view = nullptr;
};

TEST(HexLayout, BytesPerRowAndRowsPerBlockFollowTheCells) {
    struct row_case {
        FXint cells, bytes;
    } rows[] = {{72, 16}, {71, 15}, {104, 24}, {12, 1}, {11, 1}, {15, 1}, {16, 2}, {1, 1}, {0, 1}, {-5, 1}};
    for (const auto& c : rows) EXPECT_EQ(fx_de_hex::bytesPerRowFor(c.cells), c.bytes) << c.cells << " cells";
    struct block_case {
        uint32_t size;
        FXint n;
        uint64_t rows;
    } blocks[] = {{512, 16, 33}, {512, 24, 23}, {512, 1, 513}, {4096, 16, 257}, {512, 15, 36}, {4096, 24, 172}};
    for (const auto& c : blocks)
        EXPECT_EQ(fx_de_hex::rowsPerBlockFor(c.size, c.n), c.rows) << c.size << " bytes, " << c.n << " a row";
}

TEST(HexText, ByteOutsideTheCodePageShowsThePlaceholderAndNothingPastTheByteIsRead) {
    // No converter: ISO-8859-1; control bytes and U+00FF are the placeholder.
    EXPECT_EQ(fx_de_hex::textCell('A', nullptr), u'A');
    EXPECT_EQ(fx_de_hex::textCell(0x1F, nullptr), u'.');
    EXPECT_EQ(fx_de_hex::textCell(0x85, nullptr), u'.') << "a C1 control";
    EXPECT_EQ(fx_de_hex::textCell(0xFF, nullptr), u'.');
    EXPECT_EQ(fx_de_hex::textCell(0xE9, nullptr), u'\u00E9');
    // Windows-1252 leaves five bytes without a character (python's cp1252 codec refuses them too).
    UErrorCode openStatus = U_ZERO_ERROR;
    UConverter* cp1252 = ucnv_open("windows-1252", &openStatus);
    ASSERT_TRUE(U_SUCCESS(openStatus));
    for (uint8_t b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) EXPECT_EQ(fx_de_hex::textCell(b, cp1252), u'.') << int(b);
    EXPECT_EQ(fx_de_hex::textCell(0x80, cp1252), u'\u20AC');
    EXPECT_EQ(fx_de_hex::textCell(0xFF, cp1252), u'.') << "U+00FF";
    ucnv_close(cp1252);
    // A lead byte of a double-byte code page is no character by itself: the placeholder, never a
    // substitute, and the converter is left clean for the next byte.
    UErrorCode status = U_ZERO_ERROR;
    UConverter* sjis = ucnv_open("Shift_JIS", &status);
    ASSERT_TRUE(U_SUCCESS(status));
    EXPECT_EQ(fx_de_hex::textCell(0x82, sjis), u'.');
    EXPECT_EQ(fx_de_hex::textCell('B', sjis), u'B');
    ucnv_close(sjis);
}

TEST_F(HexView, RowsMatchAPythonDumpInTheChosenCodePage) {
    SKIP_UNLESS_TOOL("python3");
    de_open_converters();
    build(16, 512, 3, 6);
    struct encoding_case {
        const char* display; // the name the chooser shows
        const char* python;  // python's codec of the same code page
    } cases[] = {{"Western (Windows)", "cp1252"}, {"Cyrillic (KOI8-R)", "koi8_r"}, {nullptr, "latin_1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.python);
        chooseEncoding(c.display);
        for (FXint n : {16, 24, 13}) {
            SCOPED_TRACE(n);
            setBytesPerRow(n);
            view->setPosition(0, -FXlong(view->rowsPerBlock()) * de_line_height() * 2 - 3 * de_line_height());
            settle();
            expectRowsAsPython(c.python, 3);
        }
    }
}

TEST_F(HexView, RowsOf4096ByteSectorsMatchAPythonDump) {
    SKIP_UNLESS_TOOL("python3");
    de_open_converters();
    build(8, 4096, 1, 4);
    chooseEncoding("Western (Windows)");
    for (FXint n : {16, 24}) {
        SCOPED_TRACE(n);
        setBytesPerRow(n);
        // The end of the first sector shown and the start of the next: a short last row for 24.
        view->setPosition(0, -(FXlong(view->rowsPerBlock()) - 10) * de_line_height());
        settle();
        expectRowsAsPython("cp1252", 1);
    }
}

TEST_F(HexView, PositionsUnderThePointer) {
    build(8, 512, 0, 8);
    setBytesPerRow(16);
    const FXint cw = de_char_width(), lh = de_line_height();
    const FXlong rowsPerBlock = FXlong(view->rowsPerBlock());
    struct hit_case {
        FXint x;        // content x
        FXlong row;     // content row
        uint64_t sector;
        uint32_t offset;
        bool inText, low, caption;
    } cases[] = {
        {0, 0, 0, 0, false, false, true},                       // caption row
        {60 * cw, rowsPerBlock, 1, 0, false, false, true},       // the next sector's caption
        {2 * cw, 1, 0, 0, false, false, false},                  // offset column: the row's first byte
        {7 * cw, 2, 0, 16, false, false, false},                 // first digit
        {8 * cw, 2, 0, 16, false, true, false},                  // second digit
        {9 * cw + 1, 2, 0, 16, false, true, false},              // blank, left half: byte before, second digit
        {10 * cw - 1, 2, 0, 17, false, false, false},            // blank, right half: next byte, first digit
        {(7 + 3 * 16 - 1) * cw, 3, 0, 47, false, true, false},   // gap, first cell: last byte, second digit
        {(7 + 3 * 16) * cw, 3, 0, 32, true, false, false},       // gap, second cell: text at the row's first byte
        {(3 * 16 + 8 + 5) * cw, 3, 0, 37, true, false, false},   // text column
        {(3 * 16 + 8 + 40) * cw, 3, 0, 47, true, false, false},  // past the text: the row's last byte
        {7 * cw, rowsPerBlock + 32, 1, 496, false, false, false}, // the last row of sector 1
    };
    for (const auto& c : cases) {
        de_cursor at;
        bool caption = false;
        view->hitTest(at, caption, c.x, c.row * lh + lh / 2);
        SCOPED_TRACE(testing::Message() << "x " << c.x << " row " << c.row);
        EXPECT_EQ(at.sector, c.sector);
        EXPECT_EQ(at.offset, c.offset);
        EXPECT_EQ(at.inText, c.inText);
        EXPECT_EQ(at.lowNibble, c.low);
        EXPECT_EQ(caption, c.caption);
        if (caption) continue;
        // And back: a cell's position hits that cell.
        FXint x = 0;
        FXlong y = 0;
        view->cellPosition(x, y, at);
        de_cursor again;
        view->hitTest(again, caption, x, y);
        EXPECT_EQ(again.sector, at.sector);
        EXPECT_EQ(again.offset, at.offset);
        EXPECT_EQ(again.inText, at.inText);
        EXPECT_EQ(again.lowNibble, at.lowNibble);
    }
}

TEST_F(HexView, DownAndUpKeepTheColumnOverShortRowsAndAcrossSectors) {
    build(8, 512, 0, 8, 2);
    struct move_case {
        FXint n;
        uint32_t from;
        FXuint key;
        uint64_t sector; // relative to sector 2
        uint32_t to;
    } cases[] = {
        {24, 490, KEY_Down, 1, 10}, {24, 506, KEY_Down, 1, 2},   {24, 10, KEY_Up, -1ull, 490},
        {24, 2, KEY_Up, -1ull, 506}, {24, 0, KEY_Down, 0, 24},   {24, 480, KEY_Down, 0, 504},
        {24, 504, KEY_Up, 0, 480},   {16, 496, KEY_Down, 1, 0},  {16, 5, KEY_Up, -1ull, 501},
        {16, 100, KEY_Down, 0, 116}, {13, 507, KEY_Down, 1, 0},  {13, 0, KEY_Up, -1ull, 507},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " a row, from " << c.from);
        setBytesPerRow(c.n);
        place(2, c.from);
        key(c.key);
        EXPECT_EQ(switcher->cursor().sector, 2 + c.sector);
        EXPECT_EQ(switcher->cursor().offset, c.to);
    }
}

TEST_F(HexView, KeysStepDigitsBytesSectorsAndTheRangeEnds) {
    build(8, 512, 2, 4);
    setBytesPerRow(16);
    struct key_case {
        uint64_t sector;
        uint32_t offset;
        bool inText, low;
        FXuint key;
        FXuint state;
        uint64_t toSector;
        uint32_t toOffset;
        bool toText, toLow;
    } cases[] = {
        {2, 0, false, false, KEY_Right, 0, 2, 0, false, true},
        {2, 0, false, true, KEY_Right, 0, 2, 1, false, false},
        {2, 511, false, true, KEY_Right, 0, 3, 0, false, false},   // across the sector edge
        {3, 0, false, false, KEY_Left, 0, 2, 511, false, true},
        {2, 0, false, false, KEY_Left, 0, 2, 0, false, false},     // the range's first byte
        {5, 511, false, true, KEY_Right, 0, 5, 511, false, true},  // the range's last digit
        {2, 511, true, false, KEY_Right, 0, 3, 0, true, false},    // the text column steps bytes
        {3, 100, false, true, KEY_Home, 0, 3, 0, false, true},
        {3, 100, false, false, KEY_End, 0, 3, 511, false, false},
        {4, 100, true, false, KEY_Home, CONTROLMASK, 2, 0, true, false},
        {3, 100, false, false, KEY_End, CONTROLMASK, 5, 511, false, false},
        {4, 100, false, false, KEY_Page_Up, CONTROLMASK, 2, 0, false, false},
        {3, 7, false, false, KEY_Page_Down, CONTROLMASK, 5, 511, false, false},
        {3, 7, false, false, KEY_Tab, 0, 3, 7, true, false},
        {3, 7, true, false, KEY_Tab, 0, 3, 7, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << std::hex << c.key << std::dec << " from " << c.sector << ":"
                                        << c.offset);
        place(c.sector, c.offset, c.inText, c.low);
        key(c.key, "", c.state);
        EXPECT_EQ(switcher->cursor().sector, c.toSector);
        EXPECT_EQ(switcher->cursor().offset, c.toOffset);
        EXPECT_EQ(switcher->cursor().inText, c.toText);
        EXPECT_EQ(switcher->cursor().lowNibble, c.toLow);
    }
    // With Alt the key is not the view's.
    FXEvent ev;
    ev.code = KEY_Right;
    ev.state = ALTMASK;
    EXPECT_EQ(view->handle(nullptr, FXSEL(SEL_KEYPRESS, 0), &ev), 0);
}

TEST_F(HexView, PageKeysNeverLandOnACaptionRow) {
    build(64, 512, 0, 64);
    setBytesPerRow(16);
    place(0, 0);
    for (int i = 0; i < 40; ++i) {
        const de_cursor was = switcher->cursor();
        key(KEY_Page_Down);
        const de_cursor& now = switcher->cursor();
        ASSERT_TRUE(now.sector > was.sector || now.offset > was.offset) << "page " << i;
        EXPECT_EQ(now.offset % 16, 0u) << "same column";
        EXPECT_FALSE(now.inText);
    }
    for (int i = 0; i < 40; ++i) {
        const de_cursor was = switcher->cursor();
        key(KEY_Page_Up);
        const de_cursor& now = switcher->cursor();
        if (now.sector == was.sector && now.offset == was.offset) break;
        EXPECT_TRUE(now.sector < was.sector || now.offset < was.offset);
        EXPECT_EQ(now.offset % 16, 0u);
    }
}

TEST_F(HexView, ShiftAndDraggingSelectWholeBytesInOrder) {
    build(8, 512, 0, 8);
    setBytesPerRow(16);
    // Shift+Right from the first digit: a block from the byte the cursor left.
    place(1, 500);
    key(KEY_Right, "", SHIFTMASK);
    key(KEY_Right, "", SHIFTMASK);
    key(KEY_Right, "", SHIFTMASK);
    ASSERT_TRUE(view->hasBlock());
    de_cursor range;
    view->getSelection(range);
    EXPECT_EQ(range.anchorSector, 1u);
    EXPECT_EQ(range.anchorOffset, 500u);
    EXPECT_EQ(range.sector, 1u);
    EXPECT_EQ(range.offset, 502u) << "after the first digit step, whole bytes";
    // A plain move clears it.
    key(KEY_Down);
    EXPECT_FALSE(view->hasBlock());

    // Dragging backwards across a sector edge: the range still runs from the earlier byte.
    de_cursor from(disk, 2, 3), to(disk, 1, 509);
    FXint x = 0, y = 0;
    place(2, 20);
    windowPoint(from, x, y);
    mouse(FXSEL(SEL_LEFTBUTTONPRESS, 0), x, y + 1);
    EXPECT_EQ(switcher->cursor().sector, 2u);
    EXPECT_EQ(switcher->cursor().offset, 3u);
    windowPoint(to, x, y);
    mouse(FXSEL(SEL_MOTION, 0), x, y + 1);
    mouse(FXSEL(SEL_LEFTBUTTONRELEASE, 0), x, y + 1);
    EXPECT_TRUE(view->blockMarked);
    view->getSelection(range);
    EXPECT_EQ(range.anchorSector, 1u);
    EXPECT_EQ(range.anchorOffset, 509u);
    EXPECT_EQ(range.sector, 2u);
    EXPECT_EQ(range.offset, 3u);
    EXPECT_EQ(range.length(), 7u);
    EXPECT_FALSE(view->dragging);
}

TEST_F(HexView, TypingChangesTheCachedByteOnlyThroughAnOpenGate) {
    build(8, 512, 0, 8);
    const std::vector<uint8_t> before = disk->data;
    struct type_case {
        de_specimen* policy;
        bool diskWritable;
        bool inText;
        const char* keys;
        int changed; // the byte at offset 7 afterwards, -1 unchanged
    } cases[] = {
        {&wiper_de_specimen, true, false, "ab", -1},
        {&writable, false, false, "ab", -1},
        {&writable, true, false, "ab", 0xAB},
        {&writable, true, false, "zq", -1}, // no hex digits
        {&writable, true, true, "x", 'x'},
        {&wiper_de_specimen, true, true, "x", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keys << (c.inText ? " in text" : " in hex"));
        de_set_policy(c.policy);
        disk->setWritable(c.diskWritable);
        place(1, 7, c.inText);
        const uint8_t old = before[512 + 7];
        for (const char* k = c.keys; *k; ++k) key(0, std::string(1, *k));
        de_sector* s = de_cache()->find(disk, 1);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->byteAt(7), c.changed < 0 ? old : uint8_t(c.changed));
        EXPECT_EQ(s->hasChanges(), c.changed >= 0);
        if (c.changed >= 0) {
            // Every keystroke leaves its own undo record; the cursor moved on.
            EXPECT_EQ(s->undoCount(), strlen(c.keys));
            s->discardChanges();
        }
    }
    EXPECT_TRUE(disk->data == before) << "typing never writes the disk";
}

TEST_F(HexView, BackspaceRestoresTheByteAsRead) {
    build(8, 512, 0, 8);
    de_set_policy(&writable);
    disk->setWritable(true);
    place(0, 10);
    key(0, "1");
    key(0, "2");
    de_sector* s = de_cache()->find(disk, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->byteAt(10), 0x12);
    key(KEY_BackSpace);
    key(KEY_BackSpace);
    EXPECT_EQ(switcher->cursor().offset, 10u);
    EXPECT_FALSE(switcher->cursor().lowNibble);
    EXPECT_EQ(s->byteAt(10), disk->data[10]);
    s->discardChanges();
}

TEST_F(HexView, AnUnreadableSectorShowsQuestionMarksAndCannotBeSelected) {
    build(8, 512, 0, 8);
    setBytesPerRow(16);
    disk->fail_read(1);
    view->setPosition(0, -FXlong(view->rowsPerBlock()) * de_line_height());
    settle();
    const auto rows = paintedRows();
    const FXlong firstRowOfSector1 = FXlong(view->rowsPerBlock()) + 1;
    ASSERT_TRUE(rows.count(firstRowOfSector1));
    const std::string expected = "0000:  " + std::string() +
                                 [] {
                                     std::string s;
                                     for (int i = 0; i < 16; ++i) s += i ? " ??" : "??";
                                     return s;
                                 }() +
                                 "  " + std::string(16, '?');
    EXPECT_EQ(rows.at(firstRowOfSector1), expected);
    // The cursor on it: no block grows while dragging.
    place(1, 0);
    view->dragging = true;
    view->blockOpen = true;
    mouse(FXSEL(SEL_MOTION, 0), 10, 10);
    EXPECT_FALSE(view->hasBlock());
    view->dragging = false;
}

TEST_F(HexView, TheCursorsRowIsScrolledIntoViewWithItsCaption) {
    build(4096, 512, 0, 4096);
    setBytesPerRow(16);
    const FXint lh = de_line_height();
    place(3000, 0);
    // The first data row brings the caption row above it into view.
    FXint x = 0;
    FXlong y = 0;
    view->cellPosition(x, y, switcher->cursor());
    EXPECT_LE(-view->getYPosition(), y - lh);
    EXPECT_GE(-view->getYPosition() + view->getVisibleHeight(), y + lh);
    place(4095, 511);
    view->cellPosition(x, y, switcher->cursor());
    EXPECT_EQ(-view->getYPosition() + view->getVisibleHeight(), view->getContentHeight()) << "the end of the content";
    EXPECT_EQ(view->getContentHeight(), FXlong(4096) * 33 * lh);
}

} // namespace
