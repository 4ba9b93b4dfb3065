// The children of a window as the layout arithmetic (toolkit/fxlayout.h) sees them: each child's
// hints, visibility, geometry and default sizes, and `position` to place it.
#pragma once

#include "toolkit/FXWindow.h"
#include "toolkit/fxlayout.h"

#include <vector>

class FXWindowLayoutChild final : public FXLayoutChild {
public:
    explicit FXWindowLayoutChild(FXWindow* window) : window_(window) {}
    FXuint hints() const override { return window_->getLayoutHints(); }
    FXbool isShown() const override { return window_->shown(); }
    FXint x() const override { return window_->getX(); }
    FXint y() const override { return window_->getY(); }
    FXint width() const override { return window_->getWidth(); }
    FXint height() const override { return window_->getHeight(); }
    FXint defaultWidth() override { return window_->getDefaultWidth(); }
    FXint defaultHeight(FXint width) override { return window_->getDefaultHeight(width); }
    void place(FXint x, FXint y, FXint w, FXint h) override { window_->position(x, y, w, h); }
    FXshort layoutX() const override { return window_->layoutX; }
    FXshort layoutWidth() const override { return window_->layoutWidth; }
    void setLayoutSlot(FXshort x, FXshort w) override {
        window_->layoutX = x;
        window_->layoutWidth = w;
    }

private:
    FXWindow* window_;
};

// Every child of a window, hidden ones included, in child order.
class FXWindowLayoutView {
public:
    explicit FXWindowLayoutView(const FXWindow* parent) {
        for (FXWindow* child = parent->getFirst(); child; child = child->getNext())
            items_.emplace_back(child);
        for (FXWindowLayoutChild& item : items_)
            pointers_.push_back(&item);
    }
    FXLayoutChildren children() const { return pointers_; }

private:
    std::vector<FXWindowLayoutChild> items_;
    std::vector<FXLayoutChild*> pointers_;
};
