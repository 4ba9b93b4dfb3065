// The colour selector's message map: each control changes the model and tells the target; the
// update pass shows the model in every control.
#include "toolkit/FXColorSelector.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXColorBar.h"
#include "toolkit/FXColorWell.h"
#include "toolkit/FXColorWheel.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXRegistry.h"
#include "toolkit/FXRootWindow.h"
#include "toolkit/FXSlider.h"
#include "toolkit/FXTextField.h"
#include "toolkit/fxcolormodel.h"
#include "toolkit/fxcolornames.h"

#include <cstdint>

using CS = FXColorSelector;

// The ranges rest on the enum order in the header: each handler subtracts the first id of its
// range to get a channel index, so ids within a range must stay contiguous and in channel order.
// Sliders, wheel and bar send SEL_CHANGED and SEL_COMMAND to one handler, which passes the type
// on. Text fields are mapped for SEL_COMMAND and SEL_UPDATE only, so the model takes no half-typed
// number.
FXDEFMAP(FXColorSelector) FXColorSelectorMap[] = {
    FXMAPFUNC(SEL_COMMAND, CS::ID_CURRENT_WELL, CS::onCmdWell),
    FXMAPFUNC(SEL_CHANGED, CS::ID_CURRENT_WELL, CS::onChgWell),
    FXMAPFUNCS(SEL_COMMAND, CS::ID_SWATCH_FIRST, CS::ID_SWATCH_LAST, CS::onCmdSwatch),
    FXMAPFUNCS(SEL_CHANGED, CS::ID_SWATCH_FIRST, CS::ID_SWATCH_LAST, CS::onChgSwatch),
    FXMAPFUNCS(SEL_COMMAND, CS::ID_RED_SLIDER, CS::ID_BLUE_SLIDER, CS::onCmdRGBSlider),
    FXMAPFUNCS(SEL_CHANGED, CS::ID_RED_SLIDER, CS::ID_BLUE_SLIDER, CS::onCmdRGBSlider),
    FXMAPFUNCS(SEL_UPDATE, CS::ID_RED_SLIDER, CS::ID_BLUE_SLIDER, CS::onUpdRGBSlider),
    FXMAPFUNCS(SEL_COMMAND, CS::ID_RED_FIELD, CS::ID_BLUE_FIELD, CS::onCmdRGBText),
    FXMAPFUNCS(SEL_UPDATE, CS::ID_RED_FIELD, CS::ID_BLUE_FIELD, CS::onUpdRGBText),
    FXMAPFUNCS(SEL_COMMAND, CS::ID_HUE_SLIDER, CS::ID_VALUE_SLIDER, CS::onCmdHSVSlider),
    FXMAPFUNCS(SEL_CHANGED, CS::ID_HUE_SLIDER, CS::ID_VALUE_SLIDER, CS::onCmdHSVSlider),
    FXMAPFUNCS(SEL_UPDATE, CS::ID_HUE_SLIDER, CS::ID_VALUE_SLIDER, CS::onUpdHSVSlider),
    FXMAPFUNCS(SEL_COMMAND, CS::ID_HUE_FIELD, CS::ID_VALUE_FIELD, CS::onCmdHSVText),
    FXMAPFUNCS(SEL_UPDATE, CS::ID_HUE_FIELD, CS::ID_VALUE_FIELD, CS::onUpdHSVText),
    FXMAPFUNCS(SEL_COMMAND, CS::ID_CYAN_SLIDER, CS::ID_YELLOW_SLIDER, CS::onCmdCMYSlider),
    FXMAPFUNCS(SEL_CHANGED, CS::ID_CYAN_SLIDER, CS::ID_YELLOW_SLIDER, CS::onCmdCMYSlider),
    FXMAPFUNCS(SEL_UPDATE, CS::ID_CYAN_SLIDER, CS::ID_YELLOW_SLIDER, CS::onUpdCMYSlider),
    FXMAPFUNCS(SEL_COMMAND, CS::ID_CYAN_FIELD, CS::ID_YELLOW_FIELD, CS::onCmdCMYText),
    FXMAPFUNCS(SEL_UPDATE, CS::ID_CYAN_FIELD, CS::ID_YELLOW_FIELD, CS::onUpdCMYText),
    FXMAPFUNC(SEL_COMMAND, CS::ID_OPACITY_SLIDER, CS::onCmdAlphaSlider),
    FXMAPFUNC(SEL_CHANGED, CS::ID_OPACITY_SLIDER, CS::onCmdAlphaSlider),
    FXMAPFUNC(SEL_UPDATE, CS::ID_OPACITY_SLIDER, CS::onUpdAlphaSlider),
    FXMAPFUNC(SEL_COMMAND, CS::ID_OPACITY_FIELD, CS::onCmdAlphaText),
    FXMAPFUNC(SEL_UPDATE, CS::ID_OPACITY_FIELD, CS::onUpdAlphaText),
    FXMAPFUNC(SEL_UPDATE, CS::ID_OPACITY_LABEL, CS::onUpdAlphaLabel),
    FXMAPFUNC(SEL_COMMAND, CS::ID_HS_WHEEL, CS::onCmdWheel),
    FXMAPFUNC(SEL_CHANGED, CS::ID_HS_WHEEL, CS::onCmdWheel),
    FXMAPFUNC(SEL_UPDATE, CS::ID_HS_WHEEL, CS::onUpdWheel),
    FXMAPFUNC(SEL_COMMAND, CS::ID_HSV_BAR, CS::onCmdBar),
    FXMAPFUNC(SEL_CHANGED, CS::ID_HSV_BAR, CS::onCmdBar),
    FXMAPFUNC(SEL_UPDATE, CS::ID_HSV_BAR, CS::onUpdBar),
    FXMAPFUNC(SEL_COMMAND, CS::ID_NAME_LIST, CS::onCmdList),
    FXMAPFUNC(SEL_COMMAND, CS::ID_PANE_BOOK, CS::onCmdPaneBook),
    FXMAPFUNC(SEL_COMMAND, CS::ID_SCREEN_PICK, CS::onCmdPick),
    FXMAPFUNC(SEL_COMMAND, FXWindow::ID_SETVALUE, CS::onCmdSetValue),
    FXMAPFUNC(SEL_CHANGED, CS::ID_NOTIFY_TARGET, CS::onChgNotifyTarget),
    FXMAPFUNC(SEL_COMMAND, CS::ID_NOTIFY_TARGET, CS::onCmdNotifyTarget),
};
FXIMPLEMENT(FXColorSelector, FXPacker, FXColorSelectorMap, ARRAYNUMBER(FXColorSelectorMap))

namespace {

// The colour word travels in the pointer value itself and is not an address, so it must not be
// dereferenced; a null pointer reads as colour 0.
FXColor as_color(const void* ptr) {
    return FXColor(reinterpret_cast<uintptr_t>(ptr));
}

FXWString one_decimal(FXdouble v) {
    return FXWStringVal(v, 1, 0);
}

// Field and slider scales of the hue, saturation and value pane.
constexpr FXfloat hsv_slider_to_model[3] = {1.0f, 0.001f, 0.001f};
// The slider of saturation or value counts in thousandths while its field counts in percent: a
// saturation of 0.25 stands at 250 on the slider and reads 25.0 in the field. Hue is in degrees
// throughout. Each pair of tables must stay reciprocal, or a control would drift from what was set
// in it.
constexpr FXfloat hsv_model_to_slider[3] = {1.0f, 1000.0f, 1000.0f};
constexpr FXfloat hsv_field_to_model[3] = {1.0f, 0.01f, 0.01f};
constexpr FXfloat hsv_model_to_field[3] = {1.0f, 100.0f, 100.0f};
// The largest number each field of that pane takes: degrees, then percent.
constexpr FXdouble hsv_field_top[3] = {360.0, 100.0, 100.0};

// A byte-scaled field's number (0..255) from its text; the current value when it reads as NaN.
FXdouble byte_field(FXTextField* field, FXdouble current) {
    // `current` has to be in field units (0..255), not the model's 0..1, because it comes back in
    // place of the typed number.
    return fxclampfield(FXDoubleVal(field->getText()), 255.0, current);
}

} // namespace

// ---------------------------------------------------------------------------------- current well

long FXColorSelector::onCmdWell(FXObject*, FXSelector, void*) {
    // The data is not read: the model is expected to hold the colour already from onChgWell, so
    // this step only reports that the change is complete.
    notifyChange(SEL_COMMAND);
    return 1;
}

long FXColorSelector::onChgWell(FXObject*, FXSelector, void* ptr) {
    FXColor clr = as_color(ptr);
    if (isOpaqueOnly()) clr |= 0xFF000000u;
    // The well is the source of this colour, so the models are set from it and no refreshWell()
    // follows.
    takeColor(clr);
    return 1;
}

// ---------------------------------------------------------------------------------- custom wells

long FXColorSelector::onCmdSwatch(FXObject*, FXSelector, void* ptr) {
    FXColor clr = as_color(ptr);
    if (isOpaqueOnly()) clr |= 0xFF000000u;
    // setRGBA() does nothing when the colour is already shown, and sends no message in either
    // case. The notification is therefore separate, and choosing a custom well of the current
    // colour still reaches the target.
    setRGBA(clr);
    notifyChange(SEL_COMMAND);
    return 1;
}

long FXColorSelector::onChgSwatch(FXObject*, FXSelector sel, void* ptr) {
    // The offset from the first id picks the settings key: the third well has offset 2 and is
    // stored under "wellc". Editing a custom well leaves the current colour alone.
    const FXint i = FXSELID(sel) - ID_SWATCH_FIRST;
    if (FXRegistry* registry = getApp()->getRegistry())
        registry->writeColorEntry(FXWString(settingsSection), FXWString(swatchKeys[i]), as_color(ptr));
    return 1;
}

// ------------------------------------------------------------------------------ red, green, blue

long FXColorSelector::onCmdRGBSlider(FXObject*, FXSelector sel, void*) {
    const FXint i = FXSELID(sel) - ID_RED_SLIDER;
    // The slider's 128 becomes about 0.502. At 255 the product is a little above 1 in double
    // precision, but the conversion to FXfloat rounds it to exactly 1, so no clamp is needed here.
    rgba[i] = FXfloat(rgbaSliders[i]->getValue() * FXdouble(FXCHANNEL_PER_BYTE));
    rgbToHsv();
    refreshWell();
    // Passing on the incoming type keeps a drag (SEL_CHANGED) apart from its end (SEL_COMMAND) for
    // the target. It comes last because the notification sends the colour held by the model at
    // that moment.
    notifyChange(FXSELTYPE(sel));
    return 1;
}

long FXColorSelector::onUpdRGBSlider(FXObject*, FXSelector sel, void*) {
    const FXint i = FXSELID(sel) - ID_RED_SLIDER;
    rgbaSliders[i]->setValue(fxchannelstep(rgba[i], 255.0));
    return 1;
}

long FXColorSelector::onCmdRGBText(FXObject*, FXSelector sel, void*) {
    const FXint i = FXSELID(sel) - ID_RED_FIELD;
    // A typed 300 is held to 255 and gives 1.0, and a negative number gives 0. For not-a-number
    // the present channel, scaled up to field units, goes back through the same conversion and
    // stays as it was.
    rgba[i] = FXfloat(byte_field(rgbaFields[i], rgba[i] * 255.0) * FXCHANNEL_PER_BYTE);
    rgbToHsv();
    refreshWell();
    notifyChange(SEL_COMMAND);
    return 1;
}

long FXColorSelector::onUpdRGBText(FXObject*, FXSelector sel, void*) {
    const FXint i = FXSELID(sel) - ID_RED_FIELD;
    rgbaFields[i]->setText(one_decimal(rgba[i] * 255.0));
    return 1;
}

// ------------------------------------------------------------------------ hue, saturation, value

long FXColorSelector::onCmdHSVSlider(FXObject*, FXSelector sel, void*) {
    const FXint i = FXSELID(sel) - ID_HUE_SLIDER;
    // The edited channel is written to `hsva` and only `rgba` is derived from it. Recomputing
    // `hsva` from `rgba` here would lose the hue of a grey, since equal red, green and blue carry
    // none.
    hsva[i] = FXfloat(hsvaSliders[i]->getValue() * FXdouble(hsv_slider_to_model[i]));
    hsvToRgb();
    // The well shows the colour of `rgba`, so this has to follow hsvToRgb().
    refreshWell();
    notifyChange(FXSELTYPE(sel));
    return 1;
}

long FXColorSelector::onUpdHSVSlider(FXObject*, FXSelector sel, void*) {
    const FXint i = FXSELID(sel) - ID_HUE_SLIDER;
    hsvaSliders[i]->setValue(fxchannelstep(hsva[i], hsv_model_to_slider[i]));
    return 1;
}

long FXColorSelector::onCmdHSVText(FXObject*, FXSelector sel, void*) {
    const FXint i = FXSELID(sel) - ID_HUE_FIELD;
    // Scaled to field units first, so that not-a-number text yields a value which the conversion
    // below turns back into the same channel. With saturation at 0.25 this is 25; a typed 150 is
    // held to 100 and stored as 1.0.
    const FXdouble current = hsva[i] * FXdouble(hsv_model_to_field[i]);
    const FXdouble number = fxclampfield(FXDoubleVal(hsvaFields[i]->getText()), hsv_field_top[i], current);
    hsva[i] = FXfloat(number * hsv_field_to_model[i]);
    hsvToRgb();
    refreshWell();
    notifyChange(SEL_COMMAND);
    return 1;
}

long FXColorSelector::onUpdHSVText(FXObject*, FXSelector sel, void*) {
    const FXint i = FXSELID(sel) - ID_HUE_FIELD;
    hsvaFields[i]->setText(one_decimal(hsva[i] * FXdouble(hsv_model_to_field[i])));
    return 1;
}

// ------------------------------------------------------------------------ cyan, magenta, yellow

long FXColorSelector::onCmdCMYSlider(FXObject*, FXSelector sel, void*) {
    // Cyan, magenta and yellow have no storage of their own: they are the complements of red,
    // green and blue, at the same index in `rgba`. Cyan at 255 means red 0.
    const FXint i = FXSELID(sel) - ID_CYAN_SLIDER;
    // 255 x the single-precision 1/255 is a little above 1: keep the channel in range.
    rgba[i] = fxclamplevel(FXfloat(1.0 - cmyaSliders[i]->getValue() * FXdouble(FXCHANNEL_PER_BYTE)), 1.0f);
    rgbToHsv();
    // Alpha is stored in both models and they must agree; this edit leaves `rgba[3]` alone and
    // copies it across.
    hsva[3] = rgba[3];
    refreshWell();
    notifyChange(FXSELTYPE(sel));
    return 1;
}

long FXColorSelector::onUpdCMYSlider(FXObject*, FXSelector sel, void*) {
    const FXint i = FXSELID(sel) - ID_CYAN_SLIDER;
    // The complement is taken before scaling, mirroring onCmdCMYSlider: red at 0.2 shows as cyan
    // 204.
    cmyaSliders[i]->setValue(fxchannelstep(1.0 - FXdouble(rgba[i]), 255.0));
    return 1;
}

long FXColorSelector::onCmdCMYText(FXObject*, FXSelector sel, void*) {
    const FXint i = FXSELID(sel) - ID_CYAN_FIELD;
    // The fallback is the complement too, in field units: red at 0.2 gives 204, which the next
    // line turns back into 0.2.
    const FXdouble number = byte_field(cmyaFields[i], 255.0 - 255.0 * rgba[i]);
    rgba[i] = fxclamplevel(FXfloat(1.0 - number * FXCHANNEL_PER_BYTE), 1.0f);
    rgbToHsv();
    hsva[3] = rgba[3];
    refreshWell();
    notifyChange(SEL_COMMAND);
    return 1;
}

long FXColorSelector::onUpdCMYText(FXObject*, FXSelector sel, void*) {
    const FXint i = FXSELID(sel) - ID_CYAN_FIELD;
    cmyaFields[i]->setText(one_decimal(255.0 - 255.0 * rgba[i]));
    return 1;
}

// ------------------------------------------------------------------------------------------ alpha
// Three panes share the alpha ids, so the sending control is asked for its value.

long FXColorSelector::onCmdAlphaSlider(FXObject* sender, FXSelector sel, void*) {
    FXint value = 0;
    if (sender) sender->handle(this, FXSEL(SEL_COMMAND, FXWindow::ID_GETINTVALUE), &value);
    // An integer cannot be not-a-number, so the third argument plays no part here and the call
    // only limits the range. setAlpha() then writes both models.
    setAlpha(fxclampfield(value, 255.0, rgba[3] * 255.0) * FXCHANNEL_PER_BYTE);
    refreshWell();
    notifyChange(FXSELTYPE(sel));
    return 1;
}

long FXColorSelector::onUpdAlphaSlider(FXObject* sender, FXSelector, void*) {
    FXint value = fxchannelstep(rgba[3], 255.0);
    // The control gets the address of a local, so it must read the number during the call.
    showAlphaControl(sender, FXWindow::ID_SETINTVALUE, &value);
    return 1;
}

long FXColorSelector::onCmdAlphaText(FXObject* sender, FXSelector, void*) {
    FXdouble number = 0.0;
    // The value is fetched as a real number, so a fraction such as 127.5 survives, and
    // not-a-number falls back to the present alpha below.
    if (sender) sender->handle(this, FXSEL(SEL_COMMAND, FXWindow::ID_GETREALVALUE), &number);
    setAlpha(fxclampfield(number, 255.0, rgba[3] * 255.0) * FXALPHA_PER_FIELD_UNIT);
    refreshWell();
    notifyChange(SEL_COMMAND);
    return 1;
}

long FXColorSelector::onUpdAlphaText(FXObject* sender, FXSelector, void*) {
    // The alpha fields are set by string rather than by number, which gives them the same
    // one-decimal form as the other fields.
    FXWString text = one_decimal(rgba[3] * 255.0);
    showAlphaControl(sender, FXWindow::ID_SETSTRINGVALUE, &text);
    return 1;
}

// `setter` and `value` must match, as the void pointer hides any mismatch: ID_SETINTVALUE goes
// with an FXint, ID_SETSTRINGVALUE with an FXWString. Working on the sender lets one handler serve
// the alpha control of each pane.
void FXColorSelector::showAlphaControl(FXObject* sender, FXuint setter, void* value) {
    if (!sender) return;
    if (isOpaqueOnly()) {
        sender->handle(this, FXSEL(SEL_COMMAND, FXWindow::ID_HIDE), nullptr);
        return;
    }
    // The value goes in before the control is shown, so one that was hidden reappears with the
    // present alpha. Sending ID_SHOW on every pass is what brings it back once opaque-only is
    // switched off.
    sender->handle(this, FXSEL(SEL_COMMAND, setter), value);
    sender->handle(this, FXSEL(SEL_COMMAND, FXWindow::ID_SHOW), nullptr);
}

long FXColorSelector::onUpdAlphaLabel(FXObject* sender, FXSelector, void*) {
    if (sender)
        sender->handle(this, FXSEL(SEL_COMMAND, isOpaqueOnly() ? FXWindow::ID_HIDE : FXWindow::ID_SHOW), nullptr);
    return 1;
}

// ------------------------------------------------------------------------------ wheel, bar, list

long FXColorSelector::onCmdWheel(FXObject*, FXSelector sel, void*) {
    // The wheel covers hue and saturation only; `hsva[2]` keeps its value, so moving on the wheel
    // does not change the brightness.
    hsva[0] = hsWheel->getHue();
    hsva[1] = hsWheel->getSat();
    hsvToRgb();
    refreshWell();
    notifyChange(FXSELTYPE(sel));
    return 1;
}

long FXColorSelector::onUpdWheel(FXObject*, FXSelector, void*) {
    hsWheel->setHue(hsva[0]);
    hsWheel->setSat(hsva[1]);
    return 1;
}

long FXColorSelector::onCmdBar(FXObject*, FXSelector sel, void*) {
    // All three are read back, so the hue and saturation the bar was given by onUpdBar replace
    // those of the model along with the new value.
    hsva[0] = hsvBar->getHue();
    hsva[1] = hsvBar->getSat();
    hsva[2] = hsvBar->getVal();
    hsvToRgb();
    refreshWell();
    notifyChange(FXSELTYPE(sel));
    return 1;
}

long FXColorSelector::onUpdBar(FXObject*, FXSelector, void*) {
    hsvBar->setHue(hsva[0]);
    hsvBar->setSat(hsva[1]);
    hsvBar->setVal(hsva[2]);
    return 1;
}

long FXColorSelector::onCmdList(FXObject*, FXSelector, void* ptr) {
    const intptr_t index = reinterpret_cast<intptr_t>(ptr);
    // The data is the item's position, used directly as an index into the colour table, so the
    // list must hold the names in table order. A position outside the table changes nothing and is
    // still reported as handled.
    if (index < 0 || index >= colorNameCount) return 1;
    FXColor clr = colorNameTable[index].color;
    if (isOpaqueOnly()) clr |= 0xFF000000u;
    takeColor(clr);
    refreshWell();
    notifyChange(SEL_COMMAND);
    return 1;
}

long FXColorSelector::onCmdPaneBook(FXObject*, FXSelector, void* ptr) {
    // The pane is stored at each switch, and create() takes it from the settings again. Without a
    // registry the choice is simply not kept.
    if (FXRegistry* registry = getApp()->getRegistry())
        registry->writeIntEntry(FXWString(settingsSection), FXWString(paneKey),
                                FXint(reinterpret_cast<intptr_t>(ptr)));
    return 1;
}

// ----------------------------------------------------------------------------- screen, value, target

long FXColorSelector::onCmdPick(FXObject*, FXSelector, void* ptr) {
    // The data points to two shorts, x then y, in root window coordinates. Null leaves the colour
    // unchanged and sends nothing.
    const FXshort* xy = static_cast<const FXshort*>(ptr);
    if (!xy) return 1;
    FXColor clr = 0;
    {
        // The screen as the user sees it, whichever window shows there.
        FXDCWindow dc(getApp()->getRootWindow());
        // Reading through the root window must include its child windows, otherwise the pixels of
        // the windows lying on it would be left out.
        dc.clipChildren(FALSE);
        clr = dc.readPixel(xy[0], xy[1]);
    }
    // The screen holds no alpha: what the user points at is what they see, an opaque colour.
    setRGBA(clr | 0xFF000000u);
    // By now the block above has ended and released its drawing context, so the target's handler
    // does not run while the root window is being drawn on or read.
    notifyChange(SEL_COMMAND);
    return 1;
}

long FXColorSelector::onCmdSetValue(FXObject*, FXSelector, void* ptr) {
    // A value set from outside is not announced, so a target that answers a notification by
    // setting the value does not start a loop.
    setRGBA(as_color(ptr));
    return 1;
}

long FXColorSelector::onChgNotifyTarget(FXObject*, FXSelector, void*) {
    // notifyChange() arrives here through the message map, so a subclass can intercept the
    // notification. The colour is taken from the model rather than from the message data, and
    // without a target nothing is sent.
    if (target) target->handle(this, FXSEL(SEL_CHANGED, message), reinterpret_cast<void*>(uintptr_t(getRGBA())));
    return 1;
}

long FXColorSelector::onCmdNotifyTarget(FXObject*, FXSelector, void*) {
    if (target) target->handle(this, FXSEL(SEL_COMMAND, message), reinterpret_cast<void*>(uintptr_t(getRGBA())));
    return 1;
}
