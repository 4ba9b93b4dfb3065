// The editor's widget factories: the labels, grids, fields, buttons, frames, button rows, tool and
// menu entries its dialogs and structure views are built of, each with the editor's fixed options
// and margins. Texts are catalogue numbers; a missing text is an empty one. Also the window helpers
// the commands need: the focused leaf, selection ownership through owner links, and offsets.
#pragma once

#include <cstddef>

#include "toolkit/FXObject.h"

class FXButton;
class FXComposite;
class FXHorizontalFrame;
class FXIcon;
class FXLabel;
class FXMatrix;
class FXMenuCommand;
class FXMenuTitle;
class FXPopup;
class FXTextField;
class FXVerticalFrame;
class FXWindow;
class FXApp;

FXLabel* de_make_label(FXComposite* parent, int text);
FXLabel* de_make_target_label(FXComposite* parent, int text, FXObject* target, FXSelector message, FXuint options);
// A grid filled column by column.
FXMatrix* de_make_matrix(FXComposite* parent, FXint columns);
FXMatrix* de_make_matrix(FXComposite* parent, FXint columns, FXObject* target, FXSelector message);
FXTextField* de_make_text_field(FXComposite* parent, FXint columns, FXObject* target, FXSelector message,
                                FXuint options);
FXButton* de_make_button(FXComposite* parent, int text, FXObject* target, FXSelector message, FXuint options);
FXVerticalFrame* de_make_vertical_frame(FXComposite* parent, FXObject* target, FXSelector message, FXuint options);
FXHorizontalFrame* de_make_row(FXComposite* parent);
FXHorizontalFrame* de_make_row(FXComposite* parent, FXObject* target, FXSelector message);

struct de_row_button {
    FXSelector id;
    int text;
};
// A centred row of three buttons of one width; the default button (the first for index 0, the
// second for 1, the third otherwise) takes the focus and is returned.
FXButton* de_make_button_row(FXComposite* parent, FXObject* target, int defaultIndex, FXint spacing,
                             const de_row_button (&buttons)[3], FXuint options);
// OK (accept, 60), Cancel (59) and Help (helpId); OK is the default.
FXButton* de_make_ok_cancel_help(FXComposite* parent, FXObject* target, FXint spacing, FXSelector helpId,
                                 FXuint options);
FXButton* de_make_tool_button(FXComposite* toolbar, int text, FXIcon* icon, FXObject* target, FXSelector message);
FXMenuTitle* de_make_menu_title(FXComposite* menubar, int text, FXPopup* pane);
FXMenuCommand* de_make_menu_command(FXComposite* pane, int text, FXIcon* icon, FXObject* target, FXSelector message);
// A PNG picture as an icon of the application (alpha, three stacked pictures); not created.
FXIcon* de_make_icon(FXApp* app, const void* png, size_t size);

// The application's active top window followed down its focus links; none without one.
FXWindow* de_focused_leaf(FXApp* app);
// The application's selection owner is the window, or reaches it through owner links.
bool de_owns_selection(FXWindow* window);
// Adds the positions of the window and of each owner up to, not including, the ancestor.
void de_offset_in(FXint& x, FXint& y, FXWindow* window, FXWindow* ancestor);
