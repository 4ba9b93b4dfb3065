/*
 * Makes the toolkit widgets for a wizard item's subitems and copies values between each widget and
 * the variable it is bound to. Reading takes the widget's value into the variable and tells
 * whether that changed it; writing goes the other way. Both remember the value on which the two
 * sides agreed, and saving uses it to tell whether the program has changed the variable since, in
 * which case the widget's value is dropped. The widget pointer is null before creation and after
 * the page is left, so the methods test it first. Descriptions, static labels and text views only
 * show text.
 */
#include "widgets/FXQWizardSubitem.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXCheckButton.h"
#include "toolkit/FXComboBox.h"
#include "toolkit/FXGroupBox.h"
#include "toolkit/FXHorizontalFrame.h"
#include "toolkit/FXLabel.h"
#include "toolkit/FXProgressBar.h"
#include "toolkit/FXRadioButton.h"
#include "toolkit/FXSlider.h"
#include "toolkit/FXSpinner.h"
#include "toolkit/FXTextField.h"
#include "toolkit/FXVerticalFrame.h"
#include "widgets/FXQFollowBox.h"
#include "widgets/FXQSizer.h"
#include "widgets/FXQTextView.h"
#include "widgets/FXQWizardItem.h"
#include "widgets/fxqtext.h"

#include <string>

namespace {

// Frame bits of a view's option word; a view with any of them stands in a frame of that style.
constexpr FXuint FRAME_BITS = 0x3000;

// The first FXQTextView at or under a window.
FXQTextView* viewIn(FXWindow* window) {
    // The null test lets the getView methods be called while their subitem has no widget.
    if (!window) return nullptr;
    if (auto* view = dynamic_cast<FXQTextView*>(window)) return view;
    // Searches depth first, so the view may stand at any level below the window.
    for (FXWindow* child = window->getFirst(); child; child = child->getNext())
        if (FXQTextView* view = viewIn(child)) return view;
    return nullptr;
}

// The view of a text, in a frame of the options' frame style when they have one.
FXQTextView* makeFramedView(FXComposite* parent, FXObject* target, FXSelector id, FXuint opts,
                            FXuint viewOpts, FXWindow*& outer) {
    // The window to keep as the subitem's widget comes back in outer, the view itself as the
    // result; they differ only when there is a frame. The frame gets both frame bits whichever one
    // was set: options 0x1C00 give 0x1C00 & 0xFBF = 0xC00, then 0x3C00.
    if (opts & FRAME_BITS) {
        auto* frame = new FXVerticalFrame(parent, (opts & 0xFBF) | FRAME_BITS, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        outer = frame;
        return new FXQTextView(frame, target, id, viewOpts);
    }
    auto* view = new FXQTextView(parent, target, id, viewOpts);
    outer = view;
    return view;
}

} // namespace

// ---------------------------------------------------------------------------------------- base

FXQWizardBaseSubitem::FXQWizardBaseSubitem(FXint id, const FXWString& caption, const FXWString& text,
                                           FXuint opts, void* data)
    : id(id), caption(caption), text(text), options(opts), data(data) {}

// Returns the composite in which the caller must create the widget. With a caption that is a new
// horizontal frame already holding the label, so label and widget share a row; an empty caption
// adds no frame.
FXComposite* FXQWizardBaseSubitem::createCaption(FXComposite* parent) {
    if (caption.isEmpty()) return parent;
    auto* frame = new FXHorizontalFrame(parent, captionOptions, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4);
    new FXLabel(frame, caption, nullptr, 0x8000, 0, 0, 0, 0, 2, 2, 2, 2);
    return frame;
}

void FXQWizardBaseSubitem::enableWidget() {
    if (widget) widget->enable();
}

void FXQWizardBaseSubitem::disableWidget() {
    if (widget) widget->disable();
}

// ------------------------------------------------------------------------------ int-valued kinds

FXQWizardChoose::FXQWizardChoose(FXint id, const FXWString& caption, const FXWString& text, FXuint opts,
                                 FXint* data)
    : FXQWizardBaseSubitem(id, caption, text, opts, data) {}

FXbool FXQWizardChoose::readWidget(void*) {
    if (!widget || !value()) return FALSE;
    // Starts from the variable's value, so a widget that does not answer the message leaves it as
    // it was and the result is FALSE.
    FXint now = *value();
    widget->handle(nullptr, FXSEL(SEL_COMMAND, FXWindow::ID_GETINTVALUE), &now);
    // Compared before the store, which would make both sides equal.
    const FXbool changed = now != *value();
    *value() = now;
    noteAgreed();
    return changed;
}

void FXQWizardChoose::writeWidget() {
    if (!widget || !value()) return;
    // The message takes a pointer, so a local copy is passed and the variable itself is not
    // exposed to the widget.
    FXint now = *value();
    widget->handle(nullptr, FXSEL(SEL_COMMAND, FXWindow::ID_SETINTVALUE), &now);
    noteAgreed();
}

// Called after each read and write; saveWidget relies on it to tell which side changed last.
void FXQWizardChoose::noteAgreed() {
    if (!value()) return;
    agreed = *value();
    agreedKnown = TRUE;
}

// Example: the widget last showed 2 and now stands at 4. If the variable is still 2, it takes the
// 4; if the program has set it to 7 meanwhile, the 7 stays. When nothing was ever agreed, the
// widget is read.
void FXQWizardChoose::saveWidget() {
    // The program set the variable after the widget last showed it: that value is the newer.
    if (!value() || (agreedKnown && *value() != agreed)) return;
    // A virtual call, so subclasses with their own way of reading reuse the rule above unchanged.
    readWidget(nullptr);
}

FXComposite* FXQWizardRadio::createCaption(FXComposite* parent) {
    // The button shows its caption itself.
    return parent;
}

void FXQWizardRadio::createWidget(FXComposite* parent, FXObject* target, FXSelector sel) {
    widget = new FXRadioButton(parent, caption, target, sel, options, 0, 0, 0, 0, 2, 2, 2, 2);
}

// The buttons of a group share one variable that holds the id of the checked one. With id 3 and
// the variable at 1, a checked button stores 1 * 3 = 3 and answers TRUE; an unchecked one leaves
// the 1 alone, or it would wipe out what another button stored.
FXbool FXQWizardRadio::readWidget(void*) {
    if (!widget || !value()) return FALSE;
    FXint checked = 0;
    widget->handle(nullptr, FXSEL(SEL_COMMAND, FXWindow::ID_GETINTVALUE), &checked);
    // An unchecked button says nothing about the group's value.
    const FXbool changed = checked && checked * id != *value();
    if (changed) *value() = checked * id;
    noteAgreed();
    return changed;
}

void FXQWizardRadio::writeWidget() {
    if (!widget || !value()) return;
    // Each button compares the shared value with its own id, so a value that matches no id leaves
    // the whole group unchecked.
    widget->handle(nullptr, FXSEL(SEL_COMMAND, *value() == id ? FXWindow::ID_CHECK : FXWindow::ID_UNCHECK),
                   nullptr);
    noteAgreed();
}

FXComposite* FXQWizardCheck::createCaption(FXComposite* parent) {
    return parent;
}

void FXQWizardCheck::createWidget(FXComposite* parent, FXObject* target, FXSelector sel) {
    widget = new FXCheckButton(parent, caption, target, sel, options, 0, 0, 0, 0, 2, 2, 2, 2);
}

FXQWizardSlider::FXQWizardSlider(FXint id, const FXWString& caption, const FXWString& text, FXuint opts,
                                 FXint* data, FXint minimum, FXint maximum, FXint increment)
    : FXQWizardChoose(id, caption, text, opts, data), minimum(minimum), maximum(maximum),
      increment(increment) {}

// The subitem's widget is the outer frame, not the slider. The slider must be the frame's first
// child, because getSlider finds it by that position; the scale is therefore added after it.
void FXQWizardSlider::createWidget(FXComposite* parent, FXObject* target, FXSelector sel) {
    auto* frame = new FXVerticalFrame(parent, 0xC00, 0, 0, 0, 0, 4, 4, 4, 4, 4, 4);
    widget = frame;
    auto* slider = new FXSlider(frame, target, sel, options, 0, 0, 0, 0, 0, 0, 0, 0);
    // At most 101 labels are made: 0 to 100 is labelled, 0 to 101 leaves the scale's frame empty.
    // The difference is taken in FXlong because it can overflow an FXint when the limits have
    // opposite signs.
    if (!(options & SLIDER_NO_SCALE)) {
        auto* scale = new FXHorizontalFrame(frame, 0x8400, 0, 0, 0, 0, 2, 2, 0, 20, 4, 4);
        // A scale of every whole number; a range too wide to label is left without one.
        if (maximum >= minimum && FXlong(maximum) - minimum <= 100)
            for (FXint n = minimum; n <= maximum; ++n)
                new FXLabel(scale, FXWString(std::to_string(n).c_str()), nullptr, 0x20400, 0, 0, 0, 0, 2, 2,
                            2, 2);
    }
    slider->setRange(minimum, maximum);
    slider->setIncrement(increment);
}

// Null while the frame is unbound, which the callers take as nothing to do.
FXWindow* FXQWizardSlider::getSlider() const {
    return widget ? widget->getFirst() : nullptr;
}

// Does the same as the base version but asks the slider, since the frame held in widget has no
// value of its own.
FXbool FXQWizardSlider::readWidget(void*) {
    FXWindow* slider = getSlider();
    if (!slider || !value()) return FALSE;
    FXint now = *value();
    slider->handle(nullptr, FXSEL(SEL_COMMAND, FXWindow::ID_GETINTVALUE), &now);
    const FXbool changed = now != *value();
    *value() = now;
    noteAgreed();
    return changed;
}

void FXQWizardSlider::writeWidget() {
    FXWindow* slider = getSlider();
    if (!slider || !value()) return;
    FXint now = *value();
    slider->handle(nullptr, FXSEL(SEL_COMMAND, FXWindow::ID_SETINTVALUE), &now);
    noteAgreed();
}

// Frame and slider are separate windows with their own enabled state, so both are switched;
// disabling does the same.
void FXQWizardSlider::enableWidget() {
    FXQWizardChoose::enableWidget();
    if (FXWindow* slider = getSlider()) slider->enable();
}

void FXQWizardSlider::disableWidget() {
    FXQWizardChoose::disableWidget();
    if (FXWindow* slider = getSlider()) slider->disable();
}

FXQWizardSpinner::FXQWizardSpinner(FXint id, const FXWString& caption, const FXWString& text, FXuint opts,
                                   FXint* data, FXint minimum, FXint maximum, FXint columns)
    : FXQWizardChoose(id, caption, text, opts, data), minimum(minimum), maximum(maximum), columns(columns) {}

FXDEFMAP(FXQWizardSpinnerField)
FXQWizardSpinnerFieldMap[] = {
    FXMAPFUNC(SEL_COMMAND, FXSpinner::ID_ENTRY, FXQWizardSpinnerField::onCmdEntry),
    FXMAPFUNC(SEL_FOCUSIN, 0, FXQWizardSpinnerField::onFocusIn),
};
// Only the entry command and the focus notice are taken over; other messages go on to FXSpinner's
// own map.
FXIMPLEMENT(FXQWizardSpinnerField, FXSpinner, FXQWizardSpinnerFieldMap, ARRAYNUMBER(FXQWizardSpinnerFieldMap))

FXQWizardSpinnerField::FXQWizardSpinnerField(FXComposite* p, FXint cols, FXObject* tgt, FXSelector sel,
                                             FXuint opts, FXint pl, FXint pr, FXint pt, FXint pb)
    : FXSpinner(p, cols, tgt, sel, opts, 0, 0, 0, 0, pl, pr, pt, pb) {}

long FXQWizardSpinnerField::onCmdEntry(FXObject* sender, FXSelector sel, void* data) {
    // The value is the page's once the spinner has told it; the key itself is not used up, so the
    // page's default button (Next) acts on it.
    FXSpinner::onCmdEntry(sender, sel, data);
    return 0;
}

// Selecting the whole text on focus lets the first typed digit replace the old number instead of
// being added to it.
long FXQWizardSpinnerField::onFocusIn(FXObject* sender, FXSelector sel, void* data) {
    FXSpinner::onFocusIn(sender, sel, data);
    if (textField) textField->selectAll();
    return 1;
}

void FXQWizardSpinner::createWidget(FXComposite* parent, FXObject* target, FXSelector sel) {
    auto* spinner = new FXQWizardSpinnerField(parent, columns, target, sel, options, 2, 2, 2, 2);
    // The range is set here, before the page loads the variable's value into the spinner.
    spinner->setRange(minimum, maximum);
    widget = spinner;
}

void FXQWizardProgressBar::createWidget(FXComposite* parent, FXObject* target, FXSelector sel) {
    widget = new FXProgressBar(parent, target, sel, options, 0, 0, 0, 0, 2, 2, 2, 2);
}

void FXQWizardSizer::createWidget(FXComposite* parent, FXObject* target, FXSelector sel) {
    widget = new FXQSizer(parent, target, sel, options, 0, 0, 0, 0, 0, 0, 0, 0);
}

void FXQWizardSizer::writeWidget() {
    // The base call must come first, because the texts are computed from the value the sizer holds
    // after it.
    FXQWizardChoose::writeWidget();
    // The value message moves the head only; the sizer's texts are its own to recompute.
    if (auto* sizer = dynamic_cast<FXQSizer*>(widget)) sizer->updateTexts(sizer->getValue());
}

void FXQWizardFollowBox::createWidget(FXComposite* parent, FXObject* target, FXSelector sel) {
    widget = new FXQFollowBox(parent, target, sel, options, 0, 0, 0, 0, 2, 2, 2, 2);
}

// ------------------------------------------------------------------------------------ combo box

FXQWizardComboBox::FXQWizardComboBox(FXint* data, FXint columns, FXint visible, FXuint opts)
    : FXQWizardBaseSubitem(-1, FXWString(), FXWString(), opts, data), columns(columns), visible(visible) {}

void FXQWizardComboBox::createWidget(FXComposite* parent, FXObject* target, FXSelector sel) {
    widget = new FXComboBox(parent, columns, visible, target, sel, options, 0, 0, 0, 0, 2, 2, 2, 2);
}

// The variable holds the position of the entry and not its text; -1 means that no entry is
// current.
FXbool FXQWizardComboBox::readWidget(void*) {
    auto* box = dynamic_cast<FXComboBox*>(widget);
    if (!box || !value()) return FALSE;
    const FXint now = box->getCurrentItem();
    const FXbool changed = now != *value();
    *value() = now;
    agreedEntry = now;
    agreedKnown = TRUE;
    return changed;
}

void FXQWizardComboBox::writeWidget() {
    auto* box = dynamic_cast<FXComboBox*>(widget);
    if (!box || !value()) return;
    const FXint want = *value();
    // The box is touched only for a different position that it can show: with 3 entries that is -1
    // to 2. Other values leave the current entry as it is.
    if (want != box->getCurrentItem() && want < box->getNumItems() && want >= -1) box->setCurrentItem(want);
    agreedEntry = want;
    agreedKnown = TRUE;
}

void FXQWizardComboBox::saveWidget() {
    // The program set the variable after the box last showed it: that value is the newer.
    if (!value() || (agreedKnown && *value() != agreedEntry)) return;
    readWidget(nullptr);
}

// ----------------------------------------------------------------------------------- text field

FXQWizardTextField::FXQWizardTextField(FXWString* data, FXint columns, const FXWString& caption, FXuint opts)
    : FXQWizardBaseSubitem(-1, caption, FXWString(), opts, data), columns(columns) {}

void FXQWizardTextField::createWidget(FXComposite* parent, FXObject* target, FXSelector sel) {
    widget = new FXTextField(parent, columns, target, sel, options, 0, 0, 0, 0, 2, 2, 2, 2);
}

// Works like the int-valued read, with the agreed value kept as a string.
FXbool FXQWizardTextField::readWidget(void*) {
    auto* field = dynamic_cast<FXTextField*>(widget);
    if (!field || !value()) return FALSE;
    // A copy: the variable never shares the field's buffer.
    const FXWString now(field->getText());
    const FXbool changed = now != *value();
    // An equal text is not stored again, so the variable is written only on a real change.
    if (changed) *value() = now;
    agreedText = now;
    agreedKnown = TRUE;
    return changed;
}

void FXQWizardTextField::writeWidget() {
    auto* field = dynamic_cast<FXTextField*>(widget);
    if (!field || !value()) return;
    // Setting a text resets the field's cursor and selection, so a refresh that brings the same
    // text must leave the field alone while the user types.
    if (field->getText() != *value()) field->setText(*value());
    agreedText = *value();
    agreedKnown = TRUE;
}

// Example: the field last showed "a" and the user typed "b". The variable takes "b" if it still
// holds "a", but keeps a "c" that the program stored meanwhile.
void FXQWizardTextField::saveWidget() {
    // The program set the variable after the field last showed it: that text is the newer.
    if (!value() || (agreedKnown && *value() != agreedText)) return;
    readWidget(nullptr);
}

// ---------------------------------------------------------------------------------- description

FXQWizardDescription::FXQWizardDescription(FXQWizardBaseItem* item, FXint* data, FXuint opts)
    : FXQWizardBaseSubitem(-1, FXWString(), FXWString(), opts, data), described(item) {}

void FXQWizardDescription::createWidget(FXComposite* parent, FXObject* target, FXSelector sel) {
    auto* box = new FXGroupBox(parent, fxqtext(302), options, 0, 0, 0, 0, 4, 0, 0, 0, 4, 4);
    // The group box is what gets bound; getView searches below it for the view, so no second
    // pointer has to be kept and cleared.
    widget = box;
    auto* view = new FXQTextView(box, target, sel, 0x318C00);
    view->setBackColor(parent->getApp()->getBaseColor());
}

FXQTextView* FXQWizardDescription::getView() const {
    return viewIn(widget);
}

// Shows the text of the subitem whose id the variable holds. The search starts at the described
// item and goes on through those after it: with the variable at 2 and only ids 1 and 3 in the
// first item, a subitem 2 of the next item supplies the text.
void FXQWizardDescription::writeWidget() {
    FXQTextView* view = getView();
    auto* chosen = static_cast<FXint*>(data);
    if (!view || !chosen) return;
    for (FXQWizardBaseItem* item = described; item; item = item->getNext()) {
        if (FXQWizardBaseSubitem* subitem = item->findSubitem(*chosen)) {
            view->setText(subitem->getValueText());
            // The first match wins, so an id that occurs in several items is taken from the
            // earliest. Without a match the view keeps its previous text.
            return;
        }
    }
}

// --------------------------------------------------------------------------- static and text view

FXQWizardStatic::FXQWizardStatic(const FXWString& text, FXIcon* icon, FXuint opts, FXColor textColor,
                                 FXColor backColor)
    : FXQWizardBaseSubitem(-1, FXWString(), text, opts, nullptr), icon(icon), textColor(textColor),
      backColor(backColor) {}

// The target and selector are left unused, so a static label sends the page no messages.
void FXQWizardStatic::createWidget(FXComposite* parent, FXObject*, FXSelector) {
    auto* label = new FXLabel(parent, text, icon, options, 0, 0, 0, 0, 2, 2, 2, 2);
    // KEEP_COLOR means that the label stays with the colour it was created with.
    if (textColor != KEEP_COLOR) label->setTextColor(textColor);
    if (backColor != KEEP_COLOR) label->setBackColor(backColor);
    widget = label;
}

FXQWizardTextView::FXQWizardTextView(const FXWString& text, FXuint opts)
    : FXQWizardBaseSubitem(-1, FXWString(), text, opts, nullptr) {}

void FXQWizardTextView::createWidget(FXComposite* parent, FXObject* target, FXSelector sel) {
    FXuint viewOpts = options;
    // With a frame around it the view gives up bit 0x1000 and gains 0xC00: options 0x3000 become
    // 0x2C00 for the view, while the frame itself gets 0x3000.
    if (options & FRAME_BITS) viewOpts = (options | 0xC00) & ~FXuint(0x1000);
    // The last argument is filled by reference, so widget becomes the frame if there is one and
    // else the view.
    FXQTextView* view = makeFramedView(parent, target, sel, options, viewOpts, widget);
    view->setText(text);
}

FXQTextView* FXQWizardTextView::getView() const {
    return viewIn(widget);
}

// The text is stored even when there is no view yet, and createWidget then shows it. An equal text
// returns early, which spares the view from being set again.
void FXQWizardTextView::setText(const FXWString& markup) {
    if (markup == text) return;
    text = markup;
    if (FXQTextView* view = getView()) view->setText(text);
}
