// The algorithm editor's pages and the pass editor; files are in WiperAlgorithmFiles.cpp.
#include "wiper/WiperAlgorithmEditor.h"

#include "toolkit/FXButton.h"
#include "toolkit/FXLabel.h"
#include "toolkit/FXList.h"
#include "toolkit/FXSpinner.h"
#include "toolkit/FXTextField.h"
#include "widgets/FXQMessageBox.h"
#include "widgets/FXQTextView.h"
#include "widgets/FXQWizardDaItems.h"
#include "widgets/FXQWizardDialog.h"
#include "widgets/FXQWizardFileItems.h"
#include "widgets/FXQWizardItem.h"
#include "widgets/FXQWizardPage.h"
#include "widgets/FXQWizardSubitem.h"
#include "widgets/fxqtext.h"
#include "wipe/w_algorithm.h"
#include "wiper/AlgorithmList.h"
#include "wiper/AlgorithmPatternField.h"
#include "wiper/WiperAlgorithmBox.h"

#include <algorithm>

namespace {

constexpr FXuint TEXT_VIEW_OPTIONS = 0x300400;
constexpr FXuint RADIO_OPTIONS = 0x108000;
constexpr FXuint SPINNER_OPTIONS = 0x1011000;
constexpr FXuint DESCRIPTION_OPTIONS = 0x3C03;
// Labels and pictures beside the page's widgets.
constexpr FXuint STOP_PICTURE_OPTIONS = 0x28C00;
// The note after the random size: left-justified, centred on the spinner's line.
constexpr FXuint SIZE_NOTE_OPTIONS = JUSTIFY_LEFT | LAYOUT_CENTER_Y;
// {0} the random size in bytes.
constexpr int TEXT_SIZE_NOTE = 1847;
constexpr int TEXT_NEW_ALGORITHM = 242;
constexpr int TEXT_BAD_PATTERN = 814; // {0} the text of the pattern field
constexpr int MAX_PASSES = 100;
// Above the ids the radio buttons take, and low enough that the page's widget messages
// (WIZARD_WIDGET_ID_BASE + (id << 8) + item index) stay inside the range it handles: with 0x40
// and up, typing into the field never reached the pattern.
constexpr FXint PATTERN_FIELD_ID = 0x20;
constexpr FXint PATTERN_SIZE_ID = 0x21;
static_assert(wizardWidgetId(0xFF, PATTERN_SIZE_ID) <= WIZARD_WIDGET_ID_LAST, "the page would not hear the field");

// One radio button of a group over the variable: caption and description texts by number.
FXQWizardRadio* radio(FXint id, int caption, int text, FXint* variable) {
    return new FXQWizardRadio(id, fxqtext(caption), fxqtext(text), RADIO_OPTIONS, variable);
}

FXWString sizeNoteFor(FXint size) {
    return fxqformat(TEXT_SIZE_NOTE, {icu::Formattable(int32_t(size))});
}

FXQWizardBaseItem* column(FXQWizardBaseItem* prev, void* data, FXint left, FXint bottom) {
    auto* item = new FXQWizardVerticalItem(prev, data, FXWString());
    item->setPaddings(left, 0, 0, bottom);
    item->setOptions(0x400);
    return item;
}

} // namespace

FXQWizardBaseItem* WiperAlgorithmEditor::algorithmChoice(FXint* selected, const WContainer* algorithms) {
    auto* item = new FXQWizardVerticalItem(nullptr, nullptr, fxqtext(1310));
    item->setSpacing(20, 0);
    auto* box = new WiperAlgorithmBox(selected, algorithms, 10, 0x101400);
    item->addSubitem(box);
    item->addSubitem(new WiperAlgorithmDesc(box, selected, DESCRIPTION_OPTIONS));
    return item;
}

void WiperAlgorithmEditor::addPages(FXIcon* stopPicture) {
    addDefinePages();
    addFilePages(stopPicture);
}

namespace {

void registerPage(FXQWizardDialog* wizard, FXint id, int title, int description, FXuint flags,
                  FXQWizardBaseItem* items) {
    FXQWizardPageInfo info;
    info.id = id;
    info.title = fxqtext(title);
    info.description = fxqtext(description);
    info.flags = flags;
    info.items = items;
    wizard->addPage(info);
}

} // namespace

void WiperAlgorithmEditor::addDefinePages() {
    // 7: how many passes.
    auto* count = new FXQWizardVerticalItem(nullptr, nullptr, fxqtext(248));
    count->addSubitem(new FXQWizardSpinner(-1, fxqtext(246), FXWString(), SPINNER_OPTIONS, &passCount, 1, MAX_PASSES, 3));
    registerPage(wizard, PAGE_PASS_COUNT, 249, 247, 0, count);

    // 8: the passes; Back from here skips the pass editor.
    auto* passes = new FXQWizardVerticalItem(nullptr, nullptr, fxqtext(244));
    passList = new WizardAlgorithmList(&editedAlgorithm, 0x2300C00);
    passes->addSubitem(passList);
    registerPage(wizard, PAGE_PASSES, 245, 243, WIZARD_PAGE_ANCHOR | WIZARD_PAGE_TRANSIT, passes);

    // 9: what the selected passes do.
    auto* fixed = new FXQWizardHorizontalItem(nullptr, &passKind, fxqtext(258));
    fixed->setPaddings(20, 0, 0, 0);
    fixed->setOptions(0x400);
    fixed->addSubitem(radio(PASS_FIXED, 255, 256, &passKind));
    auto* field = column(fixed, &passKind, 50, 5);
    patternField = new WizardPatternField(&patternText, FXWString(), 0x1400);
    // Ids of their own, so that the description of the choice finds the radio button of the kind
    // chosen and never one of these.
    patternField->setId(PATTERN_FIELD_ID);
    field->addSubitem(patternField);
    auto* random = column(field, &passKind, 20, 0);
    random->addSubitem(radio(PASS_RANDOM, 253, 254, &passKind));
    // The size in a row with its note: the note follows the value, so that a size of 1 is read as
    // what it writes (one random byte value over the whole area), not as "blocks".
    auto* size = new FXQWizardHorizontalItem(random, &passKind, FXWString());
    size->setPaddings(50, 0, 0, 5);
    size->setOptions(0x400);
    passSpinner = new FXQWizardSpinner(-1, FXWString(), FXWString(), SPINNER_OPTIONS, &patternSize, 1,
                                       WPATTERN_MAX_RANDOM, 3);
    passSpinner->setId(PATTERN_SIZE_ID);
    size->addSubitem(passSpinner);
    sizeNote = new FXQWizardStatic(sizeNoteFor(1), nullptr, SIZE_NOTE_OPTIONS);
    size->addSubitem(sizeNote);
    auto* others = column(size, &passKind, 20, 5);
    inverseChoice = radio(PASS_INVERSE, 250, 251, &passKind);
    verifyChoice = radio(PASS_VERIFY, 259, 260, &passKind);
    others->addSubitem(inverseChoice);
    others->addSubitem(verifyChoice);
    auto* described = new FXQWizardVerticalItem(others, nullptr, FXWString());
    described->addSubitem(new FXQWizardDescription(fixed, &passKind, DESCRIPTION_OPTIONS));
    registerPage(wizard, PAGE_PASS_EDITOR, 258, 252, WIZARD_PAGE_TRANSIT, fixed);

    // 10: save or not.
    auto* save = new FXQWizardChooseItem(nullptr, &saveChoice, fxqtext(1285));
    save->addSubitem(radio(0, 1283, 1284, &saveChoice));
    save->addSubitem(radio(1, 1287, 1288, &saveChoice));
    auto* explained = new FXQWizardVerticalItem(save, nullptr, FXWString());
    explained->addSubitem(new FXQWizardDescription(save, &saveChoice, DESCRIPTION_OPTIONS));
    registerPage(wizard, PAGE_SAVE_CHOICE, 1286, 1282, 0, save);
}

void WiperAlgorithmEditor::addFilePages(FXIcon* stopPicture) {
    // 4 (and 11, which borrows its items): the directory tree with the preview of the entry under
    // the cursor, and the file name and type fields.
    auto* files = new FXQWizardHorizontalItem(nullptr, nullptr, FXWString());
    files->setOptions(0xC03);
    files->addSubitem(new FXQWizardDirTreeList(fileBrowser, 0xA300C00));
    files->addSubitem(new FXQWizardFilePreviewPanel(fileBrowser, 0x800));
    auto* names = new FXQWizardMatrixItem(files, nullptr, FXWString(), 2);
    names->setOptions(0x20401);
    names->addSubitem(new FXQWizardStatic(fxqtext(60), nullptr, STOP_PICTURE_OPTIONS));
    auto* nameField = new FXQWizardFileNameField(fileBrowser, 0x80001401);
    nameField->setInitial();
    nameFieldItem = nameField;
    names->addSubitem(nameField);
    names->addSubitem(new FXQWizardStatic(fxqtext(61), nullptr, STOP_PICTURE_OPTIONS));
    names->addSubitem(new FXQWizardFileNameFilter(fileBrowser, 0x101401));
    registerPage(wizard, PAGE_LOAD, 815, 813, WIZARD_PAGE_VERTICAL | 0x80000, files);
    registerPage(wizard, PAGE_SAVE, 1286, 1894, WIZARD_PAGE_VERTICAL | WIZARD_PAGE_SHARED_ITEMS, files);

    // 5 and 12: loading or saving failed.
    auto* loadFailed = new FXQWizardHorizontalItem(nullptr, nullptr, FXWString());
    loadFailed->addSubitem(new FXQWizardStatic(FXWString(), stopPicture, STOP_PICTURE_OPTIONS));
    loadFailureView = new FXQWizardTextView(fxqtext(431), TEXT_VIEW_OPTIONS);
    loadFailed->addSubitem(loadFailureView);
    registerPage(wizard, PAGE_LOAD_FAILED, 432, 430, 0, loadFailed);
    auto* saveFailed = new FXQWizardVerticalItem(nullptr, nullptr, FXWString());
    saveFailed->addSubitem(new FXQWizardStatic(FXWString(), stopPicture, STOP_PICTURE_OPTIONS));
    saveFailureView = new FXQWizardTextView(fxqtext(439), TEXT_VIEW_OPTIONS);
    saveFailed->addSubitem(saveFailureView);
    registerPage(wizard, PAGE_SAVE_FAILED, 440, 438, 0, saveFailed);

    // 6: the loaded algorithm's name, description and passes.
    auto* named = new FXQWizardVerticalItem(nullptr, nullptr, FXWString());
    named->addSubitem(new FXQWizardTextView(fxqtext(1471), TEXT_VIEW_OPTIONS));
    // The loaded algorithm's name, shown as it stands (a name changed here would go nowhere).
    named->addSubitem(new FXQWizardTextField(&algorithmName, 0, FXWString(), TEXTFIELD_READONLY | 0x1400));
    named->addSubitem(new FXQWizardTextView(fxqtext(1470), TEXT_VIEW_OPTIONS));
    descriptionView = new FXQWizardTextView(algorithmDescription, 0x303400);
    named->addSubitem(descriptionView);
    named->addSubitem(new WizardAlgorithmList(&editedAlgorithm, 0x2100C00));
    registerPage(wizard, PAGE_NAME, 1120, 1119, 0, named);
}

int WiperAlgorithmEditor::pageAfterChoice(FXint selected, size_t algorithmCount, int summaryPage) {
    if (selected == FXint(algorithmCount)) return PAGE_PASS_COUNT;
    if (selected == FXint(algorithmCount) + 1) return PAGE_LOAD;
    return summaryPage;
}

int WiperAlgorithmEditor::nextPage(int id, int summaryPage) const {
    switch (id) {
    case PAGE_LOAD: return PAGE_NAME;
    case PAGE_LOAD_FAILED: return PAGE_LOAD;
    case PAGE_NAME: return summaryPage;
    case PAGE_PASS_COUNT: return PAGE_PASSES;
    case PAGE_PASSES: return passList && !passList->selectedRows().empty() ? PAGE_PASS_EDITOR : PAGE_SAVE_CHOICE;
    case PAGE_PASS_EDITOR: return PAGE_PASSES;
    case PAGE_SAVE_CHOICE: return saveChoice != 0 ? PAGE_SAVE : summaryPage;
    case PAGE_SAVE: return summaryPage;
    case PAGE_SAVE_FAILED: return PAGE_SAVE_CHOICE;
    default: return NOT_MINE;
    }
}

FXint WiperAlgorithmEditor::pageChange(int current, int next) {
    FXint answer = 1;
    switch (current) {
    case PAGE_LOAD:
        if (next != PAGE_LOAD_FAILED) answer = loadAlgorithmFile();
        break;
    case PAGE_PASS_COUNT: fitPasses(); break;
    case PAGE_PASS_EDITOR: answer = applyPassEditor() ? 1 : 0; break;
    case PAGE_SAVE:
        if (next != PAGE_SAVE_FAILED) answer = saveAlgorithmFile();
        break;
    default: break;
    }
    if (answer != 1) return answer;
    switch (next) {
    case PAGE_PASS_COUNT:
        if (editedAlgorithm) passCount = FXint(editedAlgorithm->passCount());
        passCount = std::clamp(passCount, 1, MAX_PASSES);
        break;
    case PAGE_PASSES:
        selectFirstPass = current == PAGE_PASS_COUNT;
        break;
    case PAGE_PASS_EDITOR: return loadPassEditor() ? 1 : 0;
    case PAGE_SAVE: proposeFileName(); break;
    default: break;
    }
    return 1;
}

void WiperAlgorithmEditor::setNextEnabled(bool enabled) {
    FXButton* next = wizard->getNextButton();
    if (!next) return;
    if (enabled) next->enable();
    else next->disable();
}

void WiperAlgorithmEditor::beforeEnter(int id) {
    // What was writable when the page was last shown may not be now.
    if (id == PAGE_SAVE) savePlaceKnown = false;
    if (id == PAGE_LOAD || id == PAGE_SAVE) fileBrowserChanged(id);
    if (id == PAGE_LOAD_FAILED || id == PAGE_SAVE_FAILED) setNextEnabled(false);
    if (id == PAGE_LOAD_FAILED && loadFailureView) loadFailureView->setText(loadFailureText());
    if (id == PAGE_SAVE_FAILED && saveFailureView) saveFailureView->setText(saveFailureText());
    if (id == PAGE_NAME && descriptionView) descriptionView->setText(escapeMarkup(algorithmDescription));
}

void WiperAlgorithmEditor::afterEnter(int id) {
    if (id == PAGE_SAVE) showSavePlace(true);
    if (id == PAGE_PASSES && selectFirstPass) {
        selectFirstPass = false;
        // The first pass chosen, with the keys on it: Next edits it, Space takes it out again.
        if (AlgorithmList* list = passList ? passList->getList() : nullptr; list && list->getNumItems() > 0) {
            list->selectItem(0);
            if (FXList* rows = list->getList()) rows->setCurrentItem(0);
        }
    }
}

void WiperAlgorithmEditor::updateControls(int id) {
    if (id == PAGE_SAVE) {
        // Next follows the name as it is typed: a name not looked up yet is one to save under.
        if (pendingTypedName().isEmpty()) {
            fileBrowserChanged(PAGE_SAVE);
        } else {
            judgeSavePlace();
            setNextEnabled(savePlaceRefusal.isEmpty());
            showSavePlace(false);
        }
        return;
    }
    if (id != PAGE_PASS_EDITOR) return;
    setNextEnabled(passKind >= PASS_FIXED && passKind <= PASS_VERIFY);
    auto follow = [](FXQWizardBaseSubitem* subitem, bool enabled) {
        if (!subitem || !subitem->getWidget()) return;
        if (enabled) subitem->enableWidget();
        else subitem->disableWidget();
    };
    follow(passSpinner, passKind == PASS_RANDOM);
    follow(sizeNote, passKind == PASS_RANDOM);
    if (auto* note = sizeNote ? dynamic_cast<FXLabel*>(sizeNote->getWidget()) : nullptr) {
        const auto* spinner = dynamic_cast<const FXSpinner*>(passSpinner->getWidget());
        const FXWString text = sizeNoteFor(spinner ? spinner->getValue() : patternSize);
        if (note->getText() != text) note->setText(text);
    }
    follow(patternField, passKind == PASS_FIXED);
    // The first pass can never invert or verify: there is nothing written before it.
    follow(inverseChoice, firstPassNotSelected);
    follow(verifyChoice, firstPassNotSelected);
}

FXWString WiperAlgorithmEditor::sizeNoteText() const {
    const auto* note = sizeNote ? dynamic_cast<const FXLabel*>(sizeNote->getWidget()) : nullptr;
    return note ? note->getText() : FXWString();
}

// ---------------------------------------------------------------------------------------------
// Defining an algorithm

void WiperAlgorithmEditor::fitPasses() {
    if (!editedAlgorithm) {
        auto* made = new WAlgorithm(0, toCodePage(fxqtext(TEXT_NEW_ALGORITHM)), &random, fileAlgorithms->codePage());
        fileAlgorithms->addAlgorithm(made);
        editedAlgorithm = made;
    }
    const int wanted = std::clamp(passCount, 1, MAX_PASSES);
    editedAlgorithm->truncatePasses(size_t(wanted));
    const int have = int(editedAlgorithm->passCount());
    if (have >= wanted) return;
    WPattern* zero = editedAlgorithm->bytePattern(0x00, WPattern::NONAME);
    editedAlgorithm->addPattern(zero);
    for (int number = have + 1; number <= wanted; ++number) {
        auto* pass = new WPass(number, WPASS_WRITE);
        pass->setPattern(zero, 1);
        editedAlgorithm->addPass(pass);
    }
}

bool WiperAlgorithmEditor::loadPassEditor() {
    const std::vector<FXint> rows = passList ? passList->selectedRows() : std::vector<FXint>();
    AlgorithmList* list = passList ? passList->getList() : nullptr;
    if (rows.empty() || !list) return false;
    firstPassNotSelected = rows.front() != 0;
    int kind = PASS_MIXED;
    int size = 0;
    std::vector<uint8_t> common;
    bool haveCommon = false;
    std::vector<int> numbers;
    for (FXint row : rows) {
        WPass* pass = list->passAt(row);
        if (!pass) continue;
        WPattern* pattern = pass->pattern();
        const int passKindNow = pass->kind() == WPASS_VERIFY ? PASS_VERIFY : pattern ? pattern->kind() : PASS_FIXED;
        const int passSize = pattern ? pattern->size() : 0;
        const uint8_t* bytes = passKindNow == PASS_FIXED && pattern ? pattern->bytes() : nullptr;
        if (numbers.empty()) {
            kind = passKindNow;
            size = passSize;
            if (bytes) common.assign(bytes, bytes + passSize);
            haveCommon = bytes != nullptr;
        } else {
            if (passKindNow != kind) kind = PASS_MIXED;
            if (haveCommon && (kind != PASS_FIXED || !bytes || size_t(passSize) != common.size() ||
                               !std::equal(common.begin(), common.end(), bytes)))
                haveCommon = false;
        }
        numbers.push_back(pass->number());
    }
    if (numbers.empty()) return false;
    if (haveCommon) bytesToHex(patternText, common.data(), FXint(common.size()));
    selectedPasses = std::move(numbers);
    passKind = kind;
    patternSize = std::clamp(size, 1, WPATTERN_MAX_RANDOM);
    return true;
}

void WiperAlgorithmEditor::refusePattern() {
    FXQMessageBox::showFromAnyThread(wizard, MBOX_ERROR, fxqformat(TEXT_BAD_PATTERN, {icu::Formattable(patternText)}));
}

bool WiperAlgorithmEditor::applyPassEditor() {
    if (!editedAlgorithm) return true;
    std::vector<uint8_t> bytes;
    if (passKind == PASS_FIXED) {
        if (!patternBytes(patternText, bytes)) {
            refusePattern();
            return false;
        }
        patternSize = FXint(bytes.size());
    }
    for (int number : selectedPasses) {
        WPass* pass = editedAlgorithm->findPass(number);
        if (!pass) continue;
        WPattern* made = nullptr;
        switch (passKind) {
        case PASS_FIXED: made = new WPattern("NONAME", bytes.data(), FXint(bytes.size())); break;
        case PASS_RANDOM:
            made = editedAlgorithm->randomPattern(std::clamp(patternSize, 1, WPATTERN_MAX_RANDOM), "NONAME");
            break;
        case PASS_INVERSE: {
            WPass* before = nullptr;
            for (int n = number - 1; n >= 1 && !before; --n)
                if (WPass* candidate = editedAlgorithm->findPass(n); candidate && candidate->kind() != WPASS_VERIFY)
                    before = candidate;
            if (before && before->pattern()) made = WPattern::inverse("NONAME", before->pattern());
            break;
        }
        case PASS_VERIFY:
            pass->setKind(WPASS_VERIFY);
            pass->setRepetitions(1);
            continue;
        default: continue;
        }
        pass->setKind(WPASS_WRITE);
        if (made) {
            editedAlgorithm->addPattern(made);
            pass->setPattern(made, 1);
        } else if (!pass->storedPattern()) {
            // An inverse with nothing written before it stays a write pass; one that was a verify
            // pass has no pattern of its own left, so it writes zeros rather than nothing.
            WPattern* zero = editedAlgorithm->bytePattern(0x00, WPattern::NONAME);
            editedAlgorithm->addPattern(zero);
            pass->setPattern(zero, 1);
        } else {
            pass->setRepetitions(1);
        }
    }
    return true;
}

namespace {

// A page's fixed words and, below them, the reason when one is known.
FXWString withReason(int text, const FXWString& reason) {
    FXWString out = fxqtext(text);
    if (!reason.isEmpty()) {
        out += FXWString("\n");
        out += reason;
    }
    return out;
}

} // namespace

FXWString WiperAlgorithmEditor::loadFailureText() const {
    return withReason(431, loadFailure);
}

FXWString WiperAlgorithmEditor::saveFailureText() const {
    return withReason(439, saveFailure);
}
