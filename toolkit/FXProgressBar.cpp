/*
 * Holds a task's progress as an amount out of a total and turns it into the lengths, percentage
 * and default sizes that the painting and layout use. A new amount is first cut to the total, then
 * offered to the theme together with the old one; if there is no theme or it declines, the whole
 * inside of the border is repainted. The setters, the command handlers and loading all keep the
 * progress at or below the total, which filledLength() and percentage() count on. Changes that
 * affect the default size also request a new layout.
 */
#include "toolkit/FXProgressBar.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXStream.h"
#include "toolkit/FXTheme.h"
#include "toolkit/fxutils.h"

#include <algorithm>

FXDEFMAP(FXProgressBar) FXProgressBarMap[] = {
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SETVALUE, FXProgressBar::onCmdSetValue),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SETINTVALUE, FXProgressBar::onCmdSetIntValue),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_GETINTVALUE, FXProgressBar::onCmdGetIntValue),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SETINTRANGE, FXProgressBar::onCmdSetIntRange),
};
FXIMPLEMENT(FXProgressBar, FXFrame, FXProgressBarMap, ARRAYNUMBER(FXProgressBarMap))

FXProgressBar::FXProgressBar(FXComposite* p, FXObject* tgt, FXSelector sel, FXuint opts, FXint x, FXint y, FXint w,
                             FXint h, FXint pl, FXint pr, FXint pt, FXint pb)
    : FXFrame(p, opts, x, y, w, h, pl, pr, pt, pb) {
    FXApp* a = getApp();
    target = tgt;
    message = sel;
    // The member initialisers leave the total at 0, so only a bar built here starts with a range
    // of 100; one built by the default constructor gets its total from load().
    total = 100;
    barsize = (opts & PROGRESSBAR_DIAL) ? 60 : 5;
    font = a->getNormalFont();
    backColor = a->getBackColor();
    barBGColor = a->getBackColor();
    barColor = FXRGBA(0, 0, 255, 255);
    textNumColor = FXRGBA(0, 0, 255, 255);
    textAltColor = FXRGBA(255, 255, 255, 255);
}

FXProgressBar::~FXProgressBar() {
    // The bar only refers to its font and does not delete it.
    font = nullptr;
}

void FXProgressBar::create() {
    FXFrame::create();
    if (font) font->create();
}

void FXProgressBar::detach() {
    FXFrame::detach();
    if (font) font->detach();
}

namespace {
// Measures the longest text the bar can show rather than the current one, so the default size does
// not change as the progress moves.
FXint hundred_width(FXFont* font) {
    static const UChar text[] = {'1', '0', '0', '%'};
    return font ? font->getTextWidth(text, 4) : 0;
}
} // namespace

FXint FXProgressBar::getDefaultWidth() {
    FXint w = 1;
    // A horizontal bar asks for a width of just 1 plus padding and border, leaving its length to
    // the layout. For a vertical bar or a dial this is the thickness: a barsize of 5 with a text
    // 30 wide gives 30.
    if (options & (PROGRESSBAR_VERTICAL | PROGRESSBAR_DIAL)) {
        w = barsize;
        if (options & PROGRESSBAR_PERCENTAGE) w = std::max(w, hundred_width(font));
    }
    return w + padleft + padright + 2 * border;
}

FXint FXProgressBar::getDefaultHeight(FXint) {
    FXint h = 1;
    // The dial flag is tested apart from the vertical one because a dial needs barsize in both
    // directions.
    if (!(options & PROGRESSBAR_VERTICAL) || (options & PROGRESSBAR_DIAL)) {
        h = barsize;
        if ((options & PROGRESSBAR_PERCENTAGE) && font) h = std::max(h, font->getFontHeight() + 6);
    }
    return h + padtop + padbottom + 2 * border;
}

void FXProgressBar::updateInside() {
    update(border, border, width - 2 * border, height - 2 * border);
}

// Computed in doubles so the product cannot overflow, then cut toward zero: 1 of 3 over a length
// of 100 gives 33. A negative length gives a result of 0 or less, which the bar drawing clamps.
FXlong FXProgressBar::filledLength(FXlong length) const {
    if (total == 0) return 0;
    return FXlong(double(length) * double(progress) / double(total));
}

// Cuts rather than rounds, so 999 of 1000 shows 99 and 100 appears only when the progress equals
// the total.
FXint FXProgressBar::percentage() const {
    if (total == 0) return 0;
    return FXint(double(progress) * 100.0 / double(total));
}

void FXProgressBar::setProgress(FXuint value) {
    value = std::min(value, total);
    if (value == progress) return;
    const FXuint old = progress;
    FXTheme* theme = getApp()->getTheme();
    // During this call `progress` still holds the old amount, so the theme gets both ends of the
    // change as arguments.
    if (!theme || !theme->updateProgressBar(this, value, old)) updateInside();
    // Whatever the theme repainted, the bar holds the value it was given.
    progress = value;
}

void FXProgressBar::increment(FXuint amount) {
    if (amount == 0) return;
    const FXuint old = progress;
    // The sum is taken in 64 bits: 4294967290 plus 10 would wrap round to 4 in 32 bits and send
    // the bar backwards instead of filling it.
    const FXuint value = FXuint(std::min<FXulong>(FXulong(progress) + amount, total));
    FXTheme* theme = getApp()->getTheme();
    if (!theme || !theme->updateProgressBar(this, value, old)) updateInside();
    progress = value;
}

void FXProgressBar::setTotal(FXuint value) {
    if (value == total) return;
    // The upper range only grows here: a total of 50 after 200 leaves it at 200. It is signed, so
    // a total above 0x7FFFFFFF is capped to that, and the comparison is made in the wider type.
    if (FXlong(rangeHigh) < FXlong(value)) rangeHigh = FXint(std::min<FXuint>(value, 0x7FFFFFFF));
    progress = std::min(progress, value);
    total = value;
    updateInside();
}

void FXProgressBar::setBarSize(FXint size) {
    if (size < 1) fxerror("%s::setBarSize: zero or negative barsize specified.\n", getClassName());
    if (size == barsize) return;
    barsize = size;
    recalc();
    update();
}

void FXProgressBar::setFont(FXFont* fnt) {
    if (!fnt) fxerror("%s::setFont: NULL font specified.\n", getClassName());
    if (fnt == font) return;
    font = fnt;
    recalc();
    update();
}

void FXProgressBar::setBarColor(FXColor clr) {
    barColor = clr;
    updateInside();
}

void FXProgressBar::setBarBGColor(FXColor clr) {
    barBGColor = clr;
    updateInside();
}

void FXProgressBar::setTextColor(FXColor clr) {
    textNumColor = clr;
    update();
}

void FXProgressBar::setTextAltColor(FXColor clr) {
    textAltColor = clr;
    update();
}

void FXProgressBar::showNumber() {
    if (!(options & PROGRESSBAR_PERCENTAGE)) options |= PROGRESSBAR_PERCENTAGE;
    recalc();
    update();
}

void FXProgressBar::hideNumber() {
    if (options & PROGRESSBAR_PERCENTAGE) options &= ~PROGRESSBAR_PERCENTAGE;
    recalc();
    update();
}

void FXProgressBar::setBarStyle(FXuint style) {
    // The percentage bit is part of PROGRESSBAR_MASK, so passing PROGRESSBAR_VERTICAL alone also
    // turns the text off.
    FXuint opts = (options & ~PROGRESSBAR_MASK) | (style & PROGRESSBAR_MASK);
    if (opts == options) return;
    options = opts;
    recalc();
}

void FXProgressBar::save(FXStream& store) const {
    FXFrame::save(store);
    // load() reads the fields in exactly this order, so a change here has to be made there too.
    // The range is not stored.
    store << progress << total << barsize;
    store.saveObject(font);
    store << barBGColor << barColor << textNumColor << textAltColor;
}

void FXProgressBar::load(FXStream& store) {
    FXFrame::load(store);
    store >> progress >> total >> barsize;
    store.loadObject(font);
    store >> barBGColor >> barColor >> textNumColor >> textAltColor;
    // A stream that lies cannot leave a value beyond the total behind.
    progress = std::min(progress, total);
}

long FXProgressBar::onCmdSetValue(FXObject*, FXSelector, void* ptr) {
    // The number travels in the pointer itself, so null means 0 here, whereas the integer handlers
    // below expect an address and ignore null.
    setProgress(FXuint(reinterpret_cast<intptr_t>(ptr)));
    return 1;
}

long FXProgressBar::onCmdSetIntValue(FXObject*, FXSelector, void* ptr) {
    if (ptr) setProgress(FXuint(*static_cast<FXint*>(ptr)));
    return 1;
}

long FXProgressBar::onCmdGetIntValue(FXObject*, FXSelector, void* ptr) {
    if (ptr) *static_cast<FXint*>(ptr) = FXint(progress);
    return 1;
}

long FXProgressBar::onCmdSetIntRange(FXObject*, FXSelector, void* ptr) {
    // Expects two consecutive integers, low then high. They are only recorded: the progress and
    // the drawn length still depend on the total alone.
    if (ptr) {
        rangeLow = static_cast<FXint*>(ptr)[0];
        rangeHigh = static_cast<FXint*>(ptr)[1];
    }
    return 1;
}
