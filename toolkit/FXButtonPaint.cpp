// The push button's two looks: the classic bevels, and the image theme's faces stretched over the
// button from two class-wide picture strips.
#include "toolkit_button_faces.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXButton.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXIcon.h"
#include "toolkit/FXPNGImage.h"
#include "toolkit/FXThemeXP.h"

namespace {

// The face strips; made on the first themed paint, freed with the last created button.
FXImage* face = nullptr;
FXImage* toolbarFace = nullptr;
// Each strip stacks its pictures from top to bottom at equal height; paintThemed divides by these
// counts to find one.
constexpr FXint FACE_PICTURES = 5;
constexpr FXint TOOLBAR_PICTURES = 6;

// The values are positions in a strip, counted from the top, so they must follow the order of the
// picture data. FACE_NONE picks no picture and leads to a plain fill.
enum FacePicture : FXint {
    FACE_NONE = -1,
    FACE_NORMAL = 0,
    FACE_HOVER = 1,
    FACE_PRESSED = 2,
    FACE_DISABLED = 3,
    FACE_FOCUSED = 4,
};

// The caller owns the image, and releaseInstance deletes it. create has to run before the image
// can be drawn.
FXImage* makeFace(FXApp* app, const unsigned char* png, std::size_t size) {
    FXImage* image = new FXPNGImage(app, png, size, IMAGE_ALPHA | IMAGE_OPAQUE);
    image->create();
    return image;
}

}  // namespace

FXint& FXButton::instances() {
    static FXint count = 0;
    return count;
}

FXint FXButton::instanceCount() {
    return instances();
}

FXImage* FXButton::faceImage() {
    return face;
}

FXImage* FXButton::toolbarFaceImage() {
    return toolbarFace;
}

void FXButton::releaseInstance() {
    // The test keeps the count from going below 0. Clearing the pointers matters as much as the
    // deletes, because paintThemed tests them for null and makes new strips when buttons appear
    // again.
    if (instances() > 0) instances()--;
    if (instances() == 0) {
        delete face;
        delete toolbarFace;
        face = toolbarFace = nullptr;
    }
}

void FXButton::paint(FXDCWindow& dc, const FXRectangle& r) {
    const FXint b = border, W = width, H = height;
    const FXbool enabled = isEnabled();
    const FXbool engaged = state == STATE_ENGAGED;
    // An enabled engaged button takes the pressed branches below, with hiliteColor as its fill.
    const FXbool pressed = state == STATE_DOWN || engaged;
    auto fill = [&](FXColor color, FXint x, FXint y, FXint w, FXint h) {
        dc.setForeground(color);
        dc.fillRectangle(x, y, w, h);
    };
    auto raised = [&](FXint x, FXint y, FXint w, FXint h) {
        if (options & FRAME_THICK)
            drawDoubleRaisedRectangle(dc, x, y, w, h);
        else
            drawRaisedRectangle(dc, x, y, w, h);
    };
    auto sunken = [&](FXint x, FXint y, FXint w, FXint h) {
        if (options & FRAME_THICK)
            drawDoubleSunkenRectangle(dc, x, y, w, h);
        else
            drawSunkenRectangle(dc, x, y, w, h);
    };
    // Without a raised or sunken frame there is no bevel at all, and BUTTON_TOOLBAR makes no
    // difference.
    if (!(options & (FRAME_SUNKEN | FRAME_RAISED))) {
        fill(enabled && engaged ? hiliteColor : backColor, 0, 0, W, H);
    } else if (options & BUTTON_TOOLBAR) {
        // The pointer matters only to the up and down states: an engaged toolbar button stays
        // sunken without it, while a down one goes flat.
        const FXbool over = underCursor();
        if (enabled && over && state == STATE_UP) {
            fill(backColor, b, b, W - 2 * b, H - 2 * b);
            raised(0, 0, W, H);
        } else if (enabled && over && state == STATE_DOWN) {
            fill(backColor, b, b, W - 2 * b, H - 2 * b);
            sunken(0, 0, W, H);
        } else if (enabled && engaged) {
            fill(hiliteColor, b, b, W - 2 * b, H - 2 * b);
            sunken(0, 0, W, H);
        } else {
            fill(backColor, 0, 0, W, H);
        }
    } else if (isDefault()) {
        if (enabled && pressed) {
            // A default button leaves a pixel for the border around it. With width 80 and border
            // 2, a pressed one has its bevel over columns 0 to 78 and its fill over 2 to 76;
            // otherwise they cover 1 to 79 and 3 to 77, so the face seems to move when pressed.
            fill(engaged ? hiliteColor : backColor, b, b, W - 2 * b - 1, H - 2 * b - 1);
            sunken(0, 0, W - 1, H - 1);
        } else {
            fill(backColor, b + 1, b + 1, W - 2 * b - 1, H - 2 * b - 1);
            raised(1, 1, W - 1, H - 1);
        }
        // Drawn after the bevel, because it has to cover the bevel's outer line on the sides where
        // the two overlap.
        drawBorderRectangle(dc, 0, 0, W, H);
    } else if (enabled && pressed) {
        fill(engaged ? hiliteColor : backColor, b, b, W - 2 * b, H - 2 * b);
        sunken(0, 0, W, H);
    } else {
        fill(backColor, b, b, W - 2 * b, H - 2 * b);
        raised(0, 0, W, H);
    }
    drawContents(dc, r);
}

void FXButton::paintThemed(FXDCWindow& dc, const FXRectangle& r) {
    if (!face) face = makeFace(getApp(), button_face_png, button_face_png_size);
    if (!toolbarFace) toolbarFace = makeFace(getApp(), toolbar_face_png, toolbar_face_png_size);
    dc.setBackground(backColor);
    const FXbool pressed = state == STATE_DOWN || state == STATE_ENGAGED;
    FXImage* strip = nullptr;
    FXint pictures = 1;
    FXint picture = FACE_NONE;
    if (options & BUTTON_TOOLBAR) {
        strip = toolbarFace;
        pictures = TOOLBAR_PICTURES;
        // Unless pressed, a toolbar button that is disabled or away from the pointer keeps
        // FACE_NONE and is filled flat.
        if (pressed)
            picture = FACE_PRESSED;
        else if (isEnabled() && underCursor())
            picture = FACE_HOVER;
    } else if (options & FRAME_MASK) {
        strip = face;
        pictures = FACE_PICTURES;
        if (pressed) {
            picture = FACE_PRESSED;
        } else if (!isEnabled()) {
            picture = FACE_DISABLED;
        } else if (underCursor()) {
            picture = FACE_HOVER;
        } else {
            // The default button borrows the focused look only while the focused widget lacks
            // FLAG_ENTER, which each button sets for itself. With the focus on a widget without
            // that flag the default button is lit; with it on another button it is not.
            FXWindow* shell = getShell();
            FXWindow* focused = shell ? shell->getFocusWindow() : nullptr;
            // In a shell that is not the active window no button looks focused, even the one that
            // holds the focus.
            if (!shell || getApp()->getActiveWindow() != shell)
                picture = FACE_NORMAL;
            else if (hasFocus())
                picture = FACE_FOCUSED;
            else if (isDefault() && (!focused || !(focused->getFlags() & FLAG_ENTER)))
                picture = FACE_FOCUSED;
            else
                picture = FACE_NORMAL;
        }
    }
    if (picture == FACE_NONE || !strip) {
        dc.setForeground(backColor);
        dc.fillRectangle(0, 0, width, height);
    } else {
        // A strip of 5 pictures that is 105 pixels high gives 21 for each, so FACE_HOVER is cut
        // from row 21 on and stretched over the whole button.
        const FXint ph = strip->getHeight() / pictures;
        FXThemeXP::drawStretchedImage(dc, 0, 0, width, height, strip, 0, picture * ph, strip->getWidth(), ph);
    }
    drawContents(dc, r);
}

void FXButton::drawContents(FXDCWindow& dc, const FXRectangle& r) {
    if (icon) {
        // The icon lets the face show through; its own options come back afterwards.
        const FXuint saved = icon->getOptions();
        // The options belong to the icon, which other widgets may draw too, so no path may leave
        // before they are put back.
        icon->setOptions(saved & ~IMAGE_OPAQUE);
        // Disabled is tested first, so the pointer does not shade a disabled icon.
        if (!isEnabled())
            dc.drawIconSunken(icon, iconRect.x, iconRect.y);
        else if ((flags & FLAG_ACTIVE) || underCursor())
            dc.drawIconShaded(icon, iconRect.x, iconRect.y);
        else
            dc.drawIcon(icon, iconRect.x, iconRect.y);
        icon->setOptions(saved);
    }
    // The focus rectangle surrounds the text, so a button with only an icon gets none here.
    if (label.isEmpty()) return;
    dc.setTextFont(font);
    const FXRectangle& t = textRect;
    if (isEnabled()) {
        dc.setBackground(backColor);
        dc.setForeground(textColor);
        drawLabel(dc, r, label, hotoff, t.x, t.y, t.w, t.h, TRUE);
        if (hasFocus()) drawFocusRectangle(dc, t.x - 1, t.y - 1, t.w + 2, t.h + 2);
    } else {
        // The light copy goes first, one pixel right and down, so that the dark copy stays whole
        // on top of it.
        dc.setForeground(hiliteColor);
        drawLabel(dc, r, label, hotoff, t.x + 1, t.y + 1, t.w, t.h, TRUE);
        dc.setForeground(shadowColor);
        drawLabel(dc, r, label, hotoff, t.x, t.y, t.w, t.h, TRUE);
    }
}
