// FXVisual: the pixel format of drawables. On the framebuffer there is one pixel format, the
// display's, so a visual only records that it has been created and a colour limit.
#pragma once

#include "toolkit/FXId.h"

// Flags of a visual (stored, not interpreted on the framebuffer).
enum : FXuint {
    VISUAL_DEFAULT = 0,
    VISUAL_MONOCHROME = 1,
};

class FXVisual : public FXId {
    FXDECLARE(FXVisual)
public:
    FXVisual(FXApp* a, FXuint flags, FXuint depth = 32);
    ~FXVisual() override;

    // Marks the visual created once the application's display is open; nothing is allocated.
    void create() override;
    void detach() override;
    void destroy() override;

    FXuint getFlags() const { return flags; }
    FXuint getHint() const { return hint; }
    FXuint getDepth() const { return depth; }
    FXuint getMaxColors() const { return maxcolors; }
    // Only before create; at least 2.
    void setMaxColors(FXuint count);

    void save(FXStream& store) const override;
    void load(FXStream& store) override;

protected:
    FXVisual();

    FXuint flags = 0;
    FXuint hint = 1;
    FXuint depth = 0;
    FXuint maxcolors = 1000000;
};
