// The group box in `tk-driver run`'s class table: the packer's parameters and its title, text=
// (a space written as "\\s").
#include "tests/toolkit/tk_classes.h"
#include "toolkit/FXGroupBox.h"

namespace {

FXWindow* make_group_box(TkNew& n) {
    FXComposite* parent = n.composite();
    if (!parent) return nullptr;
    FXWString text = n.params.text("text");
    TkFrame f = tk_frame(n.params);
    TkSpacing s = tk_spacing(n.params);
    return tk_make<FXGroupBox>(n, parent, text, f.opts, f.x, f.y, f.w, f.h, s.pl, s.pr, s.pt, s.pb, s.hs, s.vs);
}

const TkWindowClass group_box_class{"FXGroupBox", make_group_box};

const TkOptionNames group_box_options{
    {"GROUPBOX_TITLE_CENTERED", GROUPBOX_TITLE_CENTERED},
    {"GROUPBOX_TITLE_AT_RIGHT", GROUPBOX_TITLE_AT_RIGHT},
};

} // namespace
