/*
 * Builds, sizes and draws the five title-bar buttons of a framed window. The four right-hand ones
 * share one macro for construction and painting and differ there only in the catalogue text and in
 * the kind that picks the glyph; the window-menu button has code of its own. Each class has two
 * painting paths: paint draws the classic look line by line, paintThemed goes to the application's
 * theme. Default sizes are summed from padding, border and picture, except that the close button
 * asks the theme first.
 */
#include "toolkit/FXMDIButton.h"

#include "files/catalogue.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXIcon.h"
#include "toolkit/FXTheme.h"

FXIMPLEMENT(FXMDIDeleteButton, FXButton, nullptr, 0)
FXIMPLEMENT(FXMDIRestoreButton, FXButton, nullptr, 0)
FXIMPLEMENT(FXMDIMaximizeButton, FXButton, nullptr, 0)
FXIMPLEMENT(FXMDIMinimizeButton, FXButton, nullptr, 0)
FXIMPLEMENT(FXMDIWindowButton, FXMenuButton, nullptr, 0)

namespace {

// Catalogue texts of the title buttons ("label\ttip\thelp"); empty where the catalogue has none.
enum : int { kCloseText = 1505, kMaximizeText = 1506, kWindowTip = 1507, kMinimizeText = 1508, kRestoreText = 1509 };

// n indexes message_texts directly, so it must be the number of an existing entry. The entry is
// reinterpreted, not converted: its characters must already be in UChar form.
FXWString catalogueText(int n) {
    return FXWString(reinterpret_cast<const UChar*>(message_texts[n]));
}

// The classic glyph area of a right-hand title button.
constexpr FXint kGlyph = 8;

// Adds the padding and border of both sides to the glyph. The right-hand buttons are built with 3
// pixels of padding left and right, so a border of 2 gives 3 + 3 + 4 + 8 = 18.
FXint classicWidth(const FXButton* b) {
    return b->getPadLeft() + b->getPadRight() + 2 * b->getBorderWidth() + kGlyph;
}
// The same sum vertically: padding of 2 above and below and a border of 2 give 2 + 2 + 4 + 8 = 16.
FXint classicHeight(const FXButton* b) {
    return b->getPadTop() + b->getPadBottom() + 2 * b->getBorderWidth() + kGlyph;
}

// The classic look: a bevel (sunken while down or engaged) and the glyph of the kind in the
// middle, one pixel further right and down while pressed.
void paintTitleButton(FXButton* b, FXDCWindow& dc, const FXRectangle& r, FXint kind) {
    const FXint W = b->getWidth(), H = b->getHeight();
    const bool pressed = b->getState() != STATE_UP;
    // Just the exposed rectangle is cleared, while bevel and glyph are drawn whole in button
    // coordinates, so their position does not depend on what was exposed.
    dc.setForeground(b->getBackColor());
    dc.fillRectangle(r.x, r.y, r.w, r.h);
    if (pressed)
        b->drawSunkenRectangle(dc, 0, 0, W, H);
    else
        b->drawRaisedRectangle(dc, 0, 0, W, H);
    // Centres the glyph: in a button of 18 by 16 it starts at (5, 4), or at (6, 5) while pressed.
    const FXint x0 = (W - kGlyph) / 2 + (pressed ? 1 : 0), y0 = (H - kGlyph) / 2 + (pressed ? 1 : 0);
    const FXColor glyph = b->isEnabled() ? b->getTextColor() : b->getShadowColor();
    dc.setForeground(glyph);
    switch (kind) {
    case MDI_BUTTON_CLOSE:
        // Each diagonal of the cross is three lines thick: the middle one and a neighbour on
        // either side, one pixel shorter so that the cross stays within the same square.
        dc.drawLine(x0, y0, x0 + 8, y0 + 8);
        dc.drawLine(x0 + 1, y0, x0 + 8, y0 + 7);
        dc.drawLine(x0, y0 + 1, x0 + 7, y0 + 8);
        dc.drawLine(x0 + 8, y0, x0, y0 + 8);
        dc.drawLine(x0 + 8, y0 + 1, x0 + 1, y0 + 8);
        dc.drawLine(x0 + 7, y0, x0, y0 + 7);
        break;
    case MDI_BUTTON_MAXIMIZE:
        dc.fillRectangle(x0, y0, 8, 2);
        dc.drawRectangle(x0, y0, 8, 8);
        break;
    case MDI_BUTTON_MINIMIZE:
        dc.fillRectangle(x0, y0 + 6, 8, 2);
        break;
    case MDI_BUTTON_RESTORE:
        dc.fillRectangle(x0 + 3, y0, 6, 2);
        dc.drawRectangle(x0 + 3, y0, 6, 5);
        // The rear window is already drawn; the front one's area is cleared to the back colour
        // first, or the rear outline would show through where the two overlap.
        dc.setForeground(b->getBackColor());
        dc.fillRectangle(x0, y0 + 3, 6, 5);
        dc.setForeground(glyph);
        dc.fillRectangle(x0, y0 + 3, 6, 2);
        dc.drawRectangle(x0, y0 + 3, 6, 5);
        break;
    }
}

// There is no classic fallback at this point: without a theme nothing is drawn.
void paintThemedTitleButton(FXButton* b, FXDCWindow& dc, FXint kind) {
    if (FXTheme* theme = b->getApp()->getTheme()) theme->drawMDIButton(dc, b, kind);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The four right-hand buttons

#define FX_MDI_TITLE_BUTTON(classname, text, kind)                                                                     \
    classname::classname(FXComposite* p, FXObject* tgt, FXSelector sel, FXuint opts, FXint x, FXint y, FXint w,     \
                         FXint h)                                                                                    \
        : FXButton(p, catalogueText(text), nullptr, tgt, sel, opts, x, y, w, h, 3, 3, 2, 2) {}                       \
    void classname::paint(FXDCWindow& dc, const FXRectangle& r) {                                                    \
        paintTitleButton(this, dc, r, kind);                                                                         \
    }                                                                                                                \
    void classname::paintThemed(FXDCWindow& dc, const FXRectangle&) {                                                \
        paintThemedTitleButton(this, dc, kind);                                                                      \
    }

// Each use defines a constructor, paint and paintThemed for one class. Text and kind must belong
// together, since one supplies the tooltip and the other the glyph.
FX_MDI_TITLE_BUTTON(FXMDIDeleteButton, kCloseText, MDI_BUTTON_CLOSE)
FX_MDI_TITLE_BUTTON(FXMDIRestoreButton, kRestoreText, MDI_BUTTON_RESTORE)
FX_MDI_TITLE_BUTTON(FXMDIMaximizeButton, kMaximizeText, MDI_BUTTON_MAXIMIZE)
FX_MDI_TITLE_BUTTON(FXMDIMinimizeButton, kMinimizeText, MDI_BUTTON_MINIMIZE)
#undef FX_MDI_TITLE_BUTTON

// Only the close button asks the theme: the frame sizes all four by it.
FXint FXMDIDeleteButton::getDefaultWidth() {
    FXint w = 0;
    FXTheme* theme = app->getTheme();
    // w counts only when the theme reports success; with no theme, or one that declines, the
    // classic sum is used.
    return (theme && theme->getMDIButtonWidth(this, w)) ? w : classicWidth(this);
}
FXint FXMDIDeleteButton::getDefaultHeight(FXint) {
    FXint h = 0;
    FXTheme* theme = app->getTheme();
    return (theme && theme->getMDIButtonHeight(this, h)) ? h : classicHeight(this);
}

FXint FXMDIRestoreButton::getDefaultWidth() {
    return classicWidth(this);
}
FXint FXMDIRestoreButton::getDefaultHeight(FXint) {
    return classicHeight(this);
}
FXint FXMDIMaximizeButton::getDefaultWidth() {
    return classicWidth(this);
}
FXint FXMDIMaximizeButton::getDefaultHeight(FXint) {
    return classicHeight(this);
}
FXint FXMDIMinimizeButton::getDefaultWidth() {
    return classicWidth(this);
}
FXint FXMDIMinimizeButton::getDefaultHeight(FXint) {
    return classicHeight(this);
}

// ---------------------------------------------------------------------------------------------
// The window-menu button

namespace {
// The picture without an icon: a small window with a title bar and three title buttons.
constexpr FXint kPictureWidth = 16;
constexpr FXint kPictureHeight = 14;
}  // namespace

FXMDIWindowButton::FXMDIWindowButton(FXComposite* p, FXObject* tgt, FXSelector sel, FXuint opts, FXint x, FXint y,
                                     FXint w, FXint h)
    : FXMenuButton(p, FXWString(), nullptr, nullptr, opts, x, y, w, h, 0, 0, 0, 0) {
    // The whole text is the tooltip: it is not split at tabs.
    setTipText(catalogueText(kWindowTip));
    // The base constructor is passed neither target nor message, so both are stored here;
    // otherwise the caller's tgt and sel would be lost.
    target = tgt;
    message = sel;
}

// The constructor sets all padding to zero, so without icon and border the button is exactly the
// 16 by 14 picture.
FXint FXMDIWindowButton::getDefaultWidth() {
    return padleft + padright + 2 * border + (icon ? icon->getWidth() : kPictureWidth);
}

FXint FXMDIWindowButton::getDefaultHeight(FXint) {
    return padtop + padbottom + 2 * border + (icon ? icon->getFrameHeight() : kPictureHeight);
}

void FXMDIWindowButton::paint(FXDCWindow& dc, const FXRectangle& r) {
    dc.setForeground(backColor);
    dc.fillRectangle(r.x, r.y, r.w, r.h);
    drawFrame(dc, 0, 0, width, height);
    // Measured as for the default size, so a button of that size holds the picture exactly inside
    // its border. A nonzero state shifts it one pixel right and down.
    const FXint iw = icon ? icon->getWidth() : kPictureWidth;
    const FXint ih = icon ? icon->getFrameHeight() : kPictureHeight;
    const FXint posted = getState() ? 1 : 0;
    const FXint ix = (width - iw) / 2 + posted, iy = (height - ih) / 2 + posted;
    if (icon) {
        dc.drawIcon(icon, ix, iy);
        return;
    }
    auto line = [&](FXint x1, FXint y1, FXint x2, FXint y2) { dc.drawLine(ix + x1, iy + y1, ix + x2, iy + y2); };
    // The order of the colours matters: later lines overwrite shared pixels, as the base colour
    // does at (1, 4).
    dc.setForeground(shadowColor);
    line(0, 0, 15, 0);
    line(0, 0, 0, 13);
    line(0, 12, 14, 12);
    line(1, 4, 14, 4);
    line(14, 0, 14, 12);
    dc.setForeground(baseColor);
    line(1, 1, 13, 1);
    line(1, 1, 1, 11);
    dc.setForeground(textColor);
    line(0, 13, 16, 13);
    line(15, 0, 15, 13);
    line(2, 2, 14, 2);
    line(2, 3, 14, 3);
    dc.setForeground(hiliteColor);
    // Covers columns 2 to 13 and rows 5 to 11, the space between the lines in rows 4 and 12.
    dc.fillRectangle(ix + 2, iy + 5, 12, 7);
    // The three title buttons are single points in row 3; they must follow the title lines, which
    // would paint over them.
    dc.drawPoint(ix + 12, iy + 3);
    dc.drawPoint(ix + 10, iy + 3);
    dc.drawPoint(ix + 8, iy + 3);
}

void FXMDIWindowButton::paintThemed(FXDCWindow& dc, const FXRectangle& r) {
    FXTheme* theme = app->getTheme();
    // The theme may decline by returning false; the classic picture is then drawn.
    if (theme && theme->drawMDIWindowButton(dc, this)) return;
    paint(dc, r);
}
