// The colour selector and the colour dialog in `tk-driver run`'s class table:
//
//   new FXColorSelector NAME PARENT [opts= x= y= w= h=]
//   new FXColorDialog NAME OWNER|- [title=T] [opts= x= y= w= h=]
//   colorparts NAME    names the parts of a selector, or of a dialog's selector, so that later
//                      lines reach them: NAME.accept, NAME.cancel, NAME.well (the current colour),
//                      NAME.picker, NAME.book, NAME.wheel, NAME.bar, NAME.names (the name list),
//                      NAME.swatch0 .. NAME.swatch23, and per channel i (0..3, alpha last)
//                      NAME.rgbI, NAME.hsvI, NAME.cmyI (the fields) and NAME.rgbsliderI,
//                      NAME.hsvsliderI, NAME.cmysliderI
//
// `call` members of both: setRGBA WORD (hexadecimal or decimal), setOpaqueOnly 0|1. `query`
// fields of both: rgba, opaqueOnly.
#include "tests/toolkit/tk_classes.h"
#include "tests/toolkit/tk_query.h"
#include "toolkit/FXButton.h"
#include "toolkit/FXColorDialog.h"
#include "toolkit/FXColorSelector.h"
#include "toolkit/FXColorBar.h"
#include "toolkit/FXColorWell.h"
#include "toolkit/FXColorWheel.h"
#include "toolkit/FXList.h"
#include "toolkit/FXSlider.h"
#include "toolkit/FXTextField.h"
#include "toolkit/FXRootWindow.h"
#include "toolkit/FXTabBar.h"

#include <cstdlib>
#include <string>

namespace {

FXWindow* make_selector(TkNew& n) {
    FXComposite* parent = n.composite();
    if (!parent) return nullptr;
    TkFrame f = tk_frame(n.params);
    return tk_make<FXColorSelector>(n, parent, nullptr, 0, f.opts, f.x, f.y, f.w, f.h);
}

FXWindow* make_dialog(TkNew& n) {
    FXWindow* owner = n.parent ? n.parent : n.script.app().getRootWindow();
    const FXWString title = n.params.text("title");
    TkFrame f = tk_frame(n.params);
    return tk_make<FXColorDialog>(n, owner, title, f.opts, f.x, f.y, f.w, f.h);
}

FXColorSelector* selector_of(FXObject* object) {
    if (auto* s = dynamic_cast<FXColorSelector*>(object)) return s;
    if (auto* d = dynamic_cast<FXColorDialog*>(object)) return d->getSelector();
    return nullptr;
}

std::string run_colorparts(TkScript& script, const TkArgs& args) {
    if (args.size() != 1) return "wrong arguments";
    FXObject* object = nullptr;
    if (std::string error = script.lookup(args, 0, object); !error.empty()) return error;
    FXColorSelector* s = selector_of(object);
    if (!s) return "not a colour selector or colour dialog";
    const std::string& name = args[0];
    std::vector<std::pair<std::string, FXObject*>> parts = {
        {".accept", s->getAcceptButton()}, {".cancel", s->getCancelButton()}, {".well", s->getCurrentWell()},
        {".picker", s->getPicker()},       {".book", s->getPaneBook()},       {".wheel", s->getWheel()},
        {".bar", s->getBar()},             {".names", s->getNameList()},
    };
    for (FXint i = 0; i < FXColorSelector::SWATCH_COUNT; ++i)
        parts.emplace_back(".swatch" + std::to_string(i), s->getSwatch(i));
    for (FXint i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i);
        parts.emplace_back(".rgb" + n, s->getRGBAField(i));
        parts.emplace_back(".hsv" + n, s->getHSVAField(i));
        parts.emplace_back(".cmy" + n, s->getCMYAField(i));
        parts.emplace_back(".rgbslider" + n, s->getRGBASlider(i));
        parts.emplace_back(".hsvslider" + n, s->getHSVASlider(i));
        parts.emplace_back(".cmyslider" + n, s->getCMYASlider(i));
    }
    for (auto& [suffix, part] : parts)
        if (std::string error = script.add(name + suffix, part, false); !error.empty()) return error;
    return {};
}
const TkScriptRegistration colorparts_command{"colorparts", "NAME", run_colorparts};

void color_fields(FXWindow* window, TkFieldMap& fields) {
    FXColorSelector* s = selector_of(window);
    if (!s) return;
    fields["rgba"] = [s] { return FXlong(s->getRGBA()); };
    fields["opaqueOnly"] = [s] { return FXlong(s->isOpaqueOnly()); };
}
const TkQueryFields color_query{color_fields};

template <typename T> typename TkClassMembers<T>::Call set_rgba() {
    return [](T& object, const TkCallArgs& a) -> std::string {
        if (a.size() != 1) return "one colour word";
        object.setRGBA(FXColor(std::strtoul(a.text(0).c_str(), nullptr, 0)));
        return {};
    };
}
template <typename T> typename TkClassMembers<T>::Call set_opaque_only() {
    return [](T& object, const TkCallArgs& a) -> std::string {
        FXint on = 0;
        if (a.size() != 1 || !a.integer(0, on)) return "0 or 1";
        object.setOpaqueOnly(on != 0);
        return {};
    };
}

const TkClassMembers<FXColorSelector> selector_members{{
    {"setRGBA", set_rgba<FXColorSelector>()},
    {"setOpaqueOnly", set_opaque_only<FXColorSelector>()},
}};
const TkClassMembers<FXColorDialog> dialog_members{{
    {"setRGBA", set_rgba<FXColorDialog>()},
    {"setOpaqueOnly", set_opaque_only<FXColorDialog>()},
}};

const TkWindowClass selector_class{"FXColorSelector", make_selector};
const TkWindowClass dialog_class{"FXColorDialog", make_dialog};

} // namespace
