/*
 * Shows the editor's message boxes and its single progress window; the methods of
 * de_dialog_feedback forward to the same functions. One owner window and one progress window are
 * kept for all callers. A progress run is de_progress_start, then text and step calls as needed,
 * then de_progress_stop. The text and step calls handle waiting events, which is how the cancel
 * button gets to set the caller's flag while the work goes on.
 */
#include "editor/de_dialogs.h"

#include "disks/chs.h"
#include "disks/disk.h"
#include "editor/de_init.h"
#include "editor/de_specimen.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXButton.h"
#include "toolkit/FXRootWindow.h"
#include "toolkit/fxplacement.h"
#include "widgets/FXQMessageBox.h"
#include "widgets/fxqtext.h"

namespace {

constexpr int TEXT_SECTORS_LEFT = 1301;
constexpr int TEXT_CHS = 1305;
constexpr int TEXT_SECTOR_ERROR = 1307;
constexpr int TEXT_EDITOR = 315;
constexpr int TEXT_READ_ONLY = 1199;
constexpr int TEXT_CANCEL = 1529;
constexpr FXuint ID_CANCEL_PROGRESS = 59;

FXWindow* owner = nullptr;
de_progress* progress = nullptr;
FXint steps = 0;

// The editor's own application comes first, then the owner's, then the global one.
// de_progress_start still checks the result for null.
FXApp* application() {
    if (de_application()) return de_application();
    return owner ? owner->getApp() : FXApp::instance();
}

} // namespace

FXDEFMAP(de_progress) de_progressMap[] = {
    FXMAPFUNC(SEL_COMMAND, ID_CANCEL_PROGRESS, de_progress::onCmdCancel),
};

FXIMPLEMENT(de_progress, FXQProgressDialog, de_progressMap, ARRAYNUMBER(de_progressMap))

de_progress::de_progress(FXWindow* o, const FXWString& title, bool* cancel)
    : FXQProgressDialog(o, title, 0x320000, 0, 0, 250, 0), cancel_(cancel) {
    new FXButton(this, fxqtext(TEXT_CANCEL), nullptr, this, ID_CANCEL_PROGRESS, 0x106008, 0, 0, 0, 0, 30, 30, 2, 2);
}

void de_progress::create() {
    FXQProgressDialog::create();
    for (FXWindow* child = getFirst(); child; child = child->getNext())
        if (child->canFocus()) {
            child->setFocus();
            break;
        }
}

long de_progress::onCmdCancel(FXObject*, FXSelector, void*) {
    // Only the flag is set: the window stays until the caller sees the flag and calls
    // de_progress_stop. The flag must live until then.
    if (cancel_) *cancel_ = true;
    return 1;
}

void de_set_owner(FXWindow* o) {
    owner = o;
}

FXWindow* de_owner() {
    return owner;
}

void de_progress_start(const FXWString& title, bool* cancel) {
    FXApp* app = application();
    // A second start while a window is shown is ignored, its title and cancel flag included.
    if (progress || !app) return;
    FXWindow* o = owner ? owner : static_cast<FXWindow*>(app->getRootWindow());
    progress = new de_progress(o, title, cancel);
    progress->create();
    progress->showPlaced(PLACEMENT_SCREEN);
    // The modal session is begun without running a loop, so the caller's work goes on; events are
    // handled in the text and step calls.
    app->beginModalSession(progress);
    app->flush();
    steps = 0;
}

void de_progress_text(uint64_t n) {
    if (!progress) return;
    // icu::Formattable takes no unsigned 64-bit number, hence the cast.
    progress->setText(fxqformat(TEXT_SECTORS_LEFT, {icu::Formattable(int64_t(n))}));
    progress->getApp()->runWhileEvents();
}

void de_progress_step() {
    if (!progress) return;
    progress->setProgress(++steps);
    progress->getApp()->runWhileEvents();
}

void de_progress_stop() {
    if (!progress) return;
    // The application is fetched first because the window is gone by the last call. progress is
    // null before events run, so a handler finds no deleted window.
    FXApp* app = progress->getApp();
    app->endModalSession(progress);
    progress->destroy();
    delete progress;
    progress = nullptr;
    app->runWhileEvents();
}

de_progress* de_progress_shown() {
    return progress;
}

void de_error_box(FXWindow* o, const FXWString& text) {
    FXQMessageBox::showFromAnyThread(o, 0, text, FXWString(), 1, FXWString());
}

void de_error_box(const FXWString& text) {
    de_error_box(owner, text);
}

void de_sector_error(FXWindow* o, uint64_t sector) {
    de_error_box(o, fxqformat(TEXT_SECTOR_ERROR, {icu::Formattable(int64_t(sector))}));
}

FXWString de_chs_text(const de_cursor& position) {
    // Without a disk a default-made geometry stands in, so a text still comes out.
    const disk_geometry geometry = position.disk ? position.disk->geometry() : disk_geometry{};
    const chs_address chs = lba_to_chs(position.sector, geometry);
    return fxqformat(TEXT_CHS, {icu::Formattable(int64_t(position.sector)), icu::Formattable(int64_t(chs.cylinder)),
                                icu::Formattable(int64_t(chs.head)), icu::Formattable(int64_t(chs.sector))});
}

FXWString de_caption(bool readOnlyDisk) {
    FXWString caption = fxqtext(TEXT_EDITOR);
    if (!de_may_modify() || readOnlyDisk) {
        caption += FXWString(" ");
        caption += fxqtext(TEXT_READ_ONLY);
    }
    return caption;
}

void de_dialog_feedback::sectorError(uint64_t sector) {
    de_sector_error(owner, sector);
}

void de_dialog_feedback::errorText(int text) {
    de_error_box(owner, fxqtext(text));
}

bool de_dialog_feedback::question(int text, const std::u16string& fileName) {
    const icu::UnicodeString name(fileName.data(), int32_t(fileName.size()));
    // An answer other than Yes counts as no.
    return FXQMessageBox::showFromAnyThread(owner, MBOX_QUESTION,
                                            fxqformat(text, {icu::Formattable(name)})) == MBOX_YES;
}

void de_dialog_feedback::progressStart(int titleText, bool* cancel) {
    de_progress_start(fxqtext(titleText), cancel);
}

void de_dialog_feedback::progressText(uint64_t n) {
    de_progress_text(n);
}

void de_dialog_feedback::progressStep() {
    de_progress_step();
}

void de_dialog_feedback::progressStop() {
    de_progress_stop();
}
