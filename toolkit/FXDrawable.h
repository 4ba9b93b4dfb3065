// FXDrawable: a resource that can be drawn on (a window or an image). It has a visual and a size,
// and hands a device context the graphics layer's drawing context for it.
#pragma once

#include "toolkit/FXId.h"

class FXVisual;
class GrContext;

class FXDrawable : public FXId {
    FXDECLARE_ABSTRACT(FXDrawable)
public:
    FXint getWidth() const { return width; }
    FXint getHeight() const { return height; }
    FXVisual* getVisual() const { return visual; }
    // Only before create; a null visual or a created drawable is a programming error.
    void setVisual(FXVisual* vis);

    // The graphics layer's drawing context for the drawable, and its return; device contexts call
    // these around their work.
    virtual GrContext* getContext() = 0;
    virtual void releaseContext(GrContext* context) = 0;
    // Width and height are kept at least 1 here; windows and images override.
    virtual void resize(FXint w, FXint h);

    void save(FXStream& store) const override;
    void load(FXStream& store) override;
    ~FXDrawable() override;

protected:
    FXDrawable() = default;
    FXDrawable(FXApp* a, FXint w, FXint h);

    FXVisual* visual = nullptr;
    FXint width = 1;
    FXint height = 1;
};
