// The wipe wizard's decisions: the order of the pages, the check marks of the disk page, the wipes
// queued on entering the summary and taken out again on leaving it backwards, and the run.
#include "wiper/FXWiperWizard.h"

#include "disks/computer.h"
#include "disks/disk_u.h"
#include "disks/engine/da.h"
#include "disks/engine/schedule_text.h"
#include "toolkit/FXButton.h"
#include "widgets/FXQDaApp.h"
#include "widgets/FXQDaBrowser.h"
#include "widgets/FXQMessageBox.h"
#include "widgets/FXQTextView.h"
#include "widgets/FXQWizardSubitem.h"
#include "widgets/fxqtext.h"
#include "wiper/Congratulation.h"
#include "wipe/w_container.h"
#include "wiper/WiperAlgorithmEditor.h"

#include <memory>

namespace {

// The summary's note on a disk all of whose holders are chosen ({0} the disk's number): one for a
// disk with a partition table, which the wipe keeps, one for a disk without, where there is none to
// speak of.
constexpr int WHOLE_DISK_NOTE = 1539, WHOLE_DISK_NO_TABLE_NOTE = 1830;
// The summary's note on an ext4 partition formatted again ({0} its first sector, {1} its disk's
// number, {2} the file system it gets).
constexpr int EXT4_FORMAT_NOTE = 1537;
// The summary's closing note: Finish carries out the steps above; or which of them cannot run ({0}
// how many).
constexpr int FINISH_NOTE = 799, FINISH_WITH_REFUSED_STEPS_NOTE = 2088;

// The message when a disk in use is ticked: "Disks and partitions that are in use:" and its title.
constexpr int DISK_IN_USE_TEXT = 164, DISK_IN_USE_TITLE = 331;

// What else in the system uses or holds the disk, in words; empty when nothing does. The run's first
// write asks the same, so a disk the tick lets through is not refused later.
std::string usersOfDisk(uint32_t diskId) {
    const auto* disk = dynamic_cast<const disk_u*>(find_disk_by_id(diskId));
    return disk ? disk->inUseText() : std::string();
}

bool isPartition(int kind) {
    return kind == DAITEM_PRIMARY || kind == DAITEM_LOGICAL;
}

const FXQDaBrowserItem* asDaItem(const FXQBrowserItem* item) {
    return dynamic_cast<const FXQDaBrowserItem*>(item);
}

} // namespace

bool FXWiperWizard::diskChosenWhole(const FXQBrowserItem* disk) const {
    return diskBrowser->diskCheckKind(disk) == FXQDaBrowser::DISK_CHECKED_WHOLE;
}

std::vector<wipe_choice> FXWiperWizard::checkedChoices() const {
    std::vector<wipe_choice> choices;
    for (const auto& entry : diskBrowser->getChecked().entries()) {
        const FXQDaBrowserItem* item = asDaItem(entry.get());
        if (!item) continue;
        wipe_choice c;
        c.kind = item->getKind();
        c.disk_id = uint32_t(item->getDiskId());
        if (c.kind == DAITEM_DISK) {
            // A disk checked only because each of its holders is: its holders are the choices
            // (they are in the list too), and its table is not cleared.
            if (!diskChosenWhole(item)) continue;
        } else if (auto* holder = dynamic_cast<const FXQDaHolder*>(item)) {
            c.partition_id = uint32_t(holder->getPartitionId());
            c.first_sector = holder->getFirstSector().value_or(0);
            c.sectors = holder->getSizeSectors().value_or(0);
        } else {
            continue; // an extended container or the computer never stands for an area of its own
        }
        choices.push_back(c);
    }
    return choices;
}

FXWString FXWiperWizard::wholeDiskNotes() const {
    FXWString notes;
    for (const auto& entry : diskBrowser->getChecked().entries()) {
        const FXQDaBrowserItem* item = asDaItem(entry.get());
        if (!item || item->getKind() != DAITEM_DISK) continue;
        if (diskBrowser->diskCheckKind(item) != FXQDaBrowser::DISK_CHECKED_BY_HOLDERS) continue;
        const auto* disk = dynamic_cast<const FXQDaDisk*>(item);
        if (disk) disk->load();
        const int32_t number = disk && disk->getDiskNumber() ? int32_t(*disk->getDiskNumber()) : 0;
        if (!notes.isEmpty()) notes += FXWString("\n");
        const bool table = !disk || disk->getHoldsTable().value_or(true);
        notes += fxqformat(table ? WHOLE_DISK_NOTE : WHOLE_DISK_NO_TABLE_NOTE, {icu::Formattable(number)});
    }
    return notes;
}

FXWString FXWiperWizard::ext4FormatNotes() const {
    FXWString notes;
    if (after_wipe(afterWipeAction) != after_wipe::format) return notes;
    for (const auto& entry : diskBrowser->getChecked().entries()) {
        const auto* holder = dynamic_cast<const FXQDaHolder*>(entry.get());
        if (!holder || !isPartition(holder->getKind())) continue;
        const FXQDaBrowserItem* disk = holder->getParent();
        while (disk && disk->getKind() != DAITEM_DISK) disk = disk->getParent();
        // A partition of a disk chosen whole goes with its table: nothing is formatted.
        if (!disk || diskChosenWhole(disk)) continue;
        holder->load();
        if (!holder->fsNamedExt4() || !holder->getFsKind()) continue;
        const auto* diskItem = dynamic_cast<const FXQDaDisk*>(disk);
        if (diskItem) diskItem->load();
        const int32_t number = diskItem && diskItem->getDiskNumber() ? int32_t(*diskItem->getDiskNumber()) : 0;
        // The sector as the schedule writes sector numbers: without digit grouping.
        const std::string first = std::to_string(holder->getFirstSector().value_or(0));
        if (!notes.isEmpty()) notes += FXWString("\n");
        notes += fxqformat(EXT4_FORMAT_NOTE, {icu::UnicodeString::fromUTF8(first), icu::Formattable(number),
                                              icu::UnicodeString(fsKindName(int32_t(*holder->getFsKind()), holder->getFatWidth()))});
    }
    return notes;
}

WAlgorithm* FXWiperWizard::chosenAlgorithm() const {
    const size_t listed = algorithms ? algorithms->count() : 0;
    // The two entries after the list: the algorithm defined or loaded.
    if (selectedAlgorithm >= 0 && (size_t(selectedAlgorithm) == listed || size_t(selectedAlgorithm) == listed + 1))
        return algorithmEditor->getEditedAlgorithm();
    if (!algorithms || selectedAlgorithm < 0 || size_t(selectedAlgorithm) >= listed) return nullptr;
    return algorithms->findAlgorithm(selectedAlgorithm + 1);
}

bool FXWiperWizard::somePartitionChosenAlone() const {
    for (const auto& entry : diskBrowser->getChecked().entries()) {
        const FXQDaBrowserItem* item = asDaItem(entry.get());
        if (!item || !isPartition(item->getKind())) continue;
        const FXQDaBrowserItem* disk = item->getParent();
        // A logical partition's parent may be the extended item: its disk is the item above.
        while (disk && disk->getKind() != DAITEM_DISK) disk = disk->getParent();
        if (!disk || !diskChosenWhole(disk)) return true;
    }
    return false;
}

FXint FXWiperWizard::getNextPage(FXint id) {
    switch (id) {
    case -1: return PAGE_WELCOME;
    case PAGE_WELCOME: return PAGE_DISKS;
    case PAGE_DISKS: return somePartitionChosenAlone() ? PAGE_AFTER_WIPE : PAGE_ALGORITHM;
    case PAGE_AFTER_WIPE: return PAGE_ALGORITHM;
    case PAGE_ALGORITHM:
        return WiperAlgorithmEditor::pageAfterChoice(selectedAlgorithm, algorithms ? algorithms->count() : 0,
                                                     PAGE_SUMMARY);
    default: {
        const int next = algorithmEditor->nextPage(id, PAGE_SUMMARY);
        return next == WiperAlgorithmEditor::NOT_MINE ? -1 : next;
    }
    }
}

FXint FXWiperWizard::onPageChange(FXint id) {
    if (const FXint answer = algorithmEditor->pageChange(currentPage, id); answer != 1) return answer;
    if (currentPage == PAGE_DISKS) {
        // The engine follows the checked disks, in list order.
        for (const auto& entry : diskBrowser->getChecked().entries()) {
            const FXQDaBrowserItem* item = asDaItem(entry.get());
            if (item && item->getKind() == DAITEM_DISK) item->selectInEngine();
        }
    }
    if (id == PAGE_SUMMARY && summaryNote) {
        FXWString notes = wholeDiskNotes();
        const FXWString formats = ext4FormatNotes();
        if (!notes.isEmpty() && !formats.isEmpty()) notes += FXWString("\n");
        summaryNote->setText(escapeMarkup(notes + formats));
    }
    if (id == PAGE_SUMMARY && !queueWipeOperations()) {
        // The error's number alone tells the user nothing: the engine's words for it go with it.
        const uint32_t error = uint32_t(da_query(DA_LAST_ERROR));
        const auto* said = reinterpret_cast<const char*>(da_query(DA_LAST_MESSAGE_TEXT));
        const FXWString reason = da_query(DA_LAST_MESSAGE_CODE) && said ? FXWString(said, "UTF-8") : FXWString();
        FXQMessageBox::showFromAnyThread(
            this, MBOX_ERROR, fxqformat(158, {icu::Formattable(int32_t(error)), icu::Formattable(reason)}),
            fxqtext(159));
        return 0;
    }
    if (id == PAGE_SUMMARY && finishNote) {
        // A step the run cannot take (on a disk that cannot be written) is said in the schedule with
        // its reason; Finish is not promised to carry it out.
        const size_t refused = stepsThatCannotRun();
        finishNote->setText(refused ? fxqformat(FINISH_WITH_REFUSED_STEPS_NOTE, {icu::Formattable(int32_t(refused))})
                                    : fxqtext(FINISH_NOTE));
    }
    return 1;
}

FXbool FXWiperWizard::canGoBack(FXint) {
    if (currentPage == PAGE_SUMMARY) rollbackJournal(WIPE_JOURNAL_MARKER);
    return TRUE;
}

void FXWiperWizard::beforeEnter(FXint id) {
    if (id == PAGE_DISKS) updateNextForDisks();
    if (id == PAGE_SUMMARY && nextButton) nextButton->setText(fxqtext(1533));
    algorithmEditor->beforeEnter(id);
}

void FXWiperWizard::afterEnter(FXint id) {
    algorithmEditor->afterEnter(id);
    if (!nextButton) return;
    if (id == PAGE_SUMMARY) {
        // Only a click on Next, or Space or Return on it once the user has moved the focus there,
        // starts the wipe.
        if (nextButton->hasFocus()) nextButton->killFocus();
        nextButton->setButtonStyle(nextButton->getButtonStyle() & ~(BUTTON_DEFAULT | BUTTON_INITIAL));
        nextButton->setDefault(FALSE);
        nextButton->setInitial(FALSE);
        if (getDefaultWidget() == nextButton) setDefaultWidget(nullptr);
        return;
    }
    if (nextButton->getButtonStyle() & BUTTON_DEFAULT) return;
    nextButton->setButtonStyle(nextButton->getButtonStyle() | BUTTON_DEFAULT | BUTTON_INITIAL);
    nextButton->setInitial(TRUE);
    nextButton->setDefault(TRUE);
    setDefaultWidget(nextButton);
}

long FXWiperWizard::onUpdateControl(FXObject* sender, FXint pageId, void* data) {
    algorithmEditor->updateControls(pageId);
    return FXQWizardDialog::onUpdateControl(sender, pageId, data);
}

long FXWiperWizard::onFileBrowserChanged(FXObject*, FXSelector, void*) {
    if (algorithmEditor) algorithmEditor->fileBrowserChanged(currentPage);
    return 0;
}

void FXWiperWizard::updateNextForDisks() {
    if (!nextButton) return;
    if (diskBrowser->getChecked().count() > 0) nextButton->enable();
    else nextButton->disable();
}

bool FXWiperWizard::queueWipeOperations() {
    WAlgorithm* algorithm = chosenAlgorithm();
    const std::vector<wipe_choice> choices = checkedChoices();
    // Without an algorithm no wipe may be queued: the summary stays empty and Finish runs nothing.
    if (!algorithm || choices.empty()) return algorithm != nullptr || choices.empty();
    return ::queueWipeOperations(choices, algorithm, after_wipe(afterWipeAction));
}

void FXWiperWizard::rollbackJournal(uint64_t marker) {
    getApp()->beginWaitCursor();
    ::rollbackJournal(marker);
    getApp()->endWaitCursor();
}

int FXWiperWizard::runOperations() {
    auto* app = dynamic_cast<FXQDaApp*>(getApp());
    return app ? app->runScheduledOperations(false) : 0;
}

void FXWiperWizard::onFinish() {
    hide();
    runOperations();
    // The end is judged by what the run did, not by the cancel flag alone: a failure (with its
    // coded message), a cancel and a run that skipped or left sectors unverified are each told in
    // their own words by the application, and only a plain success is congratulated.
    auto* app = dynamic_cast<FXQDaApp*>(getApp());
    if (app && !app->showRunOutcome(this)) return;
    congratulated = TRUE;
    Congratulation finish(this);
    finish.execute(PLACEMENT_SCREEN);
}

FXbool FXWiperWizard::confirmClose() {
    if (closeQuestionOpen) return FALSE;
    if (currentPage < 0) return TRUE;
    closeQuestionOpen = TRUE;
    const FXuint answer = FXQMessageBox::showFromAnyThread(this, MBOX_QUESTION, fxqtext(1195), fxqtext(1197), 0);
    closeQuestionOpen = FALSE;
    return (answer & MBOX_YES) != 0;
}

long FXWiperWizard::onDiskBrowserChanged(FXObject*, FXSelector, void* data) {
    const FXQDaBrowserItem* item = asDaItem(static_cast<const FXQBrowserItem*>(data));
    if (item) {
        // The notice may carry the list's own copy, which a change below deletes.
        std::unique_ptr<FXQBrowserItem> hold(item->copy());
        item = static_cast<const FXQDaBrowserItem*>(hold.get());
        const bool checked = diskBrowser->isChecked(item);
        if (checked && !propagating) {
            // A disk that something else in the system uses or holds (a mounted file system, swap, a
            // loop device over it) is never written: the user hears so now, not when the run starts.
            const std::string users = usersOfDisk(uint32_t(item->getDiskId()));
            if (!users.empty()) {
                diskBrowser->uncheckItem(item);
                FXQMessageBox::showFromAnyThread(this, MBOX_ERROR,
                                                 fxqtext(DISK_IN_USE_TEXT) + FXWString("\n") + FXWString(users.c_str()),
                                                 fxqtext(DISK_IN_USE_TITLE));
                if (currentPage == PAGE_DISKS) updateNextForDisks();
                return 1;
            }
        }
        if (item->getKind() == DAITEM_DISK) {
            if (!propagating) {
                propagating = TRUE;
                std::unique_ptr<FXQBrowser::iterator> it(diskBrowser->createIterator(item));
                for (; it && it->isValid(); it->next()) {
                    if (checked) diskBrowser->checkItem(it->getItem());
                    else diskBrowser->uncheckItem(it->getItem());
                }
                propagating = FALSE;
            }
        } else if (const FXQDaBrowserItem* parent = item->getParent(); parent && !propagating) {
            propagating = TRUE;
            const auto* holder = dynamic_cast<const FXQDaHolder*>(item);
            if (holder) holder->load();
            if (checked && holder && holder->claimsDisk()) {
                // A GUID partition table or a volume without a table holds the disk as one whole:
                // its area stands for the disk, and only the whole disk can be wiped.
                diskBrowser->checkItem(parent, FXQDaBrowser::DISK_CHECKED_WHOLE);
            } else if (checked) {
                bool all = true;
                std::unique_ptr<FXQBrowser::iterator> it(diskBrowser->createIterator(parent));
                for (; it && it->isValid() && all; it->next()) all = diskBrowser->isChecked(it->getItem());
                if (all && !diskBrowser->isChecked(parent)) diskBrowser->checkItem(parent);
            } else if (diskBrowser->isChecked(parent)) {
                diskBrowser->uncheckItem(parent);
            }
            propagating = FALSE;
        }
    }
    if (currentPage == PAGE_DISKS) updateNextForDisks();
    return 1;
}
