// The toolkit's own sprite hooks. PNG images (FXPNGImage) are not part of the toolkit yet, so there
// are none: an image theme then holds an empty sprite table and its drawing operations find no
// picture to draw.
#include "toolkit/FXThemeSprites.h"

const FXThemeSpriteHooks* fxThemeSpritePNGHooks() {
    return nullptr;
}
