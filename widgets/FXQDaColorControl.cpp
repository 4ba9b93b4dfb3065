/*
 * Pairs a caption with a colour well for one colour index; a colour picked in the well comes back
 * to the control as a command and goes on to FXQDaBrowser's static colour setting.
 */
#include "widgets/FXQDaColorControl.h"

#include "toolkit/FXColorWell.h"
#include "toolkit/FXLabel.h"
#include "widgets/FXQDaBrowser.h"
#include "widgets/fxqtext.h"

#include <cstdint>

FXDEFMAP(FXQDaColorControl)
FXQDaColorControlMap[] = {
    FXMAPFUNC(SEL_COMMAND, FXQDaColorControl::ID_COLORWELL, FXQDaColorControl::onCmdColorWell),
};

FXIMPLEMENT(FXQDaColorControl, FXHorizontalFrame, FXQDaColorControlMap, ARRAYNUMBER(FXQDaColorControlMap))

static_assert(FXQDaColorControl::ID_COLORWELL == 56, "the well's message id");

namespace {

constexpr FXuint CAPTION_OPTIONS = 0x8424;
constexpr FXuint WELL_OPTIONS = 0x20;

FXWString caption_for(FXint index) {
    switch (index) {
    case 0: return fxqtext(795);
    case 1: return fxqtext(794);
    case 2: return fxqtext(796);
    // Grey: an area held whole, which is chosen only with its disk.
    case 3: return fxqtext(2093);
    // An index outside 0 to 3 gets an empty caption, but the constructor still builds its well and
    // asks FXQDaBrowser for that index's colour.
    default: return FXWString();
    }
}

} // namespace

FXQDaColorControl::FXQDaColorControl(FXComposite* p, FXQDaBrowser* doc, FXint index, FXuint opts)
    : FXHorizontalFrame(p, opts, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4), document(doc), colorIndex(index) {
    caption = new FXLabel(this, caption_for(index), nullptr, CAPTION_OPTIONS, 0, 0, 0, 0, 2, 2, 2, 2);
    well = new FXColorWell(this, FXQDaBrowser::getColor(index), this, ID_COLORWELL, WELL_OPTIONS, 0, 0, 0, 0, 2, 2, 2,
                           2);
}

long FXQDaColorControl::onCmdColorWell(FXObject*, FXSelector, void* ptr) {
    // The message's pointer argument holds the colour value itself, not an address, so it is
    // converted to an integer and must not be dereferenced.
    FXQDaBrowser::setColor(colorIndex, FXColor(reinterpret_cast<std::uintptr_t>(ptr)));
    return 1;
}
