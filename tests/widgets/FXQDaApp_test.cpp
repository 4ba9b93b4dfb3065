// The disk-administration application over real engines: the check after the scan over machines
// laid out with sfdisk (no disk, none usable, one usable), scheduled runs of real wipes over a
// memory disk whose answers come from the user's buttons (success, failure, cancel, skipped
// sectors), and the lock question's answers as the disk layer gets them.
#include "tests/widgets/app_fixture.h"
#include "tests/widgets/modal_answer.h"
#include "tests/widgets/run_user.h"

#include "disks/disk_hooks.h"
#include "disks/engine/da.h"
#include "disks/write_hold.h"
#include "disks/engine/area_words.h"
#include "disks/partition_types.h"
#include "fsengine/generic/coded_message.h"
#include "gr/window.h"
#include "tests/disks/driver_run.h"
#include "tests/disks/sysroot_scope.h"
#include "tests/support/latch.h"
#include "tests/support/watchdog.h"
#include "tests/wipe/engine_on_memory_disk.h"
#include "toolkit/FXButton.h"
#include "toolkit/FXRootWindow.h"
#include "widgets/FXQDaApp.h"
#include "widgets/FXQDaLockDialog.h"
#include "widgets/FXQDaPendingDialog.h"
#include "widgets/FXQMessageBox.h"
#include "widgets/FXQTextView.h"
#include "widgets/fxqtext.h"
#include "wipe/w_container.h"

#include <atomic>
#include <cstring>
#include <set>
#include <functional>
#include <thread>
#include <vector>

namespace {

// Answers every message box that shows, from a timer of the GUI thread, with the next bit of a
// list (the last one repeated), and keeps each box's text.
class BoxAnswerer {
public:
    BoxAnswerer(FXApp* app, std::vector<FXuint> bits) : app_(app), bits_(std::move(bits)) {
        call_.function = [this] { look(); };
        timer_ = app_->addTimeout(1, &call_);
    }
    ~BoxAnswerer() { app_->removeTimeout(timer_); }
    const std::vector<std::string>& texts() const { return texts_; }
    // The text view of a box (its message), null when it has none.
    static FXQTextView* findView(FXWindow* w) {
        if (auto* v = dynamic_cast<FXQTextView*>(w)) return v;
        for (FXWindow* c = w->getFirst(); c; c = c->getNext())
            if (FXQTextView* v = findView(c)) return v;
        return nullptr;
    }

private:
    void look() {
        FXQMessageBox* box = WidgetAppFind(app_->getRootWindow());
        if (box && app_->isModalRunning(box)) {
            FXQTextView* view = findView(box);
            texts_.push_back(view ? utf8(view->getText()) : std::string());
            // With WIPER_TEST_SHOTS set, each box as it was shown, to be looked at.
            if (const char* folder = std::getenv("WIPER_TEST_SHOTS")) {
                settle_app(*app_);
                GrScreenshotTo((std::string(folder) + "/box-" + std::to_string(++boxesShown_) + ".png").c_str());
            }
            const FXuint bit = bits_.empty() ? MBOX_CANCEL : bits_[std::min(texts_.size(), bits_.size()) - 1];
            box->handle(nullptr, FXSEL(SEL_COMMAND, 61 + bit), nullptr);
        }
        timer_ = app_->addTimeout(1, &call_);
    }
    static FXQMessageBox* WidgetAppFind(FXWindow* w) {
        if (!w) return nullptr;
        if (auto* box = dynamic_cast<FXQMessageBox*>(w)) return box;
        for (FXWindow* c = w->getFirst(); c; c = c->getNext())
            if (FXQMessageBox* b = WidgetAppFind(c)) return b;
        return nullptr;
    }
    FXApp* app_;
    std::vector<FXuint> bits_;
    std::vector<std::string> texts_;
    int boxesShown_ = 0;
    FXCall call_;
    FXTimer timer_;
};

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::string catalogue(int number) {
    return utf8(fxqtext(number));
}

// ----------------------------------------------------------------------------- after the scan

// The disks of a machine after the scan: an MBR table, one whose first entry marks a disk overlay
// (type 0x42, which makes the disk's table unusable), a GUID partition table, a FAT volume made on
// the whole disk, and a GUID table whose protective MBR was cleared (only libblkid names it).
enum class scanned_disk { table, overlay, gpt, volume, foreign };

bool make_image(const std::string& path, scanned_disk kind) {
    switch (kind) {
    case scanned_disk::table: return make_sfdisk_image(path, 8192 * 512, "label: dos\nstart=2048,size=4096,type=83\n");
    case scanned_disk::overlay:
        return make_sfdisk_image(path, 8192 * 512, "label: dos\nstart=2048,size=4096,type=42\n");
    case scanned_disk::gpt:
    case scanned_disk::foreign:
        if (!make_sfdisk_image(path, 8192 * 512, "label: gpt\nstart=2048,size=2048\nstart=4096,size=2048\n"))
            return false;
        return kind == scanned_disk::gpt ||
               run_command("dd if=/dev/zero of=" + shell_quote(path) + " bs=512 count=1 conv=notrunc status=none") == 0;
    case scanned_disk::volume:
        return run_command("truncate -s 4M " + shell_quote(path) + " && mkfs.fat -n STICK " + shell_quote(path) +
                           " >/dev/null 2>&1") == 0;
    }
    return false;
}

using AfterScan = WidgetApp;

TEST_F(AfterScan, TheUserHearsOnceWhyNoDiskCanBeUsed) {
    using d = scanned_disk;
    struct Case {
        const char* name;
        std::vector<scanned_disk> disks; // one image each
        bool usable;
        int message; // the catalogue text shown; 0 none
    } cases[] = {
        {"no disk at all", {}, false, 434},
        {"two disks, neither usable", {d::overlay, d::overlay}, false, 435},
        {"one usable among unusable ones", {d::overlay, d::table}, true, 0},
        {"one usable disk", {d::table}, true, 0},
        // A disk something else claims whole can still be wiped whole: today's machines often
        // have nothing else.
        {"a GUID partition table alone", {d::gpt}, true, 0},
        {"a volume without a table alone", {d::volume}, true, 0},
        {"a GUID table without its protective MBR alone", {d::foreign}, true, 0},
        {"a GUID table beside an overlay", {d::overlay, d::gpt}, true, 0},
    };
    SKIP_UNLESS_TOOL("sfdisk");
    SKIP_UNLESS_TOOL("mkfs.fat");
    app->destroy();
    app.reset();
    // As the program does: the file systems are known, so that a volume without a table is seen.
    da_register_file_systems();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        std::string entries;
        for (size_t i = 0; i < c.disks.size(); ++i) {
            const std::string image = dir / ("disk" + std::to_string(i) + ".img");
            ASSERT_TRUE(make_image(image, c.disks[i]));
            entries += plain_entry(image) + " ";
        }
        ASSERT_TRUE(make_sysroot(dir / "root", entries));
        sysroot_scope scope(dir / "root");
        auto da = std::make_unique<FXQDaApp>(w("widget test"), w("wiper"));
        ASSERT_TRUE(da->openDisplay());
        bool usable = false;
        {
            BoxAnswerer answerer(da.get(), {MBOX_OK});
            // create scans and checks; the check is asked again to see its answer.
            da->create();
            EXPECT_EQ(answerer.texts().size(), c.message ? 1u : 0u);
            if (c.message && !answerer.texts().empty()) {
                EXPECT_EQ(answerer.texts()[0], catalogue(c.message));
            }
        }
        if (c.usable) {
            BoxAnswerer answerer(da.get(), {MBOX_OK});
            usable = da->checkAfterScan();
            EXPECT_TRUE(answerer.texts().empty());
            EXPECT_NE(da_query(DA_COMPUTER_ID), 0u) << "the computer stays open";
        } else {
            EXPECT_EQ(da_query(DA_DISK_COUNT), 0u) << "the computer was closed";
        }
        EXPECT_EQ(usable, c.usable);
        da->destroy();
    }
}

// ----------------------------------------------------------------------------- scheduled runs

// The run's dialog with a clock that moves ten seconds each time it is read: a time left is
// estimated from the first report of progress on, however fast the machine.
class TenSecondsDialog : public FXQDaPendingDialog {
public:
    using FXQDaPendingDialog::FXQDaPendingDialog;

protected:
    FXlong currentTime() const override { return now += 10; }

private:
    mutable std::atomic<FXlong> now{1000};
};

// What the run's dialog said when the commit ended.
struct RunEnd {
    std::string operation, timeLeft;
    FXuint overall = 0, overallTotal = 0;
    FXuint step = 0, stepTotal = 0;
    bool cancelEnabled = true;
};

// The engine started without a scan; the run's dialog is the wiper's, with a cancel button. The
// dialog's words at the commit's end are kept.
class RunApp : public FXQDaApp {
public:
    using FXQDaApp::FXQDaApp;
    uint32_t engineInitFlags() override { return 0x200; }
    FXQPendingDialog* createPendingDialog() override {
        return new TenSecondsDialog(getRootWindow(), w("run"), 0x00B20000, 0, 0, 0, 0, 10, 10, 10, 10, 4, 4);
    }
    void operationFinished(uint32_t code) override {
        FXQDaApp::operationFinished(code);
        FXQPendingDialog* dialog = getPendingDialog();
        if (code != DA_COMMIT_FINISHED || !dialog) return;
        // The worker's report: the widgets are read under the GUI lock.
        lockGui();
        end = {utf8(dialog->getOperationText()->getText()),
               utf8(dialog->getTimeLabel()->getText()),
               dialog->getOverallProgress(),
               dialog->getOverallTotal(),
               dialog->getProgress(),
               dialog->getTotal(),
               dialog->getCancelButton() && dialog->getCancelButton()->isEnabled()};
        unlockGui();
    }
    RunEnd end;
};

class ScheduledRuns : public WidgetApp {
protected:
    void SetUp() override {
        WidgetApp::SetUp();
        useApp<RunApp>();
    }
    FXQDaApp* da() { return static_cast<FXQDaApp*>(app.get()); }
};

// A small disk: one partition, whose wipe is the range the runs write.
constexpr uint64_t RUN_SECTORS = 12288;
const char* const run_layout = "label: dos\nstart=2048,size=8192,type=83\n";

// The range the queued wipe will write, read before the run (the run deletes its operations).
std::pair<uint64_t, uint64_t> wipe_range(engine_on_memory_disk& e) {
    std::vector<AlgorithmWipeOperation*> wipes = e.wipes();
    if (wipes.empty()) return {0, 0};
    return {wipes[0]->firstSector(), wipes[0]->firstSector() + wipes[0]->sectorCount()};
}

// The words of a run stopped in its one wipe, of the partition at 2048 with algorithm 3 (0x11, then
// 0x22), as the disk's bytes show how far each pass went over [first, end): from the start of the
// range, the sectors that hold either pass's byte, and those that hold the second's.
std::string twoPassStopWords(const engine_on_memory_disk& e, uint64_t first, uint64_t end,
                             const FXQDaApp::run_reach& reach) {
    uint64_t once = 0, twice = 0;
    while (first + once < end && (e.sector_is(first + once, 0x11) || e.sector_is(first + once, 0x22)))
        ++once;
    while (first + twice < end && e.sector_is(first + twice, 0x22))
        ++twice;
    const uint64_t count = end - first;
    auto size = [](uint64_t sectors) {
        return icu::Formattable(format_size(double(sectors) * 512, SIZE_AUTO));
    };
    auto n = [](uint64_t v) { return icu::Formattable(int64_t(v)); };
    // How far a pass went is told within the partition's own 8192 sectors, the size its name gives,
    // in sectors where the two sizes would read the same; the unused sectors after it are told
    // apart where a pass that went over the partition did not go over them all.
    constexpr uint64_t own = 8192;
    const uint64_t unused = count - own;
    auto sizes = [&](uint64_t sectors) {
        const bool same = format_size(double(sectors) * 512, SIZE_AUTO) == format_size(double(own) * 512, SIZE_AUTO);
        return std::make_pair(same ? icu::Formattable(fxqformat(1788, {n(sectors)})) : size(sectors),
                              same ? icu::Formattable(fxqformat(1788, {n(own)})) : size(own));
    };
    auto unused_words = [&](uint64_t went, uint64_t times) {
        return went ? fxqformat(1880, {icu::Formattable("part"), n(unused), n(went), n(times + 1), n(times),
                                       icu::Formattable("write")})
                    : fxqformat(1880, {icu::Formattable("all"), n(unused), n(0), n(0), n(times),
                                       icu::Formattable("write")});
    };
    FXWString passes;
    if (once < own) {
        const auto [a, b] = sizes(once);
        passes = fxqformat(1784, {fxqformat(1778, {a, b, n(0)}), fxqformat(1782, {n(1), n(2), n(2)})});
    } else if (twice == 0) {
        passes = fxqformat(1784, {fxqformat(1779, {n(1)}), fxqformat(1782, {n(1), n(2), n(2)})});
        if (once < count) passes = fxqformat(1784, {passes, unused_words(once - own, 0)});
    } else if (twice < own) {
        const auto [a, b] = sizes(twice);
        passes = fxqformat(1784, {fxqformat(1779, {n(1)}), fxqformat(1781, {n(2), n(2), n(twice * 100 / own), a, b})});
    } else {
        passes = fxqformat(1784, {fxqformat(1780, {n(2)}), unused_words(twice - own, 1)});
    }
    // The partition as the schedule named it: by its type (nothing is found in it) and its own 8192
    // sectors, the range's other sectors being the unused ones after it.
    const partition_words words =
        partitionWords(0x83, FXWString(), FXWString(), slackText(areaSizeText(8192 * 512), first - 2048, end - (2048 + 8192)));
    const FXWString name = fxqformat(1775, {icu::Formattable("partition"), n(1), icu::Formattable("2048"), n(1),
                                            icu::Formattable(words.name), icu::Formattable(words.details)});
    return utf8(fxqformat(1786, {n(reach.step), n(reach.steps)})) + "\n" +
           utf8(fxqformat(1776, {name, passes}));
}

// The partition's wipe with algorithm 3 queued, no stop left from before: the range it will write.
std::pair<uint64_t, uint64_t> queue_partition_wipe(engine_on_memory_disk& e) {
    da_execute(DA_CANCEL, 0);
    queueWipeOperations({e.choice_at(2100)}, e.algorithm(3), after_wipe::nothing);
    return wipe_range(e);
}

struct RunCase {
    const char* name;
    int algorithm; // 1 one write pass, 2 write and verify
    std::function<void(memory_disk&)> fault;
    std::vector<FXuint> answers; // the user's buttons for the questions, in order
    size_t questions;            // how many questions the user saw
    run_result result;
    int code;                  // what runScheduledOperations answers
    std::vector<int> outcome;  // catalogue texts whose words the outcome shows; empty: nothing shown
    const char* counts;        // a part of the outcome text, or ""
};

TEST_F(ScheduledRuns, EachOutcomeHasItsCodeAndItsOwnWords) {
    const std::vector<RunCase> cases = {
        {"clean", 1, [](memory_disk&) {}, {}, 0, run_result::success, 0, {}, ""},
        {"a write fails, the user aborts", 1, [](memory_disk& d) { d.fail_write(5000); }, {MBOX_ABORT}, 1,
         run_result::failure, resizer::FS_CODE_WRITE_ERROR, {1252}, "write failed at sector 5000"},
        {"a write fails, the user retries, then aborts", 1, [](memory_disk& d) { d.fail_write(5000); },
         {MBOX_RETRY, MBOX_ABORT}, 2, run_result::failure, resizer::FS_CODE_WRITE_ERROR, {1252},
         "write failed at sector 5000"},
        // "Ignore all" lasts for the run: the second failing sector is skipped without a question.
        {"two writes fail, ignore all", 1,
         [](memory_disk& d) {
             d.fail_write(3000);
             d.fail_write(7000);
         },
         {MBOX_IGNORE_ALL}, 1, run_result::incomplete, RUN_CODE_INCOMPLETE, {}, "2 sectors could not be written"},
        {"a write fails, ignore", 1, [](memory_disk& d) { d.fail_write(3000); }, {MBOX_IGNORE}, 1,
         run_result::incomplete, RUN_CODE_INCOMPLETE, {}, "1 sector could not be written"},
        {"verify finds other bytes, ignore", 2, [](memory_disk& d) { d.lie(4000, std::vector<uint8_t>(512, 0)); },
         {MBOX_IGNORE}, 1, run_result::incomplete, RUN_CODE_INCOMPLETE, {}, "1 sector was written but read back different"},
        {"verify cannot read, ignore", 2, [](memory_disk& d) { d.fail_read(4000); }, {MBOX_IGNORE}, 1,
         run_result::incomplete, RUN_CODE_INCOMPLETE, {}, "1 sector could not be read back, so it was not checked"},
        {"verify cannot read, the box closed", 2, [](memory_disk& d) { d.fail_read(4000); }, {MBOX_CANCEL}, 1,
         run_result::failure, resizer::FS_CODE_READ_ERROR, {1244}, "read failed at sector 4000"},
    };
    if (!have_tool("sfdisk")) GTEST_SKIP() << "sfdisk is needed to lay out the tables";
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine_on_memory_disk e(run_layout, RUN_SECTORS);
        ASSERT_TRUE(e.ok());
        queueWipeOperations({e.choice_at(2100)}, e.algorithm(c.algorithm), after_wipe::nothing);
        const auto [first, end] = wipe_range(e);
        ASSERT_EQ(first, 2048u);
        ASSERT_GE(end, 10240u);
        c.fault(*e.disk);
        std::vector<std::string> asked;
        {
            BoxAnswerer answerer(app.get(), c.answers);
            EXPECT_EQ(da()->runScheduledOperations(false), c.code);
            asked = answerer.texts();
        }
        EXPECT_EQ(asked.size(), c.questions);
        EXPECT_EQ(da()->getPendingDialog(), nullptr) << "the dialog lives only during the run";
        const run_summary& s = da()->lastRunSummary();
        EXPECT_EQ(s.result, c.result) << run_result_name(s.result);
        const std::string outcome = utf8(da()->runOutcomeText(s));
        if (c.result == run_result::success) {
            EXPECT_TRUE(outcome.empty()) << outcome;
        } else {
            const int heading = c.result == run_result::failure ? 441 : 1731;
            const std::string head = catalogue(heading).substr(0, catalogue(heading).find('{'));
            EXPECT_TRUE(contains(outcome, head.substr(0, 20))) << outcome;
        }
        for (int text : c.outcome) EXPECT_TRUE(contains(outcome, catalogue(text))) << outcome;
        EXPECT_TRUE(contains(outcome, c.counts)) << outcome;
        // Counts of one read in the singular.
        for (const char* plural : {"\n1 sectors", " 1 sectors", " 1 flushes", " 1 failing sectors"})
            EXPECT_FALSE(contains(outcome, plural)) << outcome;
        // What the user is finally shown: nothing after a plain success, the outcome otherwise.
        BoxAnswerer closer(app.get(), {MBOX_OK});
        EXPECT_EQ(da()->showRunOutcome(nullptr), c.result == run_result::success);
        EXPECT_EQ(closer.texts().size(), c.result == run_result::success ? 0u : 1u);
        for (uint64_t sector : e.disk->written) EXPECT_TRUE(sector >= first && sector < end) << "sector " << sector;
    }
}

// A run over two disks wiped whole, the same sector numbers and another failing to be written on
// each, every error ignored at once: the words tell each disk's sectors under its name, and the
// counts are each disk's own (sector 3000 of disk 1 is not sector 3000 of disk 2), as the disks'
// bytes show them: the sectors without the pass's byte.
TEST_F(ScheduledRuns, ARunOverTwoDisksTellsEachDisksSectorsUnderItsName) {
    if (!have_tool("sfdisk")) GTEST_SKIP() << "sfdisk is needed to lay out the tables";
    engine_on_memory_disk e(run_layout, RUN_SECTORS, RUN_SECTORS);
    ASSERT_TRUE(e.ok());
    da_execute(DA_CANCEL, 0);
    ASSERT_TRUE(queueWipeOperations({e.whole_disk(1), e.whole_disk(2)}, e.algorithm(1), after_wipe::nothing));
    const std::vector<uint64_t> bad[2] = {{3000, 7000}, {3000, 9000, 11000}};
    for (uint64_t s : bad[0]) e.disk->fail_write(s);
    for (uint64_t s : bad[1]) e.second->fail_write(s);
    {
        BoxAnswerer answerer(app.get(), {MBOX_IGNORE_ALL});
        EXPECT_EQ(da()->runScheduledOperations(false), RUN_CODE_INCOMPLETE);
    }
    std::string expected = catalogue(1731);
    const memory_disk* disks[2] = {e.disk, e.second};
    for (int d = 0; d < 2; ++d) {
        std::set<uint64_t> unwritten;
        for (uint64_t s = 0; s < RUN_SECTORS; ++s)
            if (std::vector<uint8_t>(disks[d]->data.begin() + s * 512, disks[d]->data.begin() + (s + 1) * 512) !=
                std::vector<uint8_t>(512, 0))
                unwritten.insert(s);
        EXPECT_EQ(unwritten, std::set<uint64_t>(bad[d].begin(), bad[d].end())) << "disk " << d + 1;
        expected += "\n" + utf8(fxqformat(1886, {icu::Formattable(d + 1)})) + "\n" +
                    utf8(fxqformat(1732, {icu::Formattable(int64_t(unwritten.size()))}));
    }
    EXPECT_EQ(utf8(da()->runOutcomeText(da()->lastRunSummary())), expected);
    EXPECT_EQ(runSectorCount(da()->lastRunSummary(), {&wipe_sectors::unwritten}), 5u);
    da_execute(DA_CANCEL, 0);
}

// The report of a run over bad sectors counts sectors as the disk shows them, each once: reads that
// fail at two sectors, writes at three others, every error ignored at once. The sectors that do not
// hold the last pattern are the ones that could not be written, whatever the number of passes;
// those that could not be read were not checked; together they are every failing sector.
TEST_F(ScheduledRuns, TheCountsOfARunOverBadSectorsAreTheDisksDistinctSectors) {
    const struct {
        const char* what;
        const char* algorithm;
    } cases[] = {
        {"one pass, verified", "[COMMON]\r\nCP = windows-1252\r\n[A]\r\nwrite = 0x55\r\nverify = previous\r\n"},
        {"three passes, verified",
         "[COMMON]\r\nCP = windows-1252\r\n[A]\r\nwrite = 0x11\r\nwrite = 0x22\r\nwrite = 0x55\r\n"
         "verify = previous\r\n"},
    };
    if (!have_tool("sfdisk")) GTEST_SKIP() << "sfdisk is needed to lay out the tables";
    const std::vector<uint64_t> bad_reads = {5000, 5001}, bad_writes = {6000, 6001, 6002};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine_on_memory_disk e(run_layout, RUN_SECTORS);
        ASSERT_TRUE(e.ok());
        WContainer algorithms;
        ASSERT_TRUE(algorithms.parse(c.algorithm, std::strlen(c.algorithm), nullptr));
        da_execute(DA_CANCEL, 0);
        queueWipeOperations({e.choice_at(2100)}, algorithms.findAlgorithm(1), after_wipe::nothing);
        const auto [first, end] = wipe_range(e);
        for (uint64_t s : bad_reads) e.disk->fail_read(s);
        for (uint64_t s : bad_writes) e.disk->fail_write(s);
        {
            BoxAnswerer answerer(app.get(), {MBOX_IGNORE_ALL});
            EXPECT_EQ(da()->runScheduledOperations(false), RUN_CODE_INCOMPLETE);
            EXPECT_EQ(answerer.texts().size(), 1u) << "ignore all is asked once";
        }
        // What the disk holds: the sectors without the last pattern, and those that cannot be read.
        std::set<uint64_t> unwritten, failing;
        for (uint64_t s = first; s < end; ++s)
            if (std::vector<uint8_t>(e.disk->sector(s), e.disk->sector(s) + 512) != std::vector<uint8_t>(512, 0x55))
                unwritten.insert(s);
        EXPECT_EQ(unwritten, std::set<uint64_t>(bad_writes.begin(), bad_writes.end()));
        failing = unwritten;
        for (uint64_t s : bad_reads) failing.insert(s);
        auto said = [](int number, uint64_t n) {
            return "\n" + utf8(fxqformat(number, {icu::Formattable(int64_t(n))}));
        };
        const std::string expected = catalogue(1731) + said(1732, unwritten.size()) + said(1733, bad_reads.size()) +
                                     said(1737, failing.size());
        const std::string outcome = utf8(da()->runOutcomeText(da()->lastRunSummary()));
        EXPECT_EQ(outcome, expected);
        EXPECT_TRUE(contains(outcome, "3 sectors could not be written")) << outcome;
        EXPECT_TRUE(contains(outcome, "2 sectors could not be read back")) << outcome;
        EXPECT_TRUE(contains(outcome, "In all, 5 sectors failed")) << outcome;
        da_execute(DA_CANCEL, 0);
    }
}

TEST_F(ScheduledRuns, TheCancelButtonAsksAndOnlyYesStopsTheWipe) {
    const struct {
        const char* what;
        // The question's button; 0 leaves the question open as the worker goes on: the run then
        // waits before its next write, and no is given only once it does.
        FXuint answer;
        int code;
        bool stopped;
    } cases[] = {
        {"yes", MBOX_YES, RUN_CODE_CANCELLED, true},
        {"no", MBOX_NO, 0, false},
        {"the question closed", MBOX_CANCEL, 0, false},
        {"no, once the run waits with the question open", 0, 0, false},
    };
    if (!have_tool("sfdisk")) GTEST_SKIP() << "sfdisk is needed to lay out the tables";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine_on_memory_disk e(run_layout, RUN_SECTORS);
        ASSERT_TRUE(e.ok());
        const auto [first, end] = queue_partition_wipe(e);
        // After the 25th block (progress is reported every 20) the worker waits while the user,
        // on the GUI thread, presses the dialog's cancel button and answers the question; then the
        // wipe goes on.
        std::atomic<int> blocks{0};
        std::atomic<bool> reached{false}, released{false};
        bool buttonWasEnabled = false, questionShown = false;
        std::string timeLeftAsked, timeLeftAnswered;
        e.disk->after_io = [&](int op, uint64_t first, uint64_t) {
            if (op != DISK_WRITE || first < 2048 || ++blocks != 25) return;
            reached = true;
            while (!released) std::this_thread::yield();
        };
        FXCall user;
        FXTimer timer;
        user.function = [&] {
            timer = nullptr;
            auto* dialog = dynamic_cast<FXQDaPendingDialog*>(da()->getPendingDialog());
            if (reached && !released && dialog) {
                if (!dialog->getQuestion()) {
                    timeLeftAsked = utf8(dialog->getTimeLabel()->getText());
                    buttonWasEnabled = dialog->getCancelButton() && dialog->getCancelButton()->isEnabled();
                    dialog->handle(dialog->getCancelButton(), FXSEL(SEL_COMMAND, FXDialogBox::ID_CANCEL), nullptr);
                } else {
                    FXQMessageBox* question = dialog->getQuestion();
                    questionShown = app->getModalWindow() == question;
                    if (c.answer == MBOX_CANCEL)
                        question->handle(question, FXSEL(SEL_COMMAND, FXDialogBox::ID_CANCEL), nullptr);
                    else if (c.answer)
                        question->handle(question, FXSEL(SEL_COMMAND, 61 + c.answer), nullptr);
                    timeLeftAnswered = utf8(dialog->getTimeLabel()->getText());
                    released = true;
                }
            } else if (released && !c.answer && dialog && dialog->getQuestion() && disk_writes_waiting() > 0) {
                FXQMessageBox* question = dialog->getQuestion();
                question->handle(question, FXSEL(SEL_COMMAND, 61 + MBOX_NO), nullptr);
            }
            timer = app->addTimeout(1, &user);
        };
        timer = app->addTimeout(1, &user);
        EXPECT_EQ(da()->runScheduledOperations(false), c.code);
        app->removeTimeout(timer);
        e.disk->after_io = nullptr;
        EXPECT_TRUE(buttonWasEnabled);
        EXPECT_TRUE(questionShown) << "the question took the input";
        // The words: a time left while the run goes; after a stop, nothing that says done or
        // counts time; at the end of every run no time left.
        const RunEnd& said = static_cast<RunApp*>(app.get())->end;
        EXPECT_TRUE(contains(timeLeftAsked, catalogue(1103).substr(0, 10)) && timeLeftAsked != catalogue(1128))
            << timeLeftAsked;
        EXPECT_EQ(said.timeLeft, "");
        EXPECT_EQ(app->getModalWindow(), nullptr) << "no session of the run or its question is left";
        const std::vector<uint64_t> changed = e.changed();
        ASSERT_FALSE(changed.empty());
        EXPECT_EQ(changed.front(), first);
        if (c.stopped) {
            EXPECT_EQ(timeLeftAnswered, "") << "the time left of a stopped run";
            EXPECT_EQ(said.operation, catalogue(1488)) << "a stopped run is never said to be done";
            EXPECT_LT(said.overall, said.overallTotal) << "nor shown full";
            EXPECT_EQ(da()->lastRunSummary().result, run_result::cancelled);
            // How far it came: in the wipe's step, with part of the work done.
            const FXQDaApp::run_reach& reach = da()->lastRunReach();
            EXPECT_EQ(reach.step, reach.steps);
            EXPECT_GT(reach.percent, 0u);
            EXPECT_LT(reach.percent, 100u);
            EXPECT_EQ(utf8(da()->runOutcomeText(da()->lastRunSummary())),
                      twoPassStopWords(e, first, end, reach));
            EXPECT_LT(changed.back(), end - 1) << "the wipe went on after the cancel";
        } else {
            EXPECT_EQ(said.operation, catalogue(1039));
            EXPECT_EQ(said.overall, said.overallTotal);
            EXPECT_EQ(da()->lastRunSummary().result, run_result::success);
            EXPECT_EQ(changed.back(), end - 1) << "the wipe ran to its end";
        }
        da_execute(DA_CANCEL, 0);
    }
}

// The user's hand on the run's dialog, from a timer of the GUI thread: each time the worker is
// held (reached open, released not), the next action of the list, until it is through; then the
// worker goes on.
class StopHand {
public:
    using Action = std::function<void(FXQDaPendingDialog*)>;
    StopHand(FXApp* app, test_latch& reached, test_latch& released, std::vector<Action> actions)
        : app_(app), reached_(reached), released_(released), actions_(std::move(actions)) {
        call_.function = [this] { look(); };
        timer_ = app_->addTimeout(1, &call_);
    }
    ~StopHand() { app_->removeTimeout(timer_); }

private:
    void look() {
        timer_ = nullptr;
        auto* dialog = dynamic_cast<FXQDaPendingDialog*>(static_cast<FXQDaApp*>(app_)->getPendingDialog());
        if (dialog && reached_.is_open() && !released_.is_open()) {
            if (next_ < actions_.size())
                actions_[next_++](dialog);
            else
                released_.open();
        }
        timer_ = app_->addTimeout(1, &call_);
    }
    FXApp* app_;
    test_latch& reached_;
    test_latch& released_;
    std::vector<Action> actions_;
    size_t next_ = 0;
    FXCall call_;
    FXTimer timer_ = nullptr;
};

// Holds the worker when the commit reports its end, before the application hears of it: every
// step is done, the stop question can still be asked.
test_latch* end_reached = nullptr;
test_latch* end_released = nullptr;
da_operation_end_hook_fn end_forward = nullptr;
uint32_t end_held_code = DA_COMMIT_FINISHED; // or a step's code: held as the step is announced
uint64_t hold_at_commit_end(uint32_t code) {
    if (code == end_held_code && end_reached && !end_reached->is_open()) {
        end_reached->open();
        end_released->wait();
    }
    return end_forward ? end_forward(code) : 0;
}

// Holds the worker as the run starts, at the engine's release of the drives: before the commit has
// done anything else.
bool hold_as_the_run_starts(uint32_t) {
    if (end_reached && !end_reached->is_open()) {
        end_reached->open();
        end_released->wait();
    }
    return true;
}

// A failure's code has a sentence of its own; the engine's words, where it gave any, say why (the
// sizes a file system needs, the sector that could not be read) and are told beside it.
TEST_F(ScheduledRuns, AFailureIsToldWithTheEnginesReasonBesideItsCodesSentence) {
    const struct {
        int code;
        const char* engine;
        std::string said;
    } cases[] = {
        {8, "Resize impossible: FAT32 needs at least 65525 clusters",
         catalogue(1245) + "\nResize impossible: FAT32 needs at least 65525 clusters"},
        {3, "The wipe was aborted: the verify failed at sector 5000.",
         catalogue(1244) + "\nThe wipe was aborted: the verify failed at sector 5000."},
        {8, nullptr, catalogue(1245)},
        {8, "", catalogue(1245)},
        {200, "only the engine's words", "only the engine's words"},
        // A refusal (read-only disk, GUID table, overlap ...) is its reason alone: no code's sentence
        // (it was "The size of the partition does not suit it.") goes before it.
        {resizer::FS_CODE_REFUSED, "Disk 1 (32 MB) was not wiped: the disk cannot be written (it was opened read-only).",
         "Disk 1 (32 MB) was not wiped: the disk cannot be written (it was opened read-only)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(utf8(da()->textForOperationCode(c.code, c.engine)), c.said);
    }
}

// The stop question tells what the disks hold when it is asked, as their records have it: before
// the wipe has sent a sector, that they are left as they were (also when an earlier run wrote the
// disk); once a write is on its way to the device, answered or not, that they are partly
// overwritten. No keeps the run going, and it ends as it would have.
TEST_F(ScheduledRuns, TheStopQuestionSaysWhetherAnythingWasWrittenYet) {
    if (!have_tool("sfdisk")) GTEST_SKIP() << "sfdisk is needed to lay out the tables";
    enum class held { run_starting, step_announced, first_write_in_flight, in_first_pass };
    const struct {
        const char* when;
        held at;
        bool written_before = false; // the disk was written before the run, outside it
        int question;
    } cases[] = {{"before the first write", held::step_announced, false, 1892},
                 {"before the first write, the disk written before the run", held::step_announced, true, 1892},
                 {"as the run starts, the disk written before it", held::run_starting, true, 1892},
                 {"the first write sent, not answered yet", held::first_write_in_flight, false, 155},
                 {"in the first pass", held::in_first_pass, false, 155}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        engine_on_memory_disk e(run_layout, RUN_SECTORS);
        ASSERT_TRUE(e.ok());
        queue_partition_wipe(e);
        if (c.written_before) {
            std::vector<uint8_t> sector(512, 0x3c);
            ASSERT_TRUE(e.disk->io_once(DISK_WRITE, RUN_SECTORS - 1, sector.data(), 1));
            ASSERT_TRUE(e.disk->writeRecord().touched());
        }
        test_latch reached, released;
        std::atomic<int> blocks{0};
        da_unmount_hook_fn unmount_before = nullptr;
        switch (c.at) {
        case held::run_starting:
            end_reached = &reached;
            end_released = &released;
            unmount_before = da_set_unmount_hook(hold_as_the_run_starts);
            break;
        case held::step_announced:
            end_reached = &reached;
            end_released = &released;
            end_held_code = DA_USER_OPERATION;
            end_forward = da_set_operation_end_hook(hold_at_commit_end);
            break;
        case held::first_write_in_flight:
            // Held on the device's side of the first write: past the disk layer, not answered.
            e.disk->before_io = [&](int op, uint64_t, uint64_t) {
                if (op != DISK_WRITE || ++blocks != 1) return;
                reached.open();
                released.wait();
            };
            break;
        case held::in_first_pass:
            e.disk->after_io = [&](int op, uint64_t first, uint64_t) {
                if (op != DISK_WRITE || first < 2048 || ++blocks != 25) return;
                reached.open();
                released.wait();
            };
            break;
        }
        std::string asked = "<not asked>";
        StopHand hand(app.get(), reached, released,
                      {[&](FXQDaPendingDialog* dialog) {
                           dialog->handle(dialog->getCancelButton(), FXSEL(SEL_COMMAND, FXDialogBox::ID_CANCEL),
                                          nullptr);
                       },
                       [&](FXQDaPendingDialog* dialog) {
                           FXQMessageBox* question = dialog->getQuestion();
                           ASSERT_NE(question, nullptr);
                           const FXQTextView* view = BoxAnswerer::findView(question);
                           asked = view ? utf8(view->getText()) : "<no text>";
                           question->handle(question, FXSEL(SEL_COMMAND, 61 + MBOX_NO), nullptr);
                       }});
        int code = -1;
        {
            hang_watchdog watchdog(std::chrono::seconds(60), "the run with its stop question");
            code = da()->runScheduledOperations(false);
        }
        if (c.at == held::step_announced) da_set_operation_end_hook(end_forward);
        if (c.at == held::run_starting) da_set_unmount_hook(unmount_before);
        e.disk->after_io = nullptr;
        e.disk->before_io = nullptr;
        released.open();
        end_reached = end_released = nullptr;
        end_held_code = DA_COMMIT_FINISHED;
        EXPECT_TRUE(reached.is_open()) << "the run never came where it was to be held";
        EXPECT_EQ(code, 0) << "no keeps the run going";
        EXPECT_EQ(asked, catalogue(c.question));
        da_execute(DA_CANCEL, 0);
    }
}

// Answers the open stop question once the run waits at its next write (the run is held while the
// question is open), noting what the disk then holds; looks again every tick until then.
class HeldAnswer {
public:
    HeldAnswer(FXApp* app, std::function<void(FXQDaPendingDialog*)> answer) : app_(app), answer_(std::move(answer)) {
        call_.function = [this] { look(); };
        timer_ = app_->addTimeout(1, &call_);
    }
    ~HeldAnswer() { app_->removeTimeout(timer_); }
    bool answered() const { return answered_; }

private:
    void look() {
        timer_ = nullptr;
        auto* dialog = dynamic_cast<FXQDaPendingDialog*>(static_cast<FXQDaApp*>(app_)->getPendingDialog());
        if (!answered_ && dialog && dialog->getQuestion() && disk_writes_waiting() > 0) {
            answered_ = true;
            answer_(dialog);
            return;
        }
        timer_ = app_->addTimeout(1, &call_);
    }
    FXApp* app_;
    std::function<void(FXQDaPendingDialog*)> answer_;
    bool answered_ = false;
    FXCall call_;
    FXTimer timer_ = nullptr;
};

// The run waits before its next write while the stop question is open, so that the question's words
// stay true as long as they are shown: asked before the wipe wrote anything, the disk holds nothing
// new while it is open, and yes leaves it as it was (as the question said); no lets the run go on to
// its end. Asked in the first pass, the run is held as well, and no lets it end.
TEST_F(ScheduledRuns, TheRunWaitsBeforeItsNextWriteWhileTheStopQuestionIsOpen) {
    if (!have_tool("sfdisk")) GTEST_SKIP() << "sfdisk is needed to lay out the tables";
    const struct {
        const char* when;
        bool at_start; // held as the first step is announced; else at the wipe's 25th written block
        FXuint answer;
        int question;
        int code;
        bool whole = false; // the whole disk, its table cleared first; else the partition
    } cases[] = {{"nothing written, yes", true, MBOX_YES, 1892, RUN_CODE_CANCELLED},
                 {"nothing written, no", true, MBOX_NO, 1892, 0},
                 {"in the first pass, no", false, MBOX_NO, 155, 0},
                 {"the whole disk, nothing written, yes", true, MBOX_YES, 1892, RUN_CODE_CANCELLED, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        engine_on_memory_disk e(run_layout, RUN_SECTORS);
        ASSERT_TRUE(e.ok());
        uint64_t end = 0;
        if (c.whole) {
            da_execute(DA_CANCEL, 0);
            queueWipeOperations({e.whole_disk(1)}, e.algorithm(3), after_wipe::nothing);
            end = RUN_SECTORS;
        } else {
            end = queue_partition_wipe(e).second;
        }
        test_latch reached, released;
        std::atomic<int> blocks{0};
        if (c.at_start) {
            end_reached = &reached;
            end_released = &released;
            end_held_code = c.whole ? DA_WIPE_DISK : DA_USER_OPERATION;
            end_forward = da_set_operation_end_hook(hold_at_commit_end);
        } else {
            e.disk->after_io = [&](int op, uint64_t at, uint64_t) {
                if (op != DISK_WRITE || at < 2048 || ++blocks != 25) return;
                reached.open();
                released.wait();
            };
        }
        std::string asked = "<not asked>";
        std::vector<uint64_t> held_with;
        bool held_seen = false;
        StopHand hand(app.get(), reached, released,
                      {[&](FXQDaPendingDialog* dialog) {
                           dialog->handle(dialog->getCancelButton(), FXSEL(SEL_COMMAND, FXDialogBox::ID_CANCEL),
                                          nullptr);
                           FXQMessageBox* question = dialog->getQuestion();
                           const FXQTextView* view = question ? BoxAnswerer::findView(question) : nullptr;
                           asked = view ? utf8(view->getText()) : "<no text>";
                       }});
        HeldAnswer answer(app.get(), [&](FXQDaPendingDialog* dialog) {
            held_seen = true;
            held_with = e.changed();
            FXQMessageBox* question = dialog->getQuestion();
            question->handle(question, FXSEL(SEL_COMMAND, 61 + c.answer), nullptr);
        });
        int code = -1;
        {
            hang_watchdog watchdog(std::chrono::seconds(60), "the run held by its stop question");
            code = da()->runScheduledOperations(false);
        }
        if (c.at_start) da_set_operation_end_hook(end_forward);
        e.disk->after_io = nullptr;
        released.open();
        end_reached = end_released = nullptr;
        end_held_code = DA_COMMIT_FINISHED;
        EXPECT_EQ(asked, catalogue(c.question));
        EXPECT_TRUE(held_seen) << "the run was not held while the question was open";
        EXPECT_EQ(code, c.code) << da()->lastRunSummary().message;
        if (c.at_start) {
            EXPECT_TRUE(held_with.empty()) << held_with.size() << " sectors written while it was open";
        }
        const std::vector<uint64_t> changed = e.changed();
        if (c.answer == MBOX_YES) {
            EXPECT_TRUE(changed.empty()) << changed.size() << " sectors written after yes";
            EXPECT_EQ(da()->lastRunSummary().result, run_result::cancelled);
        } else {
            ASSERT_FALSE(changed.empty());
            EXPECT_EQ(changed.back(), end - 1) << "the run went on to its end";
        }
        EXPECT_EQ(disk_writes_waiting(), 0u);
        da_execute(DA_CANCEL, 0);
    }
}

// The wipe goes on while the stop question is open. When it has ended before the user answers yes,
// the run is finished: its words, its code and its summary say so, never "stopped".
TEST_F(ScheduledRuns, AStopConfirmedAfterTheWipeEndedLeavesAFinishedRun) {
    if (!have_tool("sfdisk")) GTEST_SKIP() << "sfdisk is needed to lay out the tables";
    engine_on_memory_disk e(run_layout, RUN_SECTORS);
    ASSERT_TRUE(e.ok());
    const auto [first, end] = queue_partition_wipe(e);
    test_latch reached, released;
    end_reached = &reached;
    end_released = &released;
    end_forward = da_set_operation_end_hook(hold_at_commit_end);
    RawUser user(app.get());
    FXuint answer = ~0u;
    StopHand hand(app.get(), reached, released,
                  {[&](FXQDaPendingDialog*) { user.tap(RUN_KEY_ESCAPE); },
                   [&](FXQDaPendingDialog* dialog) {
                       ASSERT_NE(dialog->getQuestion(), nullptr)
                           << "the question is asked while the run ends";
                       user.tap(RUN_KEY_LEFT);
                       answer = answer_of_key(dialog->getQuestion(), true);
                       user.tap(RUN_KEY_RETURN);
                   }});
    int code = -1;
    {
        hang_watchdog watchdog(std::chrono::seconds(60), "the run stopped after its wipe");
        code = da()->runScheduledOperations(false);
    }
    da_set_operation_end_hook(end_forward);
    released.open();
    end_reached = end_released = nullptr;
    EXPECT_TRUE(reached.is_open());
    EXPECT_EQ(answer, FXuint(MBOX_YES)) << "Escape, Left, Return answer the question yes";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(da()->lastRunSummary().result, run_result::success)
        << run_result_name(da()->lastRunSummary().result);
    EXPECT_EQ(utf8(da()->runOutcomeText(da()->lastRunSummary())), "") << "a finished run has no bad news";
    const RunEnd& said = static_cast<RunApp*>(app.get())->end;
    EXPECT_EQ(said.operation, catalogue(1039));
    EXPECT_EQ(said.overall, said.overallTotal);
    EXPECT_FALSE(said.cancelEnabled);
    const std::vector<uint64_t> changed = e.changed();
    ASSERT_FALSE(changed.empty());
    EXPECT_EQ(changed.front(), first);
    EXPECT_EQ(changed.back(), end - 1) << "the wipe ran to its end";
    EXPECT_EQ(app->getModalWindow(), nullptr) << "no session of the run or its question is left";
    da_execute(DA_CANCEL, 0);
}

// A stop judged by what was written when it came: the worker is held at a chosen transfer of the
// wipe (the flush that ends a write pass, or the closing check's first read), before or once it is
// done, while the user answers the stop question yes. One in or just before the closing check
// leaves every sector overwritten and says so; one between two write passes leaves a partly
// overwritten range and says that; one once the last pass is on the medium, with nothing of the
// run left but putting back what was selected, leaves a finished run.
TEST_F(ScheduledRuns, AStopIsToldByWhatTheWipeHadWritten) {
    enum hold_when { before, after };
    const struct {
        const char* what;
        int algorithm;   // 1 one zero pass, 2 a 0x55 pass read back, 3 passes of 0x11 then 0x22
        int hold_op;     // the transfer held: DISK_FLUSH or DISK_READ
        int nth;         // which of these transfers in the range, counted from the first write on
        hold_when when;
        int code;
        run_result result;
        int words;       // 0: no report; else the catalogue text of the report (1786: with the area's words)
        uint8_t byte;    // what every sector of the range holds afterwards
    } cases[] = {
        {"yes at the flush before the check", 2, DISK_FLUSH, 1, before, RUN_CODE_CANCELLED,
         run_result::cancelled, 1730, 0x55},
        {"yes as the check reads", 2, DISK_READ, 1, before, RUN_CODE_CANCELLED, run_result::cancelled, 1730,
         0x55},
        {"yes at the flush of the first of two passes", 3, DISK_FLUSH, 1, before, RUN_CODE_CANCELLED,
         run_result::cancelled, 1786, 0x11},
        {"yes once the first of two passes is flushed", 3, DISK_FLUSH, 1, after, RUN_CODE_CANCELLED,
         run_result::cancelled, 1786, 0x11},
        {"yes once the only pass is flushed", 1, DISK_FLUSH, 1, after, 0, run_result::success, 0, 0x00},
        {"yes once the last of two passes is flushed", 3, DISK_FLUSH, 2, after, 0, run_result::success, 0,
         0x22},
    };
    if (!have_tool("sfdisk")) GTEST_SKIP() << "sfdisk is needed to lay out the tables";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine_on_memory_disk e(run_layout, RUN_SECTORS);
        ASSERT_TRUE(e.ok());
        da_execute(DA_CANCEL, 0);
        queueWipeOperations({e.choice_at(2100)}, e.algorithm(c.algorithm), after_wipe::nothing);
        const auto [first, end] = wipe_range(e);
        ASSERT_EQ(first, 2048u);
        test_latch reached, released;
        std::atomic<bool> wrote{false};
        std::atomic<int> seen{0};
        auto hold = [&](hold_when when, int op, uint64_t at) {
            if (when == before && op == DISK_WRITE && at >= first) wrote = true;
            if (op != c.hold_op || !wrote || reached.is_open()) return;
            if (op == DISK_READ && at < first) return;
            // Each transfer is counted once, as it begins.
            if (when == before) ++seen;
            if (when != c.when || seen != c.nth) return;
            reached.open();
            released.wait();
        };
        e.disk->before_io = [&](int op, uint64_t at, uint64_t) { hold(before, op, at); };
        e.disk->after_io = [&](int op, uint64_t at, uint64_t) { hold(after, op, at); };
        RawUser user(app.get());
        FXuint answer = ~0u;
        StopHand hand(app.get(), reached, released,
                      {[&](FXQDaPendingDialog*) { user.tap(RUN_KEY_ESCAPE); },
                       [&](FXQDaPendingDialog* dialog) {
                           ASSERT_NE(dialog->getQuestion(), nullptr);
                           user.tap(RUN_KEY_LEFT);
                           answer = answer_of_key(dialog->getQuestion(), true);
                           user.tap(RUN_KEY_RETURN);
                       }});
        int code = -1;
        {
            hang_watchdog watchdog(std::chrono::seconds(60), c.what);
            code = da()->runScheduledOperations(false);
        }
        released.open();
        e.disk->before_io = nullptr;
        e.disk->after_io = nullptr;
        EXPECT_TRUE(reached.is_open());
        EXPECT_EQ(answer, FXuint(MBOX_YES));
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(da()->lastRunSummary().result, c.result) << run_result_name(da()->lastRunSummary().result);
        const RunEnd& said = static_cast<RunApp*>(app.get())->end;
        EXPECT_EQ(said.operation, catalogue(c.result == run_result::success ? 1039 : 1488));
        const FXQDaApp::run_reach& reach = da()->lastRunReach();
        const std::string outcome = utf8(da()->runOutcomeText(da()->lastRunSummary()));
        if (c.words == 0)
            EXPECT_EQ(outcome, "");
        else if (c.words == 1786)
            EXPECT_EQ(outcome, twoPassStopWords(e, first, end, reach));
        else
            EXPECT_EQ(outcome, utf8(fxqformat(c.words, {icu::Formattable(int64_t(reach.step)),
                                                         icu::Formattable(int64_t(reach.steps)),
                                                         icu::Formattable(int64_t(reach.percent))})));
        // The words against the disk: every sector of the range holds the pass's byte.
        uint64_t other = 0;
        for (uint64_t s = first; s < end; ++s)
            if (std::vector<uint8_t>(e.disk->sector(s), e.disk->sector(s) + 512) != std::vector<uint8_t>(512, c.byte))
                ++other;
        EXPECT_EQ(other, 0u) << "sectors of the range not holding the pass's byte";
        for (uint64_t sector : e.changed()) EXPECT_TRUE(sector >= first && sector < end) << "sector " << sector;
        da_execute(DA_CANCEL, 0);
    }
}

// From the moment the stop is confirmed until the run ends, the dialog says the wipes are stopping,
// its bars stay where the wipe was (no jump to full or to empty) and its cancel button is off;
// the report then says how far the run came.
TEST_F(ScheduledRuns, AConfirmedStopIsShownUntilTheRunEndsWithTheBarsWhereTheWipeStopped) {
    if (!have_tool("sfdisk")) GTEST_SKIP() << "sfdisk is needed to lay out the tables";
    engine_on_memory_disk e(run_layout, RUN_SECTORS);
    ASSERT_TRUE(e.ok());
    const auto [first, end] = queue_partition_wipe(e);
    // The worker waits after the 25th block until the user has answered yes and looked at the dialog.
    test_latch reached, released;
    std::atomic<int> blocks{0};
    e.disk->after_io = [&](int op, uint64_t at, uint64_t) {
        if (op != DISK_WRITE || at < 2048) return;
        if (++blocks == 25) {
            reached.open();
            released.wait();
        }
    };
    RawUser user(app.get());
    struct Look {
        std::string operation;
        FXuint step, stepTotal, overall, overallTotal;
        bool cancelEnabled;
    };
    auto look = [](FXQDaPendingDialog* d) {
        return Look{utf8(d->getOperationText()->getText()),
                    d->getProgress(),
                    d->getTotal(),
                    d->getOverallProgress(),
                    d->getOverallTotal(),
                    d->getCancelButton() && d->getCancelButton()->isEnabled()};
    };
    Look before{}, after{};
    StopHand hand(app.get(), reached, released,
                  {[&](FXQDaPendingDialog* d) {
                       before = look(d);
                       user.tap(RUN_KEY_ESCAPE);
                   },
                   [&](FXQDaPendingDialog*) { user.tap(RUN_KEY_TAB); },
                   [&](FXQDaPendingDialog*) { user.tap(RUN_KEY_SPACE, ' '); },
                   [&](FXQDaPendingDialog* d) { after = look(d); }});
    int code = -1;
    {
        hang_watchdog watchdog(std::chrono::seconds(60), "the run stopped in its wipe");
        code = da()->runScheduledOperations(false);
    }
    released.open();
    e.disk->after_io = nullptr;
    EXPECT_EQ(code, RUN_CODE_CANCELLED);
    ASSERT_EQ(da()->lastRunSummary().result, run_result::cancelled);
    // While the worker is still held, at once after the yes.
    EXPECT_TRUE(before.cancelEnabled);
    EXPECT_NE(before.operation, catalogue(1488));
    EXPECT_EQ(after.operation, catalogue(1488)) << "the stop is said at once, not only at the end";
    EXPECT_FALSE(after.cancelEnabled) << "nothing is left to cancel";
    EXPECT_EQ(after.step, before.step);
    EXPECT_EQ(after.stepTotal, before.stepTotal);
    EXPECT_EQ(after.overall, before.overall);
    EXPECT_EQ(after.overallTotal, before.overallTotal);
    EXPECT_GT(before.step, 0u);
    EXPECT_LT(before.step, before.stepTotal);
    // At the run's end: the same words, the bars no further than the wipe came, neither full nor empty.
    const RunEnd& said = static_cast<RunApp*>(app.get())->end;
    EXPECT_EQ(said.operation, catalogue(1488));
    EXPECT_FALSE(said.cancelEnabled);
    EXPECT_GE(said.step, before.step);
    EXPECT_LT(said.step, said.stepTotal);
    EXPECT_EQ(said.stepTotal, before.stepTotal);
    EXPECT_GE(said.overall, before.overall);
    EXPECT_LT(said.overall, said.overallTotal);
    // The report: the step it was in and the share of the run done, as the bar showed it.
    const FXQDaApp::run_reach& reach = da()->lastRunReach();
    EXPECT_GE(reach.step, 1u);
    EXPECT_LE(reach.step, reach.steps);
    EXPECT_EQ(reach.percent, FXuint(uint64_t(said.overall) * 100 / said.overallTotal));
    const std::string outcome = utf8(da()->runOutcomeText(da()->lastRunSummary()));
    EXPECT_EQ(outcome, twoPassStopWords(e, first, end, reach));
    EXPECT_TRUE(
        contains(outcome, "step " + std::to_string(reach.step) + " of " + std::to_string(reach.steps)))
        << outcome;
    const std::vector<uint64_t> changed = e.changed();
    ASSERT_FALSE(changed.empty());
    EXPECT_EQ(changed.front(), first);
    EXPECT_LT(changed.back(), end - 1) << "the wipe went on after the stop";
    da_execute(DA_CANCEL, 0);
}

TEST_F(ScheduledRuns, EveryKeyAndClickPathOfTheStopQuestionKeepsTheProgramAlive) {
    // Each path starts with Escape on the run's dialog, which opens the question; then its keys in
    // turn. A path ending in a click clicks that answer's button. Whatever answers the question,
    // the program goes on, the question is gone, and the run stops exactly when the answer is yes.
    // Return and Space alone both answer No, the default and the focused button.
    struct Path {
        const char* what;
        std::vector<FXuint> keys;
        FXuint click;    // 0: none
        FXuint expected = ~0u; // the answer the path must give; ~0u: whatever the focus gives
    } paths[] = {
        {"Return", {RUN_KEY_RETURN}, 0, MBOX_NO},
        {"Space", {RUN_KEY_SPACE}, 0, MBOX_NO},
        {"Right, Return", {RUN_KEY_RIGHT, RUN_KEY_RETURN}, 0},
        {"Left, Return", {RUN_KEY_LEFT, RUN_KEY_RETURN}, 0},
        {"Tab, Return", {RUN_KEY_TAB, RUN_KEY_RETURN}, 0},
        {"Right, Space", {RUN_KEY_RIGHT, RUN_KEY_SPACE}, 0},
        {"Tab, Tab, Return", {RUN_KEY_TAB, RUN_KEY_TAB, RUN_KEY_RETURN}, 0},
        {"Right, Left, Return", {RUN_KEY_RIGHT, RUN_KEY_LEFT, RUN_KEY_RETURN}, 0},
        {"Escape", {RUN_KEY_ESCAPE}, 0},
        {"a click on yes", {}, MBOX_YES},
        {"a click on no", {}, MBOX_NO},
        {"Right, then a click on yes", {RUN_KEY_RIGHT}, MBOX_YES},
    };
    if (!have_tool("sfdisk")) GTEST_SKIP() << "sfdisk is needed to lay out the tables";
    for (const Path& path : paths) {
        SCOPED_TRACE(path.what);
        engine_on_memory_disk e(run_layout, RUN_SECTORS);
        ASSERT_TRUE(e.ok());
        const auto [first, end] = queue_partition_wipe(e);
        // A slow disk: after its fifth block the worker waits until the user is through.
        std::atomic<int> blocks{0};
        std::atomic<bool> reached{false}, released{false};
        e.disk->after_io = [&](int op, uint64_t at, uint64_t) {
            if (op != DISK_WRITE || at < 2048 || ++blocks != 5) return;
            reached = true;
            while (!released) std::this_thread::yield();
        };
        RawUser user(app.get());
        FXuint answer = ~0u;
        bool opened = false;
        size_t step = 0;
        FXCall look;
        FXTimer timer;
        look.function = [&] {
            timer = nullptr;
            auto* dialog = dynamic_cast<FXQDaPendingDialog*>(da()->getPendingDialog());
            if (reached && !released && dialog) {
                FXQMessageBox* question = dialog->getQuestion();
                if (!opened) {
                    user.tap(RUN_KEY_ESCAPE);
                    opened = dialog->getQuestion() != nullptr;
                    EXPECT_TRUE(opened) << "Escape on the run's dialog asks";
                    if (opened) {
                        FXButton* no = button_of(dialog->getQuestion(), MBOX_NO);
                        EXPECT_TRUE(no && no->hasFocus()) << "No shows the focus the keys have";
                    }
                    if (!opened) released = true;
                } else if (question && step < path.keys.size()) {
                    const FXuint keysym = path.keys[step++];
                    if (keysym == RUN_KEY_ESCAPE) answer = MBOX_CANCEL;
                    if (keysym == RUN_KEY_RETURN || keysym == RUN_KEY_SPACE)
                        answer = answer_of_key(question, keysym == RUN_KEY_RETURN);
                    user.tap(keysym, keysym == RUN_KEY_SPACE ? ' ' : 0);
                } else if (question && path.click) {
                    answer = path.click;
                    FXButton* button = button_of(question, path.click);
                    ASSERT_NE(button, nullptr);
                    user.click(button);
                } else if (question) {
                    // A path that pressed nothing (Space with no button focused): closed by Escape.
                    EXPECT_EQ(answer, ~0u) << "the answer " << answer << " left the question open";
                    answer = MBOX_CANCEL;
                    user.tap(RUN_KEY_ESCAPE);
                    EXPECT_EQ(dialog->getQuestion(), nullptr) << "Escape closes the question";
                } else {
                    // The question is answered: the wipe goes on.
                    released = true;
                }
            }
            timer = app->addTimeout(1, &look);
        };
        timer = app->addTimeout(1, &look);
        {
            hang_watchdog watchdog(std::chrono::seconds(60), std::string("the run answered by ") + path.what);
            da()->runScheduledOperations(false);
        }
        app->removeTimeout(timer);
        e.disk->after_io = nullptr;
        EXPECT_TRUE(opened);
        EXPECT_NE(answer, ~0u) << "the path answered";
        if (path.expected != ~0u) {
            EXPECT_EQ(answer, path.expected);
        }
        EXPECT_EQ(app->getModalWindow(), nullptr) << "no session of the run or its question is left";
        const bool stopped = answer == MBOX_YES;
        EXPECT_EQ(da()->lastRunSummary().result, stopped ? run_result::cancelled : run_result::success)
            << "answer " << answer;
        const std::vector<uint64_t> changed = e.changed();
        ASSERT_FALSE(changed.empty());
        if (stopped)
            EXPECT_LT(changed.back(), end - 1) << "the wipe went on after the cancel";
        else
            EXPECT_EQ(changed.back(), end - 1) << "the wipe ran to its end";
        (void)first;
        da_execute(DA_CANCEL, 0);
    }
}

// The worker of a run that has only just started: held at the first thing the engine's commit
// does, before it clears a cancel left from an earlier run, until the user has answered.
test_latch commit_entered, user_answered;
bool hold_the_commit(uint32_t) {
    commit_entered.open();
    user_answered.wait();
    return true;
}

// On a busy machine the user can press the run's cancel button and confirm before the worker has
// begun the engine's commit: that cancel is this run's, and stops it.
TEST_F(ScheduledRuns, ACancelConfirmedWhileTheRunIsStartingStopsIt) {
    if (!have_tool("sfdisk")) GTEST_SKIP() << "sfdisk is needed to lay out the tables";
    engine_on_memory_disk e(run_layout, RUN_SECTORS);
    ASSERT_TRUE(e.ok());
    const auto [first, end] = queue_partition_wipe(e);
    const auto old_unmount = da_set_unmount_hook(hold_the_commit);
    RawUser user(app.get());
    bool asked = false;
    FXCall look;
    FXTimer timer;
    look.function = [&] {
        timer = nullptr;
        auto* dialog = dynamic_cast<FXQDaPendingDialog*>(da()->getPendingDialog());
        if (commit_entered.is_open() && !user_answered.is_open() && dialog) {
            if (!dialog->getQuestion()) {
                user.tap(0xFF1B); // Escape: the cancel button asks
                asked = dialog->getQuestion() != nullptr;
                if (!asked) user_answered.open();
            } else {
                FXQMessageBox* question = dialog->getQuestion();
                question->handle(question, FXSEL(SEL_COMMAND, 61 + MBOX_YES), nullptr);
                user_answered.open();
            }
        }
        timer = app->addTimeout(1, &look);
    };
    timer = app->addTimeout(1, &look);
    int code = 0;
    {
        hang_watchdog watchdog(std::chrono::seconds(60), "the run cancelled while it was starting");
        code = da()->runScheduledOperations(false);
    }
    app->removeTimeout(timer);
    da_set_unmount_hook(old_unmount);
    EXPECT_TRUE(asked) << "Escape on the run's dialog asks";
    EXPECT_EQ(code, RUN_CODE_CANCELLED);
    EXPECT_EQ(da()->lastRunSummary().result, run_result::cancelled);
    const std::vector<uint64_t> changed = e.changed();
    EXPECT_TRUE(changed.empty() || changed.back() < end - 1) << "the wipe ran to its end";
    (void)first;
    da_execute(DA_CANCEL, 0);
}

TEST_F(ScheduledRuns, AnEmptyRunShowsTheDialogAndAnswersZero) {
    if (!have_tool("sfdisk")) GTEST_SKIP() << "sfdisk is needed to lay out the tables";
    engine_on_memory_disk e(run_layout, RUN_SECTORS);
    ASSERT_TRUE(e.ok());
    EXPECT_EQ(da()->runScheduledOperations(true), 0);
    EXPECT_EQ(da()->lastRunSummary().result, run_result::success);
    EXPECT_TRUE(e.changed().empty());
}

// ----------------------------------------------------------------------------- lock question

TEST(VolumeLockQuestion, OptionsAnswersAndSentences) {
    EXPECT_EQ(volumeLockQuestionOptions(0, 0), 0x10320000u);
    EXPECT_EQ(volumeLockQuestionOptions(1, 0), 0x18320000u);
    EXPECT_EQ(volumeLockQuestionOptions(0, 1), 0x30320000u);
    EXPECT_EQ(volumeLockQuestionOptions(0, 2), 0x50320000u);
    // The question's answer and what the disk layer gets (5 retry, 6 release and retry, the
    // default for "go on", 1 give up).
    const int answers[][2] = {{1, 5}, {2, 6}, {3, 4}, {4, 4}, {0, 1}, {5, 1}, {-1, 1}};
    for (const auto& a : answers) EXPECT_EQ(volumeLockHookAnswer(a[0], 4), a[1]) << a[0];
    EXPECT_EQ(volumeLockHookAnswer(3, 3), 3) << "go on answers the default given";
    const struct {
        const char* drive;
        int variant;
        int number;
    } sentences[] = {{"C", 0, 830}, {"Y", 2, 832}, {"Z", 0, 825}, {"", 1, 827}, {"sdb1", 2, 829}, {"a", 0, 825},
                     {"D", 7, 830}};
    for (const auto& s : sentences) EXPECT_EQ(volumeLockSentenceNumber(w(s.drive), s.variant), s.number) << s.drive;
}

class LockQuestion : public WidgetApp {
protected:
    void SetUp() override {
        WidgetApp::SetUp();
        useApp<Variant>();
    }
    class Variant : public FXQDaApp {
    public:
        using FXQDaApp::FXQDaApp;
        uint32_t engineInitFlags() override { return 0x200; }
        FXint lockDialogVariant() override { return variant; }
        FXint variant = 0;
    };
    Variant* da() { return static_cast<Variant*>(app.get()); }
    // The disk layer's call from a worker, as locking a volume makes it during a run.
    int askFromWorker(const char16_t* drive) {
        return onWorker([drive] { return call_volume_locked_hook(nullptr, 7, drive); });
    }
};

TEST_F(LockQuestion, EachButtonReachesTheDiskLayerAsItsCaptionSays) {
    const struct {
        const char* what;
        FXint variant;
        FXuint button; // the option bit of the button pressed; 0 closes the dialog
        int expected;
    } cases[] = {
        {"try again", 0, LOCK_ASK_REPEAT, 5},
        {"give up", 0, LOCK_ASK_GIVE_UP, 1},
        {"closed", 0, 0, 1},
        // The plain "go on" is for the volume asked about: the disk layer goes on without locking
        // it and asks no more about it, but asks about the next one.
        {"go on", 1, LOCK_ASK_GO_ON, 3},
        // Only the button that says "every further volume" forces them all.
        {"go on for all", 2, LOCK_ASK_GO_ON_ALL, 4},
        {"give up with a go-on offered", 1, LOCK_ASK_GIVE_UP, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        da()->variant = c.variant;
        std::vector<std::string> texts;
        int buttons = 0;
        {
            ModalAnswer<FXQDaLockDialog> answer(app.get(), [&](FXQDaLockDialog* d) {
                texts.push_back(utf8(d->getTextView()->getText()));
                for (FXuint bit : {LOCK_ASK_REPEAT, LOCK_ASK_RELEASE, LOCK_ASK_GO_ON, LOCK_ASK_GO_ON_ALL, LOCK_ASK_GIVE_UP})
                    buttons += d->buttonFor(bit) ? 1 : 0;
                FXWindow* button = c.button ? d->buttonFor(c.button) : nullptr;
                if (c.button && !button) return false;
                if (button) d->handle(button, FXSEL(SEL_COMMAND, button->getSelector()), nullptr);
                else d->handle(d, FXSEL(SEL_COMMAND, FXDialogBox::ID_CANCEL), nullptr);
                return true;
            });
            EXPECT_EQ(askFromWorker(u"E:"), c.expected);
        }
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(buttons, c.variant ? 3 : 2) << "try again, give up and the variant's go-on";
        EXPECT_TRUE(contains(texts[0], utf8(fxqformat(830 + c.variant, {w("E")})))) << texts[0];
        EXPECT_EQ(utf8(da()->lastLockedDrive()), "E") << "the drive without its colon";
    }
}

} // namespace
