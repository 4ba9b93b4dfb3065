// The resource bases: FXId, FXDrawable and FXVisual.
#include "toolkit/FXId.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXDrawable.h"
#include "toolkit/FXStream.h"
#include "toolkit/FXVisual.h"
#include "toolkit/fxutils.h"

#include <algorithm>

FXIMPLEMENT_ABSTRACT(FXId, FXObject, nullptr, 0)

FXId::~FXId() {
    app = nullptr;
}

// The handle and the user data are not written, only the reference to the application.
void FXId::save(FXStream& store) const {
    FXObject::save(store);
    store.saveObject(app);
}

void FXId::load(FXStream& store) {
    FXObject::load(store);
    store.loadObject(app);
}

FXIMPLEMENT_ABSTRACT(FXDrawable, FXId, nullptr, 0)

FXDrawable::FXDrawable(FXApp* a, FXint w, FXint h) : FXId(a), width(std::max(w, 1)), height(std::max(h, 1)) {}

// Frees nothing: a derived class must release its resource in its own destructor, since its
// destroy can no longer be reached from here.
FXDrawable::~FXDrawable() {
    visual = nullptr;
    xid = nullptr;
}

void FXDrawable::setVisual(FXVisual* vis) {
    if (!vis) fxerror("%s::setVisual: NULL visual\n", getClassName());
    if (xid) fxerror("%s::setVisual: visual should be set before calling create()\n", getClassName());
    visual = vis;
}

// The lower bound of 1 matches the constructor's. Only the description changes; overrides deal
// with the resource itself.
void FXDrawable::resize(FXint w, FXint h) {
    width = std::max(w, 1);
    height = std::max(h, 1);
}

void FXDrawable::save(FXStream& store) const {
    FXId::save(store);
    store.saveObject(visual);
    store << width << height;
}

// Takes the size as the stream gives it, without the lower bound of 1, so code that relies on it
// has to check, as FXImage::loadPixels does before allocating.
void FXDrawable::load(FXStream& store) {
    FXId::load(store);
    store.loadObject(visual);
    store >> width >> height;
}

FXIMPLEMENT(FXVisual, FXId, nullptr, 0)
FXLOADABLE(FXVisual)

FXVisual::FXVisual() = default;

FXVisual::FXVisual(FXApp* a, FXuint f, FXuint d) : FXId(a), flags(f), hint(d ? d : 1) {}

// The qualified name fixes which destroy runs, as virtual dispatch goes no further down than this
// class during destruction.
FXVisual::~FXVisual() {
    FXVisual::destroy();
}

void FXVisual::create() {
    // Nothing is allocated: the handle only marks the visual as created.
    if (!xid && app && app->isDisplayOpen()) xid = reinterpret_cast<void*>(1);
}

void FXVisual::detach() {
    xid = nullptr;
}

void FXVisual::destroy() {
    xid = nullptr;
}

// Allowed only before create; counts of 0 and 1 are raised to 2.
void FXVisual::setMaxColors(FXuint count) {
    if (xid) fxerror("%s::setMaxColors: visual already initialized.\n", getClassName());
    maxcolors = count < 2 ? 2 : count;
}

void FXVisual::save(FXStream& store) const {
    FXId::save(store);
    store << flags << depth;
}

void FXVisual::load(FXStream& store) {
    FXId::load(store);
    store >> flags >> depth;
}
