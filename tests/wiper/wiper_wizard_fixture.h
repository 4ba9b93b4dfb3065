// The wipe wizard in the process over sfdisk-made images: the fixture the wizard tests share (the
// machine, the algorithm file, the wizard shown over a fresh application) and its small helpers.
#pragma once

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
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>

inline std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline const std::string algorithmFile = std::string(WIPER_SOURCE_DIR) + "/resources/algoritm.ini";

// The engine's journal as the summary shows it, one line each.
inline std::vector<std::string> journalLines() {
    std::vector<std::string> lines;
    for (const FXWString& step : buildScheduleText(0, false)) lines.push_back(utf8(step));
    return lines;
}

// The wizard in an application that carries runs out as the wiper does: a worker thread commits
// the journal while the run's dialog, with its cancel button, takes the user's keys.
class StopRunApp : public FXQDaApp {
public:
    using FXQDaApp::FXQDaApp;
    FXQPendingDialog* createPendingDialog() override {
        return new FXQDaPendingDialog(getRootWindow(), w("run"), 0x00B20000, 0, 0, 0, 0, 10, 10, 10, 10, 4, 4);
    }
};

class WiperWizard : public WidgetApp {
protected:
    void SetUp() override {
        WidgetApp::SetUp();
        if (const char* tool = da_machine_missing_tool()) GTEST_SKIP() << "needs " << tool;
        std::string why;
        ASSERT_TRUE(m.build(why, firstImage)) << why;
        da_execute(DA_PUSH, DA_NO_JOURNAL); // the journal starts empty, as in the program
        da_execute(DA_POP, DA_NO_JOURNAL);
        // So does the plan of the wipes: the engine was started afresh for this test, and the
        // handles of an earlier test's wipes, numbered again from the start, would pass for its own.
        wipe_run_plan().clear();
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


// The wizard in an application that carries runs out as the wiper does, taken to its summary and
// through Finish as a user would.
class WiperWizardFinish : public WiperWizard {
protected:
    void createApp() override { useApp<StopRunApp>(); }
    // A fresh application (its engine reads the disks again) and wizard, on its first page.
    void freshWizard() {
        wizard->destroy();
        delete wizard;
        useApp<StopRunApp>();
        wizard = new FXWiperWizard(app.get(), &algorithms);
        wizard->create();
        wizard->show();
    }
    run_result da_result() { return static_cast<FXQDaApp*>(app.get())->lastRunSummary().result; }

    // The disk page, the disk or partition ticked (then `ticked` done), the after-wipe action where
    // asked, the first algorithm ("One pass of zeros"), on to the summary.
    void toSummary(const FXQBrowserItem* chosen, int after = -1, const std::function<void()>& ticked = {}) {
        tick(chosen);
        if (ticked) ticked();
        next();
        if (after >= 0) {
            ASSERT_EQ(wizard->getCurrentPage(), FXWiperWizard::PAGE_AFTER_WIPE);
            wizard->setAfterWipeAction(after);
            next();
        }
        ASSERT_EQ(wizard->getCurrentPage(), FXWiperWizard::PAGE_ALGORITHM);
        wizard->setSelectedAlgorithm(0);
        next();
        ASSERT_EQ(wizard->getCurrentPage(), FXWiperWizard::PAGE_SUMMARY);
    }
    // The summary's closing note as the page shows it.
    std::string closingNote() {
        const std::string usual = utf8(fxqtext(799));
        const std::string refused = utf8(fxqformat(2088, {icu::Formattable(int32_t(1))}));
        const std::string stem = refused.substr(refused.find(" will not be carried out"));
        FXQTextView* view = find<FXQTextView>(wizard, [&](FXQTextView* v) {
            const std::string text = utf8(v->getText());
            return v->shown() && (text == usual || text.find(stem) != std::string::npos);
        });
        return view ? utf8(view->getText()) : "<no closing note>";
    }
    // Finish; the run's report answered and its words taken. A refused run is not congratulated,
    // a run that did all it was to do is.
    std::string finishAndReadReport(bool refused = true) {
        std::string said = "<no report>";
        ModalAnswer<FXQMessageBox> report(app.get(), [&](FXQMessageBox* box) {
            if (static_cast<FXQDaApp*>(app.get())->getPendingDialog()) return false;
            FXQTextView* view = find<FXQTextView>(box);
            said = view ? utf8(view->getText()) : "<no text>";
            box->handle(nullptr, FXSEL(SEL_COMMAND, 61 + MBOX_OK), nullptr);
            return true;
        });
        ModalAnswer<Congratulation> congratulated(app.get(), [](Congratulation* d) {
            d->handle(d, FXSEL(SEL_COMMAND, FXDialogBox::ID_ACCEPT), nullptr);
            return true;
        });
        {
            hang_watchdog watchdog(std::chrono::seconds(120), "a run from the summary");
            next(); // Finish: returns when the run and its report are over
        }
        EXPECT_EQ(congratulated.answered(), refused ? 0 : 1)
            << (refused ? "a refused run was congratulated" : said);
        return said;
    }
};
