// A disk that could only be opened read-only (a loop device attached with losetup -r) in the wipe
// wizard: the map's tile and tips say that it cannot be written, the summary lists every step the
// run would take with why it cannot, its closing note says that they will not be carried out, and
// a run over it is refused with that reason alone. The disk's bytes never change.
#include "tests/wiper/wiper_wizard_fixture.h"

#include "widgets/FXQDaGraphItems.h"
#include "widgets/FXQDaGraphView.h"
#include "wiper/DAViewer.h"

namespace {

// Disk 1: a FAT16 partition labelled ROFAT and a Linux one, on a loop device attached read-only.
class WiperWizardReadOnlyDisk : public WiperWizardFinish {
protected:
    void SetUp() override {
        SKIP_UNLESS_LOOP_DEVICES();
        for (const char* tool : {"sfdisk", "mkfs.fat"})
            if (!have_tool(tool)) GTEST_SKIP() << "needs " << tool;
        ASSERT_TRUE(make_sfdisk_image(
            image, 8 << 20, "label: dos\nstart=2048,size=6144,type=6\nstart=10240,size=4096,type=83\n"));
        ASSERT_EQ(run_command("mkfs.fat -F 16 -s 1 -n ROFAT --offset 2048 " + shell_quote(image) +
                              " 3072 >/dev/null 2>&1"),
                  0);
        bytes = fileBytes(image);
        m.loop = std::make_unique<loop_device>(image, 512, false, true);
        ATTACH_OR_SKIP(*m.loop);
        firstImage = m.loop->path();
        WiperWizardFinish::SetUp();
    }
    void TearDown() override {
        WiperWizardFinish::TearDown();
        if (!bytes.empty()) {
            EXPECT_EQ(fileBytes(image), bytes) << "the read-only disk changed";
        }
    }
    std::string image = m.dir / "read-only.img";
    std::string bytes;
};

std::string readOnlyWords() {
    return utf8(fxqtext(1742));
}

} // namespace

// The disk's tile says on its face that it is read-only, and its tip and each of its areas' tips
// that nothing on it can be wiped; the writable disk beside it says nothing of the kind. A disk's
// tip gives its size as a size ("Size: 8 MB"), not "on 8 MB".
TEST_F(WiperWizardReadOnlyDisk, TheMapSaysTheDiskCannotBeWritten) {
    next();
    settle(); // the map fills in at its first layout
    shoot("read-only-disks");
    auto* map = find<FXQDaGraphView>(wizard);
    ASSERT_NE(map, nullptr);
    const std::string tipLine = utf8(fxqtext(2082));
    for (FXuint line = 0; line < 2; ++line) {
        SCOPED_TRACE("disk " + std::to_string(line + 1));
        FXQDaGraphViewLine* l = map->getLine(line);
        ASSERT_NE(l, nullptr);
        const bool readOnly = line == 0;
        bool sawDisk = false, sawPartition = false;
        for (FXQTerminal* t : l->getChildren()) {
            if (auto* disk = dynamic_cast<FXQDaGraphDiskItem*>(t)) {
                sawDisk = true;
                const std::string size = utf8(disk->getSizeText()), tip = utf8(disk->getTipText());
                EXPECT_EQ(size.find(", read-only") != std::string::npos, readOnly) << size;
                EXPECT_EQ(tip.find(tipLine) != std::string::npos, readOnly) << tip;
                EXPECT_NE(tip.find("\nSize: " + std::string(line == 0 ? "8" : "4") + " MB"),
                          std::string::npos)
                    << tip;
                EXPECT_EQ(tip.find("\non "), std::string::npos) << tip;
            } else if (auto* holder = dynamic_cast<FXQDaGraphHolderItem*>(t)) {
                const std::string tip = utf8(holder->getTipText());
                sawPartition = sawPartition || tip.find("ROFAT") != std::string::npos;
                EXPECT_EQ(tip.find(tipLine) != std::string::npos, readOnly) << tip;
            }
        }
        EXPECT_TRUE(sawDisk);
        EXPECT_EQ(sawPartition, readOnly) << "the FAT partition's tile";
    }
}

// Wiped whole: the table step and the wipe each stand in the schedule with why they cannot run, and
// the closing note says that they will not be carried out (a writable disk's summary keeps the
// usual note). Finish: the run is refused with the read-only reason alone, not with the words of a
// partition's size, and the disk is as it was.
TEST_F(WiperWizardReadOnlyDisk, AWholeDiskIsScheduledWithItsReasonAndRefusedWithItAlone) {
    next();
    auto d = disk(1);
    ASSERT_TRUE(d);
    toSummary(d.get());
    if (HasFatalFailure()) return;
    const std::vector<std::string> steps = journalLines();
    ASSERT_EQ(steps.size(), 2u) << ::testing::PrintToString(steps);
    const std::string cannot = ": this cannot be done, " + readOnlyWords();
    EXPECT_EQ(steps[0], "Step 1 of 2: Clear the partition table on disk 1" + cannot);
    EXPECT_EQ(steps[1].rfind("Step 2 of 2: Wipe disk 1 (8 MB) with “One pass of zeros”", 0), 0u) << steps[1];
    EXPECT_EQ(steps[1].substr(steps[1].size() - cannot.size()), cannot) << steps[1];
    EXPECT_EQ(closingNote(), utf8(fxqformat(2088, {icu::Formattable(int32_t(2))})));

    const std::string report = finishAndReadReport();
    EXPECT_EQ(da_result(), run_result::failure);
    EXPECT_NE(report.find("The wipe failed."), std::string::npos) << report;
    EXPECT_NE(report.find(readOnlyWords()), std::string::npos) << report;
    EXPECT_EQ(report.find(utf8(fxqtext(1241))), std::string::npos) << "a false reason: " << report;
    EXPECT_EQ(report.find("size of the partition"), std::string::npos) << report;
}

// A partition chosen alone, deleted or formatted after its wipe: the wipe and what follows it each
// stand in the schedule with the read-only reason (no "Format impossible", no delete left out), and
// the run says that reason alone.
TEST_F(WiperWizardReadOnlyDisk, APartitionsWipeAndWhatFollowsItAreScheduledWithTheReason) {
    const struct {
        after_wipe after;
        std::string follows;
    } cases[] = {
        {after_wipe::remove,
         "Delete partition 1 at sector 2048 on disk 1: this cannot be done, " + readOnlyWords()},
        {after_wipe::format,
         "Skip formatting the partition at sector 2048 on disk 1 again, so that it is left as the "
         "wipe leaves it: " +
             readOnlyWords()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.after));
        freshWizard();
        next();
        auto partition = holderAt(2048);
        ASSERT_TRUE(partition);
        toSummary(partition.get(), int(c.after));
        if (HasFatalFailure()) return;
        const std::vector<std::string> steps = journalLines();
        ASSERT_EQ(steps.size(), 2u) << ::testing::PrintToString(steps);
        EXPECT_NE(steps[0].find("Step 1 of 2: Wipe the FAT16 partition of disk 1"), std::string::npos)
            << steps[0];
        EXPECT_NE(steps[0].find(": this cannot be done, " + readOnlyWords()), std::string::npos) << steps[0];
        EXPECT_EQ(steps[1], "Step 2 of 2: " + c.follows);
        for (const std::string& step : steps)
            EXPECT_EQ(step.find("Format impossible"), std::string::npos) << step;
        EXPECT_EQ(closingNote(),
                  utf8(fxqformat(2088, {icu::Formattable(int32_t(c.after == after_wipe::remove ? 2 : 1))})));

        const std::string report = finishAndReadReport();
        EXPECT_EQ(da_result(), run_result::failure);
        EXPECT_NE(report.find(readOnlyWords()), std::string::npos) << report;
        EXPECT_EQ(report.find(utf8(fxqtext(1241))), std::string::npos) << "a false reason: " << report;
    }
}

// The writable disk beside it: the usual steps and the usual closing note.
TEST_F(WiperWizardReadOnlyDisk, AWritableDiskKeepsTheUsualSummary) {
    next();
    auto d = disk(2);
    ASSERT_TRUE(d);
    toSummary(d.get());
    if (HasFatalFailure()) return;
    for (const std::string& step : journalLines())
        EXPECT_EQ(step.find("cannot be done"), std::string::npos) << step;
    EXPECT_EQ(closingNote(), utf8(fxqtext(799)));
}

// The legend under the map names every colour a tile's bar may have, the grey of an area held whole
// (a GUID table's, a volume's) among them, and the mark a ticked tile shows, with its picture.
TEST_F(WiperWizardReadOnlyDisk, TheLegendNamesTheGreyTilesAndTheMark) {
    next();
    settle();
    for (int text : {795, 794, 796, 2093, 2094}) {
        FXLabel* label = labelWith(wizard, utf8(fxqtext(text)));
        ASSERT_NE(label, nullptr) << utf8(fxqtext(text));
        EXPECT_TRUE(label->shown()) << utf8(fxqtext(text));
        if (text == 2094) {
            EXPECT_NE(label->getIcon(), nullptr) << "the mark's picture";
        }
    }
}
