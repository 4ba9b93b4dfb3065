/*
 * Builds a colour panel from a wheel, sliders, a name list, swatches and a screen picker, and
 * keeps one colour behind them all. That colour is held as floats in rgba and hsva, and as a
 * packed word in currentWell, which is what getRGBA and notifyChange read. A new word goes through
 * takeColor into both float sets; an edit of the floats needs the other set converted and then
 * refreshWell. Construction builds the children first, and create later loads the saved swatches
 * and pane from the registry.
 */
#include "toolkit/FXColorSelector.h"

#include "files/catalogue.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXButton.h"
#include "toolkit/FXColorBar.h"
#include "toolkit/FXColorWell.h"
#include "toolkit/FXColorWheel.h"
#include "toolkit/FXHorizontalFrame.h"
#include "toolkit/FXIcon.h"
#include "toolkit/FXLabel.h"
#include "toolkit/FXList.h"
#include "toolkit/FXMatrix.h"
#include "toolkit/FXPicker.h"
#include "toolkit/FXRegistry.h"
#include "toolkit/FXSeparator.h"
#include "toolkit/FXSlider.h"
#include "toolkit/FXStream.h"
#include "toolkit/FXTabBar.h"
#include "toolkit/FXTextField.h"
#include "toolkit/FXVerticalFrame.h"
#include "toolkit/fxcolormodel.h"
#include "toolkit/fxcolornames.h"
#include "toolkit/fxutils.h"

#include "toolkit_color_pictures.h"

// Ids 56 to 79 are 24 values, one per swatch, so ID_SWATCH_FIRST + i in buildChildren runs exactly
// to ID_SWATCH_LAST.
static_assert(FXColorSelector::ID_SWATCH_FIRST == 56 && FXColorSelector::ID_SWATCH_LAST == 79);
static_assert(FXColorSelector::ID_RED_SLIDER == 81 && FXColorSelector::ID_HS_WHEEL == 99);
static_assert(FXColorSelector::ID_SCREEN_PICK == 108);

FXLOADABLE(FXColorSelector)

const char* const FXColorSelector::swatchKeys[SWATCH_COUNT] = {
    "wella", "wellb", "wellc", "welld", "welle", "wellf", "wellg", "wellh", "welli", "wellj", "wellk", "welll",
    "wellm", "welln", "wello", "wellp", "wellq", "wellr", "wells", "wellt", "wellu", "wellv", "wellw", "wellx",
};
// The section, the swatch keys and the pane key are the names looked up in the registry. Settings
// stored under an old name are no longer found if one is changed here.
const char* const FXColorSelector::settingsSection = "SETTINGS";
const char* const FXColorSelector::paneKey = "activecolorpane";

namespace {

// Catalogue texts of the panel.
enum : int {
    kCancelText = 80,
    kAcceptText = 106,
    kAlphaText = 167,
    kBlueText = 168,
    kNamesTabText = 169,
    kCmyTabText = 170,
    kCyanText = 171,
    kGreenText = 172,
    kHsvTabText = 173,
    kWheelTabText = 1489,
    kHueText = 174,
    kMagentaText = 175,
    kRedText = 176,
    kRgbTabText = 177,
    kSaturationText = 178,
    kValueText = 179,
    kYellowText = 180,
};

// n indexes message_texts without a range check, so pass only the constants above.
FXWString catalogue_text(int n) {
    return FXWString(reinterpret_cast<const UChar*>(message_texts[n]));
}

// The position ties a default to its key in swatchKeys: entry 2, red, belongs to "wellc". Colours
// may repeat, as blue does at 4 and 5.
constexpr FXColor swatch_defaults[FXColorSelector::SWATCH_COUNT] = {
    FXRGB(255, 255, 255), FXRGB(0, 0, 0),     FXRGB(255, 0, 0),     FXRGB(0, 255, 0),     FXRGB(0, 0, 255),
    FXRGB(0, 0, 255),     FXRGB(255, 255, 0), FXRGB(0, 255, 255),   FXRGB(255, 0, 255),   FXRGB(128, 0, 0),
    FXRGB(0, 128, 0),     FXRGB(0, 0, 128),   FXRGB(128, 128, 0),   FXRGB(128, 0, 128),   FXRGB(0, 128, 128),
    FXRGB(0, 128, 128),   FXRGB(255, 0, 255), FXRGB(128, 0, 0),     FXRGB(0, 128, 0),     FXRGB(0, 0, 128),
    FXRGB(128, 128, 0),   FXRGB(128, 0, 128), FXRGB(0, 128, 128),   FXRGB(0, 128, 128),
};

// The pictures keep their alpha channel.
constexpr FXuint ICON_OPTIONS = 8;
constexpr FXColor ICON_CLEAR = 0xFF000000u;

// Must equal the number of tabs that buildChildren adds: wheel 0, RGB 1, HSV 2, CMY 3, names 4.
// readSettings uses it to reject a stored pane number.
constexpr FXint PANE_COUNT = 5;

} // namespace

FXColor FXColorSelector::defaultSwatch(FXint i) {
    return i >= 0 && i < SWATCH_COUNT ? swatch_defaults[i] : FXRGB(0, 0, 0);
}

FXColorSelector::FXColorSelector(FXComposite* p, FXObject* tgt, FXSelector sel, FXuint opts, FXint x, FXint y, FXint w,
                                 FXint h)
    : FXPacker(p, opts, x, y, w, h, 4, 4, 4, 4, 4, 4) {
    target = tgt;
    message = sel;
    // The order matters: buildChildren sets the pointers that the next two calls use. The well is
    // created white, and refreshWell replaces that with the colour held in rgba.
    buildChildren();
    refreshWell();
    acceptButton->setFocus();
}

// Creation order is layout order. The button row, separator and swatch row each take the bottom of
// the space still left, so they stack upwards, and the main row fills the rest. Icons are made
// before the widgets that show them.
void FXColorSelector::buildChildren() {
    FXApp* app = getApp();
    auto* buttons = new FXHorizontalFrame(this, LAYOUT_SIDE_BOTTOM | LAYOUT_FILL_X | PACK_UNIFORM_WIDTH, 0, 0, 0, 0, 4,
                                          4, 4, 4, 4, 4);
    // Both buttons are aligned right, so the one created first, Cancel, ends up outermost. Neither
    // has a target yet; the owner binds them.
    cancelButton = new FXButton(buttons, catalogue_text(kCancelText), nullptr, nullptr, 0,
                                FRAME_RAISED | FRAME_THICK | LAYOUT_RIGHT, 0, 0, 0, 0, 20, 20, 2, 2);
    acceptButton = new FXButton(buttons, catalogue_text(kAcceptText), nullptr, nullptr, 0,
                                BUTTON_DEFAULT | FRAME_RAISED | FRAME_THICK | LAYOUT_RIGHT, 0, 0, 0, 0, 20, 20, 2, 2);
    new FXHorizontalSeparator(this, SEPARATOR_RIDGE | LAYOUT_SIDE_BOTTOM | LAYOUT_FILL_X, 0, 0, 0, 0, 1, 1, 0, 0);

    pickIcon = app->createIcon(color_pick_png, FXuint(color_pick_png_size), ICON_OPTIONS, ICON_CLEAR);
    wheelTabIcon = app->createIcon(color_wheel_png, FXuint(color_wheel_png_size), ICON_OPTIONS, ICON_CLEAR);
    rgbTabIcon = app->createIcon(color_rgb_png, FXuint(color_rgb_png_size), ICON_OPTIONS, ICON_CLEAR);
    hsvTabIcon = app->createIcon(color_hsv_png, FXuint(color_hsv_png_size), ICON_OPTIONS, ICON_CLEAR);
    cmyTabIcon = app->createIcon(color_cmy_png, FXuint(color_cmy_png_size), ICON_OPTIONS, ICON_CLEAR);
    namesTabIcon = app->createIcon(color_names_png, FXuint(color_names_png_size), ICON_OPTIONS, ICON_CLEAR);

    auto* swatchRow = new FXHorizontalFrame(this, LAYOUT_SIDE_BOTTOM | LAYOUT_FILL_X, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (FXint i = 0; i < SWATCH_COUNT; ++i)
        swatches[i] = new FXColorWell(swatchRow, swatch_defaults[i], this, ID_SWATCH_FIRST + i,
                                      FXuint(COLORWELL_NODIALOG) | LAYOUT_CENTER_X | LAYOUT_CENTER_Y, 0, 0, 0, 0, 0, 0, 0, 0);

    auto* main = new FXHorizontalFrame(this, LAYOUT_FILL, 0, 0, 0, 0, 4, 4, 4, 4, 4, 4);
    auto* side = new FXVerticalFrame(main, LAYOUT_FILL_Y, 0, 0, 0, 0, 0, 0, 10, 0, 0, 2);
    // The text before the tab character is the label, empty here, and the text after it is the
    // tooltip.
    picker = new FXPicker(side, FXWString(u"\tPick color"), pickIcon, this, ID_SCREEN_PICK,
                          FRAME_RAISED | FRAME_THICK | LAYOUT_FIX_WIDTH | LAYOUT_FIX_HEIGHT | LAYOUT_CENTER_X, 0, 0, 56,
                          32, 0, 0, 0, 0);
    currentWell = new FXColorWell(side, FXRGB(255, 255, 255), this, ID_CURRENT_WELL,
                                  FXuint(COLORWELL_NODIALOG) | LAYOUT_FIX_WIDTH | LAYOUT_FILL_Y, 0, 0, 64, 0, 0, 0, 0, 0);
    panes = new FXTabBook(main, this, ID_PANE_BOOK, LAYOUT_FILL, 0, 0, 0, 0, 4, 4, 4, 4);

    const FXuint tabOptions = ICON_BEFORE_TEXT | FRAME_RAISED | FRAME_THICK | TAB_TOP;
    // The wheel's tab has a name of its own: "HSV" is the tab of the hue, saturation and value sliders.
    new FXTabItem(panes, catalogue_text(kWheelTabText), wheelTabIcon, tabOptions, 0, 0, 0, 0, 6, 6, 0, 0);
    auto* wheelPane = new FXHorizontalFrame(panes, FRAME_RAISED | FRAME_THICK | LAYOUT_FILL, 0, 0, 0, 0, 10, 10, 10, 10,
                                            5, 8);
    hsWheel = new FXColorWheel(wheelPane, this, ID_HS_WHEEL, LAYOUT_FIX_WIDTH | LAYOUT_FIX_HEIGHT | LAYOUT_CENTER_Y, 0,
                               0, 104, 104, 1, 1, 1, 1);
    hsvBar = new FXColorBar(wheelPane, this, ID_HSV_BAR,
                            FXuint(BAR_VERTICAL) | LAYOUT_FIX_WIDTH | LAYOUT_FIX_HEIGHT | LAYOUT_CENTER_Y, 0, 0, 30, 104, 1, 1,
                            1, 1);

    // One row describes one slider pane. There are four labels but three ids, because the alpha
    // row uses the same ids in each pane. ranges holds the top slider position: hue stops at 360
    // like the model, while saturation and value use 1000 steps for the model's 0 to 1.
    struct SliderPane {
        FXint tabText;
        FXIcon* icon;
        FXint labels[4];
        FXint fieldIds[3];
        FXint sliderIds[3];
        FXTextField** fields;
        FXSlider** sliders;
        FXint ranges[4];
    };
    const SliderPane sliderPanes[3] = {
        {kRgbTabText, rgbTabIcon, {kRedText, kGreenText, kBlueText, kAlphaText},
         {ID_RED_FIELD, ID_GREEN_FIELD, ID_BLUE_FIELD}, {ID_RED_SLIDER, ID_GREEN_SLIDER, ID_BLUE_SLIDER},
         rgbaFields, rgbaSliders, {255, 255, 255, 255}},
        {kHsvTabText, hsvTabIcon, {kHueText, kSaturationText, kValueText, kAlphaText},
         {ID_HUE_FIELD, ID_SATURATION_FIELD, ID_VALUE_FIELD},
         {ID_HUE_SLIDER, ID_SATURATION_SLIDER, ID_VALUE_SLIDER}, hsvaFields, hsvaSliders, {360, 1000, 1000, 255}},
        {kCmyTabText, cmyTabIcon, {kCyanText, kMagentaText, kYellowText, kAlphaText},
         {ID_CYAN_FIELD, ID_MAGENTA_FIELD, ID_YELLOW_FIELD}, {ID_CYAN_SLIDER, ID_MAGENTA_SLIDER, ID_YELLOW_SLIDER},
         cmyaFields, cmyaSliders, {255, 255, 255, 255}},
    };
    // A tab book pairs each tab item with the child created after it, so tab and matrix must stay
    // adjacent. The order of the rows also fixes the pane numbers kept in the registry.
    for (const SliderPane& s : sliderPanes) {
        new FXTabItem(panes, catalogue_text(s.tabText), s.icon, tabOptions, 0, 0, 0, 0, 6, 6, 0, 0);
        auto* matrix = new FXMatrix(panes, 3, MATRIX_COUNT_COLUMNS | FRAME_RAISED | FRAME_THICK | LAYOUT_FILL, 0, 0, 0,
                                    0, 10, 10, 10, 10, 5, 8);
        buildSliderPane(matrix, s.labels, s.fieldIds, s.sliderIds, s.fields, s.sliders, s.ranges);
    }

    new FXTabItem(panes, catalogue_text(kNamesTabText), namesTabIcon, tabOptions, 0, 0, 0, 0, 6, 6, 0, 0);
    auto* namesPane = new FXHorizontalFrame(panes, FRAME_RAISED | FRAME_THICK | LAYOUT_FILL, 0, 0, 0, 0, 4, 4, 4, 4, 4,
                                            4);
    auto* sunken = new FXHorizontalFrame(namesPane, FRAME_SUNKEN | FRAME_THICK | LAYOUT_FILL, 0, 0, 0, 0, 0, 0, 0, 0, 4,
                                         4);
    nameList = new FXList(sunken, 6, this, ID_NAME_LIST, FXuint(LIST_BROWSESELECT) | LAYOUT_FILL);
    // Items are added in table order, so a list index is also the index for fxcolorname.
    for (FXint i = 0; i < colorNameCount; ++i) nameList->appendItem(fxcolorname(i));
}

// Fills a three-column matrix row by row with label, field and slider, four rows in all. The new
// widgets are stored in the caller's fields and sliders arrays.
void FXColorSelector::buildSliderPane(FXComposite* pane, const FXint labels[4], const FXint fieldIds[3],
                                      const FXint sliderIds[3], FXTextField* fields[4], FXSlider* sliders[4],
                                      const FXint ranges[4]) {
    for (FXint i = 0; i < 4; ++i) {
        auto* label = new FXLabel(pane, catalogue_text(labels[i]), nullptr,
                                  LAYOUT_FILL_ROW | LAYOUT_RIGHT | LAYOUT_CENTER_Y, 0, 0, 0, 0, 2, 2, 2, 2);
        // The test also keeps index 3 from reading past the three ids given.
        const FXint fieldId = i < 3 ? fieldIds[i] : FXint(ID_OPACITY_FIELD);
        const FXint sliderId = i < 3 ? sliderIds[i] : FXint(ID_OPACITY_SLIDER);
        fields[i] = new FXTextField(pane, 5, this, fieldId,
                                    JUSTIFY_RIGHT | FRAME_SUNKEN | FRAME_THICK | LAYOUT_FILL_ROW | LAYOUT_CENTER_Y, 0, 0,
                                    0, 0, 2, 2, 0, 0);
        sliders[i] = new FXSlider(pane, this, sliderId,
                                  FXuint(SLIDER_HEAD_INSIDE) | LAYOUT_FIX_HEIGHT | LAYOUT_FILL_X | LAYOUT_FILL_ROW |
                                      LAYOUT_FILL_COLUMN | LAYOUT_CENTER_Y,
                                  0, 0, 0, 15, 0, 0, 0, 0);
        if (i == 3) {
            // The update pass hides the alpha row when the colour must stay opaque.
            label->setTarget(this);
            label->setSelector(ID_OPACITY_LABEL);
        }
    }
    for (FXint i = 0; i < 4; ++i) sliders[i]->setRange(0, ranges[i]);
}

// The icons came from the application and are handed back to it. The child widgets are not deleted
// here; their pointers are only cleared.
FXColorSelector::~FXColorSelector() {
    FXApp* app = getApp();
    for (FXIcon* icon : {pickIcon, wheelTabIcon, rgbTabIcon, hsvTabIcon, cmyTabIcon, namesTabIcon})
        if (app) app->deleteImage(icon);
    pickIcon = wheelTabIcon = rgbTabIcon = hsvTabIcon = cmyTabIcon = namesTabIcon = nullptr;
    panes = nullptr;
    currentWell = nullptr;
    nameList = nullptr;
    hsvBar = nullptr;
    hsWheel = nullptr;
    picker = nullptr;
    acceptButton = cancelButton = nullptr;
}

// Runs after the base class has created the windows. Given a registry, it sets every swatch, so
// colours put into the swatches before create are replaced.
void FXColorSelector::create() {
    FXPacker::create();
    readSettings();
}

void FXColorSelector::readSettings() {
    FXRegistry* registry = getApp()->getRegistry();
    if (!registry) return;
    const FXWString section(settingsSection);
    for (FXint i = 0; i < SWATCH_COUNT; ++i) {
        // An entry that names no colour (a damaged or hand-edited file) must not turn the well
        // transparent black: the well keeps its default.
        FXColor clr = swatch_defaults[i];
        const FXWString key(swatchKeys[i]);
        if (registry->existingEntry(section, key) && !fxparsecolor(registry->readStringEntry(section, key), clr))
            clr = swatch_defaults[i];
        swatches[i]->setRGBA(clr);
    }
    const FXint pane = registry->readIntEntry(section, FXWString(paneKey), 0);
    // A stored number outside 0 to 4 opens the first pane: both -1 and 5 become 0.
    panes->setCurrent(pane >= 0 && pane < PANE_COUNT ? pane : 0);
}

// Returning early on the same colour protects the floats, which hold more than the packed word
// does. With hue 200 and value 0 the word is black, and setting black again leaves the hue at 200
// instead of recomputing it. The target is not notified.
void FXColorSelector::setRGBA(FXColor clr) {
    if (clr == currentWell->getRGBA()) return;
    takeColor(clr);
    currentWell->setRGBA(clr);
}

FXColor FXColorSelector::getRGBA() const {
    return currentWell->getRGBA();
}

// Turning the restriction on makes the present colour opaque in the well and in the model:
// 0x80FF0000 becomes 0xFFFF0000. Turning it off only lifts the restriction; the earlier alpha does
// not come back.
void FXColorSelector::setOpaqueOnly(FXbool forced) {
    if (!forced) {
        currentWell->setOpaqueOnly(FALSE);
        return;
    }
    currentWell->setOpaqueOnly(TRUE);
    const FXColor clr = currentWell->getRGBA() | 0xFF000000u;
    currentWell->setRGBA(clr);
    setAlpha(1.0);
}

FXbool FXColorSelector::isOpaqueOnly() const {
    return currentWell->isOpaqueOnly();
}

// Carries rgba to the well and does not look at hsva, so after a change to hsva call hsvToRgb
// first.
void FXColorSelector::refreshWell() {
    currentWell->setRGBA(fxchannelscolor(rgba));
}

// rgba must be filled first, since rgbToHsv reads it. The conversion covers only three channels,
// so alpha is copied separately.
void FXColorSelector::takeColor(FXColor clr) {
    fxcolorchannels(rgba, clr);
    rgbToHsv();
    hsva[3] = rgba[3];
}

void FXColorSelector::rgbToHsv() {
    fxrgb_to_hsv(hsva[0], hsva[1], hsva[2], rgba[0], rgba[1], rgba[2]);
}

void FXColorSelector::hsvToRgb() {
    fxhsv_to_rgb(rgba[0], rgba[1], rgba[2], hsva[0], hsva[1], hsva[2]);
}

// Keeps the two alpha copies equal. It neither clamps its argument nor touches the well, so
// callers pass 0 to 1 and update the well themselves.
void FXColorSelector::setAlpha(FXdouble alpha) {
    rgba[3] = hsva[3] = FXfloat(alpha);
}

// Sends the message to the selector itself under ID_NOTIFY_TARGET. The data pointer is the colour
// word itself, not an address, so a receiver must cast it back and never dereference it. The word
// is read from the well, so bring the well up to date before calling.
void FXColorSelector::notifyChange(FXuint type) {
    handle(this, FXSEL(type, ID_NOTIFY_TARGET), reinterpret_cast<void*>(uintptr_t(currentWell->getRGBA())));
}

// The stream carries no field names, so load must read the same items in the same order; a change
// here needs its twin there.
void FXColorSelector::save(FXStream& store) const {
    FXPacker::save(store);
    store.saveObject(panes);
    store.saveObject(currentWell);
    store.saveObject(nameList);
    store.saveObject(acceptButton);
    store.saveObject(cancelButton);
    for (const FXIcon* icon : {wheelTabIcon, rgbTabIcon, hsvTabIcon, cmyTabIcon, namesTabIcon}) store.saveObject(icon);
    store.saveObject(hsWheel);
    for (auto* set : {rgbaSliders, hsvaSliders, cmyaSliders})
        for (FXint i = 0; i < 4; ++i) store.saveObject(set[i]);
    for (auto* set : {rgbaFields, hsvaFields, cmyaFields})
        for (FXint i = 0; i < 4; ++i) store.saveObject(set[i]);
    for (const FXColorWell* well : swatches) store.saveObject(well);
    for (FXfloat v : rgba) store << v;
    for (FXfloat v : hsva) store << v;
}

void FXColorSelector::load(FXStream& store) {
    FXPacker::load(store);
    store.loadObject(panes);
    store.loadObject(currentWell);
    store.loadObject(nameList);
    store.loadObject(acceptButton);
    store.loadObject(cancelButton);
    for (FXIcon** icon : {&wheelTabIcon, &rgbTabIcon, &hsvTabIcon, &cmyTabIcon, &namesTabIcon}) store.loadObject(*icon);
    store.loadObject(hsWheel);
    for (auto* set : {rgbaSliders, hsvaSliders, cmyaSliders})
        for (FXint i = 0; i < 4; ++i) store.loadObject(set[i]);
    for (auto* set : {rgbaFields, hsvaFields, cmyaFields})
        for (FXint i = 0; i < 4; ++i) store.loadObject(set[i]);
    for (FXColorWell*& well : swatches) store.loadObject(well);
    for (FXfloat& v : rgba) store >> v;
    for (FXfloat& v : hsva) store >> v;
    // A stream is outside input: keep the model in range whatever it says.
    for (FXint i = 0; i < 4; ++i) rgba[i] = fxclamplevel(rgba[i], 1.0f);
    // Hue has its own limit of 360, so a loaded 400 becomes 360, while saturation, value and alpha
    // stop at 1.
    hsva[0] = fxclamplevel(hsva[0], 360.0f);
    for (FXint i = 1; i < 4; ++i) hsva[i] = fxclamplevel(hsva[i], 1.0f);
}
