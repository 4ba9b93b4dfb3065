// FXColorWell: a small square showing one colour, blended over white in its upper-left half and
// over black in its lower-right half so that transparency shows. The colour travels by drag and
// drop (as a colour or as its name), through the primary selection (a click takes it, a middle
// click pastes it) and, on a double click or Return, through the colour dialog. Every change is
// reported to the target with the colour word as data.
//
// Colours that come from other windows (dropped or pasted) are checked before use: a colour block
// of the wrong size is no colour, and its channels are bytes.
//
// Where the bodies live:
//   FXColorWell.cpp          construction, accessors, painting, persistence, the value messages
//   FXColorWellInput.cpp     mouse, keys, drag and drop, selection and paste
#pragma once

#include "toolkit/FXFrame.h"

enum : FXuint {
    COLORWELL_OPAQUEONLY = 0x8000, // every colour set gets alpha 255
    COLORWELL_NODIALOG = 0x10000,  // a double click (or Return) opens no colour dialog
    COLORWELL_NORMAL = 0,
};

// Padding of a colour well unless given.
constexpr FXint DEFAULT_WELL_PAD = 2;

class FXColorWell : public FXFrame {
    FXDECLARE(FXColorWell)
public:
    enum {
        ID_COLORDIALOG = FXFrame::ID_LAST,
        ID_LAST,
    };

    // The exchange types "application/x-color" and "text/plain", registered by the first create.
    static FXDragType colorType;
    static FXDragType textType;

    FXColorWell(FXComposite* p, FXColor clr = 0, FXObject* tgt = nullptr, FXSelector sel = 0,
                FXuint opts = COLORWELL_NORMAL, FXint x = 0, FXint y = 0, FXint w = 0, FXint h = 0,
                FXint pl = DEFAULT_WELL_PAD, FXint pr = DEFAULT_WELL_PAD, FXint pt = DEFAULT_WELL_PAD,
                FXint pb = DEFAULT_WELL_PAD);

    void create() override;
    void detach() override;
    FXbool canFocus() const override { return TRUE; }
    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;
    void paint(FXDCWindow& dc, const FXRectangle& r) override;
    void save(FXStream& store) const override;
    void load(FXStream& store) override;

    // With the opaque-only option the alpha becomes 255. No message to the target.
    void setRGBA(FXColor clr);
    FXColor getRGBA() const { return rgba; }
    void setOpaqueOnly(FXbool forced);
    FXbool isOpaqueOnly() const { return (options & COLORWELL_OPAQUEONLY) != 0; }
    void setTipText(const FXWString& text) { tip = text; }
    const FXWString& getTipText() const { return tip; }
    void setHelpText(const FXWString& text) { help = text; }
    const FXWString& getHelpText() const { return help; }
    // The two colours shown: [0] over white, [1] over black.
    FXColor getWellColor(int i) const { return wellColor[i & 1]; }

    long onFocusIn(FXObject*, FXSelector, void*);
    long onFocusOut(FXObject*, FXSelector, void*);
    long onSelectionGained(FXObject*, FXSelector, void*);
    long onSelectionLost(FXObject*, FXSelector, void*);
    long onSelectionRequest(FXObject*, FXSelector, void*);
    long onDNDEnter(FXObject*, FXSelector, void*);
    long onDNDLeave(FXObject*, FXSelector, void*);
    long onDNDMotion(FXObject*, FXSelector, void*);
    long onDNDDrop(FXObject*, FXSelector, void*);
    long onDNDRequest(FXObject*, FXSelector, void*);
    long onBeginDrag(FXObject*, FXSelector, void*);
    long onDragged(FXObject*, FXSelector, void*);
    long onEndDrag(FXObject*, FXSelector, void*);
    long onMotion(FXObject*, FXSelector, void*);
    long onLeftBtnPress(FXObject*, FXSelector, void*);
    long onLeftBtnRelease(FXObject*, FXSelector, void*);
    long onMiddleBtnPress(FXObject*, FXSelector, void*);
    long onMiddleBtnRelease(FXObject*, FXSelector, void*);
    long onKeyPress(FXObject*, FXSelector, void*);
    long onKeyRelease(FXObject*, FXSelector, void*);
    long onUngrabbed(FXObject*, FXSelector, void*);
    long onChanged(FXObject*, FXSelector, void*);
    long onCommand(FXObject*, FXSelector, void*);
    long onClicked(FXObject*, FXSelector, void*);
    long onDoubleClicked(FXObject*, FXSelector, void*);
    long onTripleClicked(FXObject*, FXSelector, void*);
    long onChgColorDialog(FXObject*, FXSelector, void*);
    long onCmdColorDialog(FXObject*, FXSelector, void*);
    long onCmdSetValue(FXObject*, FXSelector, void*);
    long onCmdSetIntValue(FXObject*, FXSelector, void*);
    long onCmdGetIntValue(FXObject*, FXSelector, void*);
    long onQueryTip(FXObject*, FXSelector, void*);
    long onQueryHelp(FXObject*, FXSelector, void*);

protected:
    // Class factories, before load: an empty well.
    FXColorWell();
    // The well tells itself a message type with its colour (the id-0 handlers pass it on).
    long notifySelf(FXuint type, FXColor clr);
    // The application's stock cursor `which` as the drag cursor (when the application has it).
    void showDragCursor(FXuint which);
    // The target is offered a raw event first; TRUE when it took it.
    FXbool offer(FXuint type, void* ptr);
    // The colour the primary selection holds (as a colour block, else as a name); FALSE when it
    // holds neither.
    FXbool pastedColor(FXColor& clr);
    // The colour a drag over the well offers; FALSE when none, or a name that names no colour.
    FXbool draggedColor(FXColor& clr);

    FXColor wellColor[2] = {0, 0};
    FXColor rgba = 0;
    FXColor oldColor = 0;
    FXWString tip;
    FXWString help;
};
