/*
 * Computes the image theme's colours, sizes and positions from plain numbers and option flags,
 * without windows or device contexts. Sizes come from the static sprite specs, so they are
 * available before any picture is created. The title functions give the places of buttons, content
 * and text, while the scroll bar function returns an ordered list of pieces for the caller to
 * paint in turn. Rectangles pass through one helper that limits their values to 16 bits.
 */
#include "toolkit/FXThemeXPGeometry.h"

#include <algorithm>

#include "toolkit/FXThemeSpriteTable.h"

namespace {

FXRectangle rect(FXint x, FXint y, FXint w, FXint h) {
    return {fxclamp16(x), fxclamp16(y), fxclamp16(w), fxclamp16(h)};
}

// Sprites a scroll bar is drawn from.
enum : FXint {
    kArrowGlyphs = 9,
    kArrowButton = 10,
    kVerticalTrough = 11,
    kHorizontalTrough = 12,
    kVerticalThumb = 13,
    kHorizontalThumb = 14,
    kVerticalGrip = 15,
    kHorizontalGrip = 16,
};
constexpr FXint kGlyph = 10;  // side of an arrow glyph frame
constexpr FXint kGrip = 8;    // side of a grip frame

}  // namespace

FXbool fxThemeXPColor(FXuint index, FXColor& out) {
    switch (index) {
    case 0: out = 0xFFE6F6F8; return TRUE;
    case 1: out = 0xFF743C00; return TRUE;
    case 2: out = 0xFFFFFFFF; return TRUE;
    // TRUE without writing to out: for these indices the value the caller passed in stands.
    case 3: case 4: case 5: case 6: case 7: return TRUE;
    case 8: out = FXThemeXPLineColor; return TRUE;
    default: return FALSE;
    }
}

FXint fxThemeXPTitleHeight(FXuint options, FXint fontHeight) {
    // A small title grows with the font, with 2 pixels to spare, while the other titles keep their
    // sprite's height. Each title sprite stacks two states, hence the halving.
    if (options & MDI_SMALLTITLE) return std::max(FXThemeSpriteSpecs[22].height / 2, fontHeight + 2);
    int sprite = (options & (MDI_TOPMAXIMIZED | MDI_MINIMIZED)) ? 2 : 1;
    return FXThemeSpriteSpecs[sprite].height / 2;
}

FXint fxThemeXPBorderWidth(FXuint options) {
    return (options & DECOR_BORDER) ? 5 : 0;
}

FXint fxThemeXPButtonSize(FXuint frameOptions) {
    return FXThemeSpriteSpecs[(frameOptions & MDI_SMALLTITLE) ? 23 : 3].width;
}

// An empty result tells the caller to use the full rectangle. At w = 8 the first row would be -2
// wide and is dropped, while the second is 2 wide and stays.
std::vector<FXRectangle> fxThemeXPWindowShape(FXuint options, FXint w, FXint h) {
    if (options & (MDI_MAXIMIZED | MDI_TOPMAXIMIZED | MDI_MINIMIZED | MDI_SMALLTITLE)) return {};
    // The top corners are cut in steps of 5, 3, 2, 1 and 1 pixels; a frame too small for a cut
    // row leaves that row out rather than adding a rectangle of negative size.
    const FXRectangle rows[] = {rect(5, 0, w - 10, 1), rect(3, 1, w - 6, 1), rect(2, 2, w - 4, 1),
                                rect(1, 3, w - 2, 2), rect(0, 5, w, h - 5)};
    std::vector<FXRectangle> shape;
    for (const FXRectangle& r : rows)
        if (r.w > 0 && r.h > 0) shape.push_back(r);
    return shape;
}

// Buttons are placed from the right edge leftwards. With a width of 300, a border of 5 and buttons
// 21 wide, they stand at x = 274, 250 and 226.
FXThemeTitleLayout fxThemeXPTitleLayout(const FXThemeTitleInput& in) {
    FXThemeTitleLayout out;
    const FXuint o = in.options;
    const FXint T = in.titleHeight, B = in.borderWidth, bw = in.buttonWidth, bh = in.buttonHeight;
    const FXint y = (T - bh) / 2;
    FXint x = in.width - B - bw;
    // Without a border the buttons still keep 2 pixels from the edge.
    if (B == 0) x -= 2;
    if ((o & DECOR_MENU) && !(o & MDI_MAXIMIZED)) {
        out.menuShown = true;
        out.menu = rect(B + 5, (T - in.menuHeight) / 2, in.menuWidth, in.menuHeight);
    }
    auto place = [&](FXRectangle& button, bool decorated) {
        // An absent button leaves its rectangle as it was and takes no room, so the next one moves
        // into its place.
        if (!decorated) return;
        button = rect(x, y, bw, bh);
        x -= bw + 3;
    };
    const bool minOrMax = o & (DECOR_MINIMIZE | DECOR_MAXIMIZE);
    // Top-maximised is tested before maximised, so it wins if both flags are set. Restore takes
    // the place that maximise has in a normal frame.
    if (o & MDI_TOPMAXIMIZED) {
        place(out.close, o & DECOR_CLOSE);
        place(out.restore, minOrMax);
        place(out.minimize, o & DECOR_MINIMIZE);
        out.content = rect(0, T, in.width, in.height - T);
    } else if (o & MDI_MAXIMIZED) {
        out.content = rect(0, 0, in.width, in.height);
    } else if (o & MDI_MINIMIZED) {
        // A minimised frame offers restore where minimise would be, and its content is hidden.
        place(out.close, o & DECOR_CLOSE);
        place(out.maximize, o & DECOR_MAXIMIZE);
        place(out.restore, minOrMax);
        out.content = rect(0, 0, 0, 0);
        out.contentShown = false;
    } else {
        place(out.close, o & DECOR_CLOSE);
        place(out.maximize, o & DECOR_MAXIMIZE);
        place(out.minimize, o & DECOR_MINIMIZE);
        out.content = rect(B, T, in.width - 2 * B, in.height - T - B);
    }
    return out;
}

// For a width of 300, a menu button of 16, a close button of 21 and all decorations, x is 31 and
// room is 264 - 24 - 48 = 192. Either of minimise and maximise reserves room for two buttons.
FXThemeTitleText fxThemeXPTitleText(FXuint options, FXint frameWidth, FXint menuWidth, FXint closeWidth) {
    FXint x = 10;
    if (options & DECOR_MENU) x += menuWidth + 5;
    FXint room = frameWidth - x - 5;
    if (options & DECOR_CLOSE) room -= closeWidth + 3;
    if (options & (DECOR_MINIMIZE | DECOR_MAXIMIZE)) room -= 2 * (closeWidth + 3);
    return {x, room};
}

FXint fxThemeXPScrollState(bool enabled, bool hot, FXuchar mode, FXuchar partBit) {
    // Disabled wins over pressed, and pressed over hot.
    if (!enabled) return 3;
    if (mode & partBit) return 2;
    return hot ? 1 : 0;
}

std::vector<FXThemePiece> fxThemeXPScrollbarPieces(bool horizontal, FXint w, FXint h, FXuchar mode,
                                                   FXint s, FXint p, bool enabled, bool hot) {
    auto st = [&](FXuchar bit) { return fxThemeXPScrollState(enabled, hot, mode, bit); };
    std::vector<FXThemePiece> pieces;
    auto stretch = [&](FXint sprite, FXint frame, FXRectangle r) { pieces.push_back({sprite, frame, true, r, 0, 0}); };
    auto copy = [&](FXint sprite, FXint frame, FXRectangle r, FXint sx, FXint sy) {
        pieces.push_back({sprite, frame, false, r, sx, sy});
    };
    if (horizontal) {
        // The trough and thumb are left out when the thumb has no room to move between the arrow
        // buttons. With w = 200, h = 16, s = 40 and p = 50, the trough covers 16 to 50 and 90 to
        // 184.
        if (s < w - 2 * h) {
            stretch(kHorizontalTrough, st(4), rect(p + s, 0, w - h - p - s, h));
            stretch(kHorizontalTrough, st(8), rect(h, 0, p - h, h));
            stretch(kHorizontalThumb, st(16), rect(p, 0, s, h));
            // On a short thumb the grip shrinks to half its length: s = 10 gives a grip 5 long.
            FXint g = std::min(kGrip, s / 2);
            copy(kHorizontalGrip, st(16), rect(p + (s - g) / 2, (h - kGrip) / 2, g, kGrip), 0, 0);
        }
        // A bar too short for two square arrow buttons is split between them: w = 12 with h = 16
        // gives 6 each.
        FXint c = std::min(h, w / 2);
        stretch(kArrowButton, st(1), rect(w - c, 0, c, h));
        stretch(kArrowButton, st(2), rect(0, 0, c, h));
        FXint gw = std::min(c, kGlyph), y = (h - kGlyph) / 2;
        // The glyph strip has four states for each direction: up from 0, down from 4, left from 8,
        // right from 12.
        copy(kArrowGlyphs, 8 + st(2), rect((c - gw) / 2, y, gw, kGlyph), 0, 0);
        // A narrowed right glyph keeps its right-hand columns: with gw = 6 the source starts at
        // column 4.
        copy(kArrowGlyphs, 12 + st(1), rect(w - c + (c - gw) / 2, y, gw, kGlyph), kGlyph - gw, 0);
    } else {
        // The same layout with width and height exchanged; a change to one branch needs its mirror
        // in the other.
        if (s < h - 2 * w) {
            stretch(kVerticalTrough, st(4), rect(0, p + s, w, h - w - p - s));
            stretch(kVerticalTrough, st(8), rect(0, w, w, p - w));
            stretch(kVerticalThumb, st(16), rect(0, p, w, s));
            FXint g = std::min(kGrip, s / 2);
            copy(kVerticalGrip, st(16), rect((w - kGrip) / 2, p + (s - g) / 2, kGrip, g), 0, 0);
        }
        FXint c = std::min(w, h / 2);
        stretch(kArrowButton, st(1), rect(0, h - c, w, c));
        stretch(kArrowButton, st(2), rect(0, 0, w, c));
        FXint gh = std::min(c, kGlyph), x = (w - kGlyph) / 2;
        copy(kArrowGlyphs, 0 + st(2), rect(x, (c - gh) / 2, kGlyph, gh), 0, 0);
        copy(kArrowGlyphs, 4 + st(1), rect(x, h - c + (c - gh) / 2, kGlyph, gh), 0, kGlyph - gh);
    }
    return pieces;
}
