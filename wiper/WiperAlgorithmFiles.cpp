// The algorithm editor's file side: the file browser of pages 4 and 11, loading an algorithm file
// and saving the new algorithm. Files are reached only through the file library: a load reads the
// one file chosen, a save writes the one file the browser's save-target check allowed.
#include "wiper/WiperAlgorithmEditor.h"

#include "files/mounter/drive_mounter.h"
#include "files/mounter/mounter_dir.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXRegistry.h"
#include "widgets/FXQFileBrowser.h"
#include "widgets/FXQFileNameField.h"
#include "widgets/FXQMessageBox.h"
#include "widgets/FXQTextView.h"
#include "widgets/FXQWizardDialog.h"
#include "widgets/FXQWizardSubitem.h"
#include "widgets/FXQuorvelApp.h"
#include "widgets/fxqtext.h"
#include "wipe/w_algorithm.h"
#include "wiper/FXQWiperFilePreview.h"

#include <memory>
#include <string>

namespace {

constexpr int TEXT_EXTENSION = 1525;
constexpr int TEXT_FILTERS = 1526;
constexpr int TEXT_PROPOSED_NAME = 297;
constexpr int TEXT_CANNOT_OPEN = 455;  // {0} the file name
constexpr int TEXT_BAD_LINE = 816;    // {0} line number, {1} its text
constexpr int TEXT_DEFAULT_NAME = 812;
constexpr int TEXT_DEFAULT_DESCRIPTION = 1465;
// The save page's line: the folder and the name are chosen there (whether to save, on the page before).
constexpr int TEXT_SAVE_DESCRIPTION = 1894;
const char16_t* wide(const FXWString& text) {
    return reinterpret_cast<const char16_t*>(text.text());
}

// Why a save failed ({0} the file's name): the medium is full; the folder cannot be written.
constexpr int TEXT_NO_SPACE = 1630;
constexpr int TEXT_NOT_WRITABLE = 1631;
// ... the folder's drive could not be mounted; the folder could not be opened for writing otherwise.
constexpr int TEXT_NOT_MOUNTED = 1895;
constexpr int TEXT_FOLDER_NOT_OPENED = 1896;
// ... the drive could not be mounted ({1} why); a file to load whose drive could not be mounted ({0}
// the file, {1} why).
constexpr int TEXT_NOT_MOUNTED_BECAUSE = 2091;
constexpr int TEXT_LOAD_NOT_MOUNTED = 2092;
// Why a load was refused: the file is over the size limit ({0} its size, {1} the limit); the entry
// is no file that holds data ({0} its name).
constexpr int TEXT_TOO_LARGE = 1632;
constexpr int TEXT_NOT_A_FILE = 1633;
constexpr int MAX_PROPOSALS = 1000;
const FXWString SETTINGS(u"SETTINGS");
const FXWString WORK_DIRECTORY(u"WorkDirectory");

// Why the save of file `name` failed, by the file library's error; empty where no word fits.
FXWString save_failure_words(int32_t error, const FXWString& name, const FXWString& folder) {
    const icu::Formattable file(escapeMarkup(name));
    // A drive that could not be mounted says so, with why, whatever its folder answered.
    if (const std::string why = mount_failure_words(wide(folder)); !why.empty())
        return fxqformat(TEXT_NOT_MOUNTED_BECAUSE, {file, icu::Formattable(escapeMarkup(FXWString(why.c_str(), "UTF-8")))});
    switch (error) {
    case FO_NO_SPACE: return fxqformat(TEXT_NO_SPACE, {file});
    case FO_NOT_WRITABLE: return fxqformat(TEXT_NOT_WRITABLE, {file});
    case FO_MOUNT: return fxqformat(TEXT_NOT_MOUNTED, {file});
    default: return FXWString();
    }
}

FXWString extension() {
    return FXWString(u".") + fxqtext(TEXT_EXTENSION);
}

} // namespace

WiperAlgorithmEditor::WiperAlgorithmEditor(FXQWizardDialog* owner, FXApp* application, FXint fileBrowserMessage)
    : wizard(owner), app(application), fileAlgorithms(std::make_unique<WContainer>()), patternText(u"00"),
      algorithmName(fxqtext(TEXT_DEFAULT_NAME)), algorithmDescription(fxqtext(TEXT_DEFAULT_DESCRIPTION)) {
    // The wizard hears of changes only once the browser is set up.
    fileBrowser = FXQFileBrowser::newBrowser(mounter_root(), app);
    fileBrowser->setHistorySection(FXWString(u"FileHistory"));
    fileBrowser->loadHistory();
    fileBrowser->setFilters(fxqtext(TEXT_FILTERS));
    if (FXRegistry* registry = app ? app->getRegistry() : nullptr)
        workDirectory = registry->readStringEntry(SETTINGS, WORK_DIRECTORY);
    if (!workDirectory.isEmpty()) fileBrowser->changeDirectory(workDirectory, FALSE);
    FXQFileType type;
    type.pattern = FXWString(u"*") + extension();
    type.icon = fxqNamedIcon(app, "icon_file_algorithm_16.png", 0x210);
    type.openIcon = type.icon;
    type.previewFactory = makeWiperFilePreview;
    fileBrowser->addFileType(type);
    fileBrowser->setTarget(wizard, FXSelector(fileBrowserMessage));
}

WiperAlgorithmEditor::~WiperAlgorithmEditor() {
    delete fileBrowser;
}

std::string WiperAlgorithmEditor::toCodePage(const FXWString& text) const {
    char* converted = nullptr;
    fxcodepagedup(converted, text.text(), fileAlgorithms->codePage().c_str());
    std::string out = converted ? converted : "";
    delete[] converted;
    return out;
}

void WiperAlgorithmEditor::saveSettings() {
    fileBrowser->saveHistory();
    if (i_dir* directory = fileBrowser->getDirectory(TRUE)) {
        FXQFileBrowserItem self(directory);
        workDirectory = self.getPath();
    }
    FXRegistry* registry = app ? app->getRegistry() : nullptr;
    if (registry && !workDirectory.isEmpty()) registry->writeStringEntry(SETTINGS, WORK_DIRECTORY, workDirectory);
}

void WiperAlgorithmEditor::fileBrowserChanged(int id) {
    FXQFileBrowserItem* item = fileBrowser->getCurrentItem();
    // An entry that is there and is not a folder may be chosen: one that is no file (a pipe, a device)
    // is refused with the reason on Next, rather than with a Next that does nothing.
    if (id == PAGE_LOAD)
        setNextEnabled(item && item->exists() && !item->isDirectory() &&
                       !(item->getFlags() & FXQWiperFilePreview::ITEM_UNREADABLE_DIRECTORY));
    else if (id == PAGE_SAVE) {
        judgeSavePlace();
        setNextEnabled(savePlaceRefusal.isEmpty() && item && (!item->exists() || item->isFile()));
        showSavePlace(false);
    }
}

i_dir* WiperAlgorithmEditor::savePlace() const {
    FXQFileBrowserItem* item = fileBrowser->getCurrentItem();
    if (pendingTypedName().isEmpty() && item && (!item->exists() || item->isFile()))
        if (i_dir* holding = item->getHoldingDirectory()) return holding;
    return fileBrowser->getDirectory(FALSE);
}

void WiperAlgorithmEditor::judgeSavePlace() {
    i_dir* directory = savePlace();
    FXWString place;
    if (directory) {
        FXQFileBrowserItem self(directory);
        place = self.getPath();
    }
    // The probe makes and removes a file: not again for every change of the entry.
    if (savePlaceKnown && place == savePlaceJudged) return;
    savePlaceRefusal = fileBrowser->newFileRefusal(directory);
    savePlaceJudged = place;
    savePlaceKnown = true;
}

void WiperAlgorithmEditor::showSavePlace(bool force) {
    // Entering the page (force) comes before the wizard counts it as the current one.
    if (!force && wizard->getCurrentPage() != PAGE_SAVE) return;
    // The reason stands in place of the page's line and on one line of its own, so the header
    // keeps its height and the browser's rows stay under the pointer while the user moves on.
    FXWString description = fxqtext(TEXT_SAVE_DESCRIPTION);
    if (!savePlaceRefusal.isEmpty())
        description = FXWString(u"<nowrap>") + escapeMarkup(savePlaceRefusal) + FXWString(u"</nowrap>");
    if (!force && description == savePlaceShown) return;
    savePlaceShown = description;
    wizard->showPageDescription(description);
}

void WiperAlgorithmEditor::applyExtensionRule() {
    FXQFileBrowserItem* item = fileBrowser->getCurrentItem();
    if (!item) return;
    const bool exists = item->exists();
    if (exists && !item->isFile()) return;
    const FXWString name = item->getName();
    // A listed name without a dot answers "." for its extension: a file that is there keeps its
    // name, a name that is not there yet gets the extension.
    const FXWString ext = item->getExtension();
    const bool noExtension = ext.isEmpty() || (!exists && ext == FXWString(u"."));
    if (name.isEmpty() || !noExtension) return;
    FXQFileBrowserItem named(item->getHoldingDirectory(), name + extension(), FALSE);
    named.refresh();
    if (!named.exists()) named.setFlags(named.getFlags() | ITEM_MISSING | ITEM_TYPED);
    fileBrowser->setCurrentItem(&named, TRUE);
}

FXint WiperAlgorithmEditor::loadAlgorithmFile() {
    if (!fileBrowser->getCurrentItem()) return 0;
    applyExtensionRule();
    FXQFileBrowserItem* item = fileBrowser->getCurrentItem();
    const FXWString name = item->getName();
    loadFailure.remove();
    // Opening a pipe would wait for a writer, and a device has no end: neither is opened.
    if (item->exists() && !item->isFile()) {
        loadFailure = fxqformat(TEXT_NOT_A_FILE, {icu::Formattable(escapeMarkup(name))});
        return -PAGE_LOAD_FAILED;
    }
    i_dir* directory = item->getHoldingDirectory();
    std::unique_ptr<si_file> file(directory ? directory->open_file(wide(name)) : nullptr);
    const int32_t openError = directory ? directory->error : FO_NOT_FOUND;
    if (directory) directory->error = FO_OK;
    if (!file) {
        // A drive that could not be mounted is said so, with why, where the mounter knows.
        const std::string why = openError != FO_OK ? mount_failure_words(wide(item->getPath())) : std::string();
        FXQMessageBox::showFromAnyThread(
            wizard, MBOX_ERROR,
            why.empty() ? fxqformat(TEXT_CANNOT_OPEN, {icu::Formattable(name)})
                        : fxqformat(TEXT_LOAD_NOT_MOUNTED,
                                    {icu::Formattable(item->getPath()), icu::Formattable(FXWString(why.c_str(), "UTF-8"))}));
        return 0;
    }
    if (const uint64_t size = file->size(); file->error == FO_OK && size > WContainer::MAX_FILE_SIZE) {
        loadFailure = fxqformat(TEXT_TOO_LARGE, {icu::Formattable(int64_t(size)),
                                                 icu::Formattable(int64_t(WContainer::MAX_FILE_SIZE))});
        return -PAGE_LOAD_FAILED;
    }
    // Read into a container of its own: the algorithm being edited and everything shown of it stay
    // as they are unless the new file is taken.
    auto loaded = std::make_unique<WContainer>();
    const bool read = loaded->load(file.get(), &random);
    if (!read || !loaded->algorithms()[0]->isUsable()) {
        if (!read && loaded->failedLine())
            loadFailure = fxqformat(TEXT_BAD_LINE, {icu::Formattable(int32_t(loaded->failedLine())),
                                                    icu::Formattable(escapeMarkup(FXWString(
                                                        loaded->failedLineText().c_str(), loaded->codePage().c_str())))});
        return -PAGE_LOAD_FAILED;
    }
    WAlgorithm* first = loaded->algorithms()[0].get();
    // One step: the old list and the pointer into it go together.
    fileAlgorithms = std::move(loaded);
    editedAlgorithm = first;
    const char* codePage = fileAlgorithms->codePage().c_str();
    algorithmName = FXWString(first->name().c_str(), codePage);
    algorithmDescription = FXWString(first->description().c_str(), codePage);
    if (descriptionView) descriptionView->setText(escapeMarkup(algorithmDescription));
    fileBrowser->addCurrentToHistory();
    return 1;
}

void WiperAlgorithmEditor::proposeFileName() {
    FXQFileBrowserItem* current = fileBrowser->getCurrentItem();
    if (current && current->exists() && current->isFile() && !current->getName().isEmpty()) return;
    i_dir* directory = fileBrowser->getDirectory(FALSE);
    if (!directory) return;
    for (int n = 0; n < MAX_PROPOSALS; ++n) {
        FXWString name = fxqtext(TEXT_PROPOSED_NAME);
        if (n > 0) name += FXWString(std::to_string(n).c_str());
        name += extension();
        FXQFileBrowserItem candidate(directory, name, FALSE);
        if (candidate.exists()) continue;
        FXQFileBrowserItem typed(directory, name, TRUE);
        typed.setFlags(typed.getFlags() | ITEM_MISSING | ITEM_TYPED);
        fileBrowser->setCurrentItem(&typed, TRUE);
        return;
    }
}

FXWString WiperAlgorithmEditor::pendingTypedName() const {
    auto* field = nameFieldItem ? dynamic_cast<FXQFileNameField*>(nameFieldItem->getWidget()) : nullptr;
    if (!field) return FXWString();
    const FXWString typed = field->getText();
    if (typed.isEmpty()) return FXWString();
    // Only a bare name is taken here; a path (the field shows the entry it found as one) is the
    // field's own to look up.
    for (FXint i = 0; i < typed.length(); ++i)
        if (typed.charAt(i) == u'/' || typed.charAt(i) == u'\\' || typed.charAt(i) == u':') return FXWString();
    FXQFileBrowserItem* current = fileBrowser->getCurrentItem();
    if (current && (current->getName() == typed || current->getName() == typed + extension())) return FXWString();
    return typed;
}

void WiperAlgorithmEditor::takeTypedName() {
    const FXWString typed = pendingTypedName();
    i_dir* directory = fileBrowser->getDirectory(FALSE);
    if (typed.isEmpty() || !directory) return;
    FXQFileBrowserItem named(directory, typed, FALSE);
    named.refresh();
    if (!named.exists()) named.setFlags(named.getFlags() | ITEM_MISSING | ITEM_TYPED);
    fileBrowser->setCurrentItem(&named, TRUE);
}

namespace {

// The name of the temporary file a save writes beside the one it replaces or makes: in the same
// folder, so that putting it in place is a rename on one file system.
FXWString savingName(const FXWString& name, int attempt) {
    FXWString temporary = name + FXWString(u".saving");
    if (attempt > 0) temporary += FXWString(std::to_string(attempt).c_str());
    return temporary;
}

// Writes the algorithms to a new temporary file in the folder and flushes it to the medium: the
// file's name when it is whole; empty (and nothing left behind) when not, with the failure's code.
FXWString writeWhole(o_dir* folder, const FXWString& name, WContainer& algorithms, int32_t& failure) {
    constexpr int ATTEMPTS = 16;
    for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
        const FXWString temporary = savingName(name, attempt);
        std::unique_ptr<ro_file> file(folder->create_new_file(wide(temporary)));
        if (!file) {
            failure = folder->error;
            folder->error = FO_OK;
            // Another save's leftover, or a name taken: the next one.
            if (failure == FO_CREATE) continue;
            return FXWString();
        }
        bool saved = algorithms.save(file.get());
        file->flush();
        saved = saved && file->error == FO_OK;
        failure = file->error;
        file.reset();
        if (saved) return temporary;
        folder->remove_file(wide(temporary));
        folder->error = FO_OK;
        return FXWString();
    }
    return FXWString();
}

} // namespace

FXint WiperAlgorithmEditor::saveAlgorithmFile() {
    // Next may come before the field has looked the typed name up: the name is taken as typed.
    takeTypedName();
    if (!editedAlgorithm || !fileBrowser->getCurrentItem()) return 0;
    editedAlgorithm->setName(toCodePage(algorithmName));
    editedAlgorithm->setDescription(toCodePage(algorithmDescription));
    applyExtensionRule();
    if (!fileBrowser->checkSaveTarget(wizard)) return 0;
    FXQFileBrowserItem* item = fileBrowser->getCurrentItem();
    saveFailure.remove();
    const FXWString name = item->getName();
    // Only a file the user agreed to replace is replaced; a new name gets a new file, and a file
    // that appeared under it since the check is left alone (the save fails).
    const FXbool replacing = item->exists();
    i_dir* directory = item->getHoldingDirectory();
    // A place that cannot be written is a failed save, never a quiet success.
    std::unique_ptr<o_dir> writable(directory ? directory->openWritable() : nullptr);
    if (!writable) {
        // The folder says why: its drive could not be mounted, it cannot be written, ...
        saveFailure = save_failure_words(directory ? directory->error : FO_NOT_FOUND, name, item->getPath());
        if (saveFailure.isEmpty()) saveFailure = fxqformat(TEXT_FOLDER_NOT_OPENED, {icu::Formattable(escapeMarkup(name))});
        if (directory) directory->error = FO_OK;
        return -PAGE_SAVE_FAILED;
    }
    // The new file is written whole beside the old one and only then takes its name: a failure
    // on the way (a full medium, a medium taken out) leaves the folder, and the user's old file,
    // as they were.
    int32_t failure = FO_OK;
    const FXWString temporary = writeWhole(writable.get(), name, *fileAlgorithms, failure);
    bool saved = !temporary.isEmpty();
    if (saved) {
        saved = replacing ? writable->rename(wide(temporary), wide(name))
                          : writable->rename_new(wide(temporary), wide(name));
        if (!saved) {
            writable->error = FO_OK;
            writable->remove_file(wide(temporary));
        }
    }
    writable->error = FO_OK;
    item->refresh();
    // A removable medium may be taken out now.
    const uint32_t release = MOUNTER_RELEASE;
    writable->control(&release);
    if (!saved) {
        saveFailure = save_failure_words(failure, name, item->getPath());
        return -PAGE_SAVE_FAILED;
    }
    fileBrowser->addCurrentToHistory();
    return 1;
}
