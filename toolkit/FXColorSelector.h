// FXColorSelector: a panel for choosing one colour. The current colour stands in a large well
// beside a screen picker; five panes in a tab book choose it as hue and saturation on a wheel
// with a value bar, by red, green and blue, by hue, saturation and value, by cyan, magenta and
// yellow (each with alpha), or by name; a row of 24 custom wells, kept in the settings, holds
// colours to come back to; Accept and Cancel end whatever runs the panel.
//
// The colour is kept twice, as red, green, blue, alpha and as hue, saturation, value, alpha (0..1,
// hue in degrees), and every control shows it through the GUI update pass. The target hears
// SEL_CHANGED while the user drags, SEL_COMMAND when a change is complete, with the colour word as
// data.
//
// What the user types is held to each model's range: a field's number is clamped (red, green,
// blue, cyan, magenta, yellow and alpha 0..255; hue 0..360; saturation and value 0..100 percent; a
// text that reads as not-a-number changes nothing). A colour picked from the screen is opaque. Custom
// colours read from the settings are taken only when the entry names a colour; anything else
// leaves the well's default.
//
// Where the bodies live:
//   FXColorSelector.cpp          construction, setters, settings, persistence
//   FXColorSelectorMessages.cpp  the message map: controls to model, model to controls
//   fxcolormodel.h               the scales between the controls and the model
#pragma once

#include "toolkit/FXPacker.h"

class FXButton;
class FXColorBar;
class FXColorWell;
class FXColorWheel;
class FXIcon;
class FXList;
class FXSlider;
class FXTabBook;
class FXTextField;

class FXColorSelector : public FXPacker {
    FXDECLARE(FXColorSelector)
public:
    enum {
        ID_SWATCH_FIRST = FXPacker::ID_LAST,
        ID_SWATCH_LAST = ID_SWATCH_FIRST + 23,
        ID_RED_SLIDER = ID_SWATCH_LAST + 2,
        ID_GREEN_SLIDER,
        ID_BLUE_SLIDER,
        ID_RED_FIELD,
        ID_GREEN_FIELD,
        ID_BLUE_FIELD,
        ID_HUE_SLIDER,
        ID_SATURATION_SLIDER,
        ID_VALUE_SLIDER,
        ID_HUE_FIELD,
        ID_SATURATION_FIELD,
        ID_VALUE_FIELD,
        ID_CYAN_SLIDER,
        ID_MAGENTA_SLIDER,
        ID_YELLOW_SLIDER,
        ID_CYAN_FIELD,
        ID_MAGENTA_FIELD,
        ID_YELLOW_FIELD,
        ID_HS_WHEEL,
        ID_HSV_BAR,
        ID_NAME_LIST,
        ID_CURRENT_WELL,
        ID_NOTIFY_TARGET,
        ID_PANE_BOOK,
        ID_OPACITY_SLIDER,
        ID_OPACITY_FIELD,
        ID_OPACITY_LABEL,
        ID_SCREEN_PICK,
        ID_LAST,
    };

    static constexpr FXint SWATCH_COUNT = 24;
    // The settings keys of the custom wells ("wella" .. "wellx") and of the current pane, all in
    // section "SETTINGS".
    static const char* const swatchKeys[SWATCH_COUNT];
    static const char* const settingsSection;
    static const char* const paneKey;
    // A custom well's colour when the settings hold none (or none that names a colour).
    static FXColor defaultSwatch(FXint i);

    FXColorSelector(FXComposite* p, FXObject* tgt = nullptr, FXSelector sel = 0, FXuint opts = 0, FXint x = 0,
                    FXint y = 0, FXint w = 0, FXint h = 0);
    ~FXColorSelector() override;

    // Also takes the custom wells and the current pane from the settings.
    void create() override;
    void save(FXStream& store) const override;
    void load(FXStream& store) override;

    // Nothing when the well shows that colour already; no message to the target.
    void setRGBA(FXColor clr);
    FXColor getRGBA() const;
    // Opaque-only forces alpha 255 on the current colour and every colour chosen later, and hides
    // the alpha controls at the next update pass.
    void setOpaqueOnly(FXbool forced);
    FXbool isOpaqueOnly() const;
    // Built without a target; the owner gives them one.
    FXButton* getAcceptButton() const { return acceptButton; }
    FXButton* getCancelButton() const { return cancelButton; }

    // The parts, for whoever drives the panel (and its tests).
    FXTabBook* getPaneBook() const { return panes; }
    FXColorWell* getCurrentWell() const { return currentWell; }
    FXColorWell* getSwatch(FXint i) const { return swatches[i]; }
    FXList* getNameList() const { return nameList; }
    FXColorWheel* getWheel() const { return hsWheel; }
    FXColorBar* getBar() const { return hsvBar; }
    FXWindow* getPicker() const { return picker; }
    // Channel i (0..3) of the pane's sliders and fields: RGBA, HSVA, CMYA.
    FXSlider* getRGBASlider(FXint i) const { return rgbaSliders[i]; }
    FXTextField* getRGBAField(FXint i) const { return rgbaFields[i]; }
    FXSlider* getHSVASlider(FXint i) const { return hsvaSliders[i]; }
    FXTextField* getHSVAField(FXint i) const { return hsvaFields[i]; }
    FXSlider* getCMYASlider(FXint i) const { return cmyaSliders[i]; }
    FXTextField* getCMYAField(FXint i) const { return cmyaFields[i]; }
    // The model: red, green, blue, alpha and hue, saturation, value, alpha.
    const FXfloat* getRGBAChannels() const { return rgba; }
    const FXfloat* getHSVAChannels() const { return hsva; }

    long onCmdWell(FXObject*, FXSelector, void*);
    long onChgWell(FXObject*, FXSelector, void*);
    long onCmdSwatch(FXObject*, FXSelector, void*);
    long onChgSwatch(FXObject*, FXSelector, void*);
    long onCmdRGBSlider(FXObject*, FXSelector, void*);
    long onUpdRGBSlider(FXObject*, FXSelector, void*);
    long onCmdRGBText(FXObject*, FXSelector, void*);
    long onUpdRGBText(FXObject*, FXSelector, void*);
    long onCmdHSVSlider(FXObject*, FXSelector, void*);
    long onUpdHSVSlider(FXObject*, FXSelector, void*);
    long onCmdHSVText(FXObject*, FXSelector, void*);
    long onUpdHSVText(FXObject*, FXSelector, void*);
    long onCmdCMYSlider(FXObject*, FXSelector, void*);
    long onUpdCMYSlider(FXObject*, FXSelector, void*);
    long onCmdCMYText(FXObject*, FXSelector, void*);
    long onUpdCMYText(FXObject*, FXSelector, void*);
    long onCmdAlphaSlider(FXObject*, FXSelector, void*);
    long onUpdAlphaSlider(FXObject*, FXSelector, void*);
    long onCmdAlphaText(FXObject*, FXSelector, void*);
    long onUpdAlphaText(FXObject*, FXSelector, void*);
    long onUpdAlphaLabel(FXObject*, FXSelector, void*);
    long onCmdWheel(FXObject*, FXSelector, void*);
    long onUpdWheel(FXObject*, FXSelector, void*);
    long onCmdBar(FXObject*, FXSelector, void*);
    long onUpdBar(FXObject*, FXSelector, void*);
    long onCmdList(FXObject*, FXSelector, void*);
    long onCmdPaneBook(FXObject*, FXSelector, void*);
    long onCmdPick(FXObject*, FXSelector, void*);
    long onCmdSetValue(FXObject*, FXSelector, void*);
    long onChgNotifyTarget(FXObject*, FXSelector, void*);
    long onCmdNotifyTarget(FXObject*, FXSelector, void*);

protected:
    FXColorSelector() = default;
    void buildChildren();
    // Label, field and slider for each of the four channels of one pane.
    void buildSliderPane(FXComposite* pane, const FXint labels[4], const FXint fieldIds[3], const FXint sliderIds[3],
                         FXTextField* fields[4], FXSlider* sliders[4], const FXint ranges[4]);
    // The current well shows the colour of `rgba`.
    void refreshWell();
    // `rgba` and `hsva` from a colour word.
    void takeColor(FXColor clr);
    void rgbToHsv();
    void hsvToRgb();
    // Sets the alpha of both models.
    void setAlpha(FXdouble alpha);
    // An alpha control hides while the colour must stay opaque; otherwise it is given its value
    // (the setter message with `value`) and shows.
    void showAlphaControl(FXObject* sender, FXuint setter, void* value);
    // The selector tells itself `type` with id ID_NOTIFY_TARGET and the colour.
    void notifyChange(FXuint type);
    // The custom wells and the current pane from the settings.
    void readSettings();

    FXTabBook* panes = nullptr;
    FXColorWell* currentWell = nullptr;
    FXList* nameList = nullptr;
    FXColorBar* hsvBar = nullptr;
    FXColorWheel* hsWheel = nullptr;
    FXSlider* rgbaSliders[4] = {};
    FXTextField* rgbaFields[4] = {};
    FXSlider* hsvaSliders[4] = {};
    FXTextField* hsvaFields[4] = {};
    FXSlider* cmyaSliders[4] = {};
    FXTextField* cmyaFields[4] = {};
    FXColorWell* swatches[SWATCH_COUNT] = {};
    FXIcon* pickIcon = nullptr;
    FXIcon* wheelTabIcon = nullptr;
    FXIcon* rgbTabIcon = nullptr;
    FXIcon* hsvTabIcon = nullptr;
    FXIcon* cmyTabIcon = nullptr;
    FXIcon* namesTabIcon = nullptr;
    FXButton* acceptButton = nullptr;
    FXButton* cancelButton = nullptr;
    FXWindow* picker = nullptr;
    FXfloat rgba[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    FXfloat hsva[4] = {360.0f, 0.0f, 0.0f, 1.0f};
};
