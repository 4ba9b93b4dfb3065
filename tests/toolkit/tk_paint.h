// The device-context operations of tk-driver scripts: `paint NAME OPERATION ARGS...` runs one
// FXDCWindow call, named as the device context names it, on a window or image. Each line makes its
// own device context, so the state setters of earlier lines (colours, function, fill style,
// stipple, clip, origin, font) are kept per drawable and replayed, in order, before the call.
//
// Arguments: integers; colours as #RRGGBB; point lists as X,Y tokens, segment lists as
// X1,Y1,X2,Y2, rectangle lists as X,Y,W,H, arc lists as X,Y,W,H,A1,A2 (angles in 64ths of a
// degree); texts as one token; pictures by the name the script gave them.
#pragma once

#include "toolkit/fxdefs.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class FXApp;
class FXDCWindow;
class FXDrawable;
class FXFont;
class FXImage;

class FXObject;

// Whether the object's class is the named class or derives from it, by the class records.
bool tk_is_class(const FXObject* object, const char* name);

// The font a script names: "normal", "bold" or "fixed" (made on first use); null for another name.
FXFont* tk_script_font(FXApp* app, const std::string& name);

class TkPainter {
public:
    // Finds a picture (an FXImage or FXIcon) by its script name; null when there is none.
    using ImageFinder = std::function<FXImage*(const std::string& name)>;

    explicit TkPainter(ImageFinder images) : images_(std::move(images)) {}

    // One operation with its arguments on the drawable; false with a reason for an unknown
    // operation or a bad argument (nothing is drawn then).
    bool paint(FXDrawable* drawable, const std::vector<std::string>& words, std::string& error);
    // `drawimage`: drawIcon for an icon, drawImage for any other picture.
    bool drawPicture(FXDrawable* drawable, const std::string& image, const std::string& x, const std::string& y,
                     std::string& error);
    // `text`: drawText with the normal, bold or fixed font.
    bool text(FXDrawable* drawable, const std::string& x, const std::string& y, const std::string& text,
              const std::string& font, std::string& error);

    // Forgets what was recorded for a drawable (it is going away).
    void forget(FXDrawable* drawable) { setters_.erase(drawable); }

private:
    using Words = std::vector<std::string>;
    // Replays the drawable's recorded setters on a new device context, then runs `call`.
    bool run(FXDrawable* drawable, const std::function<bool(FXDCWindow&)>& call);

    ImageFinder images_;
    std::map<FXDrawable*, std::vector<Words>> setters_;
};
