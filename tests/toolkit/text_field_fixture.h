// Text fields and spinners on a 32-bit memory display with the test font: an application whose
// display counts beeps and whose clock moves only when a test moves it, a shell to put the
// controls in, a target that records what the controls tell it (with the text or value), and
// keys and clicks sent the way the dispatcher sends them.
#pragma once

#include "gr/input_hooks.h"
#include "tests/gr/memory_display.h"
#include "tests/gr/test_font.h"
#include "tests/toolkit/fake_display.h"
#include "toolkit/FXApp.h"
#include "toolkit/FXGrDisplay.h"
#include "toolkit/FXShell.h"
#include "toolkit/FXTextField.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class BeepCountingDisplay : public FXGrDisplay {
public:
    void beep() override { ++beeps; }
    int beeps = 0;
};

// What a control told its target: the message type and id, the text (for the field's messages)
// or the value (for the spinner's).
struct Told {
    FXuint type;
    FXuint id;
    std::u16string text;
    bool operator==(const Told&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Told& t) {
    out << t.type << "/" << t.id << " \"";
    for (char16_t c : t.text)
        out << (c < 0x80 ? char(c) : '?');
    return out << "\"";
}

class TextTarget : public FXObject {
public:
    // Data of SEL_CHANGED/SEL_COMMAND: a terminated text (fields) or an integer (spinners).
    bool valuesAreIntegers = false;
    std::vector<Told> told;
    // SEL_VERIFY's answer for the proposed text; none: accept.
    std::function<long(const std::u16string&)> verify;

    long handle(FXObject*, FXSelector sel, void* data) override {
        FXuint type = FXSELTYPE(sel);
        if (type != SEL_CHANGED && type != SEL_COMMAND && type != SEL_VERIFY) return 0;
        std::u16string text;
        if (valuesAreIntegers) {
            text = u"#" + to_u16(std::to_string(FXint(reinterpret_cast<intptr_t>(data))));
        } else if (data) {
            for (auto* p = static_cast<const char16_t*>(data); *p; ++p)
                text += *p;
        }
        if (type == SEL_VERIFY) return verify ? verify(text) : 0;
        told.push_back(Told{type, FXSELID(sel), text});
        return 0;
    }
    std::vector<Told> take() {
        std::vector<Told> out;
        out.swap(told);
        return out;
    }
    static std::u16string to_u16(const std::string& s) { return std::u16string(s.begin(), s.end()); }
};

class TextFieldApp : public ::testing::Test {
protected:
    void SetUp() override {
        GrSetInputHooks(GrInputHooks{});
        ASSERT_NE(UseMemoryDisplay("memory:320x200x32"), nullptr);
        ASSERT_TRUE(load_test_font());
        app = makeApp();
        app->setDisplay(&display);
        app->setClock(&clock);
        app->openDisplay();
        shell = new FXShell(app.get(), 0, 0, 0, 320, 200);
        app->create();
    }
    // The application under test; a fixture may make one with a registry of its own.
    virtual std::unique_ptr<FXApp> makeApp() {
        return std::make_unique<FXApp>(FXWString(u"TextFieldTest"), FXWString(u"Wiper"));
    }
    void TearDown() override {
        delete shell;
        app.reset();
        GrCloseDisplay();
        GrSetInputHooks(GrInputHooks{});
    }

    // A created field of the given size at (x, y) in the shell, telling `target`.
    FXTextField* field(FXuint opts = TEXTFIELD_NORMAL, FXint columns = 10, FXint x = 0, FXint y = 0,
                       FXint w = 200, FXint h = 20) {
        auto* f = new FXTextField(shell, columns, &target, 1, opts, x, y, w, h);
        f->create();
        f->position(x, y, w, h);
        f->layout();
        return f;
    }

    long key(FXWindow* w, FXint code, FXuint state = 0, const FXWString& text = FXWString(),
             FXuint type = SEL_KEYPRESS) {
        FXEvent& event = app->getEvent();
        event = FXEvent{};
        event.type = type;
        event.code = code;
        event.state = state;
        event.text = text;
        return w->handle(app.get(), FXSEL(type, 0), &event);
    }
    // Each character typed as its own key.
    void type(FXWindow* w, const std::u16string& text) {
        for (char16_t c : text)
            key(w, c, 0, FXWString(std::u16string(1, c).c_str()));
    }
    // A button press or release at window x, with the click count and modifier state given.
    long mouse(FXWindow* w, FXuint type, FXint x, FXint clicks = 1, FXuint state = 0) {
        FXEvent& event = app->getEvent();
        event = FXEvent{};
        event.type = type;
        event.win_x = x;
        event.win_y = 5;
        event.state = state;
        event.click_count = clicks;
        return w->handle(app.get(), FXSEL(type, 0), &event);
    }
    static std::u16string text(const FXTextField* f) {
        FXWString t = f->getText();
        return std::u16string(t.getBuffer(), size_t(t.length()));
    }

    BeepCountingDisplay display;
    FakeClock clock;
    std::unique_ptr<FXApp> app;
    FXShell* shell = nullptr;
    TextTarget target;
};
