#include "toolkit/FXColorBar.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXEvent.h"
#include "toolkit/FXImage.h"
#include "toolkit/FXStream.h"
#include "toolkit/fxhsvpixel.h"
#include "toolkit/fxtextquery.h"

#include <algorithm>

FXDEFMAP(FXColorBar) FXColorBarMap[] = {
    FXMAPFUNC(SEL_LEFTBUTTONPRESS, 0, FXColorBar::onLeftBtnPress),
    FXMAPFUNC(SEL_LEFTBUTTONRELEASE, 0, FXColorBar::onLeftBtnRelease),
    FXMAPFUNC(SEL_MOTION, 0, FXColorBar::onMotion),
    FXMAPFUNC(SEL_UPDATE, FXWindow::ID_QUERY_TIP, FXColorBar::onQueryTip),
    FXMAPFUNC(SEL_UPDATE, FXWindow::ID_QUERY_HELP, FXColorBar::onQueryHelp),
};
FXIMPLEMENT(FXColorBar, FXFrame, FXColorBarMap, ARRAYNUMBER(FXColorBarMap))

namespace {
// Owns its pixels, keeps them after create, four channels.
constexpr FXuint STRIP_IMAGE_OPTIONS = 0xcb;
} // namespace

FXColorBar::FXColorBar(FXComposite* p, FXObject* tgt, FXSelector sel, FXuint opts, FXint x, FXint y, FXint w, FXint h,
                       FXint pl, FXint pr, FXint pt, FXint pb)
    : FXFrame(p, opts, x, y, w, h, pl, pr, pt, pb) {
    flags |= FLAG_ENABLED;
    target = tgt;
    message = sel;
    bar = new FXImage(getApp(), nullptr, STRIP_IMAGE_OPTIONS, 1, 1);
}

FXColorBar::~FXColorBar() {
    delete bar;
    bar = nullptr;
}

void FXColorBar::create() {
    FXFrame::create();
    updateBar();
    bar->create();
}

void FXColorBar::detach() {
    FXFrame::detach();
    bar->detach();
}

FXint FXColorBar::imageX() const {
    return border + padleft + 2;
}

FXint FXColorBar::imageY() const {
    return border + padtop + 2;
}

void FXColorBar::layout() {
    const FXint w = std::max(width - padleft - padright - 2 * border - 4, 1);
    const FXint h = std::max(height - padtop - padbottom - 2 * border - 4, 1);
    if (w != bar->getWidth() || h != bar->getHeight()) {
        bar->resize(w, h);
        updateBar();
        renderBar();
    }
    FXFrame::layout();
}

FXint FXColorBar::getDefaultWidth() {
    return padleft + padright + 2 * border + (vertical() ? 34 : 5);
}

FXint FXColorBar::getDefaultHeight(FXint) {
    return padtop + padbottom + 2 * border + (vertical() ? 5 : 34);
}

void FXColorBar::updateBar() {
    const FXint n = vertical() ? bar->getHeight() : bar->getWidth();
    if (n <= 1 || !bar->getData()) return;
    for (FXint i = 0; i < n; ++i) {
        const FXfloat t = FXfloat(i) / FXfloat(n - 1);
        const FXColor c = fxhsvpixel(hsv[0], hsv[1], vertical() ? 1.0f - t : t);
        if (vertical()) {
            for (FXint x = 0; x < bar->getWidth(); ++x) bar->setPixel(x, i, c);
        } else {
            for (FXint y = 0; y < bar->getHeight(); ++y) bar->setPixel(i, y, c);
        }
    }
}

void FXColorBar::renderBar() {
    if (bar->id()) bar->render();
}

void FXColorBar::updateImageArea() {
    update(imageX(), imageY(), bar->getWidth(), bar->getHeight());
}

void FXColorBar::setHue(FXfloat h) {
    h = std::clamp(h, 0.0f, 360.0f);
    if (h == hsv[0]) return;
    hsv[0] = h;
    updateBar();
    renderBar();
    updateImageArea();
}

void FXColorBar::setSat(FXfloat s) {
    s = std::clamp(s, 0.0f, 1.0f);
    if (s == hsv[1]) return;
    hsv[1] = s;
    updateBar();
    renderBar();
    updateImageArea();
}

void FXColorBar::setVal(FXfloat v) {
    v = std::clamp(v, 0.0f, 1.0f);
    if (v == hsv[2]) return;
    hsv[2] = v;
    updateImageArea();
}

void FXColorBar::setBarStyle(FXuint style) {
    const FXuint opts = (options & ~BAR_VERTICAL) | (style & BAR_VERTICAL);
    if (opts == options) return;
    options = opts;
    recalc();
    update();
}

FXfloat FXColorBar::valueAt(FXint x, FXint y) const {
    const FXint track = (vertical() ? bar->getHeight() : bar->getWidth()) - 4;
    if (track <= 0) return hsv[2];
    const FXint p = vertical() ? imageY() + bar->getHeight() - y - 2 : x - imageX() - 2;
    return FXfloat(std::clamp(p, 0, track)) / FXfloat(track);
}

void FXColorBar::paint(FXDCWindow& dc, const FXRectangle&) {
    dc.setForeground(backColor);
    dc.fillRectangle(border, border, padleft, height - 2 * border);
    dc.fillRectangle(width - padright - border, border, padright, height - 2 * border);
    dc.fillRectangle(padleft + border, border, width - padleft - padright - 2 * border, padtop);
    dc.fillRectangle(padleft + border, height - padbottom - border, width - padleft - padright - 2 * border, padbottom);
    if (bar->id()) dc.drawImage(bar, imageX(), imageY());
    drawDoubleSunkenRectangle(dc, border + padleft, border + padtop, width - padleft - padright - 2 * border,
                              height - padtop - padbottom - 2 * border);
    drawFrame(dc, 0, 0, width, height);
    if (vertical()) {
        drawDoubleRaisedRectangle(dc, imageX(), imageY() + FXint((1.0f - hsv[2]) * FXfloat(bar->getHeight() - 4)),
                                  bar->getWidth(), 4);
    } else {
        drawDoubleRaisedRectangle(dc, imageX() + FXint(FXfloat(bar->getWidth() - 4) * hsv[2]), imageY(), 4,
                                  bar->getHeight());
    }
}

long FXColorBar::onLeftBtnPress(FXObject*, FXSelector, void* ptr) {
    flags &= ~FLAG_TIP;
    if (!isEnabled()) return 1;
    grab();
    if (notify(SEL_LEFTBUTTONPRESS, ptr)) return 1;
    const FXEvent* ev = static_cast<const FXEvent*>(ptr);
    const FXfloat v = valueAt(ev->win_x, ev->win_y);
    if (v != hsv[2]) {
        flags |= FLAG_CHANGED;
        hsv[2] = v;
        updateImageArea();
        notify(SEL_CHANGED, hsv);
    }
    flags &= ~FLAG_UPDATE;
    flags |= FLAG_PRESSED;
    return 1;
}

long FXColorBar::onMotion(FXObject*, FXSelector, void* ptr) {
    if (!(flags & FLAG_PRESSED)) return 0;
    const FXEvent* ev = static_cast<const FXEvent*>(ptr);
    const FXfloat v = valueAt(ev->win_x, ev->win_y);
    if (v != hsv[2]) {
        hsv[2] = v;
        updateImageArea();
        notify(SEL_CHANGED, hsv);
    }
    flags |= FLAG_CHANGED;
    return 1;
}

long FXColorBar::onLeftBtnRelease(FXObject*, FXSelector, void* ptr) {
    if (!isEnabled()) return 1;
    const FXbool changed = (flags & FLAG_CHANGED) != 0;
    ungrab();
    flags &= ~(FLAG_PRESSED | FLAG_CHANGED);
    flags |= FLAG_UPDATE;
    if (notify(SEL_LEFTBUTTONRELEASE, ptr)) return 1;
    if (changed) notify(SEL_COMMAND, hsv);
    return 1;
}

long FXColorBar::onQueryTip(FXObject* sender, FXSelector, void*) {
    return fxanswertextquery(this, sender, tip, (flags & FLAG_TIP) != 0);
}

long FXColorBar::onQueryHelp(FXObject* sender, FXSelector, void*) {
    return fxanswertextquery(this, sender, help, (flags & FLAG_HELP) != 0);
}

void FXColorBar::save(FXStream& store) const {
    FXFrame::save(store);
    store.saveObject(bar);
    store << hsv[0] << hsv[1] << hsv[2] << tip << help;
}

void FXColorBar::load(FXStream& store) {
    FXFrame::load(store);
    FXImage* loaded = nullptr;
    store.loadObject(loaded);
    if (loaded) {
        delete bar;
        bar = loaded;
    }
    store >> hsv[0] >> hsv[1] >> hsv[2] >> tip >> help;
    hsv[0] = std::clamp(hsv[0], 0.0f, 360.0f);
    hsv[1] = std::clamp(hsv[1], 0.0f, 1.0f);
    hsv[2] = std::clamp(hsv[2], 0.0f, 1.0f);
}
