// The application's look-and-feel settings: interaction speeds, the drag threshold, the default
// colours, the normal font's description and the colour limit. They start at the defaults below,
// the theme may replace the colours, and the registry's section "SETTINGS" has the last word.
// Setters write the new value back to the registry, which is saved when the application ends.
//
// The application object holds one of these; its init reads the command line's "-tracelevel"
// and "-maxcolors" with parseOptions and then the registry with read.
#pragma once

#include "toolkit/FXWString.h"
#include "toolkit/fxdefs.h"

class FXRegistry;
class FXStream;

struct FXAppSettings {
    FXWString normalFont; // a font description; empty keeps the application's own font
    FXuint typingSpeed = 800;
    FXuint clickSpeed = 400;
    FXuint scrollSpeed = 80;
    FXuint scrollDelay = 600;
    FXuint blinkSpeed = 500;
    FXuint animSpeed = 1;
    FXuint menuPause = 400;
    FXuint tipPause = 800;
    FXuint tipTime = 3000;
    FXint dragDelta = 6;
    FXint wheelLines = 1;
    FXColor borderColor;
    FXColor baseColor;
    FXColor hiliteColor;
    FXColor shadowColor;
    FXColor backColor;
    FXColor foreColor;
    FXColor selforeColor;
    FXColor selbackColor;
    FXColor tipforeColor;
    FXColor tipbackColor;
    FXuint maxColors = 125;

    FXAppSettings();

    // Every key of "SETTINGS" that is present replaces the value; maxColors comes from the command
    // line when it gave one (0: it did not).
    void read(FXRegistry& registry, FXuint commandLineMaxColors = 0);

    // Each stores the value and writes it under "SETTINGS" in the registry.
    void setTypingSpeed(FXRegistry& registry, FXuint value);
    void setClickSpeed(FXRegistry& registry, FXuint value);
    void setScrollSpeed(FXRegistry& registry, FXuint value);
    void setScrollDelay(FXRegistry& registry, FXuint value);
    void setBlinkSpeed(FXRegistry& registry, FXuint value);
    void setAnimSpeed(FXRegistry& registry, FXuint value);
    void setMenuPause(FXRegistry& registry, FXuint value);
    void setTipPause(FXRegistry& registry, FXuint value);
    void setTipTime(FXRegistry& registry, FXuint value);
    void setDragDelta(FXRegistry& registry, FXint value);
    void setWheelLines(FXRegistry& registry, FXint value);
    void setBorderColor(FXRegistry& registry, FXColor value);
    void setBaseColor(FXRegistry& registry, FXColor value);
    void setHiliteColor(FXRegistry& registry, FXColor value);
    void setShadowColor(FXRegistry& registry, FXColor value);
    void setBackColor(FXRegistry& registry, FXColor value);
    void setForeColor(FXRegistry& registry, FXColor value);
    void setSelforeColor(FXRegistry& registry, FXColor value);
    void setSelbackColor(FXRegistry& registry, FXColor value);
    void setTipforeColor(FXRegistry& registry, FXColor value);
    void setTipbackColor(FXRegistry& registry, FXColor value);

    // The 18 values of the stream form, 4 bytes each.
    void save(FXStream& store) const;
    void load(FXStream& store);

    // Takes "-tracelevel N" (sets the trace level) and "-maxcolors N" (N >= 3, into maxColors)
    // out of the arguments, moving the others down; argv[argc] becomes null when any were taken.
    // Returns 0, or 1 after a warning naming the class when an option lacks its number: the
    // caller then ends the program with that status.
    static FXint parseOptions(int& argc, char** argv, const char* className, FXuint& maxColors);
};
