// FXMenuCaption: the base of every menu entry, and itself a plain caption in a menu (drawn as
// disabled text, never chosen). An entry shows a label with an optional icon, marks a hot-key
// letter with '&' ("&&" is a literal ampersand), keeps a status-line help text, and may show a
// second, right-aligned text. Its text has up to three tab-separated fields: label, second text
// (the accelerator text of a command), help.
//
// The hot key is entered in the nearest accelerator table up the parent links (for an entry in a
// pane, the pane's own) and removed from it again when the entry goes away or its label changes.
// The active entry (FLAG_ACTIVE) is left out of the GUI update, so its state cannot change under
// the pointer.
#pragma once

#include "toolkit/FXWindow.h"

class FXComposite;
class FXFont;
class FXIcon;

// Entry options.
constexpr FXuint MENU_AUTOGRAY = 0x8000;        // disables itself in a GUI update nobody answers
constexpr FXuint MENU_AUTOHIDE = 0x10000;       // hides itself in a GUI update nobody answers
constexpr FXuint MENU_GRAY_UNHANDLED = MENU_AUTOGRAY;
constexpr FXuint MENU_HIDE_UNHANDLED = MENU_AUTOHIDE;
constexpr FXuint MENU_OWNSPANE = 0x10000000; // a cascade destroys and deletes its submenu

class FXMenuCaption : public FXWindow {
    FXDECLARE(FXMenuCaption)
public:
    FXMenuCaption(FXComposite* p, const FXWString& text, FXIcon* ic = nullptr, FXuint opts = 0);
    // Removes the hot key from the table it was entered in.
    ~FXMenuCaption() override;

    // The window, then the font, then the icon.
    void create() override;
    void detach() override;
    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;
    void paint(FXDCWindow& dc, const FXRectangle& r) override;
    // Each acts, and repaints, only when the state really changes.
    void enable() override;
    void disable() override;
    // TRUE sets FLAG_ACTIVE and leaves the entry out of the GUI update; FALSE undoes both.
    virtual void setActive(FXbool flag);

    // A new label (the '&' marks ignored in the comparison) re-enters the hot key; help, second
    // text and accelerator are not touched.
    void setText(const FXWString& text);
    const FXWString& getText() const { return label; }
    void setHelpText(const FXWString& text) { help = text; }
    const FXWString& getHelpText() const { return help; }
    void setIcon(FXIcon* ic);
    FXIcon* getIcon() const { return icon; }
    // Null is a programming error.
    void setFont(FXFont* fnt);
    FXFont* getFont() const { return font; }
    void setTextColor(FXColor clr);
    FXColor getTextColor() const { return textColor; }
    void setSelBackColor(FXColor clr);
    FXColor getSelBackColor() const { return selbackColor; }
    void setSelTextColor(FXColor clr);
    FXColor getSelTextColor() const { return seltextColor; }
    void setHiliteColor(FXColor clr);
    FXColor getHiliteColor() const { return hiliteColor; }
    void setShadowColor(FXColor clr);
    FXColor getShadowColor() const { return shadowColor; }
    FXint getHotOffset() const { return hotoff; }
    FXHotKey getHotKey() const { return hotkey; }
    const FXWString& getAccelText() const { return accelText; }

    void save(FXStream& store) const override;
    void load(FXStream& store) override;

    long onUpdate(FXObject*, FXSelector, void*);
    long onQueryHelp(FXObject*, FXSelector, void*);
    // Null data is a programming error.
    long onCmdSetStringValue(FXObject*, FXSelector, void*);
    long onCmdGetStringValue(FXObject*, FXSelector, void*);

protected:
    FXMenuCaption();
    // The label (and the second text) at text x and baseline y, in the colours of the state, with
    // the hot-key letter underlined.
    void drawLabel(FXDCWindow& dc, FXint x, FXint y);
    // The x where the label starts: after the icon, at least 22.
    FXint textX() const;
    // The label's baseline for a window of the entry's height.
    FXint textBaseline() const;
    // Removes the hot key from the table it is in, only while the table still sends it here.
    void dropHotKey();

    FXWString label;
    FXWString help;
    FXIcon* icon = nullptr;
    FXFont* font = nullptr;
    FXint hotoff = -1;
    FXHotKey hotkey = 0;
    FXColor textColor = 0;
    FXColor selbackColor = 0;
    FXColor seltextColor = 0;
    FXColor hiliteColor = 0;
    FXColor shadowColor = 0;
    FXWString accelText;
};
