// FXHSVFrame: what the colour wheel and the colour bar share. Each draws a picture of hue,
// saturation and value that it owns, holds the three values it hands its target (one array of
// three floats: hue in degrees, saturation, value), ends a press the same way (the target may take
// the release; otherwise SEL_COMMAND follows only a press that changed something), answers the tip
// and help queries with its own texts, and keeps whatever levels it is given or reads from a stream
// within their ranges (hue 0..360, the others 0..1; NaN counts as 0).
#pragma once

#include "toolkit/FXFrame.h"
#include "toolkit/FXPacker.h"

class FXImage;

class FXHSVFrame : public FXFrame {
    FXDECLARE_ABSTRACT(FXHSVFrame)
public:
    ~FXHSVFrame() override;

    // The picture is drawn and made on the screen with the window.
    void create() override;
    void detach() override;
    void save(FXStream& store) const override;
    void load(FXStream& store) override;

    void setTipText(const FXWString& text) { tip = text; }
    const FXWString& getTipText() const { return tip; }
    void setHelpText(const FXWString& text) { help = text; }
    const FXWString& getHelpText() const { return help; }

    long onLeftBtnRelease(FXObject*, FXSelector, void*);
    long onQueryTip(FXObject*, FXSelector, void*);
    long onQueryHelp(FXObject*, FXSelector, void*);

protected:
    FXHSVFrame() = default;
    // The picture starts as w x h pixels of four channels that the control keeps after create.
    FXHSVFrame(FXComposite* p, FXObject* tgt, FXSelector sel, FXuint opts, FXint x, FXint y, FXint w, FXint h,
               FXint pl, FXint pr, FXint pt, FXint pb, FXint pictureWidth, FXint pictureHeight);

    // Fills the picture's pixels from the values.
    virtual void drawPicture() = 0;
    // Puts the picture's pixels on the screen once it is there.
    void renderPicture();
    // The start of a press: the tip goes, and when enabled the pointer is grabbed and the target
    // offered the press. FALSE when the control is disabled or the target took the press.
    FXbool pressBegins(void* ptr);
    // The press holds from now: the update pass leaves the values alone until the release.
    void pressHolds() {
        flags &= ~FLAG_UPDATE;
        flags |= FLAG_PRESSED;
    }

    FXImage* picture = nullptr;
    // hue, saturation, value: handed to the target as one array.
    FXfloat hsv[3] = {0.0f, 0.0f, 1.0f};
    FXWString tip;
    FXWString help;
};
