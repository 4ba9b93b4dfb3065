// FXGroupBox: a packer with a frame and a title drawn into the frame's top edge, at the left,
// centred or at the right. It also keeps the radio buttons among its children exclusive: one that
// is switched on tells its parent, and the group box switches all the others off.
#pragma once

#include "toolkit/FXPacker.h"

class FXFont;

// Where the title sits (the default is at the left).
constexpr FXuint GROUPBOX_TITLE_CENTERED = 0x20000;
constexpr FXuint GROUPBOX_TITLE_AT_RIGHT = 0x40000;
constexpr FXuint GROUPBOX_TITLE_MASK = 0x60000;

class FXGroupBox : public FXPacker {
    FXDECLARE(FXGroupBox)
public:
    FXGroupBox(FXComposite* p, const FXWString& text, FXuint opts = 0, FXint x = 0, FXint y = 0, FXint w = 0,
               FXint h = 0, FXint pl = DEFAULT_PAD, FXint pr = DEFAULT_PAD, FXint pt = DEFAULT_PAD,
               FXint pb = DEFAULT_PAD, FXint hs = DEFAULT_SPACING, FXint vs = DEFAULT_SPACING);

    // Each also creates (detaches) the title's font.
    void create() override;
    void detach() override;
    // The packer's layout below the title.
    void layout() override;
    // The packer's sizes, widened to the title and heightened by it.
    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;
    void paint(FXDCWindow& dc, const FXRectangle& r) override;
    // Each repaints the title only when the state changes.
    void enable() override;
    void disable() override;
    void save(FXStream& store) const override;
    void load(FXStream& store) override;

    void setText(const FXWString& t);
    const FXWString& getText() const { return text; }
    // Null is a programming error; the font is not owned.
    void setFont(FXFont* f);
    FXFont* getFont() const { return font; }
    void setTextColor(FXColor c);
    FXColor getTextColor() const { return textColor; }
    void setGroupBoxStyle(FXuint style);
    FXuint getGroupBoxStyle() const { return options & GROUPBOX_TITLE_MASK; }

    // SEL_UNCHECK_OTHER from a child: every other child is sent SEL_UNCHECK_RADIO.
    long onUncheckOther(FXObject*, FXSelector, void*);

protected:
    FXGroupBox();
    // The room the title takes above the frame's inside: font height + 4; 0 without a title.
    FXint titleHeight() const;

    FXWString text;
    FXFont* font = nullptr;
    FXColor textColor = 0;
};
