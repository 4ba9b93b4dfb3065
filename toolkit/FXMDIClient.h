// FXMDIClient: the container of MDI child frames. A scroll area whose content is its children,
// with one active child, commands that tile and cascade the children, step to the next or previous
// one and close them by document, and the update side of a window menu that lists them.
//
// Commands about one child (maximise, minimise, restore, close, their menu forms) and every other
// message the client does not handle itself go to the active child, so menus and toolbars can
// target the client and always act on the current child.
//
// The children keep the list themselves: a child links itself at the end (mdiLast) when it is
// made and unlinks itself, clearing `active` when it was the active one, when it goes. Of a child
// the client uses its links (getMDINext/getMDIPrev), its state (isMaximized, isMinimized), its
// state changes (maximize, restore with a notify flag), its placement (position) and its title.
#pragma once

#include "toolkit/FXScrollArea.h"

class FXMDIChild;

class FXMDIClient : public FXScrollArea {
    FXDECLARE(FXMDIClient)
    friend class FXMDIChild;

  public:
    // Window-menu entries: ID_MDI_ANY shows while there is any child (the separator before the
    // entries), ID_MDI_CHILD_1 .. ID_MDI_CHILD_10 are the first ten children in list order.
    enum {
        ID_MDI_ANY = 65400,
        ID_MDI_CHILD_1,
        ID_MDI_CHILD_2,
        ID_MDI_CHILD_3,
        ID_MDI_CHILD_4,
        ID_MDI_CHILD_5,
        ID_MDI_CHILD_6,
        ID_MDI_CHILD_7,
        ID_MDI_CHILD_8,
        ID_MDI_CHILD_9,
        ID_MDI_CHILD_10,
        ID_LAST_MDI_CHILD = ID_MDI_CHILD_10,
    };

    // Back colour = the application's shadow colour; no child, no active child.
    FXMDIClient(FXComposite* p, FXuint opts = 0, FXint x = 0, FXint y = 0, FXint w = 0, FXint h = 0);
    ~FXMDIClient() override;

    // Makes child (or nobody) the active child: the old one is told SEL_DESELECTED and loses a
    // maximised state to the new one, which is told SEL_SELECTED. FALSE when child is already it.
    FXbool setActiveChild(FXMDIChild* child = nullptr, FXbool notify = TRUE);
    FXMDIChild* getActiveChild() const { return active; }
    // The list in creation order.
    FXMDIChild* getMDIChildFirst() const { return mdiFirst; }
    FXMDIChild* getMDIChildLast() const { return mdiLast; }

    void setCascadeX(FXint off) { cascadeX = off; }
    void setCascadeY(FXint off) { cascadeY = off; }
    FXint getCascadeX() const { return cascadeX; }
    FXint getCascadeY() const { return cascadeY; }

    // Sends the message to every child in list order; TRUE when any handled it.
    FXbool sendToAllChildren(FXObject* sender, FXSelector sel, void* data);
    // The same for the children whose target is the given document; FALSE for a NULL one.
    FXbool sendToDocumentChildren(FXObject* document, FXObject* sender, FXSelector sel, void* data);

    // The bounds of the shown children are recomputed lazily after a recalc.
    void recalc() override;
    FXint getContentWidth() override;
    FXint getContentHeight() override;
    void moveContents(FXint x, FXint y) override;
    void layout() override;

    long onDefault(FXObject* sender, FXSelector sel, void* data) override;

    long onChanged(FXObject*, FXSelector, void*);
    long onUpdNext(FXObject*, FXSelector, void*);
    long onUpdPrevious(FXObject*, FXSelector, void*);
    long onUpdTileHorizontal(FXObject*, FXSelector, void*);
    long onUpdTileVertical(FXObject*, FXSelector, void*);
    long onUpdCascade(FXObject*, FXSelector, void*);
    long onUpdActiveChild(FXObject*, FXSelector, void*);
    long onUpdActiveChildMenu(FXObject*, FXSelector, void*);
    long onUpdCloseDocument(FXObject*, FXSelector, void*);
    long onUpdCloseAll(FXObject*, FXSelector, void*);
    long onUpdAnyWindows(FXObject*, FXSelector, void*);
    long onUpdWindowSelect(FXObject*, FXSelector, void*);
    long onCmdNext(FXObject*, FXSelector, void*);
    long onCmdPrevious(FXObject*, FXSelector, void*);
    long onCmdTileHorizontal(FXObject*, FXSelector, void*);
    long onCmdTileVertical(FXObject*, FXSelector, void*);
    long onCmdCascade(FXObject*, FXSelector, void*);
    long onCmdCloseDocument(FXObject*, FXSelector, void*);
    long onCmdCloseAll(FXObject*, FXSelector, void*);
    long onCmdWindowSelect(FXObject*, FXSelector, void*);

  protected:
    // Class factories, before load.
    FXMDIClient();

    // The first child after start along the next (forward) or previous links that is shown and
    // may take input under the running modal loop; NULL for a NULL start or at the list's end.
    FXMDIChild* nextVisible(FXMDIChild* start, FXbool forward) const;
    // The child at position n (from 0) in list order, NULL when there are fewer.
    FXMDIChild* childAt(FXint n) const;
    // Both tilings: columns x rows of the shown children that are not minimised.
    void tile(FXbool horizontal);
    void computeBounds();

    FXint cascadeX = 24;
    FXint cascadeY = 24;
    FXint xMin = 0;
    FXint xMax = 0;
    FXint yMin = 0;
    FXint yMax = 0;
    FXMDIChild* mdiFirst = nullptr;
    FXMDIChild* mdiLast = nullptr;
    FXMDIChild* active = nullptr;
};
