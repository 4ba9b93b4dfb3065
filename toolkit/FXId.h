// FXId: the base of every toolkit object that stands for a resource of the graphics layer (a
// window, an image, a cursor, a font). It knows its application, keeps the layer's handle of the
// resource and a word of user data. Construction only describes the resource; create makes it in
// the graphics layer, destroy frees it, detach forgets it without freeing it.
#pragma once

#include "toolkit/FXObject.h"

class FXApp;

class FXId : public FXObject {
    FXDECLARE_ABSTRACT(FXId)
public:
    FXApp* getApp() const { return app; }
    // The graphics layer's handle; null while the resource is not created.
    void* id() const { return xid; }
    // An object is created exactly when it has a handle.
    FXbool isCreated() const { return xid != nullptr; }
    void setUserData(void* ptr) { data = ptr; }
    void* getUserData() const { return data; }

    // Each override does nothing on an object that is already in the state asked for.
    virtual void create() {}
    virtual void detach() {}
    virtual void destroy() {}

    void save(FXStream& store) const override;
    void load(FXStream& store) override;
    ~FXId() override;

protected:
    // Class factories make objects without an application; load gives them theirs.
    FXId() = default;
    explicit FXId(FXApp* a) : app(a) {}

    FXApp* app = nullptr;
    void* data = nullptr;
    void* xid = nullptr;
};
