// The wipe wizard carrying runs out as the wiper does, over sfdisk-made images: stops at chosen
// moments on the run's dialog, judged by the images' bytes, the stop report's words and the phase
// line the dialog shows for each pass.
#include "tests/wiper/wiper_wizard_fixture.h"

#include "gr/input_hooks.h"
#include "wiper/DAViewer.h"

#include <deque>

namespace {

class WiperWizardRun : public WiperWizardFinish {
protected:
    FXQDaApp* da() { return static_cast<FXQDaApp*>(app.get()); }
    // A fresh application (its engine reads the disks again) and wizard, disk n ticked whole, the
    // first algorithm, on to the summary.
    void freshWizardToSummary(int n) {
        freshWizard();
        next();
        auto d = disk(n);
        ASSERT_TRUE(d);
        tick(d.get());
        next();
        ASSERT_EQ(wizard->getCurrentPage(), FXWiperWizard::PAGE_ALGORITHM);
        wizard->setSelectedAlgorithm(0);
        next();
        ASSERT_EQ(wizard->getCurrentPage(), FXWiperWizard::PAGE_SUMMARY);
    }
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
        freshWizardToSummary(1);
        if (HasFatalFailure()) return;

        RunHold hold(c.step);
        RawUser user(app.get());
        const std::vector<FXuint> keys = {RUN_KEY_ESCAPE, RUN_KEY_TAB, RUN_KEY_SPACE};
        size_t pressed = 0;
        FXuint answer = ~0u;
        std::string asked = "<not asked>";
        FXCall look;
        FXTimer timer = nullptr;
        look.function = [&] {
            timer = nullptr;
            auto* dialog = dynamic_cast<FXQDaPendingDialog*>(da()->getPendingDialog());
            if (dialog && hold.reached.is_open() && !hold.released.is_open()) {
                if (pressed < keys.size()) {
                    const FXuint key = keys[pressed++];
                    if (key == RUN_KEY_SPACE && dialog->getQuestion()) {
                        answer = answer_of_key(dialog->getQuestion(), false);
                        const FXQTextView* view = find<FXQTextView>(dialog->getQuestion());
                        asked = view ? utf8(view->getText()) : "<no text>";
                        shoot(std::string("stop-question-") + (c.cleared ? "written" : "unwritten") + ".png");
                    }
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
        // The question says what the disk holds as it is asked: as it was until the table is cleared.
        EXPECT_EQ(asked, utf8(fxqtext(c.cleared ? 155 : 1892)));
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

// The display's keyboard in the tests that type on it: the keys typed wait in its buffer, as a
// console's do, until the event loop reads them, and `readable` (when set) says from when on the
// loop may read them.
class TypedKeys final : public GrKeyboardDevice {
public:
    static void type(FXuint keysym) {
        for (const int32_t code : {int32_t(GrEventKeyPress), int32_t(GrEventKeyRelease)}) {
            GrEvent key;
            key.code = code;
            key.keysym = int32_t(keysym);
            buffer.push_back(key);
        }
    }
    static GrKeyboardDevice* open() {
        buffer.clear();
        readable = nullptr;
        return new TypedKeys;
    }
    int consoleDescriptor() const override { return -1; }
    bool byteReady() override { return !buffer.empty() && (!readable || readable()); }
    bool readKey(GrEvent& event) override {
        if (!byteReady()) return false;
        event = buffer.front();
        buffer.pop_front();
        return true;
    }
    int32_t modifierState() const override { return 0; }
    void refreshLeds() override {}
    void close() override {}
    void restoreFromSignal() override {}

    static inline std::deque<GrEvent> buffer;
    static inline std::function<bool()> readable;
};

// Holds the run's worker at chosen steps, each time until the user, on the GUI thread, has done
// that stop's part: a stop at a step's announcement is held after the application has heard of
// it; one at the commit's end before, while the stop question can still be asked.
class RunStops {
public:
    struct Stop {
        uint32_t code;
        std::vector<FXuint> keys; // pressed on the GUI thread while the worker waits here
        // Then typed on TypedKeys: they wait there to be read.
        std::vector<FXuint> typed = {};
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
    // Keys were typed (not pressed) while the stop question was open.
    bool typedForQuestion = false;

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
            for (FXuint key : stops_[at].typed) {
                auto* dialog =
                    dynamic_cast<FXQDaPendingDialog*>(static_cast<FXQDaApp*>(app_)->getPendingDialog());
                if (dialog && dialog->getQuestion() && dialog->getQuestion()->shown()) typedForQuestion = true;
                TypedKeys::type(key);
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
// (Finish); Escape, Left, Return (yes) only once every wipe has ended (the run waits before its next
// write while the question is open, so a question opened earlier holds it), the worker held at each
// point until the keys are through. What the worker did decides: the run is finished, the user is
// congratulated and no report of a stop comes; both disks are zero.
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

    RunStops stops(app.get(), {{DA_USER_OPERATION, {}},
                               {DA_COMMIT_FINISHED, {RUN_KEY_ESCAPE, RUN_KEY_LEFT, RUN_KEY_RETURN}}});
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

// Escape opens the stop question just as the run ends (the wipe is over: a question opened while
// it still had to write would hold it), and Left, Return are typed for it (as "Yes, stop"): the
// question closes, its subject gone, and the keys, which the program reads only once the run's
// dialog is gone, do nothing on the finish dialog. The run is finished and congratulated; the disk
// viewer never opens.
TEST_F(WiperWizardRun, KeysTypedForTheStopQuestionAsTheRunEndsDoNothingOnTheFinishDialog) {
    GrInputHooks hooks;
    hooks.openKeyboard = TypedKeys::open;
    GrSetInputHooks(hooks);
    freshWizardToSummary(2); // on a display with the keyboard
    if (HasFatalFailure()) return;

    TypedKeys::readable = [this] { return da()->getPendingDialog() == nullptr; };
    RunStops stops(app.get(), {{DA_USER_OPERATION, {}},
                               {DA_COMMIT_FINISHED, {RUN_KEY_ESCAPE}, {RUN_KEY_LEFT, RUN_KEY_RETURN}}});
    // Answered once the keys are read, whatever they did.
    ModalAnswer<Congratulation> congratulated(app.get(), [this](Congratulation* c) {
        if (!TypedKeys::buffer.empty() || app->getDisplay()->eventsPending()) return false;
        c->handle(c, FXSEL(SEL_COMMAND, FXDialogBox::ID_ACCEPT), nullptr);
        return true;
    });
    ModalAnswer<DAViewer> viewer(app.get(), [](DAViewer* v) {
        v->handle(v, FXSEL(SEL_COMMAND, FXDialogBox::ID_CANCEL), nullptr);
        return true;
    });
    ModalAnswer<FXQMessageBox> report(app.get(), [this](FXQMessageBox* box) {
        if (da()->getPendingDialog()) return false;
        box->handle(nullptr, FXSEL(SEL_COMMAND, 61 + MBOX_OK), nullptr);
        return true;
    });
    {
        hang_watchdog watchdog(std::chrono::seconds(120), "the run ending with its question open");
        next(); // Finish: returns when the run and what follows it are over
    }
    EXPECT_TRUE(stops.reached(0)) << "the wipe never began";
    EXPECT_TRUE(stops.reached(1)) << "the run never came to its end";
    EXPECT_TRUE(stops.typedForQuestion) << "the stop question was not open as the keys were typed";
    EXPECT_EQ(stops.answer, ~0u) << "nothing answered the question";
    EXPECT_TRUE(TypedKeys::buffer.empty()) << "the keys were never read";
    EXPECT_EQ(da()->lastRunSummary().result, run_result::success) << run_result_name(da()->lastRunSummary().result);
    EXPECT_EQ(congratulated.answered(), 1) << "the finish dialog was left to the keys";
    EXPECT_EQ(viewer.answered(), 0) << "the keys typed for the question opened the disk viewer";
    EXPECT_EQ(report.answered(), 0);
    TypedKeys::readable = nullptr;
    GrSetInputHooks(GrInputHooks{});
    before = fileBytes(m.disk) + fileBytes(m.empty); // the run, not the wizard, wrote the image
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
    // The passes, and the check that never began.
    const FXWString passes = fxqformat(
        1784, {fxqformat(1784, {fxqformat(1784, {fxqformat(1779, {n(1)}),
                                                 fxqformat(1781, {n(2), n(3), n(second * 100 / count), size(second),
                                                                  size(count)})}),
                                fxqformat(1782, {n(1), n(3), n(3)})}),
               fxqformat(1881, {n(1), n(1), n(1)})});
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
