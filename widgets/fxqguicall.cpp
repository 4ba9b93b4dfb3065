#include "widgets/fxqguicall.h"

#include "toolkit/FXApp.h"
#include "toolkit/FXWindow.h"
#include "widgets/FXQuorvelApp.h"

#include <condition_variable>
#include <mutex>

namespace {

// The worker fills the request and hands it over under the GUI lock; the GUI thread runs it as a
// chore and hands the answer back through the request's own lock, on which the worker waits.
class GuiRequest : public FXObject {
public:
    explicit GuiRequest(const std::function<FXint(FXWindow*)>& call) : call_(call) {}

    // Under the GUI lock: the window's liveness is the GUI thread's to look at.
    void attach(FXWindow* window) { window_ = FXLiveRef<FXWindow>(window); }

    long handle(FXObject*, FXSelector, void*) override {
        const FXint result = call_(window_.get());
        // Notified under the request's lock: the worker, which owns the request, can only wake,
        // return and destroy it once the GUI thread is done with it.
        std::lock_guard<std::mutex> guard(mutex_);
        result_ = result;
        answered_ = true;
        answer_.notify_all();
        return 1;
    }

    FXint wait() {
        std::unique_lock<std::mutex> guard(mutex_);
        answer_.wait(guard, [this] { return answered_; });
        return result_;
    }

private:
    const std::function<FXint(FXWindow*)>& call_;
    FXLiveRef<FXWindow> window_;
    std::mutex mutex_;
    std::condition_variable answer_;
    bool answered_ = false;
    FXint result_ = 0;
};

} // namespace

FXint runOnGuiThread(FXQuorvelApp* app, FXWindow* window, const std::function<FXint(FXWindow*)>& call) {
    if (app->isGuiThread()) return call(window);
    GuiRequest request(call);
    app->lockGui();
    request.attach(window);
    app->addChore(&request);
    app->unlockGui();
    return request.wait();
}
