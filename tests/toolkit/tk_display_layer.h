// A display port laid over another: every call goes through to the one below. The driver's
// layers (injected input, the script's clock) derive from it and change only what they add.
#pragma once

#include "toolkit/FXEventSource.h"

class TkDisplayLayer : public FXDisplayPort {
public:
    explicit TkDisplayLayer(FXDisplayPort& below) : below_(below) {}

    FXbool open(FXuint width, FXuint height, FXuint depth) override { return below_.open(width, height, depth); }
    void getMode(FXuint& width, FXuint& height, FXuint& depth) override { below_.getMode(width, height, depth); }
    void close() override { below_.close(); }
    void setEventCallback(EventCallback callback) override { below_.setEventCallback(callback); }
    FXbool nextExpose(FXRawEvent& event) override { return below_.nextExpose(event); }
    FXuint keysymForChar(FXuint character) override { return below_.keysymForChar(character); }
    FXbool waitEvent(FXRawEvent& event, FXTime timeout, FXGuiLock& lock) override {
        return below_.waitEvent(event, timeout, lock);
    }
    FXbool eventsPending() override { return below_.eventsPending(); }
    void wake() override { below_.wake(); }
    void beep() override { below_.beep(); }

protected:
    FXDisplayPort& below_;
};
