/*
 * Joins a text field, a menu button and a popup list into one control. Item calls go to the list,
 * and those that set the current item, change its text or remove items also bring the field's text
 * into line. Text calls go to the field alone, while colours and fonts are set on both so that
 * they look alike. The pane is not laid out as an ordinary child: the window operations, the
 * destructor and layout each handle it explicitly, and closePane runs before the combo box is
 * hidden, disabled or destroyed.
 */
#include "toolkit/FXComboBox.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXList.h"
#include "toolkit/FXMenuButton.h"
#include "toolkit/FXPopup.h"
#include "toolkit/FXStream.h"
#include "toolkit/FXTextField.h"
#include "toolkit/FXTheme.h"
#include "toolkit/fxlayout.h"
#include "toolkit/fxutils.h"

#include <algorithm>

FXLOADABLE(FXComboBox)

namespace {

// The list of the pane: browse selection, no horizontal bar, filling the pane.
constexpr FXuint PANE_LIST_OPTIONS =
    FXuint(LIST_BROWSESELECT) | FXuint(HSCROLLER_NEVER) | LAYOUT_FILL_X | LAYOUT_FILL_Y;
// Scroll styles of the list: a static combo box's list never scrolls sideways at all.
constexpr FXuint STATIC_LIST_SCROLL = HSCROLLER_ALWAYS | HSCROLLER_NEVER;
constexpr FXuint LIST_SCROLL = HSCROLLER_NEVER;

FXuint field_options(FXuint opts) {
    // A static combo box with COMBOBOX_NOFOCUS gives all three field options; one with neither bit
    // gives 0.
    FXuint f = (opts & COMBOBOX_STATIC) ? (TEXTFIELD_STATIC | TEXTFIELD_READONLY) : 0;
    if (opts & COMBOBOX_NOFOCUS) f |= TEXTFIELD_NOFOCUS;
    return f;
}

} // namespace

FXComboBox::FXComboBox() {
    // Only the flags are set here; load brings back the field, button, list and pane.
    flags |= FLAG_ENABLED | FLAG_SHOWN;
}

FXComboBox::FXComboBox(FXComposite* p, FXint cols, FXint nvis, FXObject* tgt, FXSelector sel, FXuint opts, FXint x,
                       FXint y, FXint w, FXint h, FXint pl, FXint pr, FXint pt, FXint pb)
    : FXPacker(p, opts, x, y, w, h, 0, 0, 0, 0, 0, 0) {
    flags |= FLAG_ENABLED;
    target = tgt;
    message = sel;
    // The padding goes to the field, while the packer itself gets none. The field, list and button
    // all report to the combo box under their own ids.
    field = new FXTextField(this, cols, this, ID_TEXT, field_options(opts), 0, 0, 0, 0, pl, pr, pt, pb);
    pane = new FXPopup(this, FRAME_LINE);
    // The list is a child of the pane, so it is shown and deleted with it.
    list = new FXList(pane, nvis, this, ID_LIST, PANE_LIST_OPTIONS);
    if (opts & COMBOBOX_STATIC) list->setScrollStyle(STATIC_LIST_SCROLL);
    // Made after the pane because it needs the pane to post.
    button = new FXMenuButton(this, FXWString(), nullptr, pane, MENUBUTTON_THEMED | MENUBUTTON_ALIGN_END | FRAME_RAISED,
                              0, 0, 0, 0, 0, 0, 0, 0);
    button->setTarget(this);
    button->setSelector(ID_BUTTON);
    button->setXOffset(border);
    button->setYOffset(border);
    flags &= ~FLAG_UPDATE;
}

FXComboBox::~FXComboBox() {
    // Must come first, since closing sends a message through the button and needs the pane alive.
    closePane();
    // The pane is deleted by hand and takes the list with it. The field and button are children of
    // the combo box and go with the base class, so only their pointers are cleared.
    delete pane;
    pane = nullptr;
    list = nullptr;
    field = nullptr;
    button = nullptr;
}

void FXComboBox::closePane() {
    // The pane is closed through the button, not hidden directly, so that the button's own state
    // follows. A missing button or pane, or a pane not shown, makes this do nothing.
    if (button && pane && pane->shown()) button->handle(this, FXSEL(SEL_COMMAND, ID_UNPOST), nullptr);
}

// ------------------------------------------------------------------------------- window operations

void FXComboBox::create() {
    FXPacker::create();
    // The pane's window is created separately, after the combo box's own.
    pane->create();
}

void FXComboBox::detach() {
    FXPacker::detach();
    pane->detach();
}

void FXComboBox::destroy() {
    // Closed first, then the pane's window goes, and the combo box's own window last.
    closePane();
    pane->destroy();
    FXPacker::destroy();
}

void FXComboBox::hide() {
    closePane();
    FXPacker::hide();
}

void FXComboBox::enable() {
    if (flags & FLAG_ENABLED) return;
    FXPacker::enable();
    field->enable();
    button->enable();
    update();
}

void FXComboBox::disable() {
    if (!(flags & FLAG_ENABLED)) return;
    // Done while the button is still enabled and can handle the unpost message.
    closePane();
    FXPacker::disable();
    field->disable();
    button->disable();
    update();
}

FXbool FXComboBox::canFocus() const {
    // The field takes the focus for the whole control, so its answer counts.
    return field->canFocus();
}

FXint FXComboBox::getDefaultWidth() {
    // The wider of field and pane decides, so the longest item fits. With field 100, pane 120,
    // button 16 and border 2 the result is 120 + 16 + 4 = 140. The sum is made in FXlong so that
    // it cannot overflow before the clamp.
    const FXlong w = std::max(field->getDefaultWidth(), pane->getDefaultWidth());
    return fxlayoutclamp(w + button->getDefaultWidth() + 2 * FXlong(border));
}

FXint FXComboBox::getDefaultHeight(FXint) {
    // The pane has no part in the height, as it opens in a window of its own.
    const FXlong h = std::max(field->getDefaultHeight(), button->getDefaultHeight());
    return fxlayoutclamp(h + 2 * FXlong(border));
}

void FXComboBox::layout() {
    const FXint bw = button->getDefaultWidth();
    // At width 140 with a 16 pixel button and border 2, the field runs from 2 to 122 and the
    // button from 122 to 138.
    field->position(border, border, width - bw - 2 * border, height - 2 * border);
    button->position(width - bw - border, border, bw, height - 2 * border);
    // The pane is as wide as the combo box, and its height is asked for anew so that it follows
    // changes to the list.
    pane->resize(width, pane->getDefaultHeight());
    flags &= ~FLAG_DIRTY;
}

void FXComboBox::paint(FXDCWindow& dc, const FXRectangle& r) {
    FXTheme* theme = getApp()->getTheme();
    // A theme that draws the border replaces the packer's painting entirely.
    if (theme && theme->drawComboBorder(dc, this)) return;
    FXPacker::paint(dc, r);
}

void FXComboBox::setBackColor(FXColor clr) {
    field->setBackColor(clr);
    list->setBackColor(clr);
}

void FXComboBox::save(FXStream& store) const {
    FXPacker::save(store);
    // load must read these four in the same order.
    store.saveObject(field);
    store.saveObject(button);
    store.saveObject(list);
    store.saveObject(pane);
}

void FXComboBox::load(FXStream& store) {
    FXPacker::load(store);
    store.loadObject(field);
    store.loadObject(button);
    store.loadObject(list);
    store.loadObject(pane);
}

// ------------------------------------------------------------------------------- text and list

void FXComboBox::setText(const FXWString& text) {
    field->setText(text);
}

FXWString FXComboBox::getText() const {
    return field->getText();
}

void FXComboBox::setEditable(FXbool edit) {
    // Changes the field only; the COMBOBOX_STATIC bit in the options stays as it was.
    field->setEditable(edit);
}

FXbool FXComboBox::isEditable() const {
    return field->isEditable();
}

void FXComboBox::setNumColumns(FXint cols) {
    field->setNumColumns(cols);
}

FXint FXComboBox::getNumColumns() const {
    return field->getNumColumns();
}

void FXComboBox::setNumVisible(FXint nvis) {
    list->setNumVisible(nvis);
}

FXint FXComboBox::getNumVisible() const {
    return list->getNumVisible();
}

FXint FXComboBox::getNumItems() const {
    return list->getNumItems();
}

FXint FXComboBox::getCurrentItem() const {
    return list->getCurrentItem();
}

void FXComboBox::setCurrentItem(FXint index) {
    list->setCurrentItem(index);
    // A negative index means no current item and empties the field.
    field->setText(index >= 0 ? list->getItemText(index) : FXWString());
}

FXbool FXComboBox::isItemCurrent(FXint index) const {
    return list->isItemCurrent(index);
}

FXWString FXComboBox::retrieveItem(FXint index) const {
    return list->getItemText(index);
}

FXint FXComboBox::replaceItem(FXint index, const FXWString& text, void* ptr) {
    const FXint at = list->replaceItem(index, text, nullptr, ptr);
    // The new text may change the pane's default width, and the combo box's own width depends on
    // that.
    recalc();
    return at;
}

FXint FXComboBox::insertItem(FXint index, const FXWString& text, void* ptr) {
    const FXint at = list->insertItem(index, text, nullptr, ptr);
    recalc();
    return at;
}

FXint FXComboBox::appendItem(const FXWString& text, void* ptr) {
    const FXint at = list->appendItem(text, nullptr, ptr);
    recalc();
    return at;
}

FXint FXComboBox::prependItem(const FXWString& text, void* ptr) {
    const FXint at = list->prependItem(text, nullptr, ptr);
    recalc();
    return at;
}

void FXComboBox::removeItem(FXint index) {
    list->removeItem(index);
    // Asked after the removal, because the list may have moved its current item. When none is
    // left, the field is emptied.
    const FXint current = list->getCurrentItem();
    field->setText(current >= 0 ? list->getItemText(current) : FXWString());
    recalc();
}

void FXComboBox::clearItems() {
    list->clearItems();
    field->setText(FXWString());
    recalc();
}

void FXComboBox::setItemText(FXint index, const FXWString& text) {
    // The field shows the current item, so its text changes with that item and with no other.
    if (list->isItemCurrent(index)) field->setText(text);
    list->setItemText(index, text);
    recalc();
}

FXWString FXComboBox::getItemText(FXint index) const {
    return list->getItemText(index);
}

void FXComboBox::setItemData(FXint index, void* ptr) {
    list->setItemData(index, ptr);
}

void* FXComboBox::getItemData(FXint index) const {
    return list->getItemData(index);
}

FXbool FXComboBox::isPaneShown() const {
    return pane->shown();
}

// ------------------------------------------------------------------------------- looks, options

void FXComboBox::setFont(FXFont* fnt) {
    // A null font is reported before the field or the list is given it.
    if (!fnt) fxerror("%s::setFont: NULL font specified.\n", getClassName());
    field->setFont(fnt);
    list->setFont(fnt);
    recalc();
}

FXFont* FXComboBox::getFont() const {
    return field->getFont();
}

void FXComboBox::setComboStyle(FXuint style) {
    // Bits outside COMBOBOX_MASK are kept from the present options, so frame and layout settings
    // survive a change of style.
    const FXuint opts = (options & ~COMBOBOX_MASK) | (style & COMBOBOX_MASK);
    if (opts == options) return;
    options = opts;
    field->setEditable(!(opts & COMBOBOX_STATIC));
    // The field and the list switch together: a static style makes the field read-only and stops
    // sideways scrolling, and any other style reverses both.
    list->setScrollStyle((opts & COMBOBOX_STATIC) ? STATIC_LIST_SCROLL : LIST_SCROLL);
    recalc();
}

void FXComboBox::setTextColor(FXColor clr) {
    field->setTextColor(clr);
    list->setTextColor(clr);
}

FXColor FXComboBox::getTextColor() const {
    // The field answers for both, as the setter gives the list the same colour.
    return field->getTextColor();
}

void FXComboBox::setSelBackColor(FXColor clr) {
    field->setSelBackColor(clr);
    list->setSelBackColor(clr);
}

FXColor FXComboBox::getSelBackColor() const {
    return field->getSelBackColor();
}

void FXComboBox::setSelTextColor(FXColor clr) {
    field->setSelTextColor(clr);
    list->setSelTextColor(clr);
}

FXColor FXComboBox::getSelTextColor() const {
    return field->getSelTextColor();
}

FXColor FXComboBox::getBackColor() const {
    return field->getBackColor();
}

void FXComboBox::setHelpText(const FXWString& text) {
    // The field holds the help and tip texts; the combo box keeps no copy of its own.
    field->setHelpText(text);
}

const FXWString& FXComboBox::getHelpText() const {
    return field->getHelpText();
}

void FXComboBox::setTipText(const FXWString& text) {
    field->setTipText(text);
}

const FXWString& FXComboBox::getTipText() const {
    return field->getTipText();
}
