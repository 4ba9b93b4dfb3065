/*
 * Builds the editor's widgets with fixed options and margins, looking captions up by catalogue
 * number through fxqtext, and answers a few questions about focus, selection and position. A
 * factory allocates the widget under the given parent, attaches the target and message where it
 * takes them, and returns it without calling create(). Frames and grids get their target through
 * one shared template, and the dialog button rows are built from the single-button factory. Apart
 * from the constants there is no state here.
 */
#include "editor/de_widgets.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXButton.h"
#include "toolkit/FXExchange.h"
#include "toolkit/FXHorizontalFrame.h"
#include "toolkit/FXLabel.h"
#include "toolkit/FXMatrix.h"
#include "toolkit/FXMenuCommand.h"
#include "toolkit/FXMenuTitle.h"
#include "toolkit/FXPNGImage.h"
#include "toolkit/FXPacker.h"
#include "toolkit/FXTextField.h"
#include "toolkit/FXVerticalFrame.h"
#include "widgets/fxqtext.h"

namespace {

constexpr FXuint LABEL_OPTIONS = 0x100000;
constexpr FXuint MATRIX_BY_COLUMNS = 0x20000;
constexpr FXuint ROW_BUTTON = 0x106000;
constexpr FXuint TOOL_BUTTON_OPTIONS = 0x2002000;
constexpr FXuint ICON_OPTIONS = 0x208;
constexpr FXSelector ID_ACCEPT = 60;
constexpr FXSelector ID_CANCEL = 59;
constexpr int TEXT_OK = 996;
constexpr int TEXT_CANCEL = 1529;
constexpr int TEXT_HELP = 97;

// For widgets whose constructor calls here pass no target. It returns the same pointer with its
// own type, so a factory can wrap its construction in one return statement.
template <class W>
W* targeted(W* widget, FXObject* target, FXSelector message) {
    widget->setTarget(target);
    widget->setSelector(message);
    widget->enable();
    return widget;
}

} // namespace

FXLabel* de_make_label(FXComposite* parent, int text) {
    return new FXLabel(parent, fxqtext(text), nullptr, LABEL_OPTIONS, 0, 0, 0, 0, 2, 2, 2, 2);
}

// Unlike the plain label, the caller chooses the options, and the target can refresh the label
// through the toolkit's update messages.
FXLabel* de_make_target_label(FXComposite* parent, int text, FXObject* target, FXSelector message, FXuint options) {
    auto* label = new FXLabel(parent, fxqtext(text), nullptr, options, 0, 0, 0, 0, 2, 2, 2, 2);
    label->setTarget(target);
    label->setSelector(message);
    return label;
}

FXMatrix* de_make_matrix(FXComposite* parent, FXint columns) {
    return new FXMatrix(parent, columns, MATRIX_BY_COLUMNS, 0, 0, 0, 0, 4, 4, 4, 4, 4, 4);
}

FXMatrix* de_make_matrix(FXComposite* parent, FXint columns, FXObject* target, FXSelector message) {
    return targeted(de_make_matrix(parent, columns), target, message);
}

FXTextField* de_make_text_field(FXComposite* parent, FXint columns, FXObject* target, FXSelector message,
                                FXuint options) {
    return new FXTextField(parent, columns, target, message, options, 0, 0, 0, 0, 2, 2, 2, 2);
}

FXButton* de_make_button(FXComposite* parent, int text, FXObject* target, FXSelector message, FXuint options) {
    return new FXButton(parent, fxqtext(text), nullptr, target, message, options, 0, 0, 0, 0, 30, 30, 2, 2);
}

FXVerticalFrame* de_make_vertical_frame(FXComposite* parent, FXObject* target, FXSelector message, FXuint options) {
    return targeted(new FXVerticalFrame(parent, options, 0, 0, 0, 0, 4, 4, 4, 4, 4, 4), target, message);
}

FXHorizontalFrame* de_make_row(FXComposite* parent) {
    return new FXHorizontalFrame(parent, LAYOUT_FILL_X, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4);
}

FXHorizontalFrame* de_make_row(FXComposite* parent, FXObject* target, FXSelector message) {
    return targeted(de_make_row(parent), target, message);
}

FXButton* de_make_button_row(FXComposite* parent, FXObject* target, int defaultIndex, FXint spacing,
                             const de_row_button (&buttons)[3], FXuint options) {
    // The 10 is the top padding, which sets the row apart from what is above it; the spacing goes
    // between the buttons, and the caller's options add to the uniform width and centring.
    auto* row = new FXHorizontalFrame(parent, options | PACK_UNIFORM_WIDTH | LAYOUT_CENTER_X, 0, 0, 0, 0, 0, 0, 10, 0,
                                      spacing, DEFAULT_SPACING);
    // Clamps any other index to the third button (7 or -1 gives 2), so the loop below always sets
    // result and the focus call never meets a null pointer.
    const int chosen = defaultIndex == 0 ? 0 : defaultIndex == 1 ? 1 : 2;
    FXButton* result = nullptr;
    for (int i = 0; i < 3; ++i) {
        const FXuint style = i == chosen ? ROW_BUTTON | BUTTON_DEFAULT : ROW_BUTTON;
        FXButton* button = de_make_button(row, buttons[i].text, target, buttons[i].id, style);
        if (i == chosen) result = button;
    }
    result->setFocus();
    return result;
}

FXButton* de_make_ok_cancel_help(FXComposite* parent, FXObject* target, FXint spacing, FXSelector helpId,
                                 FXuint options) {
    // The order here is the order in the row; index 0 below therefore makes OK the default. The
    // target receives these ids and has to handle helpId itself.
    const de_row_button buttons[3] = {{ID_ACCEPT, TEXT_OK}, {ID_CANCEL, TEXT_CANCEL}, {helpId, TEXT_HELP}};
    return de_make_button_row(parent, target, 0, spacing, buttons, options);
}

FXButton* de_make_tool_button(FXComposite* toolbar, int text, FXIcon* icon, FXObject* target, FXSelector message) {
    return new FXButton(toolbar, fxqtext(text), icon, target, message, TOOL_BUTTON_OPTIONS, 0, 0, 0, 0, 2, 2, 2, 2);
}

FXMenuTitle* de_make_menu_title(FXComposite* menubar, int text, FXPopup* pane) {
    return new FXMenuTitle(menubar, fxqtext(text), nullptr, pane);
}

FXMenuCommand* de_make_menu_command(FXComposite* pane, int text, FXIcon* icon, FXObject* target, FXSelector message) {
    return new FXMenuCommand(pane, fxqtext(text), icon, target, message);
}

FXIcon* de_make_icon(FXApp* app, const void* png, size_t size) {
    return new FXPNGIcon(app, png, size, 0, ICON_OPTIONS);
}

// Stops at the window that has no focused child, for example dialog, then frame, then text field.
// A null application or no active window gives null.
FXWindow* de_focused_leaf(FXApp* app) {
    FXWindow* w = app ? app->getActiveWindow() : nullptr;
    while (w && w->getFocus()) w = w->getFocus();
    return w;
}

bool de_owns_selection(FXWindow* window) {
    if (!window) return false;
    FXObject* owner = window->getApp()->getExchange().ownerOf(FROM_SELECTION);
    // The cast gives null when nobody owns the selection or the owner is no window, so the answer
    // is then false. The walk goes upwards only: a selection held by a view counts for the window
    // owning it, not the reverse.
    for (auto* w = dynamic_cast<FXWindow*>(owner); w; w = w->getOwner())
        if (w == window) return true;
    return false;
}

// Adds to x and y, so the caller sets their start values. From (0, 0), a window at (5, 20) in a
// frame at (10, 30) directly inside the ancestor gives (15, 50). If the ancestor is not on the
// owner chain, the sum runs to the chain's end.
void de_offset_in(FXint& x, FXint& y, FXWindow* window, FXWindow* ancestor) {
    for (FXWindow* w = window; w && w != ancestor; w = w->getOwner()) {
        x += w->getX();
        y += w->getY();
    }
}
