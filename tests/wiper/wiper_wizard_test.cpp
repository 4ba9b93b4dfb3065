// The wipe wizard in the process over sfdisk-made images: the pages in their order for the
// choices made on the disk page, the engine commands queued on entering the summary compared with
// what `da-driver wipe` queues for the same choice, one group after Back and Next again, nothing
// written to any image by the wizard, and a holder the engine cannot select as chosen refused.
#include "disks/engine/area_words.h"
#include "disks/engine/schedule_text.h"
#include "disks/engine/user_operation.h"
#include "disks/partition_types.h"
#include "files/formatting.h"
#include "files/posix_dir.h"
#include "gr/display.h"
#include "gr/event_wait.h"
#include "tests/support/latch.h"
#include "tests/support/image_area.h"
#include "tests/support/loop_device.h"
#include "tests/support/watchdog.h"
#include "tests/widgets/app_fixture.h"
#include "tests/widgets/da_machine.h"
#include "tests/widgets/modal_answer.h"
#include "tests/widgets/raw_user.h"
#include "tests/widgets/run_user.h"
#include "toolkit/FXButton.h"
#include "toolkit/FXComposite.h"
#include "toolkit/FXEvent.h"
#include "toolkit/FXIcon.h"
#include "toolkit/FXRadioButton.h"
#include "toolkit/FXRootWindow.h"
#include "widgets/FXQDaApp.h"
#include "widgets/FXQDaBrowser.h"
#include "widgets/FXQDaPendingDialog.h"
#include "widgets/FXQFileBrowser.h"
#include "widgets/FXQMessageBox.h"
#include "widgets/FXQTextView.h"
#include "widgets/FXQWizardDialog.h"
#include "widgets/FXQWizardItem.h"
#include "widgets/FXQWizardPage.h"
#include "widgets/FXQWizardSubitem.h"
#include "widgets/fxqtext.h"
#include "wipe/w_container.h"
#include "wipe/wipe_run_report.h"
#include "wiper/AlgorithmList.h"
#include "wiper/Congratulation.h"
#include "wiper/FXWiperWizard.h"
#include "wiper/WiperAlgorithmEditor.h"
#include "wiper/wiper_algorithms.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace {

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const std::string algorithmFile = std::string(WIPER_SOURCE_DIR) + "/resources/algoritm.ini";

// The engine's journal as the summary shows it, one line each.
std::vector<std::string> journalLines() {
    std::vector<std::string> lines;
    for (const FXWString& step : buildScheduleText(0, false)) lines.push_back(utf8(step));
    return lines;
}

// Decodes one JSON string value (the driver's escapes: \" \\ \n \t \uXXXX).
std::string jsonString(const std::string& s, size_t& i) {
    std::string out;
    for (++i; i < s.size() && s[i] != '"'; ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        const char e = s[++i];
        if (e == 'n') out += '\n';
        else if (e == 't') out += '\t';
        else if (e == 'u') {
            const unsigned code = unsigned(std::stoul(s.substr(i + 1, 4), nullptr, 16));
            i += 4;
            if (code < 0x80) out += char(code);
            else if (code < 0x800) out += char(0xC0 | (code >> 6)), out += char(0x80 | (code & 0x3F));
            else
                out += char(0xE0 | (code >> 12)), out += char(0x80 | ((code >> 6) & 0x3F)),
                    out += char(0x80 | (code & 0x3F));
        } else out += e;
    }
    return out;
}

// The schedule `da-driver wipe` prints for the choice, run over a copy of the machine's images
// (the driver goes on to carry the wipe out; the copy takes it).
std::vector<std::string> driverSchedule(const machine& m, const std::string& arguments) {
    const std::string root = m.dir / "copy-root", disk = m.dir / "copy-disk.img", empty = m.dir / "copy-empty.img";
    run_command("rm -rf " + shell_quote(root));
    run_command("cp " + shell_quote(m.disk) + " " + shell_quote(disk) + " && cp " + shell_quote(m.empty) + " " +
                shell_quote(empty));
    EXPECT_TRUE(make_sysroot(root, plain_entry(disk) + " " + plain_entry(empty)));
    std::istringstream out(run_da_driver(root, "wipe --algorithms " + shell_quote(algorithmFile) + " --algorithm 1 " +
                                                   arguments + " </dev/null 2>/dev/null"));
    std::vector<std::string> lines;
    const std::string key = "{\"schedule\":\"";
    for (std::string line; std::getline(out, line);) {
        if (line.rfind(key, 0) != 0) continue;
        size_t i = key.size() - 1;
        lines.push_back(jsonString(line, i));
    }
    return lines;
}

class WiperWizard : public WidgetApp {
protected:
    void SetUp() override {
        WidgetApp::SetUp();
        if (const char* tool = da_machine_missing_tool()) GTEST_SKIP() << "needs " << tool;
        std::string why;
        ASSERT_TRUE(m.build(why, firstImage)) << why;
        da_execute(DA_PUSH, DA_NO_JOURNAL); // the journal starts empty, as in the program
        da_execute(DA_POP, DA_NO_JOURNAL);
        const std::string text = fileBytes(algorithmFile);
        ASSERT_TRUE(algorithms.parse(text.data(), text.size(), nullptr));
        before = fileBytes(m.disk) + fileBytes(m.empty);
        createApp();
        wizard = new FXWiperWizard(app.get(), &algorithms);
        wizard->create();
        wizard->show();
    }
    void TearDown() override {
        if (wizard) {
            wizard->destroy();
            delete wizard;
        }
        if (!HasFatalFailure() && !IsSkipped()) {
            EXPECT_EQ(fileBytes(m.disk) + fileBytes(m.empty), before) << "the wizard wrote to an image";
        }
        WidgetApp::TearDown();
    }
    // The application the wizard runs in, created (its hooks installed).
    virtual void createApp() { app->create(); }
    void press(FXint id) { wizard->handle(wizard, FXSEL(SEL_COMMAND, id), nullptr); }
    // The welcome page left, the first partition of disk 1 ticked, its after-wipe page shown.
    void toAfterWipePage() {
        next();
        auto partition = holderAt(2048);
        ASSERT_TRUE(partition);
        tick(partition.get());
        next();
        ASSERT_EQ(wizard->getCurrentPage(), FXWiperWizard::PAGE_AFTER_WIPE);
    }
    void next() { press(FXQWizardDialog::ID_NEXT); }
    void back() { press(FXQWizardDialog::ID_BACK); }
    // The disk item of the engine's disk number n (1 the partitioned one, 2 the empty one).
    std::unique_ptr<FXQBrowserItem> disk(int n) {
        std::unique_ptr<FXQBrowser::iterator> it(wizard->getDiskBrowser()->createIterator(nullptr));
        for (int i = 1; it->isValid(); it->next(), ++i)
            if (i == n) return std::unique_ptr<FXQBrowserItem>(it->getItem()->copy());
        return nullptr;
    }
    // The disk page shows disk 1 as one area named `name` (with `label`, unless null) that claims
    // the disk: ticking it ticks the whole disk, the one choice, and the wizard goes on to the
    // algorithms.
    void expectOneAreaClaimingDisk1(const char* name, const char* label) {
        next();
        FXQDaBrowser* browser = wizard->getDiskBrowser();
        auto d = disk(1);
        ASSERT_TRUE(d);
        std::vector<std::unique_ptr<FXQBrowserItem>> areas;
        std::unique_ptr<FXQBrowser::iterator> it(browser->createIterator(d.get()));
        for (; it->isValid(); it->next())
            areas.emplace_back(it->getItem()->copy());
        ASSERT_EQ(areas.size(), 1u) << "one area, nothing free";
        auto* area = dynamic_cast<FXQDaHolder*>(areas[0].get());
        ASSERT_TRUE(area);
        area->load();
        EXPECT_TRUE(area->claimsDisk());
        FXWString text;
        area->getText(0, text);
        EXPECT_EQ(utf8(text), name);
        if (label) {
            area->getText(DACOL_LABEL, text);
            EXPECT_EQ(utf8(text), label);
        }
        tick(area);
        EXPECT_EQ(browser->diskCheckKind(d.get()), FXQDaBrowser::DISK_CHECKED_WHOLE)
            << "the area is not wiped alone: the disk goes whole";
        int disks = 0;
        for (const wipe_choice& c : wizard->checkedChoices())
            disks += c.kind == DAITEM_DISK;
        EXPECT_EQ(disks, 1);
        EXPECT_EQ(wizard->getNextPage(FXWiperWizard::PAGE_DISKS), FXWiperWizard::PAGE_ALGORITHM);
    }
    // From the disk page with disk 1 ticked: the first algorithm, the summary's lines (and a
    // screenshot of the disk page and the summary under WIPER_TEST_SHOTS, to look at).
    std::vector<std::string> summaryLines(const std::string& shot) {
        shoot("disks-" + shot);
        next();
        EXPECT_EQ(wizard->getCurrentPage(), FXWiperWizard::PAGE_ALGORITHM);
        wizard->setSelectedAlgorithm(0);
        next();
        EXPECT_EQ(wizard->getCurrentPage(), FXWiperWizard::PAGE_SUMMARY);
        shoot(shot);
        return journalLines();
    }
    // The holder of disk 1 that starts at the sector (looking into the extended item too); free
    // space may start up to a track later, where the engine's alignment puts it.
    static constexpr uint64_t TRACK = 63;
    std::unique_ptr<FXQBrowserItem> holderAt(uint64_t sector) {
        auto d = disk(1);
        std::vector<std::unique_ptr<FXQBrowserItem>> folders;
        folders.push_back(std::move(d));
        for (size_t f = 0; f < folders.size(); ++f) {
            std::unique_ptr<FXQBrowser::iterator> it(wizard->getDiskBrowser()->createIterator(folders[f].get()));
            for (; it->isValid(); it->next()) {
                const FXQBrowserItem* item = it->getItem();
                if (auto* h = dynamic_cast<const FXQDaHolder*>(item); h && h->getFirstSector() >= sector &&
                                                                      h->getFirstSector() < sector + TRACK)
                    return std::unique_ptr<FXQBrowserItem>(item->copy());
                if (static_cast<const FXQDaBrowserItem*>(item)->getKind() == DAITEM_EXTENDED)
                    folders.push_back(std::unique_ptr<FXQBrowserItem>(item->copy()));
            }
        }
        return nullptr;
    }
    void tick(const FXQBrowserItem* item) { wizard->getDiskBrowser()->toggleCheck(item, 0, TRUE); }
    // Ticks the item and answers the message box that comes, if one does; answers its text.
    std::string tickAndReadRefusal(const FXQBrowserItem* item) {
        std::string text;
        ModalAnswer<FXQMessageBox> answer(app.get(), [&](FXQMessageBox* box) {
            FXQTextView* view = find<FXQTextView>(box);
            text = view ? utf8(view->getText()) : std::string();
            box->handle(nullptr, FXSEL(SEL_COMMAND, 61 + MBOX_OK), nullptr);
            return true;
        });
        tick(item);
        return text;
    }

    machine m;
    std::string firstImage; // disk 1 when set: an image of the test's own instead of the machine's
    WContainer algorithms;
    std::string before;
    FXWiperWizard* wizard = nullptr;
};

// Disk 1 carries a GUID partition table with two partitions.
class WiperWizardGpt : public WiperWizard {
protected:
    void SetUp() override {
        firstImage = m.dir / "gpt.img";
        if (!have_tool("sfdisk")) GTEST_SKIP() << "needs sfdisk";
        ASSERT_TRUE(make_sfdisk_image(firstImage, 8 << 20, "label: gpt\nstart=2048,size=4096\nstart=8192,size=4096\n"));
        WiperWizard::SetUp();
    }
};

// Disk 1 is a LUKS2 container labelled SECRET, made on the whole disk: nothing the engine knows.
class WiperWizardForeign : public WiperWizard {
protected:
    void SetUp() override {
        firstImage = m.dir / "luks.img";
        if (!have_tool("cryptsetup")) GTEST_SKIP() << "needs cryptsetup";
        ASSERT_EQ(run_command("head -c 32 /dev/urandom > " + shell_quote(m.dir / "key") + " && truncate -s 16M " +
                              shell_quote(firstImage) +
                              " && cryptsetup luksFormat --batch-mode --type luks2 --pbkdf pbkdf2 "
                              "--pbkdf-force-iterations 1000 --label SECRET --key-file " +
                              shell_quote(m.dir / "key") + " " + shell_quote(firstImage) + " >/dev/null 2>&1"),
                  0);
        WiperWizard::SetUp();
    }
};

// Disk 1 holds a btrfs labelled LIVE made on the whole disk, and an MBR made since whose one
// partition took the disk's last quarter: libblkid names the volume beside the table.
class WiperWizardBesideTable : public WiperWizard {
protected:
    void SetUp() override {
        firstImage = m.dir / "beside.img";
        for (const char* tool : {"sfdisk", "mkfs.btrfs", "blkid"})
            if (!have_tool(tool)) GTEST_SKIP() << "needs " << tool;
        ASSERT_TRUE(make_btrfs_beside_table(firstImage, "LIVE", "label: dos\nstart=98304,type=83\n"));
        ASSERT_EQ(command_output("blkid -p -o value -s TYPE " + shell_quote(firstImage)), "btrfs\n");
        WiperWizard::SetUp();
    }
};

// Disk 1 is the member of a RAID set: the set's MBR in sector 0 (a valid table) and the md or
// firmware RAID metadata that tests/disks/raid_member.py writes.
class WiperWizardRaid : public WiperWizard {
protected:
    void makeMember(const char* format) {
        firstImage = m.dir / "member.img";
        for (const char* tool : {"sfdisk", "blkid"})
            if (!have_tool(tool)) GTEST_SKIP() << "needs " << tool;
        ASSERT_TRUE(make_sfdisk_image(firstImage, 16 << 20, "label: dos\nstart=2048,size=28000,type=fd\n"));
        ASSERT_EQ(run_command(python_command() + " " +
                              shell_quote(std::string(WIPER_TEST_SCRIPTS) + "/disks/raid_member.py") + " " +
                              shell_quote(firstImage) + " " + format),
                  0);
        ASSERT_NE(command_output("blkid -p -o value -s TYPE " + shell_quote(firstImage)), "");
        WiperWizard::SetUp();
    }
};
class WiperWizardMdMember : public WiperWizardRaid {
protected:
    void SetUp() override { makeMember("md0.90"); }
};
class WiperWizardFirmwareRaidMember : public WiperWizardRaid {
protected:
    void SetUp() override { makeMember("isw"); }
};

struct WipeCase {
    const char* name;
    uint64_t sector; // 0: disk 2 whole
    int after;       // the after-wipe action
    const char* driverArguments;
    bool asksAfterWipe; // page 13 comes before the algorithm page
};

const WipeCase wipeCases[] = {
    {"primary partition, formatted again", 2048, 2, "--disk 1 --at 2048 --after format", true},
    {"logical partition, deleted", 16384, 1, "--disk 1 --at 16384 --after delete", true},
    {"free space, no after-wipe action", 8192, 2, "--disk 1 --at 9000 --after format", false},
    {"empty disk whole", 0, 1, "--disk 2", false},
};

TEST_F(WiperWizard, TheSummaryQueuesWhatTheDriverQueuesOnceAcrossBackAndNext) {
    for (const WipeCase& c : wipeCases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> expected = driverSchedule(m, c.driverArguments);
        ASSERT_FALSE(expected.empty());
        // A fresh wizard each time, over the same engine.
        wizard->destroy();
        delete wizard;
        wizard = new FXWiperWizard(app.get(), &algorithms);
        wizard->create();
        wizard->show();
        EXPECT_EQ(wizard->getCurrentPage(), FXWiperWizard::PAGE_WELCOME);
        next();
        ASSERT_EQ(wizard->getCurrentPage(), FXWiperWizard::PAGE_DISKS);
        EXPECT_FALSE(wizard->getNextButton()->isEnabled()) << "nothing checked yet";
        auto item = c.sector ? holderAt(c.sector) : disk(2);
        ASSERT_TRUE(item);
        tick(item.get());
        EXPECT_TRUE(wizard->getNextButton()->isEnabled());
        next();
        if (c.asksAfterWipe) {
            ASSERT_EQ(wizard->getCurrentPage(), FXWiperWizard::PAGE_AFTER_WIPE);
            wizard->setAfterWipeAction(c.after);
            // The page's radio buttons would write their older value back on leaving: refresh them.
            wizard->notifyCurrentPage();
            next();
        } else {
            wizard->setAfterWipeAction(c.after);
        }
        ASSERT_EQ(wizard->getCurrentPage(), FXWiperWizard::PAGE_ALGORITHM);
        wizard->setSelectedAlgorithm(0);
        EXPECT_TRUE(journalLines().empty()) << "nothing queued before the summary";
        next();
        ASSERT_EQ(wizard->getCurrentPage(), FXWiperWizard::PAGE_SUMMARY);
        EXPECT_EQ(journalLines(), expected);
        back();
        EXPECT_EQ(wizard->getCurrentPage(), FXWiperWizard::PAGE_ALGORITHM);
        EXPECT_TRUE(journalLines().empty()) << "Back from the summary takes the group out";
        next();
        EXPECT_EQ(journalLines(), expected) << "exactly one group after Back and Next";
        back();
        EXPECT_TRUE(journalLines().empty());
    }
}

TEST_F(WiperWizard, AStrayReturnOnTheSummaryStartsNoWipe) {
    next();
    auto whole = disk(2);
    ASSERT_TRUE(whole);
    tick(whole.get());
    // Next clicked all the way: the button has the focus when the summary comes.
    FXButton* nextButton = wizard->getNextButton();
    nextButton->setFocus();
    next();
    ASSERT_EQ(wizard->getCurrentPage(), FXWiperWizard::PAGE_ALGORITHM);
    EXPECT_TRUE(nextButton->isDefault()) << "Return goes on through the choosing pages";
    wizard->setSelectedAlgorithm(0);
    next();
    ASSERT_EQ(wizard->getCurrentPage(), FXWiperWizard::PAGE_SUMMARY);
    // Asserted before any Return: today's Return here would start the wipe on the images.
    ASSERT_FALSE(nextButton->isDefault()) << "Next starts the wipe here: it is not the default";
    ASSERT_NE(wizard->getDefaultWidget(), nextButton);
    ASSERT_NE(wizard->getFocusWindow(), nextButton) << "nor does it keep the focus";
    // The keys are on Back, where they can be seen: a stray Return only goes back a page.
    EXPECT_EQ(wizard->getFocusWindow(), wizard->getBackButton());
    EXPECT_TRUE(nextButton->isEnabled()) << "a click still starts it";
    strokeKeyOn(wizard, KEY_Return);
    // Back on a choosing page, Return goes on again.
    EXPECT_EQ(wizard->getCurrentPage(), FXWiperWizard::PAGE_ALGORITHM);
    EXPECT_TRUE(nextButton->isDefault());
    EXPECT_EQ(wizard->getDefaultWidget(), nextButton);
}

// Alt+F4 is the wizard's close box on every page: it asks whether to leave, as the close box and
// Escape do, and the wizard goes only on yes.
TEST_F(WiperWizard, AltF4AsksWhetherToLeaveAsTheCloseBoxDoes) {
    constexpr FXuint KEY_F4 = 0xFFC1;
    next(); // the disk page
    for (const FXuint answer : {FXuint(MBOX_NO), FXuint(MBOX_YES)}) {
        SCOPED_TRACE(answer == MBOX_YES ? "yes" : "no");
        std::string asked;
        ModalAnswer<FXQMessageBox> user(app.get(), [&](FXQMessageBox* box) {
            asked = utf8(box->getTitle());
            box->handle(box, FXSEL(SEL_COMMAND, 61 + answer), nullptr);
            return true;
        });
        RawUser(app.get()).tap(KEY_F4, 0, ALTMASK);
        EXPECT_EQ(user.answered(), 1) << "Alt+F4 asked nothing";
        EXPECT_EQ(asked, utf8(fxqtext(1197)));
        EXPECT_EQ(bool(wizard->shown()), answer == MBOX_NO);
    }
}

TEST_F(WiperWizard, ASettingChangedWhileItsPageIsShownOutlivesThePage) {
    ASSERT_NO_FATAL_FAILURE(toAfterWipePage());
    const FXint shown = wizard->getAfterWipeAction();
    const FXint newer = shown == 1 ? 2 : 1;
    // Set by the program while the page's radio buttons still show the older value.
    wizard->setAfterWipeAction(newer);
    next();
    ASSERT_EQ(wizard->getCurrentPage(), FXWiperWizard::PAGE_ALGORITHM);
    EXPECT_EQ(wizard->getAfterWipeAction(), newer) << "leaving the page kept the newer value";
}

// The after-wipe page opens with the keys on the choice it holds, not on the first of the group:
// Return on a choice chooses it, so Return there must go on with the choice the page showed.
TEST_F(WiperWizard, ReturnOnTheAfterWipePageKeepsTheChoiceItShows) {
    ASSERT_NO_FATAL_FAILURE(toAfterWipePage());
    const FXint shown = wizard->getAfterWipeAction();
    auto* focus = dynamic_cast<FXRadioButton*>(wizard->getFocusWindow());
    ASSERT_NE(focus, nullptr) << "the keys are on the page's choices";
    EXPECT_TRUE(focus->getCheck()) << "the keys are on the choice the page holds";
    strokeKeyOn(wizard, KEY_Return);
    EXPECT_EQ(wizard->getCurrentPage(), FXWiperWizard::PAGE_ALGORITHM);
    EXPECT_EQ(wizard->getAfterWipeAction(), shown);
}

// The wizard in the screen modes whose pictures are looked at: the plain theme's 8 bits and the
// image theme's 32.
class WiperWizardModes : public WiperWizard, public ::testing::WithParamInterface<const char*> {
protected:
    std::string mode() const override { return GetParam(); }
};

// From "Format them again", Up twice as the display delivers it: the check goes with the focus to
// "Leave them", the page shows it so, and Return goes on with what it shows; the summary formats
// nothing. (With the focus moving alone, the check stayed on the format choice while Return took
// the focused one.)
TEST_P(WiperWizardModes, ArrowsMoveTheAfterWipeChoiceWithTheFocusAndReturnTakesWhatIsShown) {
    ASSERT_NO_FATAL_FAILURE(toAfterWipePage());
    wizard->setAfterWipeAction(int(after_wipe::format));
    wizard->notifyCurrentPage();
    std::vector<FXRadioButton*> radios;
    find<FXRadioButton>(wizard, [&](FXRadioButton* r) {
        if (r->shown()) radios.push_back(r);
        return false;
    });
    ASSERT_EQ(radios.size(), 3u);
    const auto checked =
        std::find_if(radios.begin(), radios.end(), [](FXRadioButton* r) { return r->getCheck(); });
    ASSERT_NE(checked, radios.end());
    EXPECT_EQ(utf8((*checked)->getText()), "Format them again");
    (*checked)->setFocus();
    settle();
    RawUser user(app.get());
    for (int i = 0; i < 2; ++i) {
        user.tap(KEY_Up);
        settle();
    }
    auto* focus = dynamic_cast<FXRadioButton*>(wizard->getFocusWindow());
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(utf8(focus->getText()), "Leave them");
    for (FXRadioButton* r : radios)
        EXPECT_EQ(r->getCheck(), r == focus ? 1 : 0) << utf8(r->getText()) << ": the check follows the focus";
    EXPECT_EQ(wizard->getAfterWipeAction(), int(after_wipe::nothing));
    shoot(std::string("after-wipe-arrows-") + GetParam() + ".png");
    user.tap(RUN_KEY_RETURN);
    settle();
    ASSERT_EQ(wizard->getCurrentPage(), FXWiperWizard::PAGE_ALGORITHM);
    EXPECT_EQ(wizard->getAfterWipeAction(), int(after_wipe::nothing));
    wizard->setSelectedAlgorithm(0);
    next();
    ASSERT_EQ(wizard->getCurrentPage(), FXWiperWizard::PAGE_SUMMARY);
    for (const std::string& line : journalLines())
        EXPECT_EQ(line.find("Format"), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(ScreenModes, WiperWizardModes, ::testing::Values("640x480x8", "800x600x32"));

// Every widget of every page gets an id that leads its messages back to its own item and
// subitem, and the radio buttons of one variable stand for different values.
TEST_F(WiperWizard, EveryPageWidgetIdLeadsBackToItsOwnSubitem) {
    int pages = 0;
    for (const FXQWizardPageInfo* info = wizard->getPages(); info; info = info->next, ++pages) {
        SCOPED_TRACE("page " + std::to_string(info->id));
        std::map<void*, std::map<FXint, int>> radioValues; // variable -> value -> buttons
        FXint index = 0;
        for (FXQWizardBaseItem* item = info->items; item; item = item->getNext(), ++index) {
            if (item->getKind() != WIZARD_ITEM_PLAIN) continue;
            // Numbered as the page numbers them: after the item's highest id.
            FXint highest = 0;
            for (FXQWizardBaseSubitem* s = item->getFirstSubitem(); s; s = s->getNext())
                highest = std::max(highest, s->getId());
            for (FXQWizardBaseSubitem* s = item->getFirstSubitem(); s; s = s->getNext()) {
                const FXint id = s->getId() == -1 ? ++highest : s->getId();
                const FXint widget = wizardWidgetId(index, id);
                EXPECT_LE(widget, WIZARD_WIDGET_ID_LAST) << "item " << index << " subitem " << id;
                EXPECT_EQ(wizardItemIndex(widget), index);
                EXPECT_EQ(wizardSubitemId(widget), id);
                if (dynamic_cast<FXQWizardRadio*>(s)) {
                    EXPECT_NE(s->getId(), -1) << "a radio button stands for a value of its own choosing";
                    ++radioValues[s->getData() ? s->getData() : item->getData()][id];
                }
            }
        }
        for (const auto& [variable, values] : radioValues)
            for (const auto& [value, buttons] : values) EXPECT_EQ(buttons, 1) << "value " << value;
    }
    EXPECT_GE(pages, 5);
}

TEST_F(WiperWizard, CheckMarksFollowDisksAndTheirPartitions) {
    next();
    FXQDaBrowser* browser = wizard->getDiskBrowser();
    auto first = holderAt(2048), second = holderAt(6144), d = disk(1);
    ASSERT_TRUE(first && second && d);
    tick(d.get());
    EXPECT_TRUE(browser->isChecked(first.get())) << "a disk checked brings its partitions";
    EXPECT_TRUE(browser->isChecked(second.get()));
    EXPECT_EQ(wizard->getNextPage(FXWiperWizard::PAGE_DISKS), FXWiperWizard::PAGE_ALGORITHM)
        << "a whole disk has no partition of its own to act on after the wipe";
    int disks = 0;
    for (const wipe_choice& c : wizard->checkedChoices()) disks += c.kind == DAITEM_DISK;
    EXPECT_EQ(disks, 1) << "the disk stands whole (its holders beside it are skipped by the queue)";
    EXPECT_TRUE(wizard->wholeDiskNotes().isEmpty()) << "a disk chosen whole needs no note";

    tick(first.get());
    EXPECT_FALSE(browser->isChecked(d.get())) << "unchecking one partition unchecks its disk";
    EXPECT_TRUE(browser->isChecked(second.get())) << "the other partitions stay checked";
    EXPECT_EQ(wizard->getNextPage(FXWiperWizard::PAGE_DISKS), FXWiperWizard::PAGE_AFTER_WIPE);
    for (const wipe_choice& c : wizard->checkedChoices()) EXPECT_NE(c.kind, DAITEM_DISK);

    tick(first.get());
    EXPECT_TRUE(browser->isChecked(d.get())) << "every partition checked checks the disk again";
    EXPECT_EQ(browser->diskCheckKind(d.get()), FXQDaBrowser::DISK_CHECKED_BY_HOLDERS);
    for (const wipe_choice& c : wizard->checkedChoices())
        EXPECT_NE(c.kind, DAITEM_DISK) << "a disk checked by its holders is not cleared whole";
    const std::string notes = utf8(wizard->wholeDiskNotes());
    EXPECT_NE(notes.find("disk 1 "), std::string::npos) << "the summary says all of the disk goes: " << notes;
    EXPECT_EQ(notes.find('\n'), std::string::npos) << "one note for the one disk: " << notes;
    EXPECT_EQ(wizard->getNextPage(FXWiperWizard::PAGE_DISKS), FXWiperWizard::PAGE_AFTER_WIPE);
}

// The summary's note on a disk all of whose areas are chosen one by one says what the wipe keeps of
// that disk: its partition tables and first track where it has a table (disk 1, an MBR), its first
// track alone where it has none (disk 2, empty: a note that spoke of its tables said what is not).
TEST_F(WiperWizard, TheWholeDiskNoteSpeaksOfTablesOnlyWhereTheDiskHasOne) {
    struct NoteCase {
        int disk;
        bool table;
    };
    next();
    FXQDaBrowser* browser = wizard->getDiskBrowser();
    for (const NoteCase c : {NoteCase{1, true}, NoteCase{2, false}}) {
        SCOPED_TRACE("disk " + std::to_string(c.disk));
        auto d = disk(c.disk);
        ASSERT_TRUE(d);
        std::unique_ptr<FXQBrowser::iterator> it(browser->createIterator(d.get()));
        ASSERT_TRUE(it->isValid());
        std::unique_ptr<FXQBrowserItem> area(it->getItem()->copy());
        // The whole disk, then one area out and in again: the disk stands for its areas.
        tick(d.get());
        tick(area.get());
        tick(area.get());
        ASSERT_EQ(browser->diskCheckKind(d.get()), FXQDaBrowser::DISK_CHECKED_BY_HOLDERS);
        const std::string notes = utf8(wizard->wholeDiskNotes());
        EXPECT_NE(notes.find("disk " + std::to_string(c.disk) + " "), std::string::npos) << notes;
        EXPECT_NE(notes.find("first track"), std::string::npos) << notes;
        EXPECT_EQ(notes.find("table") != std::string::npos, c.table) << notes;
        tick(d.get()); // the checked disk's tick takes it out with its areas
        ASSERT_EQ(browser->getChecked().count(), 0);
    }
}

TEST_F(WiperWizard, AHolderTheEngineCannotSelectAsChosenQueuesNothing) {
    auto item = holderAt(2048);
    ASSERT_TRUE(item);
    const auto* holder = static_cast<const FXQDaHolder*>(item.get());
    wipe_choice good{7, uint32_t(holder->getDiskId()), uint32_t(holder->getPartitionId()), 2048, 4096};
    struct Bad {
        const char* what;
        wipe_choice choice;
    };
    wipe_choice wrongStart = good, wrongSize = good, wrongPartition = good, wrongFree = good;
    wrongStart.first_sector = 2049;
    wrongSize.sectors = 4095;
    wrongPartition.partition_id += 1000;
    wrongFree = {6, good.disk_id, 0, 2048, 0}; // free space where a partition is
    const Bad bad[] = {{"first sector", wrongStart}, {"size", wrongSize}, {"partition id", wrongPartition},
                       {"free space over a partition", wrongFree}};
    WAlgorithm* algorithm = algorithms.findAlgorithm(1);
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        // After a good choice, so that the whole group must go, not only the failing tail.
        EXPECT_FALSE(queueWipeOperations({good, b.choice}, algorithm, after_wipe::remove));
        EXPECT_TRUE(journalLines().empty());
    }
    EXPECT_TRUE(queueWipeOperations({good}, algorithm, after_wipe::remove));
    EXPECT_EQ(journalLines().size(), 2u) << "one wipe and one delete";
    rollbackJournal(WIPE_JOURNAL_MARKER);
    EXPECT_TRUE(journalLines().empty());
}

// The welcome and error pages' pictures come from the resources; About opens the application's
// about box, named after the program, owned by the wizard.
TEST_F(WiperWizard, ThePicturesAndTheAboutBox) {
    for (FXIcon* icon : {wizard->getWelcomeIcon(), wizard->getAttentionIcon(), wizard->getStopIcon()}) {
        ASSERT_NE(icon, nullptr);
        EXPECT_GT(icon->getWidth(), 1) << "the picture was not read";
        EXPECT_GT(icon->getHeight(), 1);
    }
    std::string caption;
    FXWindow* owner = nullptr;
    FXCall answerer;
    answerer.function = [&] {
        FXQMessageBox* box = find<FXQMessageBox>(app->getRootWindow());
        if (!box || !app->isModalRunning(box)) {
            app->addTimeout(1, &answerer);
            return;
        }
        caption = utf8(box->getTitle());
        owner = box->getOwner();
        box->handle(nullptr, FXSEL(SEL_COMMAND, 61 + MBOX_OK), nullptr);
    };
    app->addTimeout(1, &answerer);
    press(FXQWizardDialog::ID_ABOUT);
    EXPECT_NE(caption.find("Wiper"), std::string::npos) << caption;
    EXPECT_EQ(owner, wizard);
}

// The algorithm list as the program loads it: what the user is told (naming the file) and what
// is left to choose, entry i finding the algorithm numbered i + 1.
class WiperAlgorithmList : public WidgetApp {};

TEST_F(WiperAlgorithmList, SaysWhatIsMissingOrLeftOutAndKeepsTheRest) {
    struct Case {
        const char* name;
        const char* text; // null: no file
        std::vector<const char*> said; // pieces of the note, in order
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {"no file", nullptr, {"list.ini", "not found"}, {}},
        {"a line that cannot be read", "[A]\nwrite = 0x00\n[B]\nwrite = !\n", {"list.ini", "cannot be read"}, {}},
        {"an empty pattern between two good ones", "[A]\nwrite = 0x00\n[Empty]\nwrite = random, 0\n[C]\nwrite = 0xFF\n",
         {"list.ini", "algorithm 2", "Empty", "empty pattern"}, {"A", "C"}},
        {"a verify first", "[V]\nverify = previous\n[A]\nwrite = 0x00\n", {"list.ini", "algorithm 1", "V"}, {"A"}},
        {"all well", "[A]\nwrite = 0x00\n", {}, {"A"}},
    };
    temp_dir dir;
    const std::string path = dir / "list.ini";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(path.c_str());
        if (c.text) write_file(path, c.text);
        WContainer algorithms;
        const std::string note = utf8(loadAlgorithmList(path.c_str(), algorithms));
        size_t at = 0;
        for (const char* piece : c.said) {
            at = note.find(piece, at);
            ASSERT_NE(at, std::string::npos) << piece << " in: " << note;
        }
        if (c.said.empty()) {
            EXPECT_EQ(note, "");
        }
        std::vector<std::string> kept;
        for (size_t i = 0; i < algorithms.count(); ++i) {
            WAlgorithm* a = algorithms.findAlgorithm(int(i) + 1);
            ASSERT_NE(a, nullptr);
            kept.push_back(a->name());
        }
        EXPECT_EQ(kept, c.kept);
    }
}

// Defined on the algorithm pages (random data, a fixed two-byte pattern, verify), saved to a file,
// loaded back by a second wizard and used to wipe a partition: the run succeeds, every byte of the
// partition holds the last pattern written and nothing outside it changed.
TEST_F(WiperWizard, AnAlgorithmDefinedSavedAndLoadedBackWipesAPartition) {
    using Editor = WiperAlgorithmEditor;
    // The wipe operations' own hooks, as the application installs them.
    user_operation_hooks operations;
    posix_dir files(m.dir.path());
    auto choose = [&](const char* name, FXbool missing) {
        FXQFileBrowserItem item(&files, FXWString(name), missing);
        wizard->getAlgorithmEditor()->getFileBrowser()->setCurrentItem(&item, TRUE);
    };
    Editor* editor = wizard->getAlgorithmEditor();
    wizard->setCurrentPage(FXWiperWizard::PAGE_ALGORITHM);
    wizard->setSelectedAlgorithm(FXint(algorithms.count()));
    wizard->notifyCurrentPage();
    next();
    ASSERT_EQ(wizard->getCurrentPage(), Editor::PAGE_PASS_COUNT);
    editor->passCountValue() = 3;
    wizard->notifyCurrentPage();
    next();
    const struct {
        FXint row;
        int kind;
        const char* pattern;
    } passes[] = {{0, Editor::PASS_RANDOM, nullptr}, {1, Editor::PASS_FIXED, "a5c3"}, {2, Editor::PASS_VERIFY, nullptr}};
    for (const auto& p : passes) {
        ASSERT_EQ(wizard->getCurrentPage(), Editor::PAGE_PASSES);
        editor->getPassList()->getList()->getList()->selectItem(p.row, FALSE);
        next();
        ASSERT_EQ(wizard->getCurrentPage(), Editor::PAGE_PASS_EDITOR);
        editor->passKindValue() = p.kind;
        if (p.pattern) editor->patternTextValue() = FXWString(p.pattern);
        editor->patternSizeValue() = 4;
        wizard->notifyCurrentPage();
        next();
    }
    next();
    ASSERT_EQ(wizard->getCurrentPage(), Editor::PAGE_SAVE_CHOICE);
    editor->saveChoiceValue() = 1;
    wizard->notifyCurrentPage();
    next();
    choose("three", TRUE);
    next();
    ASSERT_EQ(wizard->getCurrentPage(), FXWiperWizard::PAGE_SUMMARY);
    EXPECT_TRUE(journalLines().empty()) << "nothing was chosen to wipe in the first run";

    // The second run.
    wizard->destroy();
    delete wizard;
    wizard = new FXWiperWizard(app.get(), &algorithms);
    wizard->create();
    wizard->show();
    editor = wizard->getAlgorithmEditor();
    ASSERT_NO_FATAL_FAILURE(toAfterWipePage());
    wizard->setAfterWipeAction(0);
    wizard->notifyCurrentPage();
    next();
    ASSERT_EQ(wizard->getCurrentPage(), FXWiperWizard::PAGE_ALGORITHM);
    wizard->setSelectedAlgorithm(FXint(algorithms.count()) + 1);
    wizard->notifyCurrentPage();
    next();
    ASSERT_EQ(wizard->getCurrentPage(), Editor::PAGE_LOAD);
    choose("three.alg", FALSE);
    next();
    ASSERT_EQ(wizard->getCurrentPage(), Editor::PAGE_NAME);
    next();
    ASSERT_EQ(wizard->getCurrentPage(), FXWiperWizard::PAGE_SUMMARY);
    ASSERT_EQ(journalLines().size(), 1u) << "one partition wipe";

    wipe_run_records().clear();
    da_commit();
    const run_summary outcome = summarize_run();
    EXPECT_EQ(outcome.result, run_result::success) << "the verify pass found what was written: error " << outcome.last_error << " " << outcome.message;
    const std::string after = fileBytes(m.disk);
    const std::string old = before.substr(0, after.size());
    const size_t first = 2048 * 512, end = 6144 * 512;
    ASSERT_EQ(after.size(), DISK_SECTORS * 512);
    size_t wrong = 0;
    for (size_t i = first; i < end; ++i) wrong += uint8_t(after[i]) != ((i - first) % 2 ? 0xC3 : 0xA5);
    EXPECT_EQ(wrong, 0u) << "bytes of the partition that are not A5 C3";
    EXPECT_EQ(after.substr(0, first), old.substr(0, first)) << "the table and the gap stay";
    EXPECT_EQ(after.substr(end), old.substr(end)) << "the rest of the disk stays";
    before = after + fileBytes(m.empty); // the run, not the wizard, wrote the image
}

} // namespace

TEST_F(WiperWizardGpt, TheAreaOfAGuidPartitionTableStandsForTheWholeDisk) {
    expectOneAreaClaimingDisk1("GUID partition table (not edited here): a tick wipes the whole disk", nullptr);
    // The summary names the table and each partition it destroys.
    const std::vector<std::string> lines = summaryLines("gpt-summary.png");
    ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "Step 1 of 2: Clear the GUID partition table on disk 1, destroying its 2 partitions: "
                        "partition 1 (Linux data, no file system found, 2 MB); partition 2 (Linux data, no file "
                        "system found, 2 MB)");
}

TEST_F(WiperWizardForeign, AVolumeThisProgramDoesNotHandleIsNamedWithItsLabelAndGoesOnlyWhole) {
    expectOneAreaClaimingDisk1("LUKS encrypted volume (not handled here): a tick wipes the whole disk", "SECRET");
    // The summary names the volume it destroys, and no partition table, for there is none.
    const std::vector<std::string> lines = summaryLines("luks-summary.png");
    ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "Step 1 of 2: Destroy the LUKS encrypted volume “SECRET” (16 MB), which fills disk 1 "
                        "without a partition table");
}

// The sectors the volume holds outside the partition are its own, not free space: the disk page
// names them as that volume's, a tick takes them alone (not the whole disk, whose table stays),
// and the summary says that wiping them destroys the volume.
TEST_F(WiperWizardBesideTable, AVolumeBesideTheTableIsNamedAndItsWipeSaysItDestroysIt) {
    next();
    auto area = holderAt(1);
    ASSERT_TRUE(area);
    auto* holder = static_cast<const FXQDaHolder*>(area.get());
    holder->load();
    EXPECT_TRUE(holder->claimedBesideTable());
    EXPECT_FALSE(holder->claimsDisk());
    FXWString text;
    ASSERT_TRUE(holder->getText(DACOL_NAME, text));
    EXPECT_EQ(utf8(text), "Btrfs volume, which lies outside the partitions");
    holder->getText(DACOL_LABEL, text);
    EXPECT_EQ(utf8(text), "LIVE");
    EXPECT_EQ(holder->getFirstSector(), 1u);
    EXPECT_EQ(holder->getSizeSectors(), 98303u);
    tick(area.get());
    auto d = disk(1);
    EXPECT_NE(wizard->getDiskBrowser()->diskCheckKind(d.get()), FXQDaBrowser::DISK_CHECKED_WHOLE);
    EXPECT_EQ(wizard->getNextPage(FXWiperWizard::PAGE_DISKS), FXWiperWizard::PAGE_ALGORITHM);
    const std::vector<std::string> lines = summaryLines("beside-table-summary.png");
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_EQ(
        lines[0].rfind(
            "Step 1 of 1: Wipe the Btrfs volume “LIVE” on disk 1, which lies outside the partitions (", 0),
        0u)
        << lines[0];
    EXPECT_NE(lines[0].find(", destroying it"), std::string::npos) << lines[0];
}

// The whole disk ticked: the summary names the volume beside the partitions among what the
// clearing destroys, the cleared disk of the plan holds no area of it any more, and back on the
// disk page, the plan taken away, the volume's area is there again.
TEST_F(WiperWizardBesideTable, TheWholeDisksWipeNamesTheVolumeAndGoingBackBringsItsAreaBack) {
    next();
    auto d = disk(1);
    ASSERT_TRUE(d);
    tick(d.get());
    const std::vector<std::string> lines = summaryLines("beside-table-whole-summary.png");
    ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
    EXPECT_NE(lines[0].find(", and the Btrfs volume “LIVE”, which lies outside the partitions ("), std::string::npos)
        << lines[0];
    const auto claim_at_sector_1 = [&] {
        da_execute(DA_PUSH, DA_PUSH_MARKER);
        da_execute(DA_PUSH, DA_NO_JOURNAL);
        da_execute(DA_NO_JOURNAL, 1);
        da_execute(DA_DISK_NUMBER, 1);
        da_execute(DA_SELECT_AT_SECTOR, 1);
        const uint64_t claim = da_query(DA_HOLDER) ? da_query(DA_HOLDER_CLAIM) : 0;
        da_execute(DA_POP, DA_PUSH_MARKER);
        return claim;
    };
    EXPECT_EQ(claim_at_sector_1(), 0u) << "the cleared disk still holds the volume's area";
    back();
    back();
    ASSERT_EQ(wizard->getCurrentPage(), FXWiperWizard::PAGE_DISKS);
    EXPECT_EQ(claim_at_sector_1(), uint64_t(DISK_CLAIM_FOREIGN)) << "going back left the volume's area out";
}

// The set's table in sector 0 is valid, but the disk is not this program's to lay out: nothing of
// it is free, and it goes only whole.
TEST_F(WiperWizardMdMember, AnMdMemberWithItsSetsTableIsNamedAndGoesOnlyWhole) {
    expectOneAreaClaimingDisk1("Linux RAID member (not handled here): a tick wipes the whole disk", nullptr);
}

TEST_F(WiperWizardFirmwareRaidMember, AFirmwareRaidMemberWithItsSetsTableIsNamedAndGoesOnlyWhole) {
    expectOneAreaClaimingDisk1("Intel firmware RAID member (not handled here): a tick wipes the whole disk", nullptr);
}

TEST_F(WiperWizard, ADiskInUseIsNotTickedAndTheUserIsToldWhatUsesIt) {
    // The kernel lists the empty disk as swap.
    ASSERT_EQ(run_command("mkdir -p " + shell_quote(m.root + "/proc")), 0);
    write_file(m.root + "/proc/swaps", "Filename Type Size Used Priority\n" + m.empty + " file 4096 0 -2\n");
    next();
    auto d = disk(2);
    ASSERT_TRUE(d);
    const std::string text = tickAndReadRefusal(d.get());
    EXPECT_FALSE(wizard->getDiskBrowser()->isChecked(d.get())) << "a disk in use stays unticked";
    EXPECT_NE(text.find("the disk is used as swap"), std::string::npos) << text;
    EXPECT_TRUE(wizard->checkedChoices().empty());
}

// Disk 1 holds ext4 with and without a journal, and ext3, as mke2fs makes them today.
class WiperWizardExt4 : public WiperWizard {
protected:
    struct volume {
        uint64_t first;
        const char* mke2fs;
        const char* shown;     // the name the lists and the map give it, blkid's type
        const char* formatted; // what formatting it again makes of it, when not what it is
    };
    static constexpr uint64_t SIZE = 32768;
    const volume volumes[3] = {
        {2048, "-t ext4", "ext4", "ext3"},
        {2048 + SIZE, "-t ext4 -O ^has_journal", "ext4", "ext2"},
        {2048 + 2 * SIZE, "-t ext3", "ext3", nullptr},
    };
    void SetUp() override {
        for (const char* tool : {"sfdisk", "mke2fs", "blkid"})
            if (!have_tool(tool)) GTEST_SKIP() << "needs " << tool;
        firstImage = m.dir / "ext.img";
        std::string layout = "label: dos\n";
        for (const volume& v : volumes)
            layout += "start=" + std::to_string(v.first) + ",size=" + std::to_string(SIZE) + ",type=83\n";
        ASSERT_TRUE(make_sfdisk_image(firstImage, (2048 + 3 * SIZE) * 512, layout));
        for (const volume& v : volumes) {
            ASSERT_EQ(run_command(std::string("mke2fs -q -F ") + v.mke2fs + " -E offset=" + std::to_string(v.first * 512) +
                                  " " + shell_quote(firstImage) + " " + std::to_string(SIZE / 2) + "k >/dev/null 2>&1"),
                      0);
            ASSERT_EQ(command_output("blkid -p -s TYPE -o value --offset " + std::to_string(v.first * 512) + " " +
                                     shell_quote(firstImage) + " 2>/dev/null"),
                      std::string(v.shown) + "\n");
        }
        WiperWizard::SetUp();
    }
};

// ext4 is named ext4 in the lists and on the map (as blkid names it), though the engine's kind for
// it is ext3 or ext2; when wiped partitions are formatted again, the summary says that an ext4
// partition gets the file system this program writes instead, and only then.
TEST_F(WiperWizardExt4, Ext4IsNamedSoAndTheSummarySaysWhatFormattingAgainMakesOfIt) {
    next();
    for (const volume& v : volumes) {
        SCOPED_TRACE(v.first);
        auto item = holderAt(v.first);
        ASSERT_TRUE(item);
        auto* holder = static_cast<const FXQDaHolder*>(item.get());
        holder->load();
        for (int column : {int(DACOL_NAME), int(DACOL_FS_NAME)}) {
            FXWString text;
            ASSERT_TRUE(holder->getText(column, text));
            EXPECT_EQ(utf8(text), v.shown) << "column " << column;
        }
        tick(item.get());
    }
    next();
    ASSERT_EQ(wizard->getCurrentPage(), FXWiperWizard::PAGE_AFTER_WIPE);
    wizard->setAfterWipeAction(int(after_wipe::format));
    wizard->notifyCurrentPage();
    next();
    wizard->setSelectedAlgorithm(0);
    next();
    ASSERT_EQ(wizard->getCurrentPage(), FXWiperWizard::PAGE_SUMMARY);
    const std::string notes = utf8(wizard->ext4FormatNotes());
    for (const volume& v : volumes) {
        SCOPED_TRACE(v.first);
        const std::string sector = "sector " + std::to_string(v.first) + " on disk 1";
        const size_t at = notes.find(sector);
        if (!v.formatted) {
            EXPECT_EQ(at, std::string::npos) << notes;
            continue;
        }
        ASSERT_NE(at, std::string::npos) << notes;
        const std::string line = notes.substr(at, notes.find('\n', at) - at);
        EXPECT_NE(line.find("holds ext4"), std::string::npos) << line;
        EXPECT_NE(line.find(std::string("formatted again as ") + v.formatted + "."), std::string::npos) << line;
    }
    // The note is on the summary page, where the user reads it.
    const std::string first = notes.substr(0, notes.find('\n'));
    FXQTextView* shown = find<FXQTextView>(wizard, [&](FXQTextView* view) {
        return view->shown() && utf8(view->getText()).find(first) != std::string::npos;
    });
    EXPECT_NE(shown, nullptr) << "the summary does not show: " << first;
    // The format steps queued are of the kinds the notes name.
    const std::vector<std::string> steps = journalLines();
    EXPECT_EQ(std::count_if(steps.begin(), steps.end(),
                            [](const std::string& s) { return s.find("Format the partition") != std::string::npos; }),
              3)
        << "every partition is formatted again";

    back();
    back();
    ASSERT_EQ(wizard->getCurrentPage(), FXWiperWizard::PAGE_AFTER_WIPE);
    wizard->setAfterWipeAction(int(after_wipe::remove));
    EXPECT_TRUE(wizard->ext4FormatNotes().isEmpty()) << "a deleted partition is not formatted";
}

namespace {

// Disk 1 is a loop device over an sfdisk-made image (root only).
class WiperWizardLoopDisk : public WiperWizard {
protected:
    void SetUp() override {
        SKIP_UNLESS_LOOP_DEVICES();
        if (!have_tool("sfdisk")) GTEST_SKIP() << "needs sfdisk";
        ASSERT_TRUE(make_sfdisk_image(image, 8 << 20, "label: dos\nstart=2048,size=4096,type=83\n"));
        m.loop = std::make_unique<loop_device>(image);
        ATTACH_OR_SKIP(*m.loop);
        firstImage = m.loop->path();
        WiperWizard::SetUp();
    }
    std::string image = m.dir / "loop.img";
};

} // namespace

// Held exclusively by something the system does not list (here the test itself, as a file system
// unmounted lazily but still in use holds its device): the tick asks what the run's first write
// would ask, and the disk is refused now, with the reason, instead of failing the run later.
TEST_F(WiperWizardLoopDisk, ADiskHeldElsewhereIsNotTickedAndTheUserIsToldSo) {
    const int holder = ::open(m.loop->path().c_str(), O_RDONLY | O_EXCL | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    next();
    auto d = disk(1);
    ASSERT_TRUE(d);
    const std::string text = tickAndReadRefusal(d.get());
    ::close(holder);
    EXPECT_FALSE(wizard->getDiskBrowser()->isChecked(d.get())) << "a held disk stays unticked";
    EXPECT_NE(text.find("held by another part of the system"), std::string::npos) << text;
    EXPECT_TRUE(wizard->checkedChoices().empty());
    // Let go, the same disk can be ticked.
    EXPECT_EQ(tickAndReadRefusal(d.get()), "");
    EXPECT_TRUE(wizard->getDiskBrowser()->isChecked(d.get()));
}

// The disk is the second device of a btrfs of two, mounted from the first (another disk): the
// kernel lists the disk among the file system's devices, and the user is told where it is mounted
// and through which device.
TEST_F(WiperWizardLoopDisk, TheOtherDeviceOfAMountedBtrfsIsNotTickedAndItsMountIsNamed) {
    struct stat s {};
    ASSERT_EQ(::stat(m.loop->path().c_str(), &s), 0);
    const std::string name = m.loop->path().substr(m.loop->path().rfind('/') + 1);
    const std::string number = std::to_string(major(s.st_rdev)) + ":" + std::to_string(minor(s.st_rdev)) + "\n";
    const std::string btrfs = m.root + "/sys/fs/btrfs/5a1b/devices/";
    ASSERT_EQ(run_command("mkdir -p " + shell_quote(m.root + "/sys/block/" + name) + " " + shell_quote(btrfs + name) +
                          " " + shell_quote(btrfs + "sdz") + " " + shell_quote(m.root + "/proc/self")),
              0);
    write_file(m.root + "/sys/block/" + name + "/dev", number);
    write_file(btrfs + name + "/dev", number);
    write_file(btrfs + "sdz/dev", "8:250\n");
    write_file(m.root + "/proc/self/mountinfo", "70 1 0:70 / /srv/pool rw - btrfs /dev/sdz rw\n");
    next();
    auto d = disk(1);
    ASSERT_TRUE(d);
    const std::string text = tickAndReadRefusal(d.get());
    EXPECT_FALSE(wizard->getDiskBrowser()->isChecked(d.get())) << "a disk in use stays unticked";
    // Named with the device the mount is through, and the volume's members.
    EXPECT_NE(text.find(name + " is a member of a btrfs mounted at /srv/pool through sdz"), std::string::npos) << text;
    EXPECT_NE(text.find("sdz)"), std::string::npos) << text;
    EXPECT_TRUE(wizard->checkedChoices().empty());
}

namespace {

// The wizard in an application that carries runs out as the wiper does: a worker thread commits
// the journal while the run's dialog, with its cancel button, takes the user's keys.
class StopRunApp : public FXQDaApp {
public:
    using FXQDaApp::FXQDaApp;
    FXQPendingDialog* createPendingDialog() override {
        return new FXQDaPendingDialog(getRootWindow(), w("run"), 0x00B20000, 0, 0, 0, 0, 10, 10, 10, 10, 4, 4);
    }
};

class WiperWizardRun : public WiperWizard {
protected:
    void createApp() override { useApp<StopRunApp>(); }
    FXQDaApp* da() { return static_cast<FXQDaApp*>(app.get()); }
};

// Holds the run's worker where the test says (when a step is announced, or while the run starts)
// until the user, on the GUI thread, is through; no timing: the run waits for the latch.
class RunHold {
public:
    explicit RunHold(uint32_t step) : step_(step) {
        current_ = this;
        previousEnd_ = da_set_operation_end_hook(onEnd);
        previousUnmount_ = da_set_unmount_hook(onUnmount);
    }
    ~RunHold() {
        da_set_operation_end_hook(previousEnd_);
        da_set_unmount_hook(previousUnmount_);
        current_ = nullptr;
    }
    test_latch reached, released;

private:
    static uint64_t onEnd(uint32_t code) {
        const uint64_t answer = current_->previousEnd_ ? current_->previousEnd_(code) : 0;
        if (current_->step_ && code == current_->step_) current_->hold();
        return answer;
    }
    static bool onUnmount(uint32_t keep) {
        const bool answer = current_->previousUnmount_ ? current_->previousUnmount_(keep) : true;
        if (!current_->step_) current_->hold();
        return answer;
    }
    void hold() {
        if (reached.is_open()) return;
        reached.open();
        released.wait();
    }
    static inline RunHold* current_ = nullptr;
    uint32_t step_;
    da_operation_end_hook_fn previousEnd_;
    da_unmount_hook_fn previousUnmount_;
};

// What sfdisk makes of an image, with the bootable flags; "" when it finds no partition.
std::string sfdiskDump(const std::string& image) {
    int status = -1;
    const std::string out = command_output("sfdisk -d " + shell_quote(image) + " 2>/dev/null", &status);
    return status == 0 && out.find("start=") != std::string::npos ? out : std::string();
}


// The windows that end a run, answered as a user would: the report of a stopped run (OK, once the
// run's dialog is gone) and the congratulation of a run that went to its end. Each counts its answers.
struct RunEndAnswers {
    explicit RunEndAnswers(FXQDaApp* da)
        : report(da, [da](FXQMessageBox* box) {
              if (da->getPendingDialog()) return false;
              box->handle(nullptr, FXSEL(SEL_COMMAND, 61 + MBOX_OK), nullptr);
              return true;
          }),
          congratulated(da, [](Congratulation* d) {
              d->handle(d, FXSEL(SEL_COMMAND, FXDialogBox::ID_ACCEPT), nullptr);
              return true;
          }) {}
    ModalAnswer<FXQMessageBox> report;
    ModalAnswer<Congratulation> congratulated;
};
} // namespace

// Disk 1 (primaries, the first bootable, an extended and logical partitions) ticked whole; Finish,
// then at once Escape, Tab, Space (yes) on the run's dialog, while the run is held before its table
// is cleared or just after. Clearing the table is one step: stopped before it, the disk is as it
// was; after it, its table is empty and nothing else was written. Never a half-cleared table.
TEST_F(WiperWizardRun, AWholeDiskWipeStoppedAtOnceLeavesTheTableAsItWasOrEmpty) {
    const struct {
        const char* name;
        uint32_t step; // the run is held when this step is announced; 0: while it starts
        bool cleared;
    } cases[] = {
        {"while the run starts", 0, false},
        {"as the table is about to be cleared", DA_WIPE_DISK, false},
        {"as the wipe is about to begin", DA_USER_OPERATION, true},
    };
    const std::string table = sfdiskDump(m.disk);
    ASSERT_NE(table.find("bootable"), std::string::npos) << table;
    ASSERT_NE(table.find("type=5"), std::string::npos) << table;
    const std::string image = fileBytes(m.disk);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh wizard over the disk as it was.
        write_file(m.disk, image);
        wizard->destroy();
        delete wizard;
        useApp<StopRunApp>(); // its engine reads the disks again
        wizard = new FXWiperWizard(app.get(), &algorithms);
        wizard->create();
        wizard->show();
        next();
        auto d = disk(1);
        ASSERT_TRUE(d);
        tick(d.get());
        next();
        ASSERT_EQ(wizard->getCurrentPage(), FXWiperWizard::PAGE_ALGORITHM);
        wizard->setSelectedAlgorithm(0);
        next();
        ASSERT_EQ(wizard->getCurrentPage(), FXWiperWizard::PAGE_SUMMARY);

        RunHold hold(c.step);
        RawUser user(app.get());
        const std::vector<FXuint> keys = {RUN_KEY_ESCAPE, RUN_KEY_TAB, RUN_KEY_SPACE};
        size_t pressed = 0;
        FXuint answer = ~0u;
        FXCall look;
        FXTimer timer = nullptr;
        look.function = [&] {
            timer = nullptr;
            auto* dialog = dynamic_cast<FXQDaPendingDialog*>(da()->getPendingDialog());
            if (dialog && hold.reached.is_open() && !hold.released.is_open()) {
                if (pressed < keys.size()) {
                    const FXuint key = keys[pressed++];
                    if (key == RUN_KEY_SPACE && dialog->getQuestion())
                        answer = answer_of_key(dialog->getQuestion(), false);
                    user.tap(key, key == RUN_KEY_SPACE ? ' ' : 0);
                } else {
                    hold.released.open(); // the user is through: the run goes on
                }
            }
            timer = app->addTimeout(1, &look);
        };
        timer = app->addTimeout(1, &look);
        // The report of the stopped run; a congratulation would count against it.
        RunEndAnswers ends(da());
        settle();
        {
            hang_watchdog watchdog(std::chrono::seconds(120), std::string("the run stopped ") + c.name);
            user.click(wizard->getNextButton()); // Finish: returns when the run and its report are over
        }
        app->removeTimeout(timer);
        EXPECT_EQ(ends.congratulated.answered(), 0);
        hold.released.open();

        EXPECT_TRUE(hold.reached.is_open()) << "the run never came where it was to be held";
        EXPECT_EQ(answer, FXuint(MBOX_YES)) << "Escape, Tab, Space answer the question yes";
        EXPECT_EQ(da()->lastRunSummary().result, run_result::cancelled);
        EXPECT_EQ(ends.report.answered(), 1);
        const std::string after = fileBytes(m.disk);
        ASSERT_EQ(after.size(), image.size());
        std::vector<size_t> changed;
        for (size_t sector = 0; sector * 512 < after.size(); ++sector)
            if (after.compare(sector * 512, 512, image, sector * 512, 512) != 0) changed.push_back(sector);
        EXPECT_EQ(sfdiskDump(m.disk), c.cleared ? std::string() : table);
        EXPECT_EQ(changed, c.cleared ? std::vector<size_t>{0} : std::vector<size_t>{})
            << "only the table's sector, and only once it is cleared";
    }
    before = fileBytes(m.disk) + fileBytes(m.empty); // the runs, not the wizard, wrote the image
}

namespace {

// Holds the run's worker at chosen steps, each time until the user, on the GUI thread, has done
// that stop's part: a stop at a step's announcement is held after the application has heard of
// it; one at the commit's end before, while the stop question can still be asked.
class RunStops {
public:
    struct Stop {
        uint32_t code;
        std::vector<FXuint> keys; // pressed on the GUI thread while the worker waits here
    };
    RunStops(FXApp* app, std::vector<Stop> stops)
        : app_(app), stops_(std::move(stops)), latches_(stops_.size()) {
        current_ = this;
        previous_ = da_set_operation_end_hook(onEnd);
        call_.function = [this] { look(); };
        timer_ = app_->addTimeout(1, &call_);
    }
    ~RunStops() {
        app_->removeTimeout(timer_);
        da_set_operation_end_hook(previous_);
        for (auto& l : latches_)
            l.released.open();
        current_ = nullptr;
    }
    bool reached(size_t i) { return latches_[i].reached.is_open(); }
    // The answer the keys of each stop gave the open stop question (~0u: none answered).
    FXuint answer = ~0u;

private:
    struct Latches {
        test_latch reached, released;
    };
    static uint64_t onEnd(uint32_t code) {
        RunStops* self = current_;
        const size_t at = self->next_.load();
        const bool here = at < self->stops_.size() && self->stops_[at].code == code;
        const bool beforeApp = code == DA_COMMIT_FINISHED;
        if (here && beforeApp) self->hold(at);
        const uint64_t answer = self->previous_ ? self->previous_(code) : 0;
        if (here && !beforeApp) self->hold(at);
        return answer;
    }
    void hold(size_t at) {
        latches_[at].reached.open();
        latches_[at].released.wait();
        next_ = at + 1;
    }
    void look() {
        timer_ = nullptr;
        const size_t at = next_.load();
        if (at < stops_.size() && latches_[at].reached.is_open() && !latches_[at].released.is_open()) {
            RawUser user(app_);
            for (FXuint key : stops_[at].keys) {
                auto* dialog =
                    dynamic_cast<FXQDaPendingDialog*>(static_cast<FXQDaApp*>(app_)->getPendingDialog());
                if (dialog && dialog->getQuestion() && key == RUN_KEY_RETURN)
                    answer = answer_of_key(dialog->getQuestion(), true);
                user.tap(key);
            }
            latches_[at].released.open();
        }
        timer_ = app_->addTimeout(1, &call_);
    }
    static inline RunStops* current_ = nullptr;
    FXApp* app_;
    std::vector<Stop> stops_;
    std::vector<Latches> latches_;
    std::atomic<size_t> next_{0};
    da_operation_end_hook_fn previous_ = nullptr;
    FXCall call_;
    FXTimer timer_ = nullptr;
};

// The screen: 800 x 600 at 32 bits.
class WiperWizardRunWide : public WiperWizardRun {
protected:
    std::string mode() const override { return "800x600x32"; }
};

bool allZeroFrom(const std::string& bytes, size_t sector) {
    return bytes.size() > sector * 512 && bytes.find_first_not_of('\0', sector * 512) == std::string::npos;
}

} // namespace

// The issue's own walk over four disks (an MBR disk with partitions, a GUID-table disk, a LUKS
// disk, an empty disk), all by keys: Return, Down, Space, Down, Space, Return, Return, Tab, Space
// (Finish); Escape as the first wipe begins, and Left, Return (yes) only once every wipe has ended,
// the worker held at each point until the keys are through. What the worker did decides: the run
// is finished, the user is congratulated and no report of a stop comes; both disks are zero.
TEST_F(WiperWizardRunWide, AStopConfirmedAfterTheWipesEndedLeavesAFinishedRunOverFourDisks) {
    if (!have_tool("cryptsetup")) GTEST_SKIP() << "cryptsetup lays out the LUKS disk";
    temp_dir dir;
    const std::string mbr = dir / "mbr.img", gpt = dir / "gpt.img", luks = dir / "luks.img",
                      blank = dir / "blank.img";
    ASSERT_TRUE(make_sfdisk_image(mbr, DISK_SECTORS * 512, LAYOUT));
    ASSERT_TRUE(
        make_sfdisk_image(gpt, 16384 * 512, "label: gpt\nstart=2048, size=4096\nstart=8192, size=4096\n"));
    ASSERT_EQ(run_command("truncate -s 4M " + shell_quote(luks) + " " + shell_quote(blank)), 0);
    ASSERT_EQ(
        run_command("printf secret | cryptsetup luksFormat -q --type luks1 --pbkdf-force-iterations 1000 "
                    "--key-file - " +
                    shell_quote(luks) + " >/dev/null 2>&1"),
        0);
    const std::string mbrBefore = fileBytes(mbr), blankBefore = fileBytes(blank);
    ASSERT_TRUE(make_sysroot(dir / "root", plain_entry(mbr) + " " + plain_entry(gpt) + " " +
                                               plain_entry(luks) + " " + plain_entry(blank)));
    wizard->destroy();
    delete wizard;
    wizard = nullptr;
    setenv("WIPER_SYSROOT", (dir / "root").c_str(), 1);
    forgetBootDriveTable();
    useApp<StopRunApp>(); // its engine reads the four disks
    wizard = new FXWiperWizard(app.get(), &algorithms);
    wizard->create();
    wizard->show();
    settle();
    ASSERT_EQ(da_query(DA_DISK_COUNT), 4u);

    RawUser user(app.get());
    user.tap(RUN_KEY_RETURN);
    settle();
    ASSERT_EQ(wizard->getCurrentPage(), FXWiperWizard::PAGE_DISKS);
    constexpr FXuint down = 0xFF54;
    for (FXuint key : {down, RUN_KEY_SPACE, down, RUN_KEY_SPACE}) {
        user.tap(key, key == RUN_KEY_SPACE ? ' ' : 0);
        settle();
    }
    std::set<uint32_t> wholeDisks;
    std::string listed;
    for (const wipe_choice& c : wizard->checkedChoices()) {
        listed += " kind " + std::to_string(c.kind) + " disk " + std::to_string(c.disk_id);
        if (c.kind == DAITEM_DISK) wholeDisks.insert(c.disk_id);
    }
    ASSERT_EQ(wholeDisks.size(), 2u) << "Down, Space twice ticks two disks whole:" << listed;
    user.tap(RUN_KEY_RETURN);
    settle();
    ASSERT_EQ(wizard->getCurrentPage(), FXWiperWizard::PAGE_ALGORITHM);
    user.tap(RUN_KEY_RETURN);
    settle();
    ASSERT_EQ(wizard->getCurrentPage(), FXWiperWizard::PAGE_SUMMARY);
    user.tap(RUN_KEY_TAB);
    settle();

    RunStops stops(app.get(), {{DA_USER_OPERATION, {RUN_KEY_ESCAPE}},
                               {DA_COMMIT_FINISHED, {RUN_KEY_LEFT, RUN_KEY_RETURN}}});
    RunEndAnswers ends(da());
    {
        hang_watchdog watchdog(std::chrono::seconds(120), "the four-disk run");
        user.tap(RUN_KEY_SPACE, ' '); // Finish: returns when the run and what follows it are over
    }
    EXPECT_TRUE(stops.reached(0)) << "the first wipe never began";
    EXPECT_TRUE(stops.reached(1)) << "the run never came to its end";
    EXPECT_EQ(stops.answer, FXuint(MBOX_YES)) << "Left, Return answer the open question yes";
    EXPECT_EQ(da()->lastRunSummary().result, run_result::success)
        << run_result_name(da()->lastRunSummary().result);
    EXPECT_EQ(ends.congratulated.answered(), 1) << "a finished run is congratulated";
    EXPECT_EQ(ends.report.answered(), 0) << "and not reported as stopped";
    EXPECT_TRUE(allZeroFrom(fileBytes(gpt), 1)) << "the GUID-table disk is zero after its first sector";
    EXPECT_TRUE(allZeroFrom(fileBytes(luks), 1)) << "the LUKS disk is zero after its first sector";
    EXPECT_EQ(fileBytes(mbr), mbrBefore);
    EXPECT_EQ(fileBytes(blank), blankBefore);

    wizard->destroy();
    delete wizard;
    wizard = nullptr;
    setenv("WIPER_SYSROOT", m.root.c_str(), 1);
    forgetBootDriveTable();
}

namespace {

// Holds the run's worker at its nth progress report, after the application has shown it, until the
// user on the GUI thread is through.
class ProgressHold {
public:
    explicit ProgressHold(uint64_t nth) : nth_(nth) {
        current_ = this;
        previous_ = da_set_progress_hook(onProgress);
    }
    ~ProgressHold() {
        released.open();
        da_set_progress_hook(previous_);
        current_ = nullptr;
    }
    test_latch reached, released;

private:
    static void onProgress(uint64_t position, uint64_t total) {
        ProgressHold* self = current_;
        if (self->previous_) self->previous_(position, total);
        if (++self->seen_ != self->nth_) return;
        self->reached.open();
        self->released.wait();
    }
    static inline ProgressHold* current_ = nullptr;
    uint64_t nth_, seen_ = 0;
    da_progress_hook_fn previous_ = nullptr;
};

// The wizard in the run's application on the memory display in the mode of the parameter, over a
// disk whose first partition (8 MB at 2048) reaches to the second's start: its wipe is exactly its
// own range, of 128 blocks a pass, more than a pass keeps on their way to the disk at once. Every
// sector holds its own number's low byte, made odd, so a stray write shows.
constexpr uint64_t STOP_REPORT_FIRST = 2048, STOP_REPORT_COUNT = 16384;
class WiperWizardStopReport : public WiperWizardRun, public ::testing::WithParamInterface<const char*> {
protected:
    std::string mode() const override { return GetParam(); }
    void SetUp() override {
        firstImage = m.dir / "stop.img";
        if (!have_tool("sfdisk")) GTEST_SKIP() << "needs sfdisk";
        ASSERT_TRUE(
            make_sfdisk_image(firstImage, 16 << 20,
                              "label: dos\nstart=2048,size=16384,type=83\nstart=18432,size=8192,type=83\n"));
        ASSERT_TRUE(mark_empty_sectors(firstImage));
        WiperWizardRun::SetUp();
    }
    // The first partition ticked, the after-wipe action given, "Three passes, verified" (0x55, its
    // inverse 0xAA, random data, a check), and on to the summary.
    void toSummaryWithThreePasses(FXint afterAction, std::unique_ptr<FXQBrowserItem>& partition) {
        next();
        partition = holderAt(STOP_REPORT_FIRST);
        ASSERT_TRUE(partition);
        tick(partition.get());
        next();
        ASSERT_EQ(wizard->getCurrentPage(), FXWiperWizard::PAGE_AFTER_WIPE);
        wizard->setAfterWipeAction(afterAction);
        wizard->notifyCurrentPage();
        next();
        ASSERT_EQ(wizard->getCurrentPage(), FXWiperWizard::PAGE_ALGORITHM);
        FXint three = -1;
        for (FXint i = 0; i < FXint(algorithms.count()); ++i)
            if (algorithms.findAlgorithm(i + 1) &&
                algorithms.findAlgorithm(i + 1)->name() == "Three passes, verified")
                three = i;
        ASSERT_GE(three, 0);
        wizard->setSelectedAlgorithm(three);
        wizard->notifyCurrentPage();
        next();
        ASSERT_EQ(wizard->getCurrentPage(), FXWiperWizard::PAGE_SUMMARY);
    }
};

} // namespace

// The first partition ticked, "delete them" after the wipe, "Three passes, verified" (0x55, its
// inverse 0xAA, random data, a check); Finish, and the worker held at its ninth progress report (the
// 31st block of the second pass; a pass reports after every 20th block of the run and at its end)
// while Escape, Tab, Space stop the run. The
// report box says what the bytes show: every sector overwritten once, the second pass as far as the
// sectors holding 0xAA go, the third not begun, the partition not deleted; the box lies on the screen
// whole and its text needs no scrolling. With WIPER_TEST_SHOTS set, the box is shot there to look at.
TEST_P(WiperWizardStopReport, AStopInTheSecondPassIsReportedAsTheBytesShowIt) {
    constexpr uint64_t first = STOP_REPORT_FIRST, count = STOP_REPORT_COUNT;
    std::unique_ptr<FXQBrowserItem> partition;
    ASSERT_NO_FATAL_FAILURE(toSummaryWithThreePasses(1, partition));
    ASSERT_EQ(journalLines().size(), 2u) << "the wipe and the delete";
    settle();

    const std::string old = fileBytes(firstImage);
    RawUser user(app.get());
    ProgressHold hold(9);
    const std::vector<FXuint> keys = {RUN_KEY_ESCAPE, RUN_KEY_TAB, RUN_KEY_SPACE};
    size_t pressed = 0;
    FXCall look;
    FXTimer timer = nullptr;
    look.function = [&] {
        timer = nullptr;
        if (da()->getPendingDialog() && hold.reached.is_open() && !hold.released.is_open()) {
            if (pressed < keys.size()) {
                const FXuint key = keys[pressed++];
                user.tap(key, key == RUN_KEY_SPACE ? ' ' : 0);
            } else {
                hold.released.open();
            }
        }
        timer = app->addTimeout(1, &look);
    };
    timer = app->addTimeout(1, &look);
    std::string words;
    bool onScreen = false, whole = false;
    ModalAnswer<FXQMessageBox> report(app.get(), [&](FXQMessageBox* box) {
        if (da()->getPendingDialog()) return false;
        settle();
        FXQTextView* view = find<FXQTextView>(box);
        words = view ? utf8(view->getText()) : std::string();
        FXRootWindow* root = app->getRootWindow();
        onScreen = box->getX() >= 0 && box->getY() >= 0 &&
                   box->getX() + box->getWidth() <= root->getWidth() &&
                   box->getY() + box->getHeight() <= root->getHeight();
        whole = view && view->getContentHeight() <= view->getHeight() &&
                view->getContentWidth() <= view->getWidth();
        shoot(std::string("stop-report-") + GetParam() + ".png");
        box->handle(nullptr, FXSEL(SEL_COMMAND, 61 + MBOX_OK), nullptr);
        return true;
    });
    {
        hang_watchdog watchdog(std::chrono::seconds(120), "the run stopped in its second pass");
        user.click(wizard->getNextButton()); // Finish: returns when the run and its report are over
    }
    app->removeTimeout(timer);
    EXPECT_TRUE(hold.reached.is_open()) << "the run never came to its ninth progress report";
    EXPECT_EQ(da()->lastRunSummary().result, run_result::cancelled);
    EXPECT_EQ(report.answered(), 1);
    EXPECT_TRUE(onScreen) << "the report box reaches past the screen";
    EXPECT_TRUE(whole) << "the report's text does not fit its box";

    // The bytes: the first pass's 0x55 or the second's 0xAA over the whole partition, 0xAA from its
    // start on as far as the second pass came, nothing else changed.
    const std::string after = fileBytes(firstImage);
    ASSERT_EQ(after.size(), old.size());
    uint64_t second = 0;
    bool inOrder = true;
    for (uint64_t s = first; s < first + count; ++s) {
        const bool aa = after.compare(s * 512, 512, std::string(512, '\xAA')) == 0;
        const bool five = after.compare(s * 512, 512, std::string(512, '\x55')) == 0;
        ASSERT_TRUE(aa || five) << "sector " << s << " holds neither pass's bytes";
        if (aa) {
            inOrder = inOrder && second == s - first;
            ++second;
        }
    }
    EXPECT_TRUE(inOrder) << "the second pass's sectors are not one run from the start";
    ASSERT_GT(second, 0u);
    ASSERT_LT(second, count);
    for (uint64_t s = 0; s * 512 < after.size(); ++s) {
        if (s < first || s >= first + count) {
            ASSERT_EQ(after.compare(s * 512, 512, old, s * 512, 512), 0) << "sector " << s << " changed";
        }
    }
    auto n = [](uint64_t v) { return icu::Formattable(int64_t(v)); };
    auto size = [](uint64_t sectors) {
        return icu::Formattable(format_size(double(sectors) * 512, SIZE_AUTO));
    };
    // Named as the schedule named it: by its type (nothing is found in it) and its own size.
    const partition_words area_words = partitionWords(0x83, FXWString(), FXWString(), areaSizeText(count * 512));
    const FXWString name = fxqformat(1775, {icu::Formattable("partition"), n(1), icu::Formattable("2048"), n(1),
                                            icu::Formattable(area_words.name), icu::Formattable(area_words.details)});
    const FXWString passes = fxqformat(
        1784, {fxqformat(1784, {fxqformat(1779, {n(1)}), fxqformat(1781, {n(2), n(3), n(second * 100 / count),
                                                                          size(second), size(count)})}),
               fxqformat(1782, {n(1), n(3), n(3)})});
    // The box shows the heading in bold: its text is the words without their mark-up.
    std::string heading = utf8(fxqformat(1786, {n(1), n(2)}));
    for (const char* tag : {"<b>", "</b>"})
        heading.erase(heading.find(tag), std::string(tag).size());
    EXPECT_EQ(words, heading + "\n" + utf8(fxqformat(1776, {name, passes})) + "\n" +
                         utf8(fxqformat(1785, {name, icu::Formattable("kept")})));
    EXPECT_NE(sfdiskDump(firstImage).find("start=        2048"), std::string::npos)
        << "the partition was deleted";
}

namespace {

// Every phase line the run's dialog shows at a progress report, each change once: read after the
// application has handled the report, under the GUI lock.
class PhaseLines {
public:
    PhaseLines() {
        current_ = this;
        previous_ = da_set_progress_hook(onProgress);
    }
    ~PhaseLines() {
        da_set_progress_hook(previous_);
        current_ = nullptr;
    }
    std::vector<std::string> lines;
    FXQDaApp* app = nullptr;

private:
    static void onProgress(uint64_t position, uint64_t total) {
        PhaseLines* self = current_;
        if (self->previous_) self->previous_(position, total);
        GrLockDisplay();
        FXQPendingDialog* dialog = self->app ? self->app->getPendingDialog() : nullptr;
        const std::string line = dialog ? utf8(dialog->getPhaseLabel()->getText()) : std::string();
        GrUnlockDisplay(false);
        if (self->lines.empty() || self->lines.back() != line) self->lines.push_back(line);
    }
    static inline PhaseLines* current_ = nullptr;
    da_progress_hook_fn previous_ = nullptr;
};

} // namespace

// "Three passes, verified" over the first partition, run to its end: the phase line names each
// write pass in turn and then the check (it said "Working..." from the first report to the last),
// and the screen shows the second pass named while the worker is held in it.
TEST_P(WiperWizardStopReport, ThePhaseLineNamesThePassBeingWrittenOrChecked) {
    std::unique_ptr<FXQBrowserItem> partition;
    // The wipe alone: its passes are the run's only phases.
    ASSERT_NO_FATAL_FAILURE(toSummaryWithThreePasses(0, partition));
    settle();

    ProgressHold hold(9); // in the second pass
    PhaseLines phases;
    phases.app = da();
    std::string heldLine;
    FXCall look;
    FXTimer timer = nullptr;
    look.function = [&] {
        timer = nullptr;
        if (FXQPendingDialog* dialog = da()->getPendingDialog();
            dialog && hold.reached.is_open() && !hold.released.is_open()) {
            settle();
            heldLine = utf8(dialog->getPhaseLabel()->getText());
            shoot(std::string("phase-line-") + GetParam() + ".png");
            hold.released.open();
        }
        timer = app->addTimeout(1, &look);
    };
    timer = app->addTimeout(1, &look);
    RunEndAnswers ends(da());
    {
        hang_watchdog watchdog(std::chrono::seconds(120), "the run of three passes and a check");
        RawUser user(app.get());
        user.click(wizard->getNextButton());
    }
    app->removeTimeout(timer);
    EXPECT_TRUE(hold.reached.is_open()) << "the run never came to its ninth progress report";
    EXPECT_EQ(da()->lastRunSummary().result, run_result::success) << run_result_name(da()->lastRunSummary().result);
    auto n = [](int v) { return icu::Formattable(int32_t(v)); };
    const std::vector<std::string> expected = {utf8(fxqformat(1845, {n(1), n(3)})), utf8(fxqformat(1845, {n(2), n(3)})),
                                               utf8(fxqformat(1845, {n(3), n(3)})), utf8(fxqformat(1846, {n(1), n(1)}))};
    EXPECT_EQ(phases.lines, expected);
    EXPECT_EQ(expected[1], "Writing pass 2 of 3");
    EXPECT_EQ(expected[3], "Checking what was written");
    EXPECT_EQ(heldLine, expected[1]) << "the screen while the second pass was held";
}

INSTANTIATE_TEST_SUITE_P(Modes, WiperWizardStopReport, ::testing::Values("640x480x8", "800x600x32"));
