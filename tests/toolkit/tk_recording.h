// Objects and windows of `tk-driver run` that print every message they receive (through the
// script's `record`) before handling it as their own class does:
//
//     auto* window = new TkRecording<FXPacker>(script, parent, options, x, y, w, h);
//     if (std::string error = script.add(name, window, false); !error.empty()) ...
#pragma once

#include "tests/toolkit/tk_script.h"

#include <utility>

template <typename Base>
class TkRecording : public Base {
public:
    template <typename... Args>
    explicit TkRecording(TkScript& script, Args&&... args) : Base(std::forward<Args>(args)...), script_(script) {}

    long handle(FXObject* sender, FXSelector sel, void* data) override {
        script_.record(this, sel, data);
        return Base::handle(sender, sel, data);
    }

private:
    TkScript& script_;
};
