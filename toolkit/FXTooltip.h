// FXTooltip: the small borderless shell that shows the tip text of the window under the pointer.
// The application keeps one for the whole run. It is pulled, not pushed: in every GUI-update pass
// it asks the window under the cursor for a tip (SEL_UPDATE, ID_QUERY_TIP); a window that has one
// answers by sending its text back (SEL_COMMAND, ID_SETSTRINGVALUE). A pause after a window first
// answers, the tip is shown near the pointer; it goes when the window stops answering, and also
// after a display time.
//
// The tooltip holds no reference to the windows it shows tips for, so a window that goes away
// leaves nothing behind; its own show and hide timers are removed when it is hidden, destroyed or
// deleted.
#pragma once

#include "toolkit/FXShell.h"
#include "toolkit/FXTimerQueue.h"

class FXFont;

enum : FXuint {
    TOOLTIP_NORMAL = 0,
    TOOLTIP_NOTIMEOUT = 0x20000, // a shown tip stays while the window keeps answering
    TOOLTIP_BYLENGTH = 0x40000,  // the display time grows with the length of the text
};

class FXTooltip : public FXShell {
    FXDECLARE(FXTooltip)
public:
    enum {
        ID_TIPSHOWTIMER = FXShell::ID_LAST,
        ID_TIPHIDETIMER,
        ID_LAST,
    };

    FXTooltip(FXApp* a, FXuint opts = TOOLTIP_NORMAL, FXint x = 0, FXint y = 0, FXint w = 0, FXint h = 0);
    // Removes a pending timer.
    ~FXTooltip() override;

    void create() override;
    void detach() override;
    // Removes a pending timer.
    void destroy() override;
    // Shown on top of every other window.
    void show() override;
    // A hidden tooltip waits for nothing: a pending timer is removed.
    void hide() override;
    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;
    void paint(FXDCWindow& dc, const FXRectangle& r) override;
    FXbool doesOverrideRedirect() const override { return TRUE; }
    FXbool isModalExempt() const override { return TRUE; }
    void save(FXStream& store) const override;
    void load(FXStream& store) override;

    // Lines separated by U+000A. A different text restarts the tip cycle.
    void setText(const FXWString& text);
    const FXWString& getText() const { return text; }
    // Null is a programming error.
    void setFont(FXFont* fnt);
    FXFont* getFont() const { return font; }
    void setTextColor(FXColor clr);
    FXColor getTextColor() const { return textColor; }
    // Places the tip for a pointer at root coordinates (x, y): below and a little left of it,
    // kept on the screen, and above the pointer rather than covering it.
    void placeNear(FXint x, FXint y);
    void placeAtPointer();
    // A show or hide timer is waiting.
    FXbool isWaiting() const;
    FXbool isArmed() const { return armed; }

    long onUpdate(FXObject*, FXSelector, void*);
    long onShowTimer(FXObject*, FXSelector, void*);
    long onHideTimer(FXObject*, FXSelector, void*);
    long onCmdSetStringValue(FXObject*, FXSelector, void*);
    long onCmdGetStringValue(FXObject*, FXSelector, void*);

protected:
    FXTooltip();
    void stopTimer();

    FXWString text;
    FXFont* font = nullptr;
    FXColor textColor = 0;
    FXTimer timer;
    FXbool armed = FALSE;
};
