/*
 * Keeps one maker function, set at registration and consulted for each application made.
 */
#include "tests/toolkit/tk_app_factory.h"

#include "toolkit/fxutils.h"

namespace {

TkAppMaker& registered_maker() {
    // Null before any constructor runs, so static factories can register during start-up.
    static TkAppMaker maker = nullptr;
    return maker;
}

} // namespace

TkAppFactory::TkAppFactory(TkAppMaker maker) {
    if (registered_maker()) fxerror("tk-driver: a second application factory\n");
    registered_maker() = maker;
}

std::unique_ptr<FXApp> tk_make_app(const FXWString& name, const FXWString& vendor) {
    // The unique_ptr deletes the result, so a maker must allocate with new.
    if (TkAppMaker maker = registered_maker()) return std::unique_ptr<FXApp>(maker(name, vendor));
    return std::make_unique<FXApp>(name, vendor);
}
