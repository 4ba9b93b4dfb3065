#include "toolkit/FXTextField.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXComposite.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXStream.h"
#include "toolkit/FXTheme.h"
#include "toolkit/fxlayout.h"
#include "toolkit/fxtextfilter.h"
#include "toolkit/fxutils.h"

#include <algorithm>

// The message map and FXIMPLEMENT are in FXTextFieldMessages.cpp.

const FXWString& FXTextField::passwordGlyph() {
    static const FXWString glyph(u"\u25CF");
    return glyph;
}

FXTextField::FXTextField() {
    flags |= FLAG_ENABLED;
}

FXTextField::FXTextField(FXComposite* p, FXint ncols, FXObject* tgt, FXSelector sel, FXuint opts, FXint x, FXint y,
                         FXint w, FXint h, FXint pl, FXint pr, FXint pt, FXint pb)
    : FXFrame(p, opts & ~FRAME_THICK, x, y, w, h, pl, pr, pt, pb) {
    flags |= FLAG_ENABLED;
    target = tgt;
    message = sel;
    columns = std::max(ncols, 0);
    FXuint cursorShape = (options & (TEXTFIELD_NOFOCUS | TEXTFIELD_STATIC)) ? DEF_ARROW_CURSOR : DEF_TEXT_CURSOR;
    setDefaultCursor(app->getDefaultCursor(cursorShape));
    setDragCursor(app->getDefaultCursor(cursorShape));
    font = app->getNormalFont();
    backColor = app->getBackColor();
    textColor = app->getForeColor();
    selbackColor = app->getSelbackColor();
    seltextColor = app->getSelforeColor();
}

FXTextField::~FXTextField() {
    stopBlinking();
    if (app && scroller && app->hasTimeout(scroller)) app->removeTimeout(scroller);
    fxwipe(contents);
    fxwipe(clipboardText);
}

// ---------------------------------------------------------------------------------------------
// Text and caret

FXbool FXTextField::acceptsText(const UChar* text, FXint length) const {
    if ((options & TEXTFIELD_LIMITED) && length > columns) return FALSE;
    if ((options & TEXTFIELD_INTEGER) && !fxtextisinteger(text, length)) return FALSE;
    if ((options & TEXTFIELD_REAL) && !fxtextisreal(text, length)) return FALSE;
    return TRUE;
}

FXbool FXTextField::setText(const FXWString& text) {
    if (text == contents) return TRUE;
    if (!acceptsText(text.getBuffer(), text.length())) return FALSE;
    replaceContents(text.getBuffer(), text.length());
    FXint len = contents.length();
    anchor = std::min(anchor, len);
    cursor = std::min(cursor, len);
    if (anchor == cursor) killSelection();
    if (isCreated()) layout();
    makePositionVisible(cursor);
    updateInside();
    return TRUE;
}

FXWString FXTextField::getText() const {
    return fxdeepcopy(contents);
}

void FXTextField::replaceContents(const UChar* units, FXint length) {
    fxsetsecret(contents, units, length);
}

void FXTextField::setCursorPos(FXint pos) {
    pos = std::clamp(pos, 0, contents.length());
    if (pos == cursor) return;
    drawCursor(0);
    cursor = pos;
    if (isEditable() && hasFocus()) drawCursor(FLAG_CARET);
}

void FXTextField::setAnchorPos(FXint pos) {
    anchor = std::clamp(pos, 0, contents.length());
}

FXbool FXTextField::extendSelection(FXint pos) {
    pos = std::clamp(pos, 0, contents.length());
    if (anchor == pos) {
        releaseSelection();
        FXExchange& exchange = app->getExchange();
        if (FXObject* other = exchange.ownerOf(FROM_SELECTION)) exchange.release(FROM_SELECTION, other);
    } else if (!hasSelection()) {
        acquireSelection(&stringType, 1);
    }
    updateInside();
    return TRUE;
}

FXbool FXTextField::selectAll() {
    setAnchorPos(0);
    setCursorPos(contents.length());
    return extendSelection(cursor);
}

FXbool FXTextField::setSelection(FXint pos, FXint len) {
    setAnchorPos(pos);
    setCursorPos(FXint(std::clamp<FXlong>(FXlong(pos) + len, 0, contents.length())));
    return extendSelection(cursor);
}

FXbool FXTextField::killSelection() {
    if (!hasSelection()) return FALSE;
    releaseSelection();
    updateInside();
    return TRUE;
}

FXbool FXTextField::isPosSelected(FXint pos) const {
    return hasSelection() && std::min(anchor, cursor) <= pos && pos <= std::max(anchor, cursor);
}

FXbool FXTextField::isPosVisible(FXint pos) const {
    if (pos < 0 || pos > contents.length()) return FALSE;
    FXint x = positionX(pos);
    return textLeft() <= x && x <= textRight();
}

// ---------------------------------------------------------------------------------------------
// Geometry

FXint FXTextField::textWidth(FXint a, FXint b) const {
    if (!font || b <= a) return 0;
    if (isPassword()) return font->getTextWidth(passwordGlyph()) * (b - a);
    return font->getTextWidth(contents.getBuffer() + a, FXuint(b - a));
}

FXint FXTextField::textY() const {
    FXint fh = font ? font->getFontHeight() : 0;
    switch (options & (JUSTIFY_TOP | JUSTIFY_BOTTOM)) {
    case JUSTIFY_TOP:
        return border + padtop;
    case JUSTIFY_BOTTOM:
        return height - padbottom - border - fh;
    default:
        return border + padtop + (height - padbottom - padtop - 2 * border - fh) / 2;
    }
}

FXint FXTextField::positionX(FXint pos) const {
    FXint len = contents.length();
    pos = std::clamp(pos, 0, len);
    if (options & JUSTIFY_RIGHT) return width + shift - border - padright - textWidth(pos, len);
    return border + shift + padleft + textWidth(0, pos);
}

FXint FXTextField::positionAt(FXint x) const {
    FXint len = contents.length();
    FXint cw = (font && isPassword()) ? font->getTextWidth(passwordGlyph()) : 0;
    auto charWidth = [&](FXint i) { return font ? font->getTextWidth(contents.getBuffer() + i, 1) : 0; };
    if (options & JUSTIFY_RIGHT) {
        FXint r = x - (width + shift - border - padright);
        if (r > 0) return len;
        if (isPassword()) {
            if (cw <= 0) return len;
            return std::max(len + (r - cw / 2) / cw, 0);
        }
        FXint n = len, s = 0;
        while (n > 0) {
            FXint c = charWidth(n - 1);
            if (r > s - c / 2) break;
            s -= c;
            --n;
        }
        return n;
    }
    FXint r = x - shift - border - padleft;
    if (r < 0) return 0;
    if (isPassword()) {
        if (cw <= 0) return 0;
        return std::min((r + cw / 2) / cw, len);
    }
    FXint n = 0, s = 0;
    while (n < len) {
        FXint c = charWidth(n);
        if (r < s + c / 2) break;
        s += c;
        ++n;
    }
    return n;
}

void FXTextField::makePositionVisible(FXint pos) {
    if (!isCreated()) return;
    FXint len = contents.length();
    pos = std::clamp(pos, 0, len);
    FXint ww = textRight() - textLeft();
    FXint old = shift;
    if (options & JUSTIFY_RIGHT) {
        FXint x = textWidth(pos, len);
        if (shift - x > 0)
            shift = x;
        else if (shift - x < -ww)
            shift = x - ww;
    } else {
        FXint x = textWidth(0, pos);
        if (x + shift < 0)
            shift = -x;
        else if (x + shift >= ww)
            shift = ww - x;
    }
    if (shift != old) updateInside();
}

void FXTextField::layout() {
    FXFrame::layout();
    if (!isCreated()) return;
    FXint ww = textRight() - textLeft();
    FXint tw = textWidth(0, contents.length());
    if (ww <= 0) {
        shift = 0;
    } else if (options & JUSTIFY_RIGHT) {
        if (shift < 0) shift = 0;
        if (ww >= tw)
            shift = 0;
        else if (ww + shift > tw)
            shift = tw - ww;
    } else {
        if (shift > 0) shift = 0;
        if (ww >= tw)
            shift = 0;
        else if (tw + shift < ww)
            shift = ww - tw;
    }
    update();
    flags &= ~FLAG_DIRTY;
}

FXint FXTextField::getDefaultWidth() {
    FXint ww = 0;
    if (font) ww = std::max(font->getTextWidth(FXWString(u"W")), font->getTextWidth(FXWString(u"M")));
    return fxlayoutclamp(FXlong(padleft) + padright + 2 * FXlong(border) + FXlong(columns) * ww);
}

FXint FXTextField::getDefaultHeight(FXint) {
    FXint fh = font ? font->getFontHeight() : 0;
    return fxlayoutclamp(FXlong(padtop) + padbottom + 2 * FXlong(border) + fh);
}

// ---------------------------------------------------------------------------------------------
// Settings

void FXTextField::setFont(FXFont* fnt) {
    if (!fnt) fxerror("%s::setFont: NULL font specified.\n", getClassName());
    if (font == fnt) return;
    font = fnt;
    recalc();
    update();
}

void FXTextField::setTextColor(FXColor clr) {
    textColor = clr;
    update();
}

void FXTextField::setSelBackColor(FXColor clr) {
    selbackColor = clr;
    update();
}

void FXTextField::setSelTextColor(FXColor clr) {
    seltextColor = clr;
    update();
}

void FXTextField::setNumColumns(FXint cols) {
    cols = std::max(cols, 0);
    if (cols == columns) return;
    columns = cols;
    shift = 0;
    layout();
    recalc();
    update();
}

void FXTextField::setEditable(FXbool edit) {
    if (edit)
        options &= ~TEXTFIELD_READONLY;
    else
        options |= TEXTFIELD_READONLY;
    // The same rule as at construction: the I-beam wherever the field can be typed into or clicked.
    FXuint cursorShape = (options & (TEXTFIELD_NOFOCUS | TEXTFIELD_STATIC)) ? DEF_ARROW_CURSOR : DEF_TEXT_CURSOR;
    setDefaultCursor(app->getDefaultCursor(cursorShape));
    setDragCursor(app->getDefaultCursor(cursorShape));
}

void FXTextField::setTextStyle(FXuint style) {
    FXuint opts = (options & ~TEXTFIELD_MASK) | (style & TEXTFIELD_MASK);
    if (opts == options) return;
    options = opts;
    shift = 0;
    recalc();
    update();
}

void FXTextField::setJustify(FXuint mode) {
    FXuint opts = (options & ~JUSTIFY_MASK) | (mode & JUSTIFY_MASK);
    if (opts == options) return;
    options = opts;
    shift = 0;
    recalc();
    update();
}

// ---------------------------------------------------------------------------------------------
// Window operations

void FXTextField::create() {
    FXFrame::create();
    if (font) font->create();
}

void FXTextField::enable() {
    if (flags & FLAG_ENABLED) return;
    FXFrame::enable();
    update();
}

void FXTextField::disable() {
    if (!(flags & FLAG_ENABLED)) return;
    FXFrame::disable();
    update();
}

void FXTextField::setFocus() {
    FXFrame::setFocus();
    flags &= ~FLAG_UPDATE;
}

void FXTextField::killFocus() {
    FXFrame::killFocus();
    flags |= FLAG_UPDATE;
    if (flags & FLAG_CHANGED) {
        flags &= ~FLAG_CHANGED;
        if (!(options & TEXTFIELD_ENTERONLY)) notifyText(SEL_COMMAND);
    }
}

void FXTextField::save(FXStream& store) const {
    FXFrame::save(store);
    store << contents;
    store.saveObject(font);
    store << textColor << selbackColor << seltextColor << columns;
    store << helpText << tipText;
}

void FXTextField::load(FXStream& store) {
    FXFrame::load(store);
    FXSecretString loaded;
    store >> static_cast<FXWString&>(loaded);
    replaceContents(loaded.getBuffer(), loaded.length());
    store.loadObject(font);
    store >> textColor >> selbackColor >> seltextColor >> columns;
    columns = std::max(columns, 0);
    store >> helpText >> tipText;
}

// ---------------------------------------------------------------------------------------------
// Painting

void FXTextField::updateInside() const {
    update(border, border, width - 2 * border, height - 2 * border);
}

void FXTextField::paint(FXDCWindow& dc, const FXRectangle& r) {
    FXTheme* theme = app->getTheme();
    if (!((options & FRAME_SUNKEN) && theme && theme->drawTextFieldBorder(dc, FXRectangle(0, 0, width, height), this)))
        drawFrame(dc, 0, 0, width, height);
    FXColor fill = isEnabled() ? backColor : baseColor;
    dc.setForeground(fill);
    dc.setBackground(fill);
    FXint iw = width - 2 * border, ih = height - 2 * border;
    dc.fillRectangle(border, border, iw, ih);
    // The inside, within the area being painted.
    FXint x1 = std::max<FXint>(border, r.x), y1 = std::max<FXint>(border, r.y);
    FXint x2 = std::min<FXint>(border + iw, r.x + r.w), y2 = std::min<FXint>(border + ih, r.y + r.h);
    if (x2 <= x1 || y2 <= y1) return;
    dc.setClipRectangle(x1, y1, x2 - x1, y2 - y1);
    drawTextRange(dc, 0, contents.length());
    dc.clearClipRectangle();
}

void FXTextField::drawTextFragment(FXDC& dc, FXint x, FXint y, FXint a, FXint b) {
    if (b <= a) return;
    FXbool plain = isWindowless();
    auto draw = [&](FXint at, const UChar* units, FXuint n) {
        if (plain)
            dc.drawText(at, y, units, n);
        else
            dc.drawImageText(at, y, units, n);
    };
    if (isPassword()) {
        FXint cw = font->getTextWidth(passwordGlyph());
        FXint at = x + cw * a;
        for (FXint i = a; i < b; ++i, at += cw)
            draw(at, passwordGlyph().getBuffer(), 1);
        return;
    }
    draw(x + textWidth(0, a), contents.getBuffer() + a, FXuint(b - a));
}

void FXTextField::drawTextRange(FXDC& dc, FXint from, FXint to) {
    if (to <= from || !font) return;
    FXint len = contents.length();
    from = std::clamp(from, 0, len);
    to = std::clamp(to, 0, len);
    if (to <= from) return;
    dc.setTextFont(font);
    dc.setForeground(textColor);
    FXint tw = textWidth(0, len);
    FXint xx = (options & JUSTIFY_RIGHT) ? width + shift - border - padright - tw : border + shift + padleft;
    FXint yy = textY() + font->getFontAscent();
    FXint sb = std::min(anchor, cursor), se = std::max(anchor, cursor);
    if (!hasSelection() || to <= sb || se <= from) {
        drawTextFragment(dc, xx, yy, from, to);
        return;
    }
    drawTextFragment(dc, xx, yy, from, std::max(from, std::min(sb, to)));
    drawTextFragment(dc, xx, yy, std::min(to, std::max(se, from)), to);
    FXint a = std::max(from, sb), b = std::min(to, se);
    if (a >= b) return;
    FXColor band, text;
    if (hasFocus()) {
        band = selbackColor;
        text = seltextColor;
    } else {
        band = baseColor;
        text = isPassword() ? textColor : selbackColor;
    }
    FXint bx = xx + textWidth(0, a);
    dc.setForeground(band);
    dc.fillRectangle(bx, border + padtop, xx + textWidth(0, b) - bx, height - padtop - padbottom - 2 * border);
    dc.setForeground(text);
    dc.setBackground(band);
    drawTextFragment(dc, xx, yy, a, b);
}

void FXTextField::drawCursor(FXuint state) {
    if (!isCreated() || ((flags & FLAG_CARET) != 0) == (state != 0)) return;
    FXDCWindow dc(this);
    dc.setClipRectangle(border, border, width - 2 * border, height - 2 * border);
    FXint x = positionX(cursor);
    FXint top = border + padtop, bottom = height - border - padbottom - 1;
    auto ibeam = [&] {
        dc.drawLine(x - 1, top, x - 1, bottom);
        dc.drawLine(x - 3, top, x + 1, top);
        dc.drawLine(x - 3, bottom, x + 1, bottom);
    };
    if (state) {
        dc.setForeground(textColor);
        ibeam();
        flags |= FLAG_CARET;
    } else {
        dc.setForeground(backColor);
        dc.setBackground(backColor);
        ibeam();
        drawTextRange(dc, std::max(cursor - 1, 0), std::min(cursor + 1, contents.length()));
        flags &= ~FLAG_CARET;
    }
}
