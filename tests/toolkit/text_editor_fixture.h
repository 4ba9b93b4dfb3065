// The text widget as an editor on the memory display: an application with a registry that lives
// in memory only (for the search history), editors made in a shown shell, commands sent to them,
// mouse events at text positions, and a driver that acts inside the modal loops the editor's
// dialogs run (one step each time the loop is idle).
#pragma once

#include "tests/toolkit/app_idle.h"
#include "tests/toolkit/text_field_fixture.h"
#include "tests/toolkit/text_state.h"
#include "toolkit/FXDialogBox.h"
#include "toolkit/FXRegistry.h"
#include "toolkit/FXRootWindow.h"
#include "toolkit/FXText.h"

#include <deque>
#include <functional>
#include <string>

class MemoryRegistry : public FXRegistry {
public:
    MemoryRegistry() : FXRegistry(FXWString(u"EditorTest"), FXWString(u"Wiper")) {}
    FXbool read() override { return FALSE; }
    FXbool write() override { return TRUE; }
};

class MemoryRegistryApp : public FXApp {
public:
    using FXApp::FXApp;
    FXRegistry* createRegistry() override { return new MemoryRegistry; }
};

// Runs one step each time a modal loop is idle, until none is left.
class ModalSteps : public FXObject {
public:
    explicit ModalSteps(FXApp* app) : app_(app) {}
    ~ModalSteps() override {
        if (chore_ && app_->hasChore(chore_)) app_->removeChore(chore_);
    }
    void add(std::function<void(FXDialogBox*)> step) {
        steps_.push_back(std::move(step));
        if (!chore_ || !app_->hasChore(chore_)) chore_ = app_->addChore(this);
    }
    long handle(FXObject*, FXSelector, void*) override {
        chore_ = nullptr;
        auto* dialog = dynamic_cast<FXDialogBox*>(app_->getModalWindow());
        if (!dialog || !app_->isModalRunning(dialog)) {
            if (!steps_.empty()) chore_ = app_->addChore(this);
            return 1;
        }
        if (steps_.empty()) {
            // No step is left to end the loop, which would wait for ever: cancel it.
            ++leftRunning;
            dialog->handle(this, FXSEL(SEL_COMMAND, FXDialogBox::ID_CANCEL), nullptr);
            return 1;
        }
        auto step = std::move(steps_.front());
        steps_.pop_front();
        step(dialog);
        chore_ = app_->addChore(this);
        return 1;
    }
    bool done() const { return steps_.empty(); }
    int leftRunning = 0;

private:
    FXApp* app_;
    FXChore chore_ = nullptr;
    std::deque<std::function<void(FXDialogBox*)>> steps_;
};

class TextEditorApp : public TextFieldApp {
protected:
    std::unique_ptr<FXApp> makeApp() override {
        return std::make_unique<MemoryRegistryApp>(FXWString(u"EditorTest"), FXWString(u"Wiper"));
    }
    void SetUp() override {
        TextFieldApp::SetUp();
        int argc = 1;
        char name[] = "editor_test";
        char* argv[] = {name, nullptr};
        // Makes the registry (the display is open already).
        app->init(argc, argv);
        shell->show();
    }

    // A created editor of 300 x h at y in the shell, holding the text.
    FXText* editor(const std::u16string& text, FXuint opts = 0, FXint y = 0, FXint h = 90) {
        auto* t = new FXText(shell, nullptr, 0, opts, 0, y, 300, h);
        t->create();
        t->position(0, y, 300, h);
        t->layout();
        t->setText(wide(text));
        settle();
        return t;
    }
    // Runs the loop until it is idle, with one whole GUI-update pass (which maps what was made).
    void settle() { run_until_idle(*app); }
    static FXWString wide(const std::u16string& s) { return FXWString(s.c_str(), FXint(s.size())); }
    static std::u16string text_of(const FXText* t) { return text_state_of(t); }
    // Selects from..to with the cursor at to.
    static void select(FXText* t, FXint from, FXint to) {
        t->setCursorPos(to);
        t->setAnchorPos(from);
        t->extendSelection(to);
    }
    long command(FXText* t, FXuint id, void* data = nullptr) {
        return t->handle(app.get(), FXSEL(SEL_COMMAND, id), data);
    }

    // A key pressed and released on a top window, as the dispatcher hands it over.
    void keyTo(FXWindow* top, FXint code, FXuint state = 0, const std::u16string& text = u"") {
        key(top, code, state, wide(text), SEL_KEYPRESS);
        key(top, code, state, wide(text), SEL_KEYRELEASE);
    }
    void typeTo(FXWindow* top, const std::u16string& text) {
        for (char16_t c : text)
            keyTo(top, FXint(c), 0, std::u16string(1, c));
    }

    // A pointer event at window point (x, y) of t.
    long pointer(FXText* t, FXuint type, FXint x, FXint y, FXint clicks = 1, FXuint state = 0, FXbool moved = FALSE) {
        FXEvent& event = app->getEvent();
        const FXint clickX = event.click_x, clickY = event.click_y;
        const bool press = type == SEL_LEFTBUTTONPRESS || type == SEL_MIDDLEBUTTONPRESS || type == SEL_RIGHTBUTTONPRESS;
        event = FXEvent{};
        event.type = type;
        event.win_x = x;
        event.win_y = y;
        FXint rx = 0, ry = 0;
        t->translateCoordinatesTo(rx, ry, app->getRootWindow(), x, y);
        event.root_x = rx;
        event.root_y = ry;
        event.click_x = press ? x : clickX;
        event.click_y = press ? y : clickY;
        event.state = state;
        event.click_count = clicks;
        event.moved = moved;
        return t->handle(app.get(), FXSEL(type, 0), &event);
    }
    // The window point in the middle of the unit at pos.
    static void pointOf(FXText* t, FXint pos, FXint& x, FXint& y) {
        FXint px = 0, py = 0;
        t->getPosition(px, py);
        x = t->xOfPosition(pos) + px + 1;
        y = t->yOfPosition(pos) + py + 3;
    }
};
