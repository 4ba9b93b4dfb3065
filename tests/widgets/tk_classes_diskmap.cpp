// The disk map and its colour legend in `tk-driver run`, over the machine WIPER_SYSROOT lays out:
//
//   diskbrowser NAME [checks]   starts the disk-administration engine over WIPER_SYSROOT (once per
//                               script) and makes a disk browser document NAME; with "checks" its
//                               clicks toggle check marks
//   new FXQDaGraphView NAME PARENT document=DOC [opts=... x= y= w= h=]
//                     (opts: BROWSERVIEW_BROWSEONLY, BROWSERVIEW_OPENCONTAINERS,
//                     BROWSERVIEW_SHOWCURRENT, DAGRAPH_CROSSMARK and the layout hints)
//   new FXQDaColorControl NAME PARENT document=DOC index=N [opts=... x= y= w= h=]
//   diskcolor INDEX #RRGGBB     the colour the legend's well would choose, for every browser
//
// Map members: `call M setPosition X Y`; `call M checkTile LINE INDEX` and `call M clickTile LINE
// INDEX` (a click in the tile's middle).
// Map queries: `lines`, `tiles LINE` (the tiles' widths, "60,24,93"), `tileKinds LINE` (their items'
// kinds, "2,6,7"), `current` ("LINE:INDEX" of the current tile, "-" for none), `marks` (the tiles
// showing a check mark, "0:3 1:0"), `tip` (what the map answers the tooltip for the pointer's
// place: move the pointer with `drag M X Y` first), `scrollX`, `scrollY`.
#include "disks/engine/da.h"
#include "tests/support/text_support.h"
#include "tests/toolkit/tk_classes.h"
#include "tests/toolkit/tk_query.h"
#include "tests/toolkit/tk_script.h"
#include "widgets/FXQDaBrowser.h"
#include "widgets/FXQDaColorControl.h"
#include "widgets/FXQDaGraphItems.h"
#include "widgets/FXQDaGraphView.h"

#include <cstdint>
#include <string>

namespace {

bool engine_started = false;

std::string run_diskbrowser(TkScript& script, const TkArgs& args) {
    if (args.empty() || args.size() > 2 || (args.size() == 2 && args[1] != "checks")) return "NAME [checks]";
    if (!engine_started) {
        da_register_file_systems();
        da_init(0);
        engine_started = true;
    }
    auto* doc = new FXQDaBrowser(&script.app(), nullptr, 0);
    if (args.size() == 2) doc->setSelectMode(FXQBrowser::SELECT_MODIFIERS | FXQBrowser::SELECT_CHECKS);
    return script.add(args[0], doc);
}
const TkScriptRegistration diskbrowser_command{"diskbrowser", "NAME [checks]", run_diskbrowser};

std::string run_diskcolor(TkScript&, const TkArgs& args) {
    FXint index = 0;
    if (args.size() != 2 || !tk_parse_int(args[0], index) || args[1].size() != 7 || args[1][0] != '#')
        return "INDEX #RRGGBB";
    const unsigned long rgb = std::stoul(args[1].substr(1), nullptr, 16);
    FXQDaBrowser::setColor(index, FXRGB((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff));
    return {};
}
const TkScriptRegistration diskcolor_command{"diskcolor", "INDEX #RRGGBB", run_diskcolor};

FXQDaBrowser* document_of(TkNew& n) {
    auto* doc = dynamic_cast<FXQDaBrowser*>(n.params.object("document"));
    if (!doc) n.error = "document=NAME of a diskbrowser";
    return doc;
}

FXWindow* make_graph_view(TkNew& n) {
    FXComposite* parent = n.composite();
    FXQDaBrowser* doc = document_of(n);
    if (!parent || !doc) return nullptr;
    TkFrame f = tk_frame(n.params);
    FXQDaGraphView* view = tk_make<FXQDaGraphView>(n, parent, doc, f.opts);
    if (f.w || f.h) view->position(f.x, f.y, f.w, f.h);
    return view;
}
const TkWindowClass graph_view_class{"FXQDaGraphView", make_graph_view};

FXWindow* make_color_control(TkNew& n) {
    FXComposite* parent = n.composite();
    FXQDaBrowser* doc = document_of(n);
    if (!parent || !doc) return nullptr;
    const FXint index = n.params.integer("index", 0);
    TkFrame f = tk_frame(n.params);
    FXQDaColorControl* legend = tk_make<FXQDaColorControl>(n, parent, doc, index, f.opts);
    if (f.w || f.h) legend->position(f.x, f.y, f.w, f.h);
    return legend;
}
const TkWindowClass color_control_class{"FXQDaColorControl", make_color_control};

const TkOptionNames map_options{
    {"BROWSERVIEW_BROWSEONLY", BROWSERVIEW_BROWSEONLY},
    {"BROWSERVIEW_OPENCONTAINERS", BROWSERVIEW_OPENCONTAINERS},
    {"BROWSERVIEW_SHOWCURRENT", BROWSERVIEW_SHOWCURRENT},
    {"DAGRAPH_CROSSMARK", DAGRAPH_CROSSMARK},
};

FXQDaGraphViewItem* tile_of(FXQDaGraphView& v, const TkCallArgs& a, std::string& error) {
    FXint line = 0, index = 0;
    if (a.size() != 2 || !a.integer(0, line) || !a.integer(1, index)) {
        error = "LINE INDEX";
        return nullptr;
    }
    FXQDaGraphViewLine* l = v.getLine(FXuint(line));
    auto* tile = l ? dynamic_cast<FXQDaGraphViewItem*>(l->getChild(FXuint(index))) : nullptr;
    if (!tile) error = "no tile there";
    return tile;
}

// Answers the tooltip's question and keeps the text.
struct TipAsker : FXObject {
    long handle(FXObject*, FXSelector sel, void* data) override {
        if (FXSELTYPE(sel) == SEL_COMMAND && FXSELID(sel) == FXWindow::ID_SETSTRINGVALUE && data)
            text = *static_cast<FXWString*>(data);
        return 1;
    }
    FXWString text;
};

// "a,b,c" of one value per tile of a line.
std::string per_tile(FXQDaGraphView& v, const TkCallArgs& a, TkValue& value,
                     FXlong (*of)(FXQDaGraphViewItem&)) {
    FXint line = 0;
    if (a.size() != 1 || !a.integer(0, line)) return "LINE";
    FXQDaGraphViewLine* l = v.getLine(FXuint(line));
    if (!l) return "no line " + std::to_string(line);
    std::string out;
    for (FXQTerminal* t : l->getChildren()) {
        auto* tile = dynamic_cast<FXQDaGraphViewItem*>(t);
        out += (out.empty() ? "" : ",") + std::to_string(tile ? of(*tile) : -1);
    }
    value = out;
    return {};
}

const TkClassMembers<FXQDaGraphView> map_members{
    {
        {"setPosition",
         [](FXQDaGraphView& v, const TkCallArgs& a) -> std::string {
             FXint x = 0, y = 0;
             if (a.size() != 2 || !a.integer(0, x) || !a.integer(1, y)) return "X Y";
             v.setPosition(x, y);
             return {};
         }},
        {"checkTile",
         [](FXQDaGraphView& v, const TkCallArgs& a) -> std::string {
             std::string error;
             FXQDaGraphViewItem* tile = tile_of(v, a, error);
             if (!tile) return error;
             if (FXQBrowser* doc = v.getDocument()) doc->toggleCheck(tile->getBrowserItem(), 0, TRUE);
             v.getApp()->refresh(); // the document's notices take effect at the next update pass
             return {};
         }},
        {"clickTile",
         [](FXQDaGraphView& v, const TkCallArgs& a) -> std::string {
             std::string error;
             FXQDaGraphViewItem* tile = tile_of(v, a, error);
             if (!tile) return error;
             FXlong dx = 0, dy = 0;
             tile->offsetToView(dx, dy);
             FXEvent event;
             event.type = SEL_LEFTBUTTONPRESS;
             event.win_x = FXint(dx) + tile->getWidth() / 2;
             event.win_y = FXint(dy) + tile->getHeight() / 2;
             event.click_count = 1;
             v.handle(&v, FXSEL(SEL_LEFTBUTTONPRESS, 0), &event);
             v.getApp()->refresh();
             return {};
         }},
    },
    {
        {"lines",
         [](FXQDaGraphView& v, const TkCallArgs&, TkValue& value) -> std::string {
             value = FXlong(v.getNumLines());
             return {};
         }},
        {"tiles",
         [](FXQDaGraphView& v, const TkCallArgs& a, TkValue& value) -> std::string {
             return per_tile(v, a, value, [](FXQDaGraphViewItem& t) { return FXlong(t.getWidth()); });
         }},
        {"tileKinds",
         [](FXQDaGraphView& v, const TkCallArgs& a, TkValue& value) -> std::string {
             return per_tile(v, a, value,
                             [](FXQDaGraphViewItem& t) { return FXlong(t.getDaItem() ? t.getDaItem()->getKind() : 0); });
         }},
        {"current",
         [](FXQDaGraphView& v, const TkCallArgs&, TkValue& value) -> std::string {
             value = std::string("-");
             for (FXuint l = 0; l < v.getNumLines(); ++l)
                 for (FXuint i = 0; i < v.getLine(l)->getNumChildren(); ++i)
                     if (v.getLine(l)->getChild(i) == v.getCurrentItem())
                         value = std::to_string(l) + ":" + std::to_string(i);
             return {};
         }},
        {"marks",
         [](FXQDaGraphView& v, const TkCallArgs&, TkValue& value) -> std::string {
             std::string out;
             for (FXuint l = 0; l < v.getNumLines(); ++l)
                 for (FXuint i = 0; i < v.getLine(l)->getNumChildren(); ++i)
                     if (auto* t = dynamic_cast<FXQDaGraphViewItem*>(v.getLine(l)->getChild(i)); t && t->isCheckShown())
                         out += (out.empty() ? "" : " ") + std::to_string(l) + ":" + std::to_string(i);
             value = out;
             return {};
         }},
        {"tip",
         [](FXQDaGraphView& v, const TkCallArgs&, TkValue& value) -> std::string {
             TipAsker asker;
             v.handle(&asker, FXSEL(SEL_UPDATE, FXWindow::ID_QUERY_TIP), nullptr);
             value = utf8(asker.text);
             return {};
         }},
        {"scrollX",
         [](FXQDaGraphView& v, const TkCallArgs&, TkValue& value) -> std::string {
             value = FXlong(v.getScrollX());
             return {};
         }},
        {"scrollY",
         [](FXQDaGraphView& v, const TkCallArgs&, TkValue& value) -> std::string {
             value = FXlong(v.getScrollY());
             return {};
         }},
    }};

} // namespace
