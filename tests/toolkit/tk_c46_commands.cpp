// `tk-driver run` lines for the value widgets (sliders, colour wells, tab bars) and for colours
// arriving from outside:
//
//   send NAME SEL_TYPE ID [VALUE|&VALUE]   NAME handles the message with the integer as its data;
//                                        &VALUE passes a pointer to an integer holding it and
//                                        prints {"name":NAME,"answer":A,"value":V} after
//   wordtarget NAME                      an object printing {"target":NAME,"sender":S,
//                                        "type":"SEL_...","id":I,"value":V,"word":"0x..."} for
//                                        each SEL_CHANGED, SEL_COMMAND, SEL_CLICKED,
//                                        SEL_DOUBLECLICKED and SEL_TRIPLECLICKED (V the data as a
//                                        signed 32-bit integer, word the same in hexadecimal);
//                                        answers 0 to everything
//   new TkExchangeSource NAME PARENT     a 10 × 10 window that offers what `offer` gives it
//   offer NAME selection|drag bytes HEX  the owner offers a block of those bytes (two hexadecimal
//                                        digits each, "-" for an empty block) as
//                                        "application/x-color"
//   offer NAME selection|drag text T     the owner offers the text (UTF-8, "\s" a space, "\0" a
//                                        zero unit) as plain text ("text/plain" for a drag, the
//                                        in-process text type for the selection)
//   dragover NAME TARGET X Y             NAME drags its offer over (X, Y) of TARGET
//   dragend NAME drop|cancel             NAME's drag ends with or without a drop
#include "tests/toolkit/tk_classes.h"
#include "tests/toolkit/tk_json.h"
#include "tests/toolkit/tk_script.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXFrame.h"
#include "toolkit/FXRootWindow.h"
#include "toolkit/fxutils.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

std::string run_send(TkScript& script, const TkArgs& args) {
    FXObject* object = nullptr;
    if (std::string error = script.lookup(args, 0, object); !error.empty()) return error;
    if (args.size() != 3 && args.size() != 4) return "wrong arguments";
    FXuint type = 0;
    while (type < 256 && tk_message_name(type) != args[1]) ++type;
    if (type == 256) return "not a message type: " + args[1];
    FXint id = 0, value = 0;
    if (!tk_parse_int(args[2], id)) return "not a number: " + args[2];
    const bool byPointer = args.size() == 4 && !args[3].empty() && args[3][0] == '&';
    if (args.size() == 4 && !tk_parse_int(byPointer ? args[3].substr(1) : args[3], value))
        return "not a number: " + args[3];
    void* data = byPointer ? static_cast<void*>(&value) : reinterpret_cast<void*>(intptr_t(value));
    const long answer = object->handle(nullptr, FXSEL(type, FXuint(id)), data);
    if (byPointer)
        script.print("{\"name\":" + tk_json_string(args[0]) + ",\"answer\":" + std::to_string(answer) +
                     ",\"value\":" + std::to_string(value) + "}");
    return {};
}

class WordTarget : public FXObject {
public:
    explicit WordTarget(TkScript& script) : script_(script) {}

    long handle(FXObject* sender, FXSelector sel, void* data) override {
        const FXuint type = FXSELTYPE(sel);
        if (type != SEL_CHANGED && type != SEL_COMMAND && type != SEL_CLICKED && type != SEL_DOUBLECLICKED &&
            type != SEL_TRIPLECLICKED)
            return 0;
        const FXuint word = FXuint(reinterpret_cast<uintptr_t>(data));
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%08x", word);
        const std::string from = sender ? script_.nameOf(sender) : std::string();
        script_.print("{\"target\":" + tk_json_string(script_.nameOf(this)) +
                      ",\"sender\":" + (from.empty() ? std::string("null") : tk_json_string(from)) +
                      ",\"type\":\"" + tk_message_name(type) + "\",\"id\":" + std::to_string(FXSELID(sel)) +
                      ",\"value\":" + std::to_string(FXint(word)) + ",\"word\":\"" + hex + "\"}");
        return 0;
    }

private:
    TkScript& script_;
};

std::string run_wordtarget(TkScript& script, const TkArgs& args) {
    if (args.size() != 1) return "wrong arguments";
    auto* target = new WordTarget(script);
    std::string error = script.add(args[0], target);
    if (!error.empty()) delete target;
    return error;
}

// ------------------------------------------------------------------------------------ exchange

// A window that owns the selection or drags, offering one block or text that the script chose.
class TkExchangeSource : public FXFrame {
    FXDECLARE(TkExchangeSource)
public:
    TkExchangeSource(FXComposite* p) : FXFrame(p, 0, 0, 0, 10, 10) {}

    void offer(FXDNDOrigin origin, bool bytes, std::vector<FXuchar> block, FXWString text) {
        origin_ = origin;
        bytes_ = bytes;
        block_ = std::move(block);
        text_ = std::move(text);
    }
    FXDragType offeredType() {
        if (bytes_) return getApp()->registerDragType(dragTypeColor);
        return origin_ == FROM_DRAGNDROP ? getApp()->registerDragType(dragTypeText) : stringType;
    }
    long onRequest(FXObject*, FXSelector sel, void* ptr) {
        const FXDNDOrigin origin = FXSELTYPE(sel) == SEL_DND_REQUEST ? FROM_DRAGNDROP : FROM_SELECTION;
        if (static_cast<const FXEvent*>(ptr)->target != offeredType()) return 0;
        if (!bytes_) return setDNDData(origin, offeredType(), text_);
        FXuchar* data = nullptr;
        if (!fxmalloc(&data, block_.size() + 1)) return 0;
        std::copy(block_.begin(), block_.end(), data);
        return setDNDData(origin, offeredType(), data, FXuint(block_.size()));
    }

private:
    TkExchangeSource() = default;
    FXDNDOrigin origin_ = FROM_SELECTION;
    bool bytes_ = false;
    std::vector<FXuchar> block_;
    FXWString text_;
};

FXDEFMAP(TkExchangeSource) TkExchangeSourceMap[] = {
    FXMAPFUNC(SEL_SELECTION_REQUEST, 0, TkExchangeSource::onRequest),
    FXMAPFUNC(SEL_DND_REQUEST, 0, TkExchangeSource::onRequest),
};
FXIMPLEMENT(TkExchangeSource, FXFrame, TkExchangeSourceMap, ARRAYNUMBER(TkExchangeSourceMap))

FXWindow* make_exchange_source(TkNew& n) {
    FXComposite* parent = n.composite();
    if (!parent) return nullptr;
    return new TkExchangeSource(parent);
}
const TkWindowClass exchange_source_class{"TkExchangeSource", make_exchange_source};

bool parse_hex(const std::string& text, std::vector<FXuchar>& out) {
    if (text == "-") return true;
    if (text.size() % 2) return false;
    for (size_t i = 0; i < text.size(); i += 2) {
        unsigned v = 0;
        if (std::sscanf(text.substr(i, 2).c_str(), "%2x", &v) != 1) return false;
        out.push_back(FXuchar(v));
    }
    return true;
}

// "\s" a space, "\0" a zero unit, "\\" a backslash.
FXWString unescaped(const std::string& text) {
    FXWString out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char c = text[++i];
            if (c == 's') out.append(UChar(' '));
            else if (c == '0') out.append(UChar(0));
            else out.append(UChar(c));
            continue;
        }
        // Multi-byte UTF-8 sequences are copied whole.
        size_t end = i + 1;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
        out.append(FXWString(text.substr(i, end - i).c_str(), "UTF-8"));
        i = end - 1;
    }
    return out;
}

std::string run_offer(TkScript& script, const TkArgs& args) {
    TkExchangeSource* source = nullptr;
    if (std::string error = script.lookup(args, 0, source); !error.empty()) return error;
    if (args.size() != 4) return "wrong arguments";
    if (!source->isCreated()) return args[0] + " is not created";
    FXDNDOrigin origin;
    if (args[1] == "selection") origin = FROM_SELECTION;
    else if (args[1] == "drag") origin = FROM_DRAGNDROP;
    else return "selection or drag";
    std::vector<FXuchar> block;
    if (args[2] == "bytes") {
        if (!parse_hex(args[3], block)) return "not hexadecimal bytes: " + args[3];
    } else if (args[2] != "text") {
        return "bytes or text";
    }
    source->offer(origin, args[2] == "bytes", std::move(block), unescaped(args[3]));
    if (origin == FROM_SELECTION) {
        const FXDragType type = source->offeredType();
        if (!source->acquireSelection(&type, 1)) return "the selection was not taken";
    }
    return {};
}

std::string run_dragover(TkScript& script, const TkArgs& args) {
    TkExchangeSource* source = nullptr;
    FXWindow* over = nullptr;
    if (std::string error = script.lookup(args, 0, source); !error.empty()) return error;
    if (std::string error = script.lookup(args, 1, over); !error.empty()) return error;
    if (args.size() != 4) return "wrong arguments";
    FXint x = 0, y = 0;
    if (!tk_parse_int(args[2], x) || !tk_parse_int(args[3], y)) return "not a number";
    if (!source->isDragging()) {
        const FXDragType type = source->offeredType();
        if (!source->beginDrag(&type, 1)) return "the drag did not begin";
    }
    FXint rx = 0, ry = 0;
    over->translateCoordinatesTo(rx, ry, script.app().getRootWindow(), x, y);
    source->handleDrag(rx, ry, DRAG_COPY);
    return {};
}

std::string run_dragend(TkScript& script, const TkArgs& args) {
    TkExchangeSource* source = nullptr;
    if (std::string error = script.lookup(args, 0, source); !error.empty()) return error;
    if (args.size() != 2 || (args[1] != "drop" && args[1] != "cancel")) return "drop or cancel";
    source->endDrag(args[1] == "drop");
    return {};
}

const TkScriptRegistration send_command{"send", "NAME SEL_TYPE ID [VALUE|&VALUE]", run_send};
const TkScriptRegistration wordtarget_command{"wordtarget", "NAME", run_wordtarget};
const TkScriptRegistration offer_command{"offer", "NAME selection|drag bytes|text DATA", run_offer};
const TkScriptRegistration dragover_command{"dragover", "NAME TARGET X Y", run_dragover};
const TkScriptRegistration dragend_command{"dragend", "NAME drop|cancel", run_dragend};

} // namespace
