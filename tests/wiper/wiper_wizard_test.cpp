// The wipe wizard in the process over sfdisk-made images: the pages in their order for the
// choices made on the disk page, the engine commands queued on entering the summary compared with
// what `da-driver wipe` queues for the same choice, one group after Back and Next again, nothing
// written to any image by the wizard, and a holder the engine cannot select as chosen refused.
#include "tests/wiper/wiper_wizard_fixture.h"

namespace {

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
    // The summary names the volume it destroys, and no partition table, for there is none. A LUKS
    // header records no size for what it holds, so the size is only the most it can be.
    const std::vector<std::string> lines = summaryLines("luks-summary.png");
    ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "Step 1 of 2: Destroy the LUKS encrypted volume “SECRET” (size unknown, at most 16 MB), "
                        "which fills disk 1 without a partition table");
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
                            [](const std::string& s) { return s.find("Format partition") != std::string::npos; }),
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
