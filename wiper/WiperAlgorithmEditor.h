// The wipe wizard's algorithm editor: the pages on which the user defines a new wipe algorithm
// pass by pass (7 how many passes, 8 the pass list, 9 what the selected passes do), loads one from
// an algorithm file (4 the file, 5 loading failed, 6 its name and passes), and saves the new one
// (10 whether to save, 11 the file, 12 saving failed); and the choice of page 3 that leads there.
//
// Ownership: the user-defined or loaded algorithm lives in one container (fileAlgorithms) and is
// reached through one pointer (editedAlgorithm); the page widgets read it through the address of
// that pointer and rebuild their rows whenever a page is entered. A load replaces the container and
// the pointer together, and only once the new file has been read and found usable, so nothing ever
// points at an algorithm freed with an older list.
//
// Where the bodies live:
//   WiperAlgorithmEditor.cpp   the pages, the page order and the pass editor
//   WiperAlgorithmFiles.cpp    the file browser, loading and saving algorithm files
#pragma once

#include "toolkit/FXWString.h"
#include "wipe/w_container.h"
#include "wipe/w_random.h"

#include <vector>

class FXApp;
class FXIcon;
class FXObject;
class FXQFileBrowser;
class FXQFileBrowserItem;
class FXQWizardBaseItem;
class FXQWizardBaseSubitem;
class FXQWizardDialog;
class FXQWizardSpinner;
class FXQWizardTextView;
class i_dir;
class WAlgorithm;
class WizardAlgorithmList;
class WizardPatternField;

class WiperAlgorithmEditor {
public:
    enum : int {
        PAGE_LOAD = 4,
        PAGE_LOAD_FAILED = 5,
        PAGE_NAME = 6,
        PAGE_PASS_COUNT = 7,
        PAGE_PASSES = 8,
        PAGE_PASS_EDITOR = 9,
        PAGE_SAVE_CHOICE = 10,
        PAGE_SAVE = 11,
        PAGE_SAVE_FAILED = 12,
    };
    // What the pass editor does with the selected passes (passKind).
    enum : int {
        PASS_MIXED = -1,
        PASS_FIXED = 0,
        PASS_RANDOM = 1,
        PASS_INVERSE = 2,
        PASS_VERIFY = 3,
    };
    // Answer of nextPage for a page that is not the editor's.
    static constexpr int NOT_MINE = -2;

    // The file browser's target is the wizard with fileBrowserMessage; it starts in the settings'
    // work directory.
    WiperAlgorithmEditor(FXQWizardDialog* wizard, FXApp* app, FXint fileBrowserMessage);
    ~WiperAlgorithmEditor();
    WiperAlgorithmEditor(const WiperAlgorithmEditor&) = delete;
    WiperAlgorithmEditor& operator=(const WiperAlgorithmEditor&) = delete;

    // Page 3's items: the algorithm box over the wizard's index and its description.
    FXQWizardBaseItem* algorithmChoice(FXint* selected, const WContainer* algorithms);
    // Registers pages 7, 8, 9, 4, 5, 12, 6, 10 and 11 with the wizard; the failure pages 5 and 12
    // show stopPicture (the wizard owns it).
    void addPages(FXIcon* stopPicture);

    // The page after page 3 for the chosen index: define, load, or the summary.
    static int pageAfterChoice(FXint selected, size_t algorithmCount, int summaryPage);
    // The page after one of the editor's pages; NOT_MINE for any other page.
    int nextPage(int id, int summaryPage) const;
    // The actions of leaving the current page and entering the next: 1 go on, 0 stay, -n go to
    // page n instead.
    FXint pageChange(int current, int next);
    void beforeEnter(int id);
    // After the page's header is shown: the save page says there why its place cannot take the
    // file, in place of its description.
    void afterEnter(int id);
    // Page 9 while shown: Next and the choices follow passKind.
    void updateControls(int id);
    // The file browser's current entry changed.
    void fileBrowserChanged(int id);
    // The file browser's history and the work directory go to the settings (the wizard closes).
    void saveSettings();

    WAlgorithm* getEditedAlgorithm() const { return editedAlgorithm; }
    const WContainer& getFileAlgorithms() const { return *fileAlgorithms; }
    FXQFileBrowser* getFileBrowser() const { return fileBrowser; }
    WizardAlgorithmList* getPassList() const { return passList; }
    FXint& passCountValue() { return passCount; }
    FXint& passKindValue() { return passKind; }
    FXint& patternSizeValue() { return patternSize; }
    FXint& saveChoiceValue() { return saveChoice; }
    FXWString& patternTextValue() { return patternText; }
    // The note after the random size as it reads now (empty before the page was shown).
    FXWString sizeNoteText() const;
    FXWString& algorithmNameValue() { return algorithmName; }
    const FXWString& getAlgorithmDescription() const { return algorithmDescription; }
    FXbool isFirstPassSelected() const { return !firstPassNotSelected; }
    const std::vector<int>& getSelectedPasses() const { return selectedPasses; }
    // Page 5's text: why the file was refused.
    FXWString loadFailureText() const;
    // Page 12's text: why the file was not saved.
    FXWString saveFailureText() const;

    // ---- the steps, each also run by pageChange
    // Page 7 left: the edited algorithm (made when there is none) gets exactly passCount passes;
    // new ones write 0x00 once.
    void fitPasses();
    // Page 9 entered: the editor shows what the selected passes have in common; false without a
    // selection.
    bool loadPassEditor();
    // Page 9 left: the selected passes become what the editor says; false (nothing changed) when
    // the pattern text is refused.
    bool applyPassEditor();
    // Page 4 left: 1 loaded, 0 stay (no file, or it cannot be opened), -5 refused.
    FXint loadAlgorithmFile();
    // Page 11 entered: a name for the new file unless a plain file is chosen.
    void proposeFileName();
    // Page 11 left: 1 saved, 0 stay (the browser refused the target), -12 not saved.
    FXint saveAlgorithmFile();

private:
    void addDefinePages();
    void addFilePages(FXIcon* stopPicture);
    void setNextEnabled(bool enabled);
    // A name typed without an extension gets the algorithm-file extension (the browser's current
    // entry changes to it).
    void applyExtensionRule();
    // An 8-bit text in the code page of fileAlgorithms.
    std::string toCodePage(const FXWString& text) const;
    void refusePattern();
    // The text of the save page's name field when it names another entry than the browser's
    // current one (typed, not yet looked up); empty otherwise.
    FXWString pendingTypedName() const;
    // Makes a typed name that the field has not looked up yet the browser's current entry.
    void takeTypedName();
    // The save page: whether the browser's directory can take a new file, judged once per
    // directory shown (a fresh look each time the page is entered), and said in the header.
    void judgeSavePlace();
    void showSavePlace(bool force);
    // Where the save page's file would be made: the chosen entry's directory, or the browser's
    // own for a name typed there.
    i_dir* savePlace() const;

    FXQWizardDialog* wizard;
    FXApp* app;
    WProgramRandom random;
    std::unique_ptr<WContainer> fileAlgorithms;
    WAlgorithm* editedAlgorithm = nullptr; // fileAlgorithms' own
    FXint passCount = 1;
    FXint passKind = PASS_MIXED;
    FXint patternSize = 1;
    FXWString patternText;
    FXbool firstPassNotSelected = TRUE;
    // Page 8 entered from the pass count: its first pass is selected, so that Next (and Return)
    // goes on to the pass editor; back from the editor the selection starts empty, and Next ends
    // the definition.
    bool selectFirstPass = false;
    std::vector<int> selectedPasses;
    FXint saveChoice = 0;
    FXQFileBrowser* fileBrowser = nullptr;
    FXWString workDirectory;
    FXWString algorithmName;
    FXWString algorithmDescription;
    FXWString loadFailure;
    FXWString saveFailure;
    // Why the save page's directory cannot take a new file (empty: it may), and of which one.
    FXWString savePlaceRefusal;
    FXWString savePlaceJudged;
    bool savePlaceKnown = false;
    FXWString savePlaceShown;
    // Page widgets' subitems (the pages' items own them).
    WizardAlgorithmList* passList = nullptr;
    WizardPatternField* patternField = nullptr;
    FXQWizardSpinner* passSpinner = nullptr;
    // After the random size: what the size means (1 is one byte value over the whole area).
    FXQWizardBaseSubitem* sizeNote = nullptr;
    FXQWizardBaseSubitem* inverseChoice = nullptr;
    FXQWizardBaseSubitem* verifyChoice = nullptr;
    FXQWizardTextView* descriptionView = nullptr;
    FXQWizardTextView* loadFailureView = nullptr;
    FXQWizardTextView* saveFailureView = nullptr;
    FXQWizardBaseSubitem* nameFieldItem = nullptr;
};
