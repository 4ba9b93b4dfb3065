// The desktop logo's bytes: read once through the resource opener when the first image theme is
// made, kept for the rest of the process (the sprite table may be built again after a theme
// switch) and freed at exit. A missing file leaves them empty, and the desktop shows no logo.
#include "toolkit/FXThemeXP.h"

#include <memory>

#include "files/resource.h"
#include "toolkit/FXThemeSpriteTable.h"

FXSpriteBytes fxThemeLogoBytes() {
    struct Logo {
        std::unique_ptr<uint8_t[]> bytes;
        uint32_t size = 0;
        Logo() { bytes.reset(load_resource(FXThemeLogoFile, &size)); }
    };
    static const Logo logo;
    if (!logo.bytes) return {nullptr, 0};
    return {logo.bytes.get(), logo.size};
}
