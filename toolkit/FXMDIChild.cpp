/*
 * Keeps a framed window's state, remembered placements and children in step. The state is held as
 * bits of the options word, beside the decorations; xpos, ypos, width and height are the current
 * geometry, while the icon and normal fields hold the placements to return to. A state change
 * saves the current placement where it is worth keeping, switches the bits, positions the window
 * and requests a layout, which places buttons and content and then decides which buttons show. The
 * content window has no field: it is found as the sibling after the close button, so the order of
 * the children matters.
 */
#include "toolkit/FXMDIChild.h"

#include <algorithm>

#include "toolkit/FXApp.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXMDIButton.h"
#include "toolkit/FXMDIChildGeometry.h"
#include "toolkit/FXMDIClient.h"
#include "toolkit/FXRegion.h"
#include "toolkit/FXStream.h"
#include "toolkit/FXTheme.h"
#include "toolkit/fxutils.h"

namespace {

// Every decoration an ordinary frame gets: title, minimise, maximise, close, border, resize, menu.
constexpr FXuint kAllDecorations = DECOR_TITLE | DECOR_MINIMIZE | DECOR_MAXIMIZE | DECOR_CLOSE | DECOR_BORDER |
                                   DECOR_RESIZE | DECOR_MENU;
// The state bits, apart from the decorations, so that restore can test and clear them together.
constexpr FXuint kStates = MDI_MAXIMIZED | MDI_MINIMIZED | MDI_TOPMAXIMIZED;

// A normal size for a frame made maximised or minimised: two thirds of the client.
FXint twoThirds(FXint side, FXint fallback) {
    // Multiplied in 64 bits so that doubling a large side cannot overflow. A side of 900 gives
    // 600; a side of 11 gives 7, too small to use, and the fallback is returned instead.
    FXint v = FXint(FXlong(side) * 2 / 3);
    return v <= 7 ? fallback : v;
}

}  // namespace

// Leaves the buttons null and the frame outside any client's list; load fills in the buttons.
FXMDIChild::FXMDIChild() {
    flags |= FLAG_SHOWN | FLAG_ENABLED;
}

FXMDIChild::FXMDIChild(FXMDIClient* p, const FXWString& name, FXIcon* ic, FXPopup* pup, FXuint opts, FXint x,
                       FXint y, FXint w, FXint h)
    : FXComposite(p, opts, x, y, w, h), title(name) {
    flags |= FLAG_SHOWN | FLAG_ENABLED;
    linkIntoClient(p);
    if (!(options & MDI_TOPFRAME)) options |= kAllDecorations;
    windowButton = new FXMDIWindowButton(this, this, ID_MDI_WINDOW, 0);
    windowButton->setMenu(pup);
    windowButton->setIcon(ic);
    minimizeButton = new FXMDIMinimizeButton(this, this, ID_MDI_MINIMIZE, FRAME_RAISED);
    restoreButton = new FXMDIRestoreButton(this, this, ID_MDI_RESTORE, FRAME_RAISED);
    maximizeButton = new FXMDIMaximizeButton(this, this, ID_MDI_MAXIMIZE, FRAME_RAISED);
    // Must stay the last button made: contentWindow takes the close button's next sibling, so a
    // child added after it and before the content would be mistaken for the content.
    deleteButton = new FXMDIDeleteButton(this, this, ID_MDI_CLOSE, FRAME_RAISED);
    baseColor = app->getBaseColor();
    hiliteColor = app->getHiliteColor();
    shadowColor = app->getShadowColor();
    borderColor = app->getBorderColor();
    titleColor = app->getSelforeColor();
    titleBackColor = app->getSelbackColor();
    font = (options & DECOR_SMALLTITLE) ? app->getNormalFont() : app->getBoldFont();
    // Both placements start as the rectangle given, so the first change of state already has
    // somewhere to go.
    iconX = normalX = x;
    iconY = normalY = y;
    iconWidth = normalWidth = w;
    iconHeight = normalHeight = h;
    // The size given belongs to the special state here, so a separate normal size is needed for a
    // later restore. The position is still the one given.
    if (options & (MDI_MAXIMIZED | MDI_MINIMIZED)) {
        normalWidth = twoThirds(p->getWidth(), 200);
        normalHeight = twoThirds(p->getHeight(), 160);
    }
}

FXMDIChild::~FXMDIChild() {
    // The outline is drawn on the client: take it off while this frame can still say where.
    cancelDrag();
    // The neighbours and the client hold plain pointers to this frame, so it must leave the list
    // before it is gone.
    unlinkFromClient();
    windowButton = nullptr;
    minimizeButton = nullptr;
    restoreButton = nullptr;
    maximizeButton = nullptr;
    deleteButton = nullptr;
    font = nullptr;
}

// ---------------------------------------------------------------------------------------------
// The client's list

void FXMDIChild::linkIntoClient(FXMDIClient* client) {
    // Appends at the end. In an empty list mdiLast is null and the frame becomes the first as well
    // as the last.
    mdiNext = nullptr;
    mdiPrev = client->mdiLast;
    if (client->mdiLast)
        client->mdiLast->mdiNext = this;
    else
        client->mdiFirst = this;
    client->mdiLast = this;
}

void FXMDIChild::unlinkFromClient() {
    auto* client = static_cast<FXMDIClient*>(parent);
    if (!client) return;
    // The ends of the list are changed only if they really point here, so a frame that was never
    // linked leaves the client's list as it is.
    if (mdiPrev)
        mdiPrev->mdiNext = mdiNext;
    else if (client->mdiFirst == this)
        client->mdiFirst = mdiNext;
    if (mdiNext)
        mdiNext->mdiPrev = mdiPrev;
    else if (client->mdiLast == this)
        client->mdiLast = mdiPrev;
    if (client->active == this) client->active = nullptr;
    mdiNext = mdiPrev = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Creation

void FXMDIChild::create() {
    // The font comes first because the classic title height is computed from it, and the border
    // before the windows because title height and layout both use it. Without a theme the border
    // keeps its initial 5.
    if (font) font->create();
    if (FXTheme* theme = app->getTheme()) theme->getMDIBorderWidth(this, border);
    FXComposite::create();
}

void FXMDIChild::detach() {
    FXComposite::detach();
    if (font) font->detach();
}

void FXMDIChild::destroy() {
    // Before the window goes: the outline lies over it and is inverted back where it was drawn.
    cancelDrag();
    FXComposite::destroy();
}

void FXMDIChild::hide() {
    // The client repaints what the frame uncovers; the outline must be gone before that, or
    // inverting it again would spoil the fresh paint.
    if (action != DRAG_NONE) {
        // The pointer grab is given up only when a drag was in progress; a grab held without one
        // is left alone.
        cancelDrag();
        if (grabbed()) ungrab();
    }
    FXComposite::hide();
}

// ---------------------------------------------------------------------------------------------
// Geometry

FXint FXMDIChild::getTitleHeight() {
    if (!(options & DECOR_TITLE)) return 0;
    FXint t = 0;
    FXTheme* theme = app->getTheme();
    // The theme's height includes the top border, which callers add separately, so it is taken off
    // here: 30 from the theme with a border of 4 gives 26.
    if (theme && theme->getMDITitleHeight(this, t)) return t - border;
    return fxMDIClassicTitleHeight(font ? font->getFontHeight() : 0, windowButton->getDefaultHeight(),
                                   deleteButton->getDefaultHeight());
}

FXint FXMDIChild::getDefaultWidth() {
    // Room for three right-hand buttons is enough, although there are four: restore shows only
    // when minimise or maximise is hidden. With buttons 16 and 18 wide and a border of 5 the sum
    // is 16 + 54 + 10 + 138 = 218.
    return windowButton->getDefaultWidth() + 3 * deleteButton->getDefaultWidth() + 2 * border + 138;
}

FXint FXMDIChild::getDefaultHeight(FXint) {
    FXint t = 0;
    FXTheme* theme = app->getTheme();
    // The theme's height is used whole here, since it already covers the top border; only the
    // bottom border is added, and not while minimised. With 30 and a border of 4 that is 34, or 30
    // minimised.
    if (theme && theme->getMDITitleHeight(this, t)) return isMinimized() ? t : t + border;
    t = getTitleHeight();
    return isMinimized() ? t + border + 4 : t + 2 * border + 4;
}

void FXMDIChild::move(FXint x, FXint y) {
    if (isMaximized(TRUE)) return;
    if (isMinimized()) {
        iconX = x;
        iconY = y;
    } else {
        normalX = x;
        normalY = y;
    }
    FXComposite::move(x, y);
}

void FXMDIChild::resize(FXint w, FXint h) {
    // Cleared before the tests below, so resizing a top-maximised frame records the new size as
    // its normal one. A frame with MDI_MAXIMIZED keeps its bit, and its normal size stays
    // untouched.
    options &= ~MDI_TOPMAXIMIZED;
    FXComposite::resize(w, h);
    if (isMinimized()) {
        iconWidth = width;
        iconHeight = height;
    } else if (!isMaximized(TRUE)) {
        normalWidth = width;
        normalHeight = height;
    }
}

void FXMDIChild::position(FXint x, FXint y, FXint w, FXint h) {
    // Both coordinates must be nonzero to end the state: (0, 30) keeps it, (10, 30) ends it, and
    // the rectangle is then recorded as the normal placement.
    if (x != 0 && y != 0) options &= ~MDI_TOPMAXIMIZED;
    FXComposite::position(x, y, w, h);
    if (isMinimized()) {
        iconX = x;
        iconY = y;
        iconWidth = width;
        iconHeight = height;
    } else if (!isMaximized(TRUE)) {
        normalX = x;
        normalY = y;
        normalWidth = width;
        normalHeight = height;
    }
}

void FXMDIChild::buildShape(FXRegion& region) {
    FXTheme* theme = app->getTheme();
    if (theme && theme->getWindowShape(this, region)) return;
    FXComposite::buildShape(region);
}

FXRectangle FXMDIChild::getMinimizedPlacement() const {
    return {fxclamp16(iconX), fxclamp16(iconY), fxclamp16(iconWidth), fxclamp16(iconHeight)};
}

FXRectangle FXMDIChild::getNormalPlacement() const {
    return {fxclamp16(normalX), fxclamp16(normalY), fxclamp16(normalWidth), fxclamp16(normalHeight)};
}

FXRectangle FXMDIChild::getDragRectangle() const {
    return {fxclamp16(newX), fxclamp16(newY), fxclamp16(newWidth), fxclamp16(newHeight)};
}

FXuchar FXMDIChild::where(FXint x, FXint y) {
    return fxMDIHitTest(options, width, height, border, getTitleHeight(), x, y);
}

void FXMDIChild::moveForContent(FXint x, FXint y) {
    if (isMaximized(TRUE) || isMinimized()) return;
    const FXint t = getTitleHeight();
    // The inverse of the layout's offsets: with a border of 5 and a title of 20, content wanted at
    // (100, 100) puts the frame at (95, 75). Negative results become 0, so content asked for too
    // near the client's corner ends up further in.
    move(std::max(x - border, 0), std::max(y - border - t, 0));
}

void FXMDIChild::resizeForContent(FXint w, FXint h) {
    if (isMaximized(TRUE) || isMinimized()) return;
    resize(w + 2 * border, h + getTitleHeight() + 2 * border);
}

void FXMDIChild::positionForContent(FXint x, FXint y, FXint w, FXint h) {
    if (isMaximized(TRUE) || isMinimized()) return;
    const FXint t = getTitleHeight();
    // With the same border and title, content of 300 by 200 needs a frame of 310 by 230. Going
    // through position also records the result as the normal placement.
    position(std::max(x - border, 0), std::max(y - border - t, 0), w + 2 * border, h + t + 2 * border);
}

// ---------------------------------------------------------------------------------------------
// States

FXbool FXMDIChild::isMaximized(FXbool includeTop) const {
    return (options & (includeTop ? (MDI_MAXIMIZED | MDI_TOPMAXIMIZED) : MDI_MAXIMIZED)) != 0;
}

FXbool FXMDIChild::maximize(FXbool notify) {
    if (!(options & DECOR_MAXIMIZE) || isMaximized(TRUE)) return FALSE;
    // Saved before the bits and the geometry change, because afterwards neither the old state nor
    // the old rectangle can be told.
    if (isMinimized()) {
        iconX = xpos;
        iconY = ypos;
        iconWidth = width;
        iconHeight = height;
    } else {
        normalX = xpos;
        normalY = ypos;
        normalWidth = width;
        normalHeight = height;
    }
    options &= ~MDI_MINIMIZED;
    options |= (options & MDI_TOPFRAME) ? MDI_TOPMAXIMIZED : MDI_MAXIMIZED;
    // FXWindow::position is called directly, bypassing this class's override and its recording of
    // placements.
    FXWindow::position(0, 0, parent->getWidth(), parent->getHeight());
    applyShape();
    recalc();
    if (notify) handle(this, FXSEL(SEL_MAXIMIZE, 0), nullptr);
    return TRUE;
}

FXbool FXMDIChild::minimize(FXbool notify) {
    if (!(options & DECOR_MINIMIZE) || isMinimized()) return FALSE;
    // A maximised frame's current rectangle is the filled client, not a normal placement; the one
    // saved when it was maximised must survive.
    if (!isMaximized(TRUE)) {
        normalX = xpos;
        normalY = ypos;
        normalWidth = width;
        normalHeight = height;
    }
    options &= ~(MDI_MAXIMIZED | MDI_TOPMAXIMIZED);
    options |= MDI_MINIMIZED;
    // Only the remembered position is reused; the size is worked out afresh. The MDI_MINIMIZED bit
    // must be set by now, as getDefaultHeight depends on it.
    FXWindow::position(iconX, iconY, getDefaultWidth(), getDefaultHeight());
    applyShape();
    recalc();
    if (notify) handle(this, FXSEL(SEL_MINIMIZE, 0), nullptr);
    return TRUE;
}

FXbool FXMDIChild::restore(FXbool notify) {
    if (!(options & (DECOR_MINIMIZE | DECOR_MAXIMIZE)) || !(options & kStates)) return FALSE;
    // Only the minimised placement is worth keeping here; a maximised rectangle is simply dropped.
    // Either way the frame goes back to normal, even if it was minimised before being maximised.
    if (isMinimized()) {
        iconX = xpos;
        iconY = ypos;
        iconWidth = width;
        iconHeight = height;
    }
    options &= ~kStates;
    // Unlike in maximize and minimize, the message goes out before the window moves: the handler
    // sees the state already normal but the old geometry, and if it calls move, the new position
    // is what gets applied below.
    if (notify) handle(this, FXSEL(SEL_RESTORE, 0), nullptr);
    FXWindow::position(normalX, normalY, normalWidth, normalHeight);
    applyShape();
    recalc();
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Layout

FXWindow* FXMDIChild::contentWindow() const {
    return deleteButton ? deleteButton->getNext() : nullptr;
}

void FXMDIChild::layout() {
    FXTheme* theme = app->getTheme();
    if (!(theme && theme->layoutMDITitle(this))) {
        // Filled by position, so the values must keep the order of the structure's fields.
        FXThemeTitleInput in{options,
                             width,
                             height,
                             getTitleHeight(),
                             border,
                             deleteButton->getDefaultWidth(),
                             deleteButton->getDefaultHeight(),
                             windowButton->getDefaultWidth(),
                             windowButton->getDefaultHeight()};
        applyTitleLayout(fxMDIClassicLayout(in));
    }
    updateButtons();
    // Cleared last, so that a dirty mark set on this frame by the steps above does not remain.
    flags &= ~FLAG_DIRTY;
}

void FXMDIChild::applyTitleLayout(const FXThemeTitleLayout& l) {
    auto place = [](FXWindow* button, const FXRectangle& r) {
        // A width of zero or less means the layout has no place for the button, which then keeps
        // its old rectangle; whether it is visible is up to updateButtons.
        if (r.w > 0) button->position(r.x, r.y, r.w, r.h);
    };
    if (l.menuShown) place(windowButton, l.menu);
    place(deleteButton, l.close);
    place(maximizeButton, l.maximize);
    place(minimizeButton, l.minimize);
    place(restoreButton, l.restore);
    if (FXWindow* content = contentWindow()) {
        // Placed before it is shown, so that it does not appear at its old rectangle first. Hidden
        // content gets its rectangle too.
        content->position(l.content.x, l.content.y, l.content.w, l.content.h);
        if (l.contentShown) {
            content->raise();
            content->show();
        } else {
            content->hide();
        }
    }
}

void FXMDIChild::updateButtons() {
    auto showIf = [](FXWindow* button, bool shown) {
        if (shown)
            button->show();
        else
            button->hide();
    };
    // A normal frame can show minimise, maximise and close; a minimised one has restore in place
    // of minimise, a top-maximised one restore in place of maximise. With MDI_MAXIMIZED or without
    // a title every button is hidden.
    if (!(options & MDI_MAXIMIZED) && (options & DECOR_TITLE)) {
        showIf(maximizeButton, (options & DECOR_MAXIMIZE) && !isTopMaximized());
        showIf(minimizeButton, (options & DECOR_MINIMIZE) && !isMinimized());
        showIf(deleteButton, options & DECOR_CLOSE);
        showIf(windowButton, options & DECOR_MENU);
        showIf(restoreButton,
               (options & (DECOR_MINIMIZE | DECOR_MAXIMIZE)) && (isTopMaximized() || isMinimized()));
    } else {
        for (FXWindow* button : {static_cast<FXWindow*>(windowButton), static_cast<FXWindow*>(minimizeButton),
                                 static_cast<FXWindow*>(restoreButton), static_cast<FXWindow*>(maximizeButton),
                                 static_cast<FXWindow*>(deleteButton)})
            button->hide();
    }
}

// ---------------------------------------------------------------------------------------------
// Setters

void FXMDIChild::setTitle(const FXWString& name) {
    if (title == name) return;
    title = name;
    update();
}

void FXMDIChild::setIcon(FXIcon* icon) {
    windowButton->setIcon(icon);
}

FXIcon* FXMDIChild::getIcon() const {
    return windowButton->getIcon();
}

void FXMDIChild::setWindowMenu(FXPopup* menu) {
    windowButton->setMenu(menu);
}

FXPopup* FXMDIChild::getWindowMenu() const {
    return windowButton->getMenu();
}

void FXMDIChild::setFont(FXFont* fnt) {
    if (!fnt) fxerror("%s::setFont: NULL font specified.\n", getClassName());
    if (font == fnt) return;
    font = fnt;
    // The classic title height depends on the font, so a repaint alone would leave buttons and
    // content at their old places.
    recalc();
    update();
}

namespace {
// field refers to the frame's own member, so one function serves all the colour setters; setting
// the same colour again causes no repaint.
void changeColor(const FXWindow* w, FXColor& field, FXColor value) {
    if (field == value) return;
    field = value;
    w->update();
}
}  // namespace

void FXMDIChild::setBaseColor(FXColor clr) {
    changeColor(this, baseColor, clr);
}
void FXMDIChild::setHiliteColor(FXColor clr) {
    changeColor(this, hiliteColor, clr);
}
void FXMDIChild::setShadowColor(FXColor clr) {
    changeColor(this, shadowColor, clr);
}
void FXMDIChild::setBorderColor(FXColor clr) {
    changeColor(this, borderColor, clr);
}
void FXMDIChild::setTitleColor(FXColor clr) {
    changeColor(this, titleColor, clr);
}
void FXMDIChild::setTitleBackColor(FXColor clr) {
    changeColor(this, titleBackColor, clr);
}

// State bits given here take effect on buttons, shape and layout, but no placement is saved or
// applied; use maximize, minimize or restore for a full change of state.
void FXMDIChild::setMDIOptions(FXuint opts) {
    if (options == opts) return;
    options = opts;
    updateButtons();
    applyShape();
    recalc();
}

// ---------------------------------------------------------------------------------------------
// Persistence

void FXMDIChild::save(FXStream& store) const {
    // load must read exactly this sequence, so a field added or moved here has to change there
    // too. Border width, drag state and list links are not written here.
    FXComposite::save(store);
    store << title;
    store.saveObject(windowButton).saveObject(minimizeButton).saveObject(restoreButton);
    store.saveObject(maximizeButton).saveObject(deleteButton).saveObject(font);
    store << baseColor << hiliteColor << shadowColor << borderColor << titleColor << titleBackColor;
    store << iconX << iconY << iconWidth << iconHeight;
    store << normalX << normalY << normalWidth << normalHeight;
}

void FXMDIChild::load(FXStream& store) {
    // Reads in the order of save, base class first; the buttons come back as objects, replacing
    // the null pointers left by the default constructor.
    FXComposite::load(store);
    store >> title;
    store.loadObject(windowButton).loadObject(minimizeButton).loadObject(restoreButton);
    store.loadObject(maximizeButton).loadObject(deleteButton).loadObject(font);
    store >> baseColor >> hiliteColor >> shadowColor >> borderColor >> titleColor >> titleBackColor;
    store >> iconX >> iconY >> iconWidth >> iconHeight;
    store >> normalX >> normalY >> normalWidth >> normalHeight;
}
