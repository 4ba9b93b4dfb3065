/*
 * Builds the window that reports a queued run and turns calls from a worker thread into widget
 * changes. The setters for texts, values and panels pass a pointer to locked, which sends a
 * command message through the map to a handler, under the GUI lock and on the caller's own thread.
 * The value handlers change the bar first and then copy what it holds into atomics, so the getters
 * need no lock. The overall-progress handler also derives the time left from startTime;
 * resetTiming opens that estimate and endTiming closes it. Here cancel just sets a flag and ends
 * the timing, so the worker has to poll isCancelled.
 */
#include "widgets/FXQPendingDialog.h"

#include "gr/event_wait.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXButton.h"
#include "toolkit/FXHorizontalFrame.h"
#include "toolkit/FXIcon.h"
#include "toolkit/FXLabel.h"
#include "toolkit/FXProgressBar.h"
#include "toolkit/FXSwitcher.h"
#include "toolkit/FXVerticalFrame.h"
#include "toolkit/fxframedraw.h"
#include "toolkit/fxsecret.h"
#include "widgets/FXQTextView.h"
#include "widgets/FXQuorvelApp.h"
#include "widgets/fxqtext.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

// The setters that go through locked depend on this table: a new ID_ message without an entry here
// would fall through to FXDialogBox's map and leave the widget unchanged.
FXDEFMAP(FXQPendingDialog) FXQPendingDialogMap[] = {
    FXMAPFUNC(SEL_KEYPRESS, 0, FXQPendingDialog::onKeyPress),
    FXMAPFUNC(SEL_COMMAND, FXDialogBox::ID_CANCEL, FXQPendingDialog::onCmdCancel),
    FXMAPFUNC(SEL_COMMAND, FXQPendingDialog::ID_OPERATIONTEXT, FXQPendingDialog::onCmdOperationText),
    FXMAPFUNC(SEL_COMMAND, FXQPendingDialog::ID_PROGRESS, FXQPendingDialog::onCmdProgress),
    FXMAPFUNC(SEL_COMMAND, FXQPendingDialog::ID_TOTAL, FXQPendingDialog::onCmdTotal),
    FXMAPFUNC(SEL_COMMAND, FXQPendingDialog::ID_PHASETEXT, FXQPendingDialog::onCmdPhaseText),
    FXMAPFUNC(SEL_COMMAND, FXQPendingDialog::ID_SHOWPANEL, FXQPendingDialog::onCmdShowPanel),
    FXMAPFUNC(SEL_COMMAND, FXQPendingDialog::ID_OVERALLPROGRESS, FXQPendingDialog::onCmdOverallProgress),
    FXMAPFUNC(SEL_COMMAND, FXQPendingDialog::ID_OVERALLTOTAL, FXQPendingDialog::onCmdOverallTotal),
};
FXIMPLEMENT(FXQPendingDialog, FXDialogBox, FXQPendingDialogMap, ARRAYNUMBER(FXQPendingDialogMap))

namespace {

// Option bit that creates the cancel button and lets key presses through to FXDialogBox. The
// default options 0x220000 do not contain it, so a caller must ask for it.
constexpr FXuint DECOR_CLOSE = 0x100000;
constexpr FXint CONTENT_WIDTH = 370;
constexpr FXint HEIGHT_WITHOUT_BANNER = 400;
// The estimate is rewritten at the latest this many seconds after it last changed.
constexpr FXlong ESTIMATE_REFRESH = 10;

constexpr FXlong DAY = 86400, HOUR = 3600, MINUTE = 60;

// Message data for the numeric handlers must point to an FXuint. Null counts as 0, which for
// ID_SHOWPANEL means the progress panel.
FXuint value_at(void* data) {
    return data ? *static_cast<const FXuint*>(data) : 0;
}

icu::Formattable whole(FXlong n) {
    return icu::Formattable(int64_t(n));
}

// The time-left text for a positive estimate.
FXWString time_left_text(double remaining) {
    const FXlong r = FXlong(remaining);
    if (remaining > DAY) return fxqformat(1098);
    // The minutes are what is left after the whole hours: for 7500 seconds, 7500 / 3600 = 2 hours
    // and 125 - 60 * 2 = 5 minutes.
    if (remaining > HOUR) return fxqformat(1099, {whole(r / HOUR), whole(r / MINUTE - MINUTE * (r / HOUR))});
    if (remaining > MINUTE) return fxqformat(1100, {whole((r / MINUTE) % MINUTE), whole(r % MINUTE)});
    return fxqformat(1103, {whole(r % MINUTE)});
}

} // namespace

FXQPendingDialog::FXQPendingDialog(FXWindow* owner, const FXWString& caption, FXuint opts, FXint x, FXint y,
                                   FXint w, FXint h, FXint pl, FXint pr, FXint pt, FXint pb, FXint hs, FXint vs)
    : FXDialogBox(owner, caption, opts, x, y, w, h, pl, pr, pt, pb, hs, vs) {
    buildContents();
}

FXQPendingDialog::~FXQPendingDialog() {
    if (FXApp* app = getApp()) {
        app->deleteImage(logoImage);
        app->deleteImage(bannerImage);
    }
}

void FXQPendingDialog::buildContents() {
    auto* columns = new FXHorizontalFrame(this, LAYOUT_FILL_X | LAYOUT_FILL_Y, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4);
    // The pictures are the application's: read once and shared with the other dialogs.
    auto* app = dynamic_cast<FXQuorvelApp*>(getApp());
    bannerImage = app ? app->createIcon("banner.png") : nullptr;
    // Without the application object or the banner picture, bannerPanel stays null and the size
    // methods fall back to fixed numbers, so code that uses the panel has to test it first.
    if (bannerImage) {
        logoImage = app->createIcon("quorvel.png");
        bannerPanel = new FXVerticalFrame(columns, FRAME_LINE | LAYOUT_FIX_WIDTH | LAYOUT_FILL_Y, 0, 0,
                                          bannerImage->getWidth(), 0, 0, 0, 0, 0, 0, 0);
        for (FXIcon* picture : {bannerImage, logoImage})
            new FXLabel(bannerPanel, FXWString(), picture, JUSTIFY_LEFT | LAYOUT_FILL_Y | LAYOUT_CENTER_X, 0, 0, 0, 0,
                        0, 0, 0, 0);
    }
    auto* right = new FXVerticalFrame(columns, LAYOUT_FILL_X | LAYOUT_FILL_Y, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    auto* description = new FXVerticalFrame(right, FRAME_LINE | LAYOUT_FILL_X | LAYOUT_FILL_Y | LAYOUT_SIDE_RIGHT, 0,
                                            0, 0, 0, 4, 4, 4, 4, 4, 4);
    description->setBackColor(getApp()->getBackColor());
    operationText = new FXQTextView(description, nullptr, 0, LAYOUT_FILL_X | LAYOUT_FILL_Y);
    auto* status = new FXVerticalFrame(right, LAYOUT_FILL_X | LAYOUT_SIDE_RIGHT, 0, 0, 0, 0, 0, 0, 4, 4, 4, 4);
    phaseLabel = new FXLabel(status, fxqtext(1126), nullptr, JUSTIFY_LEFT | LAYOUT_FILL_X, 0, 0, 0, 0, 2, 2, 2, 2);
    phaseLabel->setTextMode(LABEL_ONELINE | LABEL_ELLIPSIS);
    // The switcher picks its child by position, so the three children must be created in the order
    // of the PANEL_ values: the bar is 0, the first notice 1, the second notice 2.
    switcher = new FXSwitcher(status, LAYOUT_FILL_X | LAYOUT_FILL_Y | LAYOUT_FIX_HEIGHT, 0, 0, 0, 30, 0, 0, 0, 0);
    progressBar = new FXProgressBar(switcher, nullptr, 0, FRAME_SUNKEN | FRAME_THICK | LAYOUT_FILL_X | LAYOUT_FILL_Y,
                                    0, 0, 0, 0, 2, 2, 2, 2);
    firstNoticeLabel = new FXLabel(switcher, fxqtext(1125), nullptr, JUSTIFY_LEFT | LAYOUT_FILL_X, 0, 0, 0, 0, 2, 2, 2, 2);
    secondNoticeLabel = new FXLabel(switcher, fxqtext(1129), nullptr, JUSTIFY_LEFT | LAYOUT_FILL_X, 0, 0, 0, 0, 2, 2, 2, 2);
    auto* overall = new FXHorizontalFrame(status, LAYOUT_FILL_X, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    overallLabel = new FXLabel(overall, fxqtext(1127), nullptr, JUSTIFY_LEFT | JUSTIFY_BOTTOM | LAYOUT_FILL_Y, 0, 0, 0,
                               0, 2, 2, 2, 2);
    timeLabel = new FXLabel(overall, fxqtext(1128), nullptr, JUSTIFY_RIGHT | JUSTIFY_BOTTOM | LAYOUT_FILL_X, 0, 0, 0, 0,
                            2, 2, 2, 2);
    overallBar = new FXProgressBar(status, nullptr, 0, FRAME_SUNKEN | FRAME_THICK | LAYOUT_FILL_X | LAYOUT_FIX_HEIGHT,
                                   0, 0, 0, 30, 2, 2, 2, 2);
    if (options & DECOR_CLOSE) {
        auto* buttons = new FXHorizontalFrame(right, LAYOUT_FILL_X, 0, 0, 0, 0, 0, 0, 4, 4, 4, 4);
        cancelButton = new FXButton(buttons, fxqtext(1529), nullptr, this, ID_CANCEL,
                                    ICON_BEFORE_TEXT | FRAME_RAISED | FRAME_THICK | LAYOUT_FIX_WIDTH |
                                        LAYOUT_FIX_HEIGHT | LAYOUT_RIGHT,
                                    0, 0, 80, 25, 0, 0, 0, 0);
    }
    // The atomics start from what the bars really hold, so the getters agree with the widgets
    // before the first setter runs.
    progress = progressBar->getProgress();
    total = progressBar->getTotal();
    overallProgress = overallBar->getProgress();
    overallTotal = overallBar->getTotal();
    // During construction this reaches FXQPendingDialog's own currentTime, not an override. A
    // derived dialog with another clock has to call resetTiming again once it is built, or elapsed
    // time would mix two clocks.
    resetTiming();
}

FXlong FXQPendingDialog::currentTime() const {
    using namespace std::chrono;
    return FXlong(duration_cast<seconds>(steady_clock::now().time_since_epoch()).count());
}

// The handler has finished when this returns, which is why the setters can pass the address of a
// local variable or parameter as data.
void FXQPendingDialog::locked(FXSelector id, void* data) {
    GrLockDisplay();
    handle(this, FXSEL(SEL_COMMAND, id), data);
    GrUnlockDisplay(true);
}

void FXQPendingDialog::setOperationText(const FXWString& markup) {
    // The worker's text is copied under the lock: it may be freed as soon as this returns.
    FXWString copy = fxdeepcopy(markup);
    locked(ID_OPERATIONTEXT, &copy);
}

void FXQPendingDialog::setPhaseText(const FXWString& text) {
    FXWString copy = fxdeepcopy(text);
    locked(ID_PHASETEXT, &copy);
}

void FXQPendingDialog::setProgress(FXuint value) {
    locked(ID_PROGRESS, &value);
}

void FXQPendingDialog::setTotal(FXuint value) {
    locked(ID_TOTAL, &value);
}

void FXQPendingDialog::setOverallProgress(FXuint value) {
    locked(ID_OVERALLPROGRESS, &value);
}

void FXQPendingDialog::setOverallTotal(FXuint value) {
    locked(ID_OVERALLTOTAL, &value);
}

void FXQPendingDialog::showProgressBar() {
    FXuint panel = PANEL_PROGRESS;
    locked(ID_SHOWPANEL, &panel);
}

void FXQPendingDialog::showFirstNotice() {
    FXuint panel = PANEL_FIRST_NOTICE;
    locked(ID_SHOWPANEL, &panel);
}

void FXQPendingDialog::showSecondNotice() {
    FXuint panel = PANEL_SECOND_NOTICE;
    locked(ID_SHOWPANEL, &panel);
}

void FXQPendingDialog::setCancelEnabled(FXbool enabled) {
    // The pointer is set only while the dialog is built, so it can be tested before taking the
    // lock.
    if (!cancelButton) return;
    GrLockDisplay();
    if (enabled)
        cancelButton->enable();
    else
        cancelButton->disable();
    GrUnlockDisplay(true);
}

void FXQPendingDialog::resetTiming() {
    // The estimate's state is the handler's, which runs under the lock.
    GrLockDisplay();
    const FXlong now = currentTime();
    startTime = now;
    // Backdating by 9 seconds makes the first estimate due after two: one second in, 1 + 9 = 10 is
    // not above ESTIMATE_REFRESH, but two seconds in, 11 is. The zero in lastEstimate keeps the
    // "estimate fell" test from firing earlier, since no positive estimate is below it.
    lastEstimateTime = now - (ESTIMATE_REFRESH - 1);
    lastEstimate = 0;
    timingEnded = false;
    // No widget changed, so the GUI thread is not woken.
    GrUnlockDisplay(false);
}

void FXQPendingDialog::endTiming() {
    GrLockDisplay();
    // Flag and label change under one lock, so a progress message from the worker cannot write a
    // new time after the label has been emptied.
    timingEnded = true;
    timeLabel->setText(FXWString());
    GrUnlockDisplay(true);
}

void FXQPendingDialog::cancel() {
    // Set before endTiming waits for the GUI lock, so a worker polling isCancelled can see it at
    // once.
    cancelled = true;
    // What is left of a stopped run is not going to be done.
    endTiming();
}

void FXQPendingDialog::setPanelBackColor(FXColor color) {
    if (!bannerPanel) return;
    bannerPanel->setBackColor(color);
    for (FXWindow* child = bannerPanel->getFirst(); child; child = child->getNext())
        child->setBackColor(color);
}

FXint FXQPendingDialog::getDefaultWidth() {
    return bannerPanel ? bannerPanel->getWidth() + CONTENT_WIDTH : CONTENT_WIDTH;
}

FXint FXQPendingDialog::getDefaultHeight(FXint w) {
    if (!bannerPanel) return HEIGHT_WITHOUT_BANNER;
    return getPadTop() + getPadBottom() + bannerPanel->getDefaultHeight(w - getPadLeft() - getPadRight());
}

long FXQPendingDialog::onKeyPress(FXObject* sender, FXSelector sel, void* data) {
    // Without a cancel button there is nothing Escape could do.
    if (!(options & DECOR_CLOSE)) return 0;
    return FXDialogBox::onKeyPress(sender, sel, data);
}

// Reports the command as handled without passing it to FXDialogBox, so this handler neither closes
// the window nor marks the run cancelled; the latter is the work of cancel.
long FXQPendingDialog::onCmdCancel(FXObject*, FXSelector, void*) {
    return 1;
}

long FXQPendingDialog::onCmdOperationText(FXObject*, FXSelector, void* data) {
    operationText->setText(data ? *static_cast<const FXWString*>(data) : FXWString());
    return 1;
}

long FXQPendingDialog::onCmdProgress(FXObject*, FXSelector, void* data) {
    progressBar->setProgress(value_at(data));
    progress = progressBar->getProgress();
    return 1;
}

long FXQPendingDialog::onCmdTotal(FXObject*, FXSelector, void* data) {
    progressBar->setTotal(value_at(data));
    // Both values are read back from the bar, so the getters report what it holds even if it
    // adjusted the progress to the new total.
    total = progressBar->getTotal();
    progress = progressBar->getProgress();
    return 1;
}

long FXQPendingDialog::onCmdPhaseText(FXObject*, FXSelector, void* data) {
    phaseLabel->setText(data ? fxdeepcopy(*static_cast<const FXWString*>(data)) : FXWString());
    return 1;
}

long FXQPendingDialog::onCmdShowPanel(FXObject*, FXSelector, void* data) {
    // Changing the panel also puts the phase line back to its standard text, so a phase text of
    // the worker's own has to be set after the panel is shown, not before.
    phaseLabel->setText(fxqtext(1126));
    switcher->setCurrent(FXint(value_at(data)), FALSE);
    return 1;
}

long FXQPendingDialog::onCmdOverallProgress(FXObject*, FXSelector, void* data) {
    const FXuint v = value_at(data);
    const FXuint t = overallBar->getTotal();
    // v != 0 keeps the division below defined, and v < t keeps the unsigned t - v from wrapping
    // round. The total comes from the bar, so setOverallTotal should precede the first progress
    // value.
    if (v != 0 && v < t && !timingEnded) {
        const FXlong now = currentTime();
        // A clock read before the start (a start moved forward past now) counts as no time yet.
        const FXlong elapsed = std::max<FXlong>(0, now - startTime.load());
        // Assumes the rest goes at the average pace so far: 30 seconds for 25 of 100 gives 30 * 75
        // / 25 = 90 seconds left, shown as 1 minute and 30 seconds.
        const double remaining = double(elapsed) * double(t - v) / double(v);
        // Nothing elapsed yet gives no estimate: the time left stays unknown.
        if (remaining > 0 && (remaining < lastEstimate || now - lastEstimateTime > ESTIMATE_REFRESH)) {
            timeLabel->setText(time_left_text(remaining));
            lastEstimateTime = now;
            lastEstimate = remaining;
        }
    }
    // The bar moves even when no estimate was made or the timing has ended.
    overallBar->setProgress(v);
    overallProgress = overallBar->getProgress();
    return 1;
}

long FXQPendingDialog::onCmdOverallTotal(FXObject*, FXSelector, void* data) {
    overallBar->setTotal(value_at(data));
    overallTotal = overallBar->getTotal();
    overallProgress = overallBar->getProgress();
    return 1;
}
