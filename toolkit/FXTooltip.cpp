/*
 * Runs the tip cycle on two pieces of shared state, one timer handle and the armed flag. Each
 * onUpdate queries the window under the pointer, and its answer arrives inside that query through
 * onCmdSetStringValue and setText, which clears armed only for a different text. When armed is
 * clear, onUpdate sets it and either moves the shown tip or starts the show timer; onShowTimer
 * then shows the tip and may start the hide timer. Both timers use the same handle, so a pending
 * one is removed or dropped before the next is stored.
 */
#include "toolkit/FXTooltip.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXStream.h"
#include "toolkit/fxutils.h"

#include <algorithm>

FXDEFMAP(FXTooltip) FXTooltipMap[] = {
    FXMAPFUNC(SEL_UPDATE, 0, FXTooltip::onUpdate),
    FXMAPFUNC(SEL_TIMEOUT, FXTooltip::ID_TIPSHOWTIMER, FXTooltip::onShowTimer),
    FXMAPFUNC(SEL_TIMEOUT, FXTooltip::ID_TIPHIDETIMER, FXTooltip::onHideTimer),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SETSTRINGVALUE, FXTooltip::onCmdSetStringValue),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_GETSTRINGVALUE, FXTooltip::onCmdGetStringValue),
};
FXIMPLEMENT(FXTooltip, FXShell, FXTooltipMap, ARRAYNUMBER(FXTooltipMap))

namespace {
constexpr UChar NEWLINE = 0x000A;

// The lines of a text; an empty text is one empty line.
std::vector<FXWString> lines_of(const FXWString& text) {
    // Consecutive breaks keep their empty lines and a final break adds one: "a", break, break, "b"
    // gives "a", "", "b", and "a", break gives "a", "". The list is therefore never empty.
    std::vector<FXWString> lines;
    FXint start = 0;
    for (;;) {
        FXint end = text.indexOf(NEWLINE, start);
        if (end < 0) {
            lines.emplace_back(text.tempSubString(start));
            return lines;
        }
        lines.emplace_back(text.tempSubString(start, end - start));
        start = end + 1;
    }
}
} // namespace

FXTooltip::FXTooltip() = default;

FXTooltip::FXTooltip(FXApp* a, FXuint opts, FXint x, FXint y, FXint w, FXint h) : FXShell(a, opts, x, y, w, h) {
    text = FXWString(L"Tooltip");
    font = a->getNormalFont();
    textColor = a->getTipforeColor();
    backColor = a->getTipbackColor();
}

FXTooltip::~FXTooltip() {
    stopTimer();
    // The font is only borrowed, so the pointer is dropped and nothing is deleted.
    font = nullptr;
}

void FXTooltip::stopTimer() {
    if (timer && getApp()) getApp()->removeTimeout(timer);
    timer = nullptr;
}

FXbool FXTooltip::isWaiting() const {
    // The handle alone is not enough; the application is asked whether that timer is still queued.
    return timer && getApp()->hasTimeout(timer);
}

void FXTooltip::create() {
    FXShell::create();
    if (font) font->create();
}

void FXTooltip::detach() {
    FXComposite::detach();
    if (font) font->detach();
}

void FXTooltip::destroy() {
    stopTimer();
    FXShell::destroy();
}

void FXTooltip::show() {
    FXComposite::show();
    raise();
}

void FXTooltip::hide() {
    stopTimer();
    FXShell::hide();
}

FXint FXTooltip::getDefaultWidth() {
    FXint most = 0;
    if (font)
        for (const FXWString& line : lines_of(text)) most = std::max(most, font->getTextWidth(line));
    // 5 pixels on each side; paint starts the text at x = 5.
    return most + 10;
}

FXint FXTooltip::getDefaultHeight(FXint) {
    const FXint n = FXint(lines_of(text).size());
    // 3 pixels above and 3 below, matching the first baseline in paint. Two lines of a font 14
    // high give 2 * 14 + 6 = 34.
    return n * (font ? font->getFontHeight() : 1) + 6;
}

void FXTooltip::paint(FXDCWindow& dc, const FXRectangle& r) {
    dc.setForeground(backColor);
    dc.fillRectangle(r.x, r.y, r.w, r.h);
    dc.setForeground(textColor);
    if (font) dc.setTextFont(font);
    dc.drawRectangle(0, 0, width - 1, height - 1);
    if (!font) return;
    FXint y = font->getFontAscent() + 3;
    for (const FXWString& line : lines_of(text)) {
        dc.drawText(5, y, line.getBuffer(), FXuint(line.length()));
        y += font->getFontHeight();
    }
}

void FXTooltip::setText(const FXWString& value) {
    // A window may answer with the same text in each pass. Returning here leaves armed set, so the
    // pause is not restarted every time.
    if (value == text) return;
    text = value;
    recalc();
    armed = FALSE;
    update();
}

void FXTooltip::setFont(FXFont* fnt) {
    if (!fnt) fxerror("%s::setFont: NULL font specified.\n", getClassName());
    if (fnt == font) return;
    font = fnt;
    recalc();
    update();
}

void FXTooltip::setTextColor(FXColor clr) {
    if (clr == textColor) return;
    textColor = clr;
    update();
}

void FXTooltip::placeNear(FXint x, FXint y) {
    const FXint w = getDefaultWidth(), h = getDefaultHeight();
    FXWindow* root = getRoot();
    const FXint rw = root ? root->getWidth() : w, rh = root ? root->getHeight() : h;
    // A tip 90 wide for a pointer at x = 100 starts at 100 - 30 + 16 = 86. The right edge is
    // checked before the left, so a tip wider than the screen still shows the start of its lines.
    FXint px = x - w / 3 + 16;
    if (px + w > rw) px = rw - w;
    if (px < 0) px = 0;
    FXint py = y + 20;
    if (py + h > rh) {
        py = rh - h;
        // With a screen 768 high, a tip 40 high and the pointer at y = 735, the tip moves up to
        // 728, which would cover the pointer, so it goes to 735 - 40 - 10 = 685. For y = 715 it
        // stays at 728, already clear of the pointer.
        if (py <= y && y < py + h) py = y - h - 10;
    }
    if (py < 0) py = 0;
    position(px, py, w, h);
}

void FXTooltip::placeAtPointer() {
    FXint x = 0, y = 0;
    FXuint buttons = 0;
    if (FXWindow* root = getRoot()) root->getCursorPosition(x, y, buttons);
    placeNear(x, y);
}

void FXTooltip::save(FXStream& store) const {
    FXWindow::save(store);
    const FXuint n = FXuint(text.length());
    // The length goes first, then one 16-bit value per unit; load relies on this order.
    store << n;
    for (FXuint i = 0; i < n; ++i) store << FXushort(text.charAt(FXint(i)));
    store.saveObject(font);
    store << textColor;
}

void FXTooltip::load(FXStream& store) {
    FXWindow::load(store);
    FXuint n = 0;
    store >> n;
    text.remove();
    // A length the stream claims is read unit by unit and stops where the stream fails.
    for (FXuint i = 0; i < n && store.status() == FXStreamOK; ++i) {
        FXushort unit = 0;
        store >> unit;
        // The status is tested again so that a unit whose own read failed is not appended.
        if (store.status() == FXStreamOK) text.append(UChar(unit));
    }
    store.loadObject(font);
    store >> textColor;
}

// ------------------------------------------------------------------------------------ the cycle

long FXTooltip::onUpdate(FXObject* sender, FXSelector sel, void* ptr) {
    FXWindow* under = getApp()->getCursorWindow();
    FXShell::onUpdate(sender, sel, ptr);
    // The answer comes back during this call, so setText may have cleared armed by the time it is
    // tested below. No window under the pointer counts as no answer.
    if (!under || !under->handle(this, FXSEL(SEL_UPDATE, ID_QUERY_TIP), nullptr)) {
        stopTimer();
        armed = FALSE;
        if (shown()) hide();
        return 1;
    }
    // Armed also stays set after the hide timer has fired, so a timed-out tip does not come back
    // while the same text keeps being answered.
    if (armed) return 1;
    armed = TRUE;
    if (shown()) {
        // A shown tip follows a change of text to its new place and size.
        placeAtPointer();
    } else {
        // A text that changes during the pause starts the full pause again.
        stopTimer();
        timer = getApp()->addTimeout(FXint(getApp()->getTipPause()), this, ID_TIPSHOWTIMER);
    }
    return 1;
}

long FXTooltip::onShowTimer(FXObject*, FXSelector, void*) {
    // This timer has already fired; dropping the handle keeps stopTimer from removing it again.
    timer = nullptr;
    if (text.isEmpty()) return 1;
    placeAtPointer();
    show();
    if (!(options & TOOLTIP_NOTIMEOUT)) {
        FXint t = FXint(getApp()->getTipTime());
        // With t = 8000, 32 characters give 2000 + 8000 * 32 / 64 = 6000, and 48 give the full
        // 8000. The product is taken in 64 bits so that a long text does not overflow it.
        if (options & TOOLTIP_BYLENGTH) t = t / 4 + FXint(FXlong(t) * text.length() / 64);
        timer = getApp()->addTimeout(t, this, ID_TIPHIDETIMER);
    }
    return 1;
}

long FXTooltip::onHideTimer(FXObject*, FXSelector, void*) {
    timer = nullptr;
    hide();
    return 1;
}

long FXTooltip::onCmdSetStringValue(FXObject*, FXSelector, void* ptr) {
    if (!ptr) fxerror("%s::onCmdSetStringValue: NULL pointer.\n", getClassName());
    setText(*static_cast<const FXWString*>(ptr));
    return 1;
}

long FXTooltip::onCmdGetStringValue(FXObject*, FXSelector, void* ptr) {
    if (!ptr) fxerror("%s::onCmdGetStringValue: NULL pointer.\n", getClassName());
    *static_cast<FXWString*>(ptr) = text;
    return 1;
}
