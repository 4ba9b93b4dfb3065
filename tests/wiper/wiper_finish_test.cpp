// The finish dialog and the disk viewer over sfdisk-made images: the finish dialog ends with its own
// button or through the viewer; the viewer's click on a disk or a partition opens the read-only
// sector editor over exactly that range (sfdisk's own layout is the oracle), with the engine hooks
// away while it runs; the viewer comes back, and a second click opens a second editor.
#include "tests/widgets/app_fixture.h"
#include "tests/widgets/da_machine.h"
#include "tests/widgets/modal_answer.h"
#include "tests/widgets/raw_user.h"

#include "disks/engine/da_codes.h"
#include "disks/engine/hooks.h"
#include "disks/mbr_entry.h"
#include "gr/input_hooks.h"
#include "editor/de_init.h"
#include "editor/de_specimen.h"
#include "toolkit/FXButton.h"
#include "toolkit/FXEvent.h"
#include "toolkit/FXRootWindow.h"
#include "toolkit/FXVerticalFrame.h"
#include "toolkit/fxplacement.h"
#include "widgets/FXQDaApp.h"
#include "widgets/FXQDaBrowser.h"
#include "widgets/FXQDaBrowserItem.h"
#include "widgets/FXQDaGraphView.h"
#include "widgets/FXQTextView.h"
#include "widgets/fxqtext.h"
#include "wiper/Congratulation.h"
#include "wiper/DAViewer.h"
#include "wiper/wiper_de_specimen.h"
#include "wiper/wiper_de_window.h"
#include "wipe/w_container.h"
#include "wipe/w_random.h"
#include "wipe/wipe_queue.h"

#include "toolkit/FXFont.h"
#include "widgets/FXQDaGraphItems.h"

#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <utility>

namespace {

// The engine starts without a scan of its own: the machine's scan is the one that counts.
class QuietApp : public FXQDaApp {
public:
    using FXQDaApp::FXQDaApp;
    uint32_t engineInitFlags() override { return 0x200; }
};

constexpr FXColor WIPER_PANEL = 0xFFCC6633;

class FinishDialogs : public WidgetApp {
protected:
    void SetUp() override {
        WidgetApp::SetUp();
        if (const char* tool = da_machine_missing_tool()) GTEST_SKIP() << "needs " << tool;
        useApp<QuietApp>();
        std::string why;
        prepareFirstDisk();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(m.build(why, firstImage)) << why;
        de_init(app.get(), &wiper_de_specimen);
        before = read_file(m.disk) + read_file(m.empty);
    }
    // A test that puts an image of its own in as disk 1 makes it here (firstImage).
    virtual void prepareFirstDisk() {}
    void TearDown() override {
        if (!IsSkipped() && built()) {
            de_done();
            if (!HasFatalFailure()) {
                EXPECT_EQ(read_file(m.disk) + read_file(m.empty), before) << "an image changed";
            }
        }
        WidgetApp::TearDown();
    }
    // The dialog's button that sends it the id.
    static FXButton* buttonFor(FXWindow* dialog, FXSelector id) {
        return find<FXButton>(dialog, [&](FXButton* b) { return b->getTarget() == dialog && b->getSelector() == id; });
    }
    static void press(FXButton* button) {
        ASSERT_NE(button, nullptr);
        button->getTarget()->handle(button, FXSEL(SEL_COMMAND, button->getSelector()), nullptr);
    }
    bool built() const { return m.scope != nullptr; }
    machine m;
    std::string firstImage;
    std::string before;
};

TEST_F(FinishDialogs, TheFinishDialogEndsWithItsOwnButtonOrThroughTheViewer) {
    for (const bool viaViewer : {false, true}) {
        SCOPED_TRACE(viaViewer ? "view disks, then close the viewer" : "its own button");
        FXWindow* owner = app->getRootWindow();
        Congratulation finish(owner);
        EXPECT_EQ(finish.getTitle(), fxqtext(190));
        EXPECT_EQ(finish.getImagePanel()->getBackColor(), WIPER_PANEL);
        bool finishHidden = false;
        FXColor viewerPanel = 0;
        ModalAnswer<Congratulation> user(app.get(), [&](Congratulation* d) {
            EXPECT_EQ(utf8(d->getViewDisksButton() ? static_cast<FXButton*>(d->getViewDisksButton())->getText() : FXWString()),
                  utf8(fxqtext(86)));
            press(buttonFor(d, viaViewer ? FXSelector(Congratulation::ID_VIEW_DISKS) : FXSelector(FXDialogBox::ID_ACCEPT)));
            return true;
        });
        ModalAnswer<DAViewer> viewerUser(app.get(), [&](DAViewer* v) {
            finishHidden = !finish.shown();
            viewerPanel = v->getPicturePanel()->getBackColor();
            EXPECT_EQ(v->getOwner(), owner) << "the viewer belongs to the finish dialog's owner";
            press(buttonFor(v, FXDialogBox::ID_ACCEPT));
            return true;
        });
        EXPECT_EQ(finish.execute(PLACEMENT_SCREEN), 1u) << "both ways accept the finish dialog";
        EXPECT_EQ(user.answered(), 1);
        EXPECT_EQ(viewerUser.answered(), viaViewer ? 1 : 0);
        if (viaViewer) {
            EXPECT_TRUE(finishHidden);
            EXPECT_EQ(viewerPanel, WIPER_PANEL);
        }
        EXPECT_FALSE(finish.shown());
    }
}

// Alt+F4 is the close box of the finish dialog (which then ends as by its close box, with 0) and of
// the viewer (which closes, and the finish dialog with it, as by its own Close).
TEST_F(FinishDialogs, AltF4IsTheCloseBoxOfTheFinishDialogAndTheViewer) {
    constexpr FXuint KEY_F4 = 0xFFC1;
    for (const bool viaViewer : {false, true}) {
        SCOPED_TRACE(viaViewer ? "the viewer" : "the finish dialog");
        Congratulation finish(app->getRootWindow());
        RawUser user(app.get());
        bool finishClosed = false, viewerClosed = false;
        ModalAnswer<Congratulation> finishUser(app.get(), [&](Congratulation* d) {
            if (viaViewer) {
                press(buttonFor(d, Congratulation::ID_VIEW_DISKS));
                return true;
            }
            user.tap(KEY_F4, 0, ALTMASK);
            finishClosed = !d->shown();
            if (!finishClosed) d->handle(nullptr, FXSEL(SEL_CLOSE, 0), nullptr);
            return true;
        });
        ModalAnswer<DAViewer> viewerUser(app.get(), [&](DAViewer* v) {
            user.tap(KEY_F4, 0, ALTMASK);
            viewerClosed = !v->shown();
            if (!viewerClosed) press(buttonFor(v, FXDialogBox::ID_ACCEPT));
            return true;
        });
        const FXuint result = finish.execute(PLACEMENT_SCREEN);
        if (viaViewer) {
            EXPECT_TRUE(viewerClosed) << "Alt+F4 left the viewer open";
            EXPECT_EQ(result, 1u);
        } else {
            EXPECT_TRUE(finishClosed) << "Alt+F4 left the finish dialog open";
            EXPECT_EQ(result, 0u);
        }
    }
}

// The map items of a view, depth first.
void mapItems(FXQContainer* container, std::vector<FXQBrowserViewItem*>& out) {
    for (FXQTerminal* child : container->getChildren()) {
        if (auto* item = dynamic_cast<FXQBrowserViewItem*>(child)) out.push_back(item);
        if (auto* inner = dynamic_cast<FXQContainer*>(child)) mapItems(inner, out);
    }
}

// A viewer that notes each range its clicks open, then opens the editor as the wiper does.
class NotingViewer : public DAViewer {
public:
    using DAViewer::DAViewer;
    std::vector<viewer_range> opened;

protected:
    void runEditor(const viewer_range& range) override {
        opened.push_back(range);
        DAViewer::runEditor(range);
    }
};

TEST_F(FinishDialogs, AClickOpensTheReadOnlyEditorOverExactlyThatDiskOrPartition) {
    // sfdisk's own account of the partitioned disk: every partition but the extended container.
    std::set<std::pair<uint64_t, uint64_t>> partitions;
    for (const sfdisk_partition& p : sfdisk_partitions(m.disk))
        if (p.type != 0x5) partitions.insert({p.start, p.size});
    ASSERT_EQ(partitions.size(), 4u);
    const da_operation_start_hook_fn installed = da_get_operation_start_hook();

    NotingViewer viewer(app->getRootWindow());
    std::vector<std::pair<uint64_t, uint64_t>> clicked; // the holders clicked, as the document gives them
    struct EditorSeen {
        bool viewerHidden = false, hooksAway = false, readOnly = false;
    };
    std::vector<EditorSeen> editors;
    ModalAnswer<wiper_de_window> editorUser(app.get(), [&](wiper_de_window* editor) {
        editors.push_back({!viewer.shown(), da_get_operation_start_hook() != installed, !de_may_modify()});
        EXPECT_TRUE(editor->startsInHexView());
        editor->handle(nullptr, FXSEL(SEL_CLOSE, 0), nullptr);
        return true;
    });
    size_t disksClicked = 0, partitionsClicked = 0;
    bool others = false;
    ModalAnswer<DAViewer> user(app.get(), [&](DAViewer* v) {
        std::vector<FXQBrowserViewItem*> items;
        for (FXuint i = 0; i < v->getDiskMap()->getNumLines(); ++i) mapItems(v->getDiskMap()->getLine(i), items);
        if (items.empty()) return false; // the map fills in at its first layout
        // Every disk and every partition once, each a click of the user's.
        for (FXQBrowserViewItem* item : items) {
            auto* da = dynamic_cast<const FXQDaBrowserItem*>(item->getBrowserItem());
            if (!da) continue;
            const int kind = da->getKind();
            if (kind == DAITEM_DISK) ++disksClicked;
            else if (kind == DAITEM_PRIMARY || kind == DAITEM_LOGICAL) ++partitionsClicked;
            else continue;
            const size_t before = viewer.opened.size();
            v->handle(v->getDiskMap(), FXSEL(SEL_CLICKED, DAViewer::ID_DISK_MAP), item);
            EXPECT_EQ(viewer.opened.size(), before + 1);
            EXPECT_TRUE(v->shown()) << "the viewer is back after the editor";
        }
        // A partition table has no range of its own: nothing opens.
        for (FXQBrowserViewItem* item : items) {
            auto* da = dynamic_cast<const FXQDaBrowserItem*>(item->getBrowserItem());
            if (!da || da->getKind() != DAITEM_EXTENDED) continue;
            const size_t before = viewer.opened.size();
            v->handle(v->getDiskMap(), FXSEL(SEL_CLICKED, DAViewer::ID_DISK_MAP), item);
            others = others || viewer.opened.size() != before;
        }
        press(buttonFor(v, FXDialogBox::ID_ACCEPT));
        return true;
    });
    viewer.execute(PLACEMENT_SCREEN);
    ASSERT_EQ(user.answered(), 1);
    EXPECT_EQ(disksClicked, 2u);
    EXPECT_EQ(partitionsClicked, partitions.size());
    EXPECT_FALSE(others);
    ASSERT_EQ(editors.size(), disksClicked + partitionsClicked) << "each click opened an editor of its own";
    for (const EditorSeen& e : editors) {
        EXPECT_TRUE(e.viewerHidden);
        EXPECT_TRUE(e.hooksAway) << "the editor's engine work does not reach the run's progress";
        EXPECT_TRUE(e.readOnly);
    }
    EXPECT_EQ(da_get_operation_start_hook(), installed) << "the hooks are back";
    // The ranges: each disk whole (sectors 0 to its last), each partition exactly sfdisk's.
    std::multiset<uint64_t> diskSizes;
    std::set<std::pair<uint64_t, uint64_t>> opened;
    for (const viewer_range& r : viewer.opened) {
        if (r.first == 0) diskSizes.insert(r.count);
        else opened.insert({r.first, r.count});
    }
    EXPECT_EQ(diskSizes, (std::multiset<uint64_t>{DISK_SECTORS, uint64_t(4 << 20) / 512}));
    EXPECT_EQ(opened, partitions);
}

// A key as the viewer gets it while it has the keyboard.
void finish_key(FXWindow* to, FXuint code, FXuint state = 0) {
    FXEvent ev;
    ev.code = FXint(code);
    ev.state = state;
    if (code < 0x100) ev.text = FXWString(std::u16string(1, char16_t(code)).c_str());
    to->handle(nullptr, FXSEL(SEL_KEYPRESS, 0), &ev);
    to->handle(nullptr, FXSEL(SEL_KEYRELEASE, 0), &ev);
}

// On the map's current tile Return, Enter and Space open the editor as a click does; Return does
// not press the viewer's Close button.
TEST_F(FinishDialogs, ReturnOrSpaceOnATileOpensTheEditor) {
    constexpr FXuint RETURN = 0xFF0D, KP_ENTER = 0xFF8D, SPACE = 0x20, RIGHT = 0xFF53;
    NotingViewer viewer(app->getRootWindow());
    ModalAnswer<wiper_de_window> editorUser(app.get(), [&](wiper_de_window* editor) {
        editor->handle(nullptr, FXSEL(SEL_CLOSE, 0), nullptr);
        return true;
    });
    bool stillRunning = true;
    std::string title, text;
    ModalAnswer<DAViewer> user(app.get(), [&](DAViewer* v) {
        FXQDaGraphView* map = v->getDiskMap();
        if (map->getNumLines() == 0) return false; // the map fills in at its first layout
        title = utf8(v->getTitle());
        if (auto* view = find<FXQTextView>(v)) text = utf8(view->getText());
        map->setFocus();
        finish_key(v, RIGHT); // a tile chosen by keys
        if (!map->getCurrentItem()) return true;
        for (FXuint code : {RETURN, KP_ENTER, SPACE}) {
            finish_key(v, code);
            stillRunning = stillRunning && app->isModalRunning(v) && v->shown();
        }
        finish_key(v, SPACE, CONTROLMASK); // not a plain Space: nothing opens
        press(buttonFor(v, FXDialogBox::ID_ACCEPT));
        return true;
    });
    viewer.execute(PLACEMENT_SCREEN);
    ASSERT_EQ(user.answered(), 1);
    EXPECT_EQ(viewer.opened.size(), 3u) << "Return, Enter and Space each opened the editor";
    EXPECT_EQ(editorUser.answered(), 3);
    EXPECT_TRUE(stillRunning) << "the viewer stayed open behind the editors";
    // Its own words: titled as the button that opens it, telling that a tile opens the editor.
    EXPECT_EQ(title, utf8(fxqtext(86)));
    EXPECT_NE(text.find("sector editor"), std::string::npos) << text;
}

// Disk 1 is claimed whole by what this program does not lay out: a GUID partition table, or a LUKS
// container labelled SECRET (libblkid's name); the viewer runs on the memory display in the mode of the parameter.
struct ClaimedDiskCase {
    const char* name;
    const char* tool;
    const char* make; // a shell command making $IMG
    const char* held; // what the tile's tip names of what the disk holds, with its own size or label
};
const ClaimedDiskCase claimedDiskCases[] = {
    {"gpt", "sfdisk", "truncate -s 8M \"$IMG\" && printf 'label: gpt\\nstart=2048,size=4096\\n' | sfdisk -q \"$IMG\"",
     "partition 1 (2 MB): no file system found"},
    {"luks", "cryptsetup",
     "head -c 32 /dev/urandom > \"$IMG.key\" && truncate -s 16M \"$IMG\" && cryptsetup luksFormat --batch-mode "
     "--type luks2 --pbkdf pbkdf2 --pbkdf-force-iterations 1000 --label SECRET --key-file \"$IMG.key\" \"$IMG\" >/dev/null 2>&1",
     "LUKS encrypted volume \u201cSECRET\u201d"},
};

void PrintTo(const ClaimedDiskCase& c, std::ostream* os) {
    *os << c.name;
}

class ViewerWords : public FinishDialogs,
                    public ::testing::WithParamInterface<std::tuple<const char*, ClaimedDiskCase>> {
protected:
    std::string mode() const override { return std::get<0>(GetParam()); }
    void prepareFirstDisk() override {
        const ClaimedDiskCase& c = std::get<1>(GetParam());
        if (!have_tool(c.tool)) GTEST_SKIP() << "needs " << c.tool;
        firstImage = m.dir / (std::string(c.name) + ".img");
        ASSERT_EQ(run_command("IMG=" + shell_quote(firstImage) + "; " + c.make), 0);
    }
};

// The viewer offers no ticks: the area that stands for a claimed disk says what the view shows of
// it, whole on its tile in every mode, and nothing of a tick (its words were cut off at "a tick wipes
// the w..." and spoke of ticks the view does not have). The wizard's own list keeps the tick's words.
TEST_P(ViewerWords, AClaimedDiskIsNamedWithoutTicksAndWhole) {
    std::string line1, line2, tip, checkable;
    ModalAnswer<DAViewer> user(app.get(), [&](DAViewer* v) {
        FXQDaGraphView* map = v->getDiskMap();
        if (map->getNumLines() == 0) return false; // the map fills in at its first layout
        std::vector<FXQBrowserViewItem*> items;
        mapItems(map->getLine(0), items);
        for (FXQBrowserViewItem* item : items) {
            auto* tile = dynamic_cast<FXQDaGraphHolderItem*>(item);
            if (!tile) continue;
            FXWString a, b;
            tile->textLines(map->getFont(), tile->getWidth(), a, b);
            line1 = utf8(a), line2 = utf8(b), tip = utf8(tile->getTipText());
            // The same area in a document that offers ticks.
            FXQDaBrowser ticks(app.get(), nullptr, 0);
            ticks.setSelectMode(FXQBrowser::SELECT_CHECKS);
            checkable = utf8(ticks.getItemName(tile->getBrowserItem()));
        }
        shoot(std::string("viewer-") + std::get<1>(GetParam()).name + "-" + mode() + ".png");
        press(buttonFor(v, FXDialogBox::ID_ACCEPT));
        return true;
    });
    DAViewer viewer(app->getRootWindow());
    viewer.execute(PLACEMENT_SCREEN);
    ASSERT_EQ(user.answered(), 1);
    ASSERT_FALSE(line1.empty()) << "no tile for the claimed disk";
    // A labelled volume shows its label above, its name after its size.
    const std::string named = line1.find("shown as one area") != std::string::npos ? line1 : line2;
    for (const std::string& line : {line1, line2}) {
        EXPECT_EQ(line.find("tick"), std::string::npos) << line;
        EXPECT_EQ(line.find("..."), std::string::npos) << "cut off: " << line;
    }
    EXPECT_EQ(tip.find("tick"), std::string::npos) << tip;
    // Whole: the name's last words are on the tile.
    ASSERT_GE(named.size(), 19u) << named;
    EXPECT_EQ(named.substr(named.size() - 19), "(shown as one area)") << named;
    EXPECT_NE(checkable.find("a tick wipes the whole disk"), std::string::npos) << checkable;
    EXPECT_NE(tip.find(std::get<1>(GetParam()).held), std::string::npos) << tip;
}

INSTANTIATE_TEST_SUITE_P(Modes, ViewerWords,
                         ::testing::Combine(::testing::Values("640x480x8", "800x600x32"),
                                            ::testing::ValuesIn(claimedDiskCases)),
                         [](const auto& info) {
                             std::string name = std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                             for (char& ch : name)
                                 if (ch == 'x') ch = '_';
                             return name;
                         });

// The viewer over a disk 1 of the test's own, made by a shell command ($IMG the image).
class ViewerOverImage : public FinishDialogs {
protected:
    virtual const char* makeImage() const = 0;
    void prepareFirstDisk() override {
        for (const char* tool : {"mkfs.btrfs", "blkid"})
            if (!have_tool(tool)) GTEST_SKIP() << "needs " << tool;
        firstImage = m.dir / "own.img";
        ASSERT_EQ(run_command("IMG=" + shell_quote(firstImage) + "; " + makeImage()), 0);
    }
    // The texts of disk 1's tiles in the viewer, line by line, with a screenshot of it.
    std::vector<std::string> viewerTiles(const std::string& shot) {
        std::vector<std::string> tiles;
        ModalAnswer<DAViewer> user(app.get(), [&](DAViewer* v) {
            FXQDaGraphView* map = v->getDiskMap();
            if (map->getNumLines() == 0) return false; // the map fills in at its first layout
            std::vector<FXQBrowserViewItem*> items;
            mapItems(map->getLine(0), items);
            for (FXQBrowserViewItem* item : items)
                if (auto* tile = dynamic_cast<FXQDaGraphHolderItem*>(item)) {
                    FXWString a, b;
                    tile->textLines(map->getFont(), tile->getWidth(), a, b);
                    tiles.push_back(utf8(a) + " | " + utf8(b) + " | " + utf8(tile->getTipText()) + " | " +
                                    utf8(v->getDocument()->getItemName(tile->getBrowserItem())));
                }
            shoot(shot);
            press(buttonFor(v, FXDialogBox::ID_ACCEPT));
            return true;
        });
        DAViewer viewer(app->getRootWindow());
        viewer.execute(PLACEMENT_SCREEN);
        EXPECT_EQ(user.answered(), 1);
        return tiles;
    }
    static std::string joined(const std::vector<std::string>& tiles) {
        std::string all;
        for (const std::string& t : tiles) all += t + "\n";
        return all;
    }
};

// Disk 1 holds a btrfs volume "LIVE" made on the whole disk and a partition made after it, beside
// it: the volume's sectors outside the partition are its own area. A run wipes that area; the
// viewer after it shows the disk as it now is (libblkid finds no btrfs there any more).
class ViewerAfterRun : public ViewerOverImage {
protected:
    const char* makeImage() const override {
        return "truncate -s 40M \"$IMG\" && mkfs.btrfs -q -f --mixed -b 32M -L LIVE \"$IMG\" >/dev/null 2>&1 && "
               "printf 'label: dos\\nstart=67584,size=12288,type=83\\n' | sfdisk -q --wipe never \"$IMG\"";
    }
};

// Disk 1's partition holds a btrfs volume "BT", which the engine does not lay out: the map names it
// by what libblkid finds there, with its label, not as a partition without a file system.
class ViewerFoundVolume : public ViewerOverImage {
protected:
    const char* makeImage() const override {
        return "truncate -s 40M \"$IMG\" && printf 'label: dos\\nstart=2048,size=67584,type=83\\n' | sfdisk -q "
               "\"$IMG\" && truncate -s 33M \"$IMG.part\" && mkfs.btrfs -q -f --mixed -L BT \"$IMG.part\" "
               ">/dev/null 2>&1 && dd if=\"$IMG.part\" of=\"$IMG\" bs=512 seek=2048 conv=notrunc,sparse status=none";
    }
};

TEST_F(ViewerFoundVolume, APartitionIsNamedByTheVolumeLibblkidFindsInIt) {
    const std::string tiles = joined(viewerTiles("viewer-found-volume.png"));
    EXPECT_NE(tiles.find("BT | "), std::string::npos) << "the volume's label above:\n" << tiles;
    EXPECT_NE(tiles.find("Btrfs volume in a partition of type Linux"), std::string::npos) << tiles;
    EXPECT_EQ(tiles.find(utf8(fxqtext(514))), std::string::npos) << "no file system:\n" << tiles;
}

TEST_F(ViewerAfterRun, TheViewerAfterARunShowsTheDisksAsTheyAreNow) {
    ASSERT_NE(command_output("blkid -p -o value -s TYPE " + shell_quote(firstImage)).find("btrfs"), std::string::npos);
    const std::string before_run = joined(viewerTiles("viewer-before-run.png"));
    ASSERT_NE(before_run.find("LIVE"), std::string::npos) << before_run;

    // The run, as the wizard queues it: the volume's area beside the table, wiped with zeros.
    da_done();
    da_init(DA_INIT_JOURNAL);
    da_execute(DA_PUSH, DA_NO_JOURNAL);
    da_execute(DA_NO_JOURNAL, 1);
    da_execute(DA_DISK_NUMBER, 1);
    wipe_choice area{5, uint32_t(da_query(DA_DISK_ID)), 0, 0, 0};
    da_execute(DA_SELECT_AT_SECTOR, 128); // btrfs's superblock, 64 KiB in
    const bool volume = da_query(DA_HOLDER_CLAIM) == DISK_CLAIM_FOREIGN;
    area.first_sector = da_query(DA_START_SECTOR);
    da_execute(DA_POP, DA_NO_JOURNAL);
    ASSERT_TRUE(volume) << "sector 128 lies in the volume's area";
    const std::string zeros = "[Zeros]\r\nwrite = 0\r\n";
    WProgramRandom random;
    WContainer container;
    ASSERT_TRUE(container.parse(zeros.data(), zeros.size(), &random));
    ASSERT_TRUE(queueWipeOperations({area}, container.findAlgorithm(1), after_wipe::nothing));
    da_commit();
    ASSERT_EQ(da_query(DA_LAST_ERROR), 0u);
    // The oracle: libblkid finds no btrfs on the disk any more.
    ASSERT_EQ(command_output("blkid -p -o value -s TYPE " + shell_quote(firstImage)).find("btrfs"), std::string::npos);

    const std::string after_run = joined(viewerTiles("viewer-after-run.png"));
    EXPECT_EQ(after_run.find("LIVE"), std::string::npos) << after_run;
    EXPECT_EQ(after_run.find("Btrfs"), std::string::npos) << after_run;
    EXPECT_NE(after_run.find(utf8(fxqtext(1441))), std::string::npos) << "the volume's sectors are free:\n" << after_run;
}

} // namespace

namespace {

// A console whose keys were typed before anything reads them: they wait, as bytes wait on a real
// console while the program is busy, until the loop takes them.
class TypedAheadKeys : public GrKeyboardDevice {
public:
    static inline std::deque<GrEvent> keys;
    int consoleDescriptor() const override { return -1; }
    bool byteReady() override { return !keys.empty(); }
    bool readKey(GrEvent& event) override {
        if (keys.empty()) return false;
        event = keys.front();
        keys.pop_front();
        return true;
    }
    int32_t modifierState() const override { return 0; }
    void refreshLeds() override {}
    void close() override {}
    void restoreFromSignal() override {}
};

class FinishDialogKeys : public WidgetApp {
protected:
    void SetUp() override {
        WidgetApp::SetUp();
        app->destroy();
        app->closeDisplay();
        app.reset();
        GrInputHooks hooks;
        hooks.openKeyboard = [] { return static_cast<GrKeyboardDevice*>(new TypedAheadKeys); };
        GrSetInputHooks(hooks);
        app = std::make_unique<FXQuorvelApp>(w("widget test"), w("wiper"));
        ASSERT_TRUE(app->openDisplay());
        app->create();
    }
    void TearDown() override {
        TypedAheadKeys::keys.clear();
        WidgetApp::TearDown();
        GrSetInputHooks(GrInputHooks{});
    }
    static void typeAhead(int32_t keysym, int32_t text) {
        for (int32_t code : {int32_t(GrEventKeyPress), int32_t(GrEventKeyRelease)}) {
            GrEvent key;
            key.code = code;
            key.keysym = keysym;
            key.textCount = text ? 1 : 0;
            key.text1 = text;
            TypedAheadKeys::keys.push_back(key);
        }
    }
};

} // namespace

// A Return (or a space, or Escape) typed as the run ends, before the finish dialog is there, is no
// answer to it: the dialog stays until the user answers it, so the disks can still be viewed.
TEST_F(FinishDialogKeys, KeysTypedBeforeTheFinishDialogAppearsDoNotAnswerIt) {
    const struct {
        const char* what;
        int32_t keysym, text;
    } cases[] = {{"Return", 0xFF0D, 13}, {"space", ' ', ' '}, {"Escape", 0xFF1B, 27}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        typeAhead(c.keysym, c.text);
        Congratulation finish(app->getRootWindow());
        bool seen = false;
        ModalAnswer<Congratulation> user(app.get(), [&](Congratulation* d) {
            // The user answers once the keys typed before are taken.
            if (!TypedAheadKeys::keys.empty()) return false;
            seen = true;
            d->handle(d, FXSEL(SEL_COMMAND, FXDialogBox::ID_CANCEL), nullptr);
            return true;
        });
        EXPECT_EQ(finish.execute(PLACEMENT_SCREEN), 0u) << "answered by a key typed before it appeared";
        EXPECT_TRUE(seen);
        EXPECT_TRUE(TypedAheadKeys::keys.empty());
    }
}
