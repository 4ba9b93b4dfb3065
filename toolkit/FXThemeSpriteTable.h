// The image theme's sprites: what each picture must be (size, pixel format, image options and the
// layout of its frames). The generator in tools/ draws pictures to this description and the theme
// reads the options from it, so the two cannot disagree.
#pragma once

enum class FXSpriteFormat { RGBA, RGB, Palette, PaletteTransparent, File };

struct FXSpriteSpec {
    int width;           // picture width in pixels
    int height;          // picture height in pixels
    FXSpriteFormat format;
    unsigned options;    // image options: 0x10 opaque, 0x8 alpha
    int frames;          // equal frames the picture holds
    int frameWidth;      // width of one frame (the picture's width unless frames sit side by side)
    int frameHeight;     // height of one frame (frames stack vertically unless frameWidth < width)
};

constexpr int FXThemeSpriteCount = 34;
// The logo is read from the resource archive by this name; every other sprite is compiled in.
constexpr int FXThemeLogoSprite = 17;
constexpr const char* FXThemeLogoFile = "quorvel_logo.png";

inline constexpr FXSpriteSpec FXThemeSpriteSpecs[FXThemeSpriteCount] = {
    {11, 62, FXSpriteFormat::RGBA, 16, 2, 11, 31},                  // frame border
    {66, 58, FXSpriteFormat::RGBA, 16, 2, 66, 29},                  // title bar
    {66, 58, FXSpriteFormat::RGBA, 16, 2, 66, 29},                  // title bar, maximised/minimised
    {21, 168, FXSpriteFormat::RGBA, 16, 8, 21, 21},                 // close
    {21, 168, FXSpriteFormat::RGBA, 16, 8, 21, 21},                 // maximise
    {21, 168, FXSpriteFormat::RGBA, 16, 8, 21, 21},                 // minimise
    {21, 168, FXSpriteFormat::RGBA, 16, 8, 21, 21},                 // restore
    {16, 128, FXSpriteFormat::RGBA, 24, 8, 16, 16},                 // radio box
    {16, 192, FXSpriteFormat::RGBA, 24, 12, 16, 16},                // check box
    {10, 160, FXSpriteFormat::PaletteTransparent, 8, 16, 10, 10},   // arrow glyphs
    {17, 272, FXSpriteFormat::Palette, 16, 16, 17, 17},             // arrow button
    {17, 68, FXSpriteFormat::Palette, 16, 4, 17, 17},               // vertical trough
    {17, 68, FXSpriteFormat::Palette, 16, 4, 17, 17},               // horizontal trough
    {15, 88, FXSpriteFormat::Palette, 16, 4, 15, 22},               // vertical thumb
    {22, 60, FXSpriteFormat::Palette, 16, 4, 22, 15},               // horizontal thumb
    {8, 32, FXSpriteFormat::PaletteTransparent, 8, 4, 8, 8},        // vertical grip
    {8, 32, FXSpriteFormat::PaletteTransparent, 8, 4, 8, 8},        // horizontal grip
    {0, 0, FXSpriteFormat::File, 24, 1, 0, 0},                      // logo (any size)
    {10, 12, FXSpriteFormat::Palette, 24, 1, 10, 12},               // progress block
    {9, 19, FXSpriteFormat::RGBA, 24, 1, 9, 19},                    // progress trough
    {18, 90, FXSpriteFormat::Palette, 0, 5, 18, 18},                // header item
    {4, 17, FXSpriteFormat::Palette, 0, 1, 4, 17},                  // header space
    {66, 38, FXSpriteFormat::RGBA, 16, 2, 66, 19},                  // small title bar
    {13, 104, FXSpriteFormat::RGBA, 16, 8, 13, 13},                 // small close
    {13, 104, FXSpriteFormat::RGBA, 16, 8, 13, 13},                 // small maximise
    {13, 104, FXSpriteFormat::RGBA, 16, 8, 13, 13},                 // small minimise
    {32, 17, FXSpriteFormat::PaletteTransparent, 24, 2, 16, 17},    // drag corner
    {15, 64, FXSpriteFormat::Palette, 16, 4, 15, 16},               // drop-down button
    {22, 20, FXSpriteFormat::PaletteTransparent, 8, 1, 22, 20},     // spare
    {7, 7, FXSpriteFormat::RGBA, 24, 1, 7, 7},                      // slider slot
    {21, 55, FXSpriteFormat::RGB, 24, 1, 21, 55},                   // spare
    {21, 55, FXSpriteFormat::RGB, 24, 1, 21, 55},                   // spare
    {11, 105, FXSpriteFormat::RGB, 24, 5, 11, 21},                  // slider head, arrow option
    {11, 105, FXSpriteFormat::RGBA, 24, 5, 11, 21},                 // slider head
};

// The compiled-in PNG bytes of every sprite but the logo (made by the sprite generator at build
// time); entry FXThemeLogoSprite is empty.
struct FXSpriteBytes {
    const unsigned char* data;
    unsigned long size;
};
extern const FXSpriteBytes FXThemeSpritePNG[FXThemeSpriteCount];
