// FXComboBox: an entry field with a drop-down list of choices. A packer holding a text field, a
// drop-down button at its right and a popup with a list that the button drops down below the
// field. The combo box keeps the field's text and the list's current item in step and tells its
// target: SEL_CHANGED for every edit of the field, SEL_CHANGED then SEL_COMMAND for a committed
// text, a click on a list item or an arrow-key step, the data always the UTF-16 text (0 ended).
// Both pass through the relay messages (SEL_CHANGED, 0) and (SEL_COMMAND, 0), which a derived
// class may map to intercept them.
//
// An editable combo box enters a committed text in its list by its insertion mode; a static one
// (COMBOBOX_STATIC) only offers the list's items: its field is read-only and a click in it drops
// the list down or closes it.
//
// The list is down exactly while the pane is shown. Hiding, disabling or destroying the combo box
// closes it, so no grab is ever left with a drop-down that cannot be seen or used.
//
// Where the bodies live:
//   FXComboBox.cpp          construction, parts, layout, painting, accessors, persistence
//   FXComboBoxMessages.cpp  the message map: the parts' messages, the keys, the relay
#pragma once

#include "toolkit/FXPacker.h"

class FXFont;
class FXList;
class FXMenuButton;
class FXPopup;
class FXTextField;

// Combo box options (window options, style mask COMBOBOX_MASK).
enum : FXuint {
    COMBOBOX_NO_REPLACE = 0,        // a committed text is not entered in the list
    COMBOBOX_REPLACE = 0x20000,     // it replaces the current item
    COMBOBOX_INSERT_BEFORE = 0x40000,
    COMBOBOX_INSERT_AFTER = 0x60000,
    COMBOBOX_INSERT_FIRST = 0x80000,
    COMBOBOX_INSERT_LAST = 0x90000,
    COMBOBOX_INS_MASK = 0xF0000,
    COMBOBOX_STATIC = 0x100000,     // read-only field; a click in it drops the list or closes it
    COMBOBOX_NOFOCUS = 0x200000,    // the field never takes the keyboard focus
    COMBOBOX_MASK = 0x1F0000,
    COMBOBOX_NORMAL = 0,
};

class FXComboBox : public FXPacker {
    FXDECLARE(FXComboBox)
public:
    enum {
        ID_LIST = FXPacker::ID_LAST,
        ID_BUTTON,
        ID_TEXT,
        ID_LAST,
    };

    // cols: the field's width in characters; nvis: the list's visible items. The paddings are the
    // field's.
    FXComboBox(FXComposite* p, FXint cols, FXint nvis = 6, FXObject* tgt = nullptr, FXSelector sel = 0,
               FXuint opts = COMBOBOX_NORMAL | FRAME_SUNKEN | FRAME_THICK, FXint x = 0, FXint y = 0, FXint w = 0,
               FXint h = 0, FXint pl = DEFAULT_PAD, FXint pr = DEFAULT_PAD, FXint pt = DEFAULT_PAD,
               FXint pb = DEFAULT_PAD);
    // Closes the list if it is down, then deletes the pane (and with it the list).
    ~FXComboBox() override;

    // ---- FXWindow's, overridden
    // The combo box's parts, and the pane.
    void create() override;
    void detach() override;
    // The list is closed first.
    void destroy() override;
    void hide() override;
    void enable() override;
    void disable() override;
    FXbool canFocus() const override;
    FXint getDefaultWidth() override;
    FXint getDefaultHeight(FXint w = -1) override;
    void layout() override;
    void paint(FXDCWindow& dc, const FXRectangle& r) override;
    // The field's and the list's; the combo box keeps its own.
    void setBackColor(FXColor clr) override;
    void save(FXStream& store) const override;
    void load(FXStream& store) override;

    // ---- the text and the list (no operation here notifies the target)
    void setText(const FXWString& text);
    FXWString getText() const;
    void setEditable(FXbool edit = TRUE);
    FXbool isEditable() const;
    void setNumColumns(FXint cols);
    FXint getNumColumns() const;
    void setNumVisible(FXint nvis);
    FXint getNumVisible() const;
    FXint getNumItems() const;
    // -1 for none.
    FXint getCurrentItem() const;
    // The field shows the item's text (nothing for -1).
    void setCurrentItem(FXint index);
    FXbool isItemCurrent(FXint index) const;
    // The item's text.
    FXWString retrieveItem(FXint index) const;
    FXint replaceItem(FXint index, const FXWString& text, void* ptr = nullptr);
    FXint insertItem(FXint index, const FXWString& text, void* ptr = nullptr);
    FXint appendItem(const FXWString& text, void* ptr = nullptr);
    FXint prependItem(const FXWString& text, void* ptr = nullptr);
    // The field shows the new current item's text, or nothing.
    void removeItem(FXint index);
    void clearItems();
    // A current item's new text shows in the field too.
    void setItemText(FXint index, const FXWString& text);
    FXWString getItemText(FXint index) const;
    void setItemData(FXint index, void* ptr);
    void* getItemData(FXint index) const;
    FXbool isPaneShown() const;

    // ---- looks and options
    void setFont(FXFont* fnt);
    FXFont* getFont() const;
    // The bits under COMBOBOX_MASK.
    void setComboStyle(FXuint style);
    FXuint getComboStyle() const { return options & COMBOBOX_MASK; }
    void setTextColor(FXColor clr);
    FXColor getTextColor() const;
    void setSelBackColor(FXColor clr);
    FXColor getSelBackColor() const;
    void setSelTextColor(FXColor clr);
    FXColor getSelTextColor() const;
    // The field's.
    FXColor getBackColor() const;
    void setHelpText(const FXWString& text);
    const FXWString& getHelpText() const;
    void setTipText(const FXWString& text);
    const FXWString& getTipText() const;

    // The parts, for the tests and for derived classes.
    FXTextField* getField() const { return field; }
    FXMenuButton* getButton() const { return button; }
    FXList* getList() const { return list; }
    FXPopup* getPane() const { return pane; }

    // ---- message handlers
    long onCmdText(FXObject*, FXSelector, void*);
    long onChgText(FXObject*, FXSelector, void*);
    long onUpdFmText(FXObject*, FXSelector, void*);
    long onTextButton(FXObject*, FXSelector, void*);
    long onListClicked(FXObject*, FXSelector, void*);
    long onListChanged(FXObject*, FXSelector, void*);
    long onListLeave(FXObject*, FXSelector, void*);
    long onCmdPost(FXObject*, FXSelector, void*);
    long onCmdUnpost(FXObject*, FXSelector, void*);
    long onKeyButton(FXObject*, FXSelector, void*);
    long onFocusSelf(FXObject*, FXSelector, void*);
    long onFocusUp(FXObject*, FXSelector, void*);
    long onFocusDown(FXObject*, FXSelector, void*);
    long onCmdRelay(FXObject*, FXSelector, void*);
    long onChgRelay(FXObject*, FXSelector, void*);
    long onFwdToField(FXObject*, FXSelector, void*);

protected:
    // Class factories, before load.
    FXComboBox();

    // Enters a committed text in the list by the insertion mode (editable combo boxes).
    void enterText(const FXWString& text);
    // The list steps to the item and the target hears of it as of a commit.
    void stepTo(FXint index);
    // Sends the button the command to close the list when it is down.
    void closePane();

    FXTextField* field = nullptr;
    FXMenuButton* button = nullptr;
    FXList* list = nullptr;
    FXPopup* pane = nullptr;

private:
    FXComboBox(const FXComboBox&) = delete;
    FXComboBox& operator=(const FXComboBox&) = delete;
};
