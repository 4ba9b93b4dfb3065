// The application object that `tk-driver run` drives. The toolkit's FXApp unless a file of the
// driver registers a factory for another class (the widget library's application class, whose
// windows need it):
//
//     namespace {
//     FXApp* make_app(const FXWString& name, const FXWString& vendor) { return new MyApp(name, vendor); }
//     const TkAppFactory app_factory{make_app};
//     }
//
// At most one factory may be registered.
#pragma once

#include "toolkit/FXApp.h"

#include <memory>

using TkAppMaker = FXApp* (*)(const FXWString& name, const FXWString& vendor);

class TkAppFactory {
public:
    explicit TkAppFactory(TkAppMaker maker);
};

// A new application made by the registered factory, else a plain FXApp.
std::unique_ptr<FXApp> tk_make_app(const FXWString& name, const FXWString& vendor);
