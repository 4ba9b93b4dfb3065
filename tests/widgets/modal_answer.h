// Answering modal windows from the GUI thread's own loop, as a user would: a timer looks every
// millisecond for the innermost modal window of a class and hands it to the test's function, which
// presses one of its buttons (or leaves it for a later look by answering false).
#pragma once

#include "tests/widgets/app_fixture.h"
#include "toolkit/FXApp.h"

#include <functional>

template <typename T> class ModalAnswer {
public:
    // answer(window) -> whether it answered; each answered window counts once.
    ModalAnswer(FXApp* app, std::function<bool(T*)> answer) : app_(app), answer_(std::move(answer)) {
        call_.function = [this] { look(); };
        timer_ = app_->addTimeout(1, &call_);
    }
    ~ModalAnswer() { app_->removeTimeout(timer_); }
    int answered() const { return answered_; }

private:
    void look() {
        timer_ = nullptr;
        if (auto* window = dynamic_cast<T*>(app_->getModalWindow());
            window && app_->isModalRunning(window) && answer_(window))
            ++answered_;
        timer_ = app_->addTimeout(1, &call_);
    }
    FXApp* app_;
    std::function<bool(T*)> answer_;
    FXCall call_;
    FXTimer timer_;
    int answered_ = 0;
};
