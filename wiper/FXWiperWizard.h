// FXWiperWizard: the wipe wizard, the wiper's whole user interface. The user ticks disks and
// partitions on the disk map, says what happens to wiped partitions, picks an algorithm, and sees
// the summary of what will be written; entering the summary queues the wipes in the engine's
// journal (nothing is written until Finish), Back from it takes them out again.
//
// Page ids: 0 welcome, 2 disks, 13 after the wipe, 3 algorithm, 14 summary. The algorithm-defining
// and file pages (4-12) belong to the algorithm editor (WiperAlgorithmEditor.h), which the wizard
// owns and asks about those pages.
//
// GUI thread only.
#pragma once

#include "widgets/FXQWizardDialog.h"
#include "wipe/wipe_queue.h"

#include <vector>

class FXFont;
class FXIcon;
class FXQDaBrowser;
class FXQBrowserItem;
class FXQWizardTextView;
class WAlgorithm;
class WContainer;
class WiperAlgorithmEditor;

class FXWiperWizard : public FXQWizardDialog {
    FXDECLARE(FXWiperWizard)
public:
    enum : FXint {
        PAGE_WELCOME = 0,
        PAGE_DISKS = 2,
        PAGE_ALGORITHM = 3,
        PAGE_AFTER_WIPE = 13,
        PAGE_SUMMARY = 14,
    };
    enum { ID_FILE_BROWSER = 20069, ID_DISK_BROWSER = 20070 };

    // The algorithms are the application's (read from its algorithm file) and must outlive the
    // wizard; an empty container leaves the algorithm page without a choice.
    // notes: what loading the algorithms found wrong (the algorithm page shows it; empty: nothing).
    FXWiperWizard(FXApp* app, WContainer* algorithms, const FXWString& notes = FXWString());
    ~FXWiperWizard() override;

    void create() override;
    // The file browser's history and work directory go to the settings first.
    void destroy() override;

    FXint getNextPage(FXint id) override;
    FXint onPageChange(FXint id) override;
    FXbool canGoBack(FXint id) override;
    void beforeEnter(FXint id) override;
    // On the summary, whose Next starts the wipe, Next is neither the default button nor focused:
    // a stray Return starts nothing; elsewhere Next is the default again.
    void afterEnter(FXint id) override;
    void onFinish() override;
    FXbool confirmClose() override;
    // The application's about box, unless one is open already.
    void onAbout() override;
    long onUpdateControl(FXObject* sender, FXint pageId, void* data) override;
    void* getDocument() override { return &title; }

    // The engine commands of the user's choices (one group behind the journal marker). False when
    // a chosen holder could not be selected as it was shown; then nothing stays queued.
    bool queueWipeOperations();
    // Takes the queued group out of the journal again.
    void rollbackJournal(uint64_t marker);
    // Runs the queued operations (the application's scheduled run) and answers its result code.
    int runOperations();

    // What the checked list means for the queue, in list order: a disk the user chose whole is one
    // disk choice; a disk checked only because all its holders are stands for those holders.
    std::vector<wipe_choice> checkedChoices() const;
    // The summary's note for every disk whose holders are all checked (the disk is not chosen
    // whole, yet all of its data goes): one line each, empty when there is none.
    FXWString wholeDiskNotes() const;
    // The summary's note for every partition chosen alone that holds ext4 when the partitions are
    // to be formatted again: this program formats it as ext3 (or ext2), and the summary says so.
    FXWString ext4FormatNotes() const;
    // The algorithm the queue uses: the one numbered selectedAlgorithm + 1, or the algorithm
    // defined or loaded for the two entries after the list; null without one.
    WAlgorithm* chosenAlgorithm() const;
    WiperAlgorithmEditor* getAlgorithmEditor() const { return algorithmEditor; }

    FXQDaBrowser* getDiskBrowser() const { return diskBrowser; }
    // The pictures of the welcome page and of the error pages (never null; without their picture
    // files they have no pixels).
    FXIcon* getWelcomeIcon() const { return welcomeIcon; }
    FXIcon* getAttentionIcon() const { return attentionIcon; }
    FXIcon* getStopIcon() const { return stopIcon; }
    FXint getSelectedAlgorithm() const { return selectedAlgorithm; }
    void setSelectedAlgorithm(FXint index) { selectedAlgorithm = index; }
    FXint getAfterWipeAction() const { return afterWipeAction; }
    void setAfterWipeAction(FXint action) { afterWipeAction = action; }
    // Whether the finish dialog (the congratulation) was shown after the last run.
    FXbool wasCongratulated() const { return congratulated; }

    long onDiskBrowserChanged(FXObject*, FXSelector, void*);
    long onFileBrowserChanged(FXObject*, FXSelector, void*);

protected:
    FXWiperWizard() = default;

private:
    void addPages();
    // The algorithm page, in a file of its own (FXWiperWizardAlgorithmPage.cpp).
    void addAlgorithmPage();
    static FXQWizardPageInfo pageInfo(FXint id, int titleText, int descriptionText, FXuint flags,
                                      FXQWizardBaseItem* items);
    void updateNextForDisks();
    // Whether a checked partition's disk is not chosen whole (then page 13 asks what follows).
    bool somePartitionChosenAlone() const;
    // Whether the disk item is in the checked list as a whole disk.
    bool diskChosenWhole(const FXQBrowserItem* disk) const;

    FXFont* scheduleFont = nullptr;
    FXIcon* welcomeIcon = nullptr;
    FXIcon* stopIcon = nullptr;
    FXIcon* attentionIcon = nullptr;
    FXbool aboutOpen = FALSE;
    FXWString title;
    FXint selectedAlgorithm = 0;
    WContainer* algorithms = nullptr;
    FXWString algorithmNotes;
    FXint afterWipeAction = 2;
    FXQDaBrowser* diskBrowser = nullptr;
    FXQWizardTextView* summaryNote = nullptr; // on the summary page; the page owns it
    // The summary's closing note: how Finish goes on, or which steps cannot run.
    FXQWizardTextView* finishNote = nullptr;
    FXbool propagating = FALSE;
    FXbool closeQuestionOpen = FALSE;
    FXbool congratulated = FALSE;
    WiperAlgorithmEditor* algorithmEditor = nullptr; // owned
};
