// The user's hand during a run (RawUser) and what a key answers in a message box.
#pragma once

#include "tests/widgets/raw_user.h"
#include "toolkit/FXButton.h"

// The answer a key gives in a message box: Space presses the focused button; Return the focused
// button, else the default one. ~0u: no answer.
inline FXuint answer_of_key(FXWindow* box, bool isReturn) {
    FXWindow* w = box;
    while (w->getFocus())
        w = w->getFocus();
    auto* button = dynamic_cast<FXButton*>(w);
    if (!button && isReturn) button = dynamic_cast<FXButton*>(box->getDefaultWidget());
    return button ? FXuint(button->getSelector()) - 61 : ~0u;
}

inline FXButton* button_of(FXWindow* root, FXuint answer) {
    if (auto* b = dynamic_cast<FXButton*>(root); b && FXuint(b->getSelector()) == 61 + answer) return b;
    for (FXWindow* c = root->getFirst(); c; c = c->getNext())
        if (FXButton* found = button_of(c, answer)) return found;
    return nullptr;
}

inline constexpr FXuint RUN_KEY_RETURN = 0xFF0D, RUN_KEY_ESCAPE = 0xFF1B, RUN_KEY_TAB = 0xFF09,
                        RUN_KEY_LEFT = 0xFF51, RUN_KEY_RIGHT = 0xFF53, RUN_KEY_SPACE = 0x20;
