// The colour selector on a memory display: what each pane shows for a colour (against python's
// colorsys, run at test time), what typed values and moved sliders make of the colour, clamping of
// typed values, the opaque-only state, the name list, the screen picker over a pixel of the
// display, custom colours kept in the settings (and a table of damaged entries), the current pane
// kept in the settings, and the dialog's result by Accept, Cancel, Escape and its close.
#include "files/catalogue.h"
#include "gr/mouse.h"
#include "tests/support/test_support.h"
#include "tests/support/text_support.h"
#include "tests/toolkit/controls_fixture.h"
#include "toolkit/FXButton.h"
#include "toolkit/FXColorBar.h"
#include "toolkit/FXColorDialog.h"
#include "toolkit/FXColorSelector.h"
#include "toolkit/FXColorWell.h"
#include "toolkit/FXColorWheel.h"
#include "toolkit/FXComposite.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXList.h"
#include "toolkit/FXRegistry.h"
#include "toolkit/FXRootWindow.h"
#include "toolkit/FXSlider.h"
#include "toolkit/FXTabBar.h"
#include "toolkit/FXTextField.h"
#include "toolkit/fxcolormodel.h"
#include "toolkit/fxcolornames.h"
#include "toolkit/fxutils.h"

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <sstream>

namespace {

constexpr FXint kEscape = 0xFF1B;

// The end of the focus chain under a window.
FXWindow* focus_leaf(FXWindow* w) {
    while (w->getFocus()) w = w->getFocus();
    return w;
}

// The colour changes a target heard (other notices, such as focus, left out).
std::vector<ControlTarget::Message> changes(const ControlTarget& t) {
    std::vector<ControlTarget::Message> out;
    for (const ControlTarget::Message& m : t.got)
        if (m.type == SEL_CHANGED || m.type == SEL_COMMAND) out.push_back(m);
    return out;
}

class SelectorTest : public ControlsTest {
protected:
    void SetUp() override {
        setenv("HOME", home.path().c_str(), 1);
        setenv("FXDIR", (home / "shared").c_str(), 1);
        setenv("WIPER_DISPLAY", "memory:640x480x32", 1);
        GrSetInputHooks(GrInputHooks{});
        load_test_font();
        app = new FXApp(FXWString(u"colors"), FXWString(u"wiper"));
        app->setClock(&clock);
        int argc = 1;
        std::string a0 = "colors";
        char* argv[] = {a0.data(), nullptr};
        app->init(argc, argv);
        ASSERT_NE(app->getRegistry(), nullptr);
        app->create();
        shell = new FXShell(app, 0, 0, 0, 600, 420);
        shell->create();
        shell->show();
    }
    void TearDown() override {
        delete app;
        unsetenv("WIPER_DISPLAY");
        unsetenv("FXDIR");
    }

    // A created selector filling the shell, told to `target` with id 7.
    FXColorSelector* selector() {
        auto* s = new FXColorSelector(shell, &target, 7, 0, 0, 0, 600, 420);
        s->create();
        s->position(0, 0, 600, 420);
        s->layout();
        s->show();
        return s;
    }
    FXRegistry& registry() { return *app->getRegistry(); }
    // Types the text into the field and commits it as Return would.
    void type(FXColorSelector* s, FXTextField* field, const char* text) {
        field->setText(FXWString(text, "UTF-8"));
        s->handle(field, FXSEL(SEL_COMMAND, field->getSelector()), nullptr);
    }
    // A slider moved to the value (by its own drag: SEL_CHANGED, then the command on release).
    void slide(FXColorSelector* s, FXSlider* slider, FXint value) {
        slider->setValue(value);
        s->handle(slider, FXSEL(SEL_CHANGED, slider->getSelector()), reinterpret_cast<void*>(intptr_t(value)));
        s->handle(slider, FXSEL(SEL_COMMAND, slider->getSelector()), reinterpret_cast<void*>(intptr_t(value)));
    }
    static double number(FXTextField* field) { return std::stod(utf8(field->getText())); }

public:
    void click(FXWindow* button) {
        press(button, 3, 3);
        release(button, 3, 3);
    }

protected:

    temp_dir home;
    ControlTarget target;
};

TEST_F(SelectorTest, ANewSelectorHoldsOpaqueBlackWithHueAtTheTopOfItsSlider) {
    FXColorSelector* s = selector();
    EXPECT_EQ(s->getRGBA(), FXRGBA(0, 0, 0, 255));
    EXPECT_FLOAT_EQ(s->getHSVAChannels()[0], 360.0f);
    updatePass();
    EXPECT_EQ(s->getHSVASlider(0)->getValue(), 360);
    EXPECT_EQ(utf8(s->getHSVAField(0)->getText()), "360.0");
    EXPECT_EQ(utf8(s->getRGBAField(3)->getText()), "255.0");
    EXPECT_EQ(utf8(s->getCMYAField(0)->getText()), "255.0");
    EXPECT_EQ(s->getPaneBook()->getCurrent(), 0);
    EXPECT_EQ(focus_leaf(s), s->getAcceptButton());
    // The same colour again changes nothing, not even the hue.
    s->setRGBA(FXRGBA(0, 0, 0, 255));
    EXPECT_FLOAT_EQ(s->getHSVAChannels()[0], 360.0f);
    EXPECT_TRUE(changes(target).empty());
}

// The five tabs name five different panes: the wheel, RGB, HSV, CMY and the names (the wheel's tab
// was labelled HSV once, as the HSV sliders' is).
TEST_F(SelectorTest, EachTabHasALabelOfItsOwn) {
    ASSERT_EQ(load_message_catalogue(), catalogue_status::ok);
    FXColorSelector* s = selector();
    std::vector<std::string> labels;
    for (FXWindow* w = s->getPaneBook()->getFirst(); w; w = w->getNext())
        if (auto* tab = dynamic_cast<FXTabItem*>(w)) labels.push_back(utf8(tab->getText()));
    ASSERT_EQ(labels.size(), 5u);
    std::string all;
    for (const std::string& label : labels) {
        EXPECT_FALSE(label.empty());
        all += label + "|";
    }
    EXPECT_EQ(std::set<std::string>(labels.begin(), labels.end()).size(), labels.size()) << all;
}

// Every pane shows the colour set, as an independent conversion (python's colorsys) gives it.
TEST_F(SelectorTest, EveryPaneShowsTheColourAsColorsysConvertsIt) {
    const FXColor colours[] = {FXRGB(255, 0, 0),   FXRGB(0, 255, 0),   FXRGB(12, 34, 56),    FXRGB(200, 100, 50),
                               FXRGB(255, 255, 255), FXRGB(1, 2, 3),   FXRGB(128, 128, 128), FXRGB(250, 10, 130),
                               FXRGBA(90, 180, 45, 77), FXRGB(0, 0, 1)};
    std::ostringstream args;
    for (FXColor c : colours) args << FXREDVAL(c) << ' ' << FXGREENVAL(c) << ' ' << FXBLUEVAL(c) << ' ';
    const std::string out = python_output("import colorsys, sys\n"
                                          "v = [int(x) for x in sys.argv[1:]]\n"
                                          "for i in range(0, len(v), 3):\n"
                                          "    h, s, b = colorsys.rgb_to_hsv(v[i] / 255, v[i + 1] / 255, v[i + 2] / 255)\n"
                                          "    print(h * 360, s * 100, b * 100, 255 - v[i], 255 - v[i + 1], 255 - v[i + 2])\n",
                                          args.str());
    std::istringstream lines(out);
    FXColorSelector* s = selector();
    for (FXColor c : colours) {
        double want[6];
        for (double& w : want) ASSERT_TRUE(lines >> w) << "python gave: " << out;
        s->setRGBA(c);
        updatePass();
        const FXuint bytes[3] = {FXREDVAL(c), FXGREENVAL(c), FXBLUEVAL(c)};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(s->getRGBASlider(i)->getValue(), FXint(bytes[i])) << std::hex << c << " channel " << i;
            EXPECT_NEAR(number(s->getRGBAField(i)), bytes[i], 0.05) << std::hex << c << " channel " << i;
            EXPECT_EQ(s->getCMYASlider(i)->getValue(), FXint(want[3 + i])) << std::hex << c << " channel " << i;
            EXPECT_NEAR(number(s->getCMYAField(i)), want[3 + i], 0.05) << std::hex << c << " channel " << i;
            // One decimal shows within half a tenth (a little more for single precision).
            EXPECT_NEAR(number(s->getHSVAField(i)), want[i], 0.051) << std::hex << c << " channel " << i;
        }
        // colorsys gives hue 0 for grey; so does the selector.
        EXPECT_NEAR(s->getHSVASlider(0)->getValue(), std::floor(want[0] + 1e-3), 1) << std::hex << c;
        EXPECT_NEAR(number(s->getRGBAField(3)), FXALPHAVAL(c), 0.05) << std::hex << c;
        EXPECT_EQ(s->getRGBASlider(3)->getValue(), FXint(FXALPHAVAL(c))) << std::hex << c;
    }
}

// Hue, saturation and value typed into the fields give the colour colorsys gives for them.
TEST_F(SelectorTest, TypedHueSaturationAndValueGiveColorsysColours) {
    struct Case {
        const char* h;
        const char* s;
        const char* v;
    } cases[] = {{"0", "100", "100"}, {"120", "50", "80"}, {"240", "25", "40"}, {"300", "100", "50"},
                 {"45.5", "66.6", "90"}, {"359.9", "10", "100"}, {"180", "0", "73"}, {"60", "100", "100"}};
    std::ostringstream args;
    for (const Case& c : cases) args << c.h << ' ' << c.s << ' ' << c.v << ' ';
    const std::string out = python_output("import colorsys, sys\n"
                                          "v = [float(x) for x in sys.argv[1:]]\n"
                                          "for i in range(0, len(v), 3):\n"
                                          "    r, g, b = colorsys.hsv_to_rgb(v[i] / 360, v[i + 1] / 100, v[i + 2] / 100)\n"
                                          "    print(int(r * 255), int(g * 255), int(b * 255))\n",
                                          args.str());
    std::istringstream lines(out);
    FXColorSelector* s = selector();
    for (const Case& c : cases) {
        int want[3];
        for (int& w : want) ASSERT_TRUE(lines >> w) << "python gave: " << out;
        type(s, s->getHSVAField(0), c.h);
        type(s, s->getHSVAField(1), c.s);
        type(s, s->getHSVAField(2), c.v);
        const FXColor got = s->getRGBA();
        // Truncated bytes: single precision may land one below where double precision lands.
        EXPECT_NEAR(FXint(FXREDVAL(got)), want[0], 1) << c.h << " " << c.s << " " << c.v;
        EXPECT_NEAR(FXint(FXGREENVAL(got)), want[1], 1) << c.h << " " << c.s << " " << c.v;
        EXPECT_NEAR(FXint(FXBLUEVAL(got)), want[2], 1) << c.h << " " << c.s << " " << c.v;
        EXPECT_EQ(FXALPHAVAL(got), 255u);
    }
}

// A byte becomes a channel and comes back as the same byte, directly and through hue,
// saturation and value.
TEST(ColorModel, BytesRoundTripThroughChannelsAndHsv) {
    for (FXuint b = 0; b < 256; ++b) {
        FXfloat ch[4];
        fxcolorchannels(ch, FXRGBA(b, b, b, b));
        ASSERT_EQ(fxchannelbyte(ch[0]), b);
        ASSERT_EQ(fxchannelscolor(ch), FXRGBA(b, b, b, b));
    }
    int failures = 0;
    for (FXuint r = 0; r < 256; r += 3)
        for (FXuint g = 0; g < 256; g += 5)
            for (FXuint b = 0; b < 256; b += 7) {
                FXfloat ch[4], h, s, v;
                fxcolorchannels(ch, FXRGB(r, g, b));
                fxrgb_to_hsv(h, s, v, ch[0], ch[1], ch[2]);
                fxhsv_to_rgb(ch[0], ch[1], ch[2], h, s, v);
                if (fxchannelscolor(ch) != FXRGB(r, g, b) && ++failures < 5)
                    ADD_FAILURE() << r << "," << g << "," << b << " came back as " << std::hex << fxchannelscolor(ch);
            }
    EXPECT_EQ(failures, 0);
}

TEST_F(SelectorTest, RedSliderOnBlackShowsInEveryPane) {
    FXColorSelector* s = selector();
    slide(s, s->getRGBASlider(0), 255);
    const FXfloat* rgba = s->getRGBAChannels();
    const FXfloat* hsva = s->getHSVAChannels();
    EXPECT_EQ((std::vector<float>{rgba[0], rgba[1], rgba[2], rgba[3]}), (std::vector<float>{1, 0, 0, 1}));
    EXPECT_EQ((std::vector<float>{hsva[0], hsva[1], hsva[2], hsva[3]}), (std::vector<float>{0, 1, 1, 1}));
    updatePass();
    EXPECT_EQ(utf8(s->getHSVAField(0)->getText()), "0.0");
    EXPECT_EQ(utf8(s->getHSVAField(1)->getText()), "100.0");
    EXPECT_EQ(utf8(s->getHSVAField(2)->getText()), "100.0");
    EXPECT_EQ(s->getHSVASlider(0)->getValue(), 0);
    EXPECT_EQ(s->getHSVASlider(1)->getValue(), 1000);
    EXPECT_EQ(s->getHSVASlider(2)->getValue(), 1000);
    EXPECT_EQ(utf8(s->getCMYAField(0)->getText()), "0.0");
    EXPECT_EQ(utf8(s->getCMYAField(1)->getText()), "255.0");
    EXPECT_EQ(utf8(s->getCMYAField(2)->getText()), "255.0");
    // The target heard the drag and its end, with the selector's id and the colour.
    const std::vector<ControlTarget::Message> told = changes(target);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].type, FXuint(SEL_CHANGED));
    EXPECT_EQ(told[1].type, FXuint(SEL_COMMAND));
    for (const ControlTarget::Message& m : told) {
        EXPECT_EQ(m.id, 7u);
        EXPECT_EQ(FXColor(m.data), FXRGB(255, 0, 0));
        EXPECT_EQ(m.sender, s);
    }
}

TEST_F(SelectorTest, FiftyPercentSaturationOfRedTruncatesToHalfBytes) {
    FXColorSelector* s = selector();
    s->setRGBA(FXRGB(255, 0, 0));
    // Typed and committed with Return, as the user does it.
    FXTextField* field = s->getHSVAField(1);
    field->setFocus();
    field->setText(FXWString(u"50"));
    key(field, SEL_KEYPRESS, KEY_Return);
    key(field, SEL_KEYRELEASE, KEY_Return);
    EXPECT_FLOAT_EQ(s->getHSVAChannels()[1], 0.5f);
    EXPECT_EQ(s->getRGBA(), FXRGB(255, 127, 127));
    EXPECT_EQ(target.commands(), (std::vector<intptr_t>{intptr_t(FXRGB(255, 127, 127))}));
}

// Keys typed into a field with the focus stay there through the update passes between them,
// though the selector answers every pass with its own value for the field; Return commits them.
TEST_F(SelectorTest, TypingIsNotOverwrittenByTheUpdatePass) {
    FXColorSelector* s = selector();
    s->getPaneBook()->setCurrent(1);
    FXTextField* green = s->getRGBAField(1);
    updatePass();
    EXPECT_EQ(utf8(green->getText()), "0.0");
    green->setFocus();
    key(green, SEL_KEYPRESS, 0xFF57); // End
    for (int i = 0; i < 3; ++i) {
        key(green, SEL_KEYPRESS, 0xFF08); // BackSpace
        updatePass();
    }
    for (char c : std::string("200")) {
        event = FXEvent{};
        event.type = SEL_KEYPRESS;
        event.code = c;
        event.text = FXWString(std::string(1, c).c_str(), "UTF-8");
        green->handle(app, FXSEL(SEL_KEYPRESS, 0), &event);
        updatePass();
    }
    EXPECT_EQ(utf8(green->getText()), "200");
    key(green, SEL_KEYPRESS, KEY_Return);
    EXPECT_EQ(s->getRGBA(), FXRGB(0, 200, 0));
    updatePass();
    EXPECT_EQ(utf8(green->getText()), "200.0");
}

// Typed numbers are held to each model's range.
TEST_F(SelectorTest, TypedValuesAreClampedToEachModelsRange) {
    struct Case {
        const char* what;
        FXTextField* (FXColorSelector::*field)(FXint) const;
        FXint channel;
        const char* text;
        bool hsv; // the value checked is hsva[channel], else rgba[channel]
        FXfloat model;
    } cases[] = {
        {"red above 255", &FXColorSelector::getRGBAField, 0, "300", false, 1.0f},
        {"red below 0", &FXColorSelector::getRGBAField, 0, "-5", false, 0.0f},
        {"blue huge", &FXColorSelector::getRGBAField, 2, "1e30", false, 1.0f},
        {"hue above 360", &FXColorSelector::getHSVAField, 0, "400", true, 360.0f},
        {"hue below 0", &FXColorSelector::getHSVAField, 0, "-30", true, 0.0f},
        {"saturation above 100", &FXColorSelector::getHSVAField, 1, "150", true, 1.0f},
        {"value below 0", &FXColorSelector::getHSVAField, 2, "-1", true, 0.0f},
        {"cyan above 255", &FXColorSelector::getCMYAField, 0, "999", false, 0.0f},
        {"yellow below 0", &FXColorSelector::getCMYAField, 2, "-7", false, 1.0f},
        {"alpha above 255", &FXColorSelector::getRGBAField, 3, "300", false, 1.0f},
        {"alpha below 0 (HSV pane)", &FXColorSelector::getHSVAField, 3, "-2", false, 0.0f},
        {"alpha in range (CMY pane)", &FXColorSelector::getCMYAField, 3, "51", false, 0.2f},
    };
    for (const Case& c : cases) {
        FXColorSelector* s = selector();
        s->setRGBA(FXRGBA(100, 100, 100, 100));
        FXTextField* field = (s->*c.field)(c.channel);
        type(s, field, c.text);
        const FXfloat got = c.hsv ? s->getHSVAChannels()[c.channel] : s->getRGBAChannels()[c.channel];
        EXPECT_NEAR(got, c.model, 1e-6) << c.what;
        // Both models stay in range, so the well's bytes are the clamped ones.
        for (int i = 0; i < 4; ++i) {
            EXPECT_GE(s->getRGBAChannels()[i], 0.0f) << c.what;
            EXPECT_LE(s->getRGBAChannels()[i], 1.0f) << c.what;
        }
        EXPECT_EQ(s->getRGBAChannels()[3], s->getHSVAChannels()[3]) << c.what;
        delete s;
    }
}

TEST_F(SelectorTest, OpaqueOnlyForcesAlphaAndHidesTheAlphaControls) {
    FXColorSelector* s = selector();
    s->setRGBA(FXRGBA(255, 0, 0, 128));
    s->setOpaqueOnly(TRUE);
    EXPECT_TRUE(s->isOpaqueOnly());
    EXPECT_EQ(s->getRGBA(), FXRGBA(255, 0, 0, 255));
    EXPECT_EQ(s->getRGBAChannels()[3], 1.0f);
    EXPECT_EQ(s->getHSVAChannels()[3], 1.0f);
    updatePass();
    FXSlider* sliders[3] = {s->getRGBASlider(3), s->getHSVASlider(3), s->getCMYASlider(3)};
    FXTextField* fields[3] = {s->getRGBAField(3), s->getHSVAField(3), s->getCMYAField(3)};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(sliders[i]->shown()) << i;
        EXPECT_FALSE(fields[i]->shown()) << i;
        // The label stands before its field.
        EXPECT_FALSE(fields[i]->getPrev()->shown()) << i;
    }
    // A transparent name stays opaque while opaque-only.
    s->handle(s->getNameList(), FXSEL(SEL_COMMAND, FXColorSelector::ID_NAME_LIST), reinterpret_cast<void*>(490));
    EXPECT_EQ(s->getRGBA(), FXRGBA(0, 0, 0, 255));
    s->setOpaqueOnly(FALSE);
    updatePass();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(sliders[i]->shown()) << i;
        EXPECT_TRUE(fields[i]->shown()) << i;
        EXPECT_TRUE(fields[i]->getPrev()->shown()) << i;
        EXPECT_EQ(sliders[i]->getValue(), 255) << i;
        EXPECT_EQ(utf8(fields[i]->getText()), "255.0") << i;
    }
}

TEST_F(SelectorTest, NamesOfTheListGiveTheirColours) {
    FXColorSelector* s = selector();
    ASSERT_EQ(s->getNameList()->getNumItems(), colorNameCount);
    struct Case {
        intptr_t index;
        FXColor colour;
    } cases[] = {{0, FXRGBA(240, 248, 255, 255)}, {490, 0}, {657, FXRGBA(154, 205, 50, 255)}, {488, FXRGB(0, 0, 128)}};
    for (const Case& c : cases) {
        target.got.clear();
        s->handle(s->getNameList(), FXSEL(SEL_COMMAND, FXColorSelector::ID_NAME_LIST), reinterpret_cast<void*>(c.index));
        EXPECT_EQ(s->getRGBA(), c.colour) << c.index;
        EXPECT_EQ(target.commands(), (std::vector<intptr_t>{intptr_t(c.colour)})) << c.index;
    }
    // An index the list cannot send changes nothing.
    s->handle(s->getNameList(), FXSEL(SEL_COMMAND, FXColorSelector::ID_NAME_LIST), reinterpret_cast<void*>(5000));
    EXPECT_EQ(s->getRGBA(), FXRGB(0, 0, 128));
}

// The picker reads the display's pixel under the second click; the screen has no alpha, and the
// colour chosen is opaque.
// The picker armed by a click and then pressed again by a click, by Return or by Space: the
// pixel where the pointer stands becomes the colour (by key a crash once: the key's command
// carried no position).
TEST_F(SelectorTest, ThePickerTakesTheScreenPixelAsAnOpaqueColour) {
    const struct {
        const char* what;
        FXint key; // 0: a click
    } seconds[] = {{"a click", 0}, {"Return", FXint(KEY_Return)}, {"Space", ' '}};
    FXColorSelector* s = selector();
    {
        // Straight onto the screen, over the desktop that covers the root window.
        FXDCWindow dc(app->getRootWindow());
        dc.clipChildren(FALSE);
        dc.setForeground(FXRGB(10, 200, 30));
        dc.fillRectangle(620, 460, 10, 10);
    }
    FXWindow* picker = s->getPicker();
    auto at = [&](FXuint type, FXint rx, FXint ry) { return sendAtRoot(picker, type, rx, ry); };
    for (const auto& second : seconds) {
        SCOPED_TRACE(second.what);
        s->setRGBA(FXRGBA(0, 0, 0, 255));
        target.got.clear();
        at(SEL_LEFTBUTTONPRESS, 5, 5);
        at(SEL_LEFTBUTTONRELEASE, 5, 5);
        at(SEL_MOTION, 622, 462);
        GrTheMouse().queue(GrPointerMotion, 7, 625, 465);
        if (second.key) {
            key(picker, SEL_KEYPRESS, second.key);
            key(picker, SEL_KEYRELEASE, second.key);
        } else {
            at(SEL_LEFTBUTTONPRESS, 625, 465);
        }
        EXPECT_EQ(s->getRGBA(), FXRGBA(10, 200, 30, 255));
        EXPECT_EQ(target.commands(), (std::vector<intptr_t>{intptr_t(FXRGBA(10, 200, 30, 255))}));
        EXPECT_FALSE(picker->grabbed());
    }
}

TEST_F(SelectorTest, WheelAndBarByPointerTellTheTarget) {
    FXColorSelector* s = selector();
    s->setRGBA(FXRGB(255, 255, 255));
    FXColorWheel* wheel = s->getWheel();
    // The centre's far right is hue 180 at full saturation.
    const FXint y = wheel->getDialY() + 51;
    press(wheel, wheel->getDialX() + 101, y);
    release(wheel, wheel->getDialX() + 101, y);
    EXPECT_NEAR(s->getHSVAChannels()[0], 180.0f, 1.0f);
    EXPECT_NEAR(s->getHSVAChannels()[1], 1.0f, 0.03f);
    const FXColor cyan = s->getRGBA();
    EXPECT_LE(FXREDVAL(cyan), 8u);
    EXPECT_EQ(FXGREENVAL(cyan), 255u);
    EXPECT_EQ(FXBLUEVAL(cyan), 255u);
    // The bar's middle is value 0.5.
    FXColorBar* bar = s->getBar();
    const FXint middle = bar->imageY() + 2 + (bar->getHeight() - 2 * bar->imageY() - 4) / 2;
    press(bar, 15, middle);
    release(bar, 15, middle);
    EXPECT_NEAR(s->getHSVAChannels()[2], 0.5f, 0.02f);
    std::vector<FXuint> types;
    for (const ControlTarget::Message& m : changes(target)) types.push_back(m.type);
    EXPECT_EQ(types, (std::vector<FXuint>{SEL_CHANGED, SEL_COMMAND, SEL_CHANGED, SEL_COMMAND}));
    EXPECT_EQ(FXColor(target.got.back().data), s->getRGBA());
}

// ---------------------------------------------------------------------------------- settings

TEST_F(SelectorTest, ACustomColourIsKeptInTheSettingsAndReadBack) {
    FXColorSelector* s = selector();
    for (int i = 0; i < FXColorSelector::SWATCH_COUNT; ++i)
        EXPECT_EQ(s->getSwatch(i)->getRGBA(), FXColorSelector::defaultSwatch(i)) << i;
    // A colour set on well 3 (as a drop or a paste sets it) goes to "welld".
    const FXColor orange = FXRGBA(255, 140, 0, 200);
    s->getSwatch(3)->handle(app, FXSEL(SEL_CHANGED, 0), reinterpret_cast<void*>(uintptr_t(orange)));
    EXPECT_EQ(registry().readColorEntry(u"SETTINGS", u"welld", 0), orange);
    EXPECT_EQ(s->getRGBA(), FXRGBA(0, 0, 0, 255));
    // A click on it makes it current and tells the target.
    target.got.clear();
    s->getSwatch(3)->handle(app, FXSEL(SEL_COMMAND, 0), reinterpret_cast<void*>(uintptr_t(orange)));
    EXPECT_EQ(s->getRGBA(), orange);
    EXPECT_EQ(target.commands(), (std::vector<intptr_t>{intptr_t(orange)}));
    // The next selector shows it, and so does the settings file once written.
    FXColorSelector* next = selector();
    EXPECT_EQ(next->getSwatch(3)->getRGBA(), orange);
    ASSERT_TRUE(registry().write());
    FXRegistry fresh(FXWString(u"colors"), FXWString(u"wiper"));
    fresh.read();
    EXPECT_EQ(fresh.readColorEntry(u"SETTINGS", u"welld", 0), orange);
}

// What a damaged or hand-edited settings file may hold for a custom colour.
TEST_F(SelectorTest, CustomColoursFromTheSettingsAreTakenOnlyWhenTheyNameAColour) {
    struct Case {
        const char* text;
        bool colour;
        FXColor value;
    } cases[] = {
        {"red", true, FXRGB(255, 0, 0)},
        {"  R e D ", true, FXRGB(255, 0, 0)},
        {"#fff", true, FXRGB(255, 255, 255)},
        {"#00000000", true, 0},
        {"#0f08", true, FXRGBA(0, 255, 0, 136)},
        {"#ff00007f", true, FXRGBA(255, 0, 0, 127)},
        {"", false, 0},
        {"   ", false, 0},
        {"garbage", false, 0},
        {"#zzzzzz", false, 0},
        {"#12g456", false, 0},
        {"#12345", false, 0},
        {"#", false, 0},
        {"#ffffffffffffffffff", false, 0},
        {"redred", false, 0},
        {"\xc3\xa9t\xc3\xa9", false, 0},
    };
    const FXColor swatch = FXColorSelector::defaultSwatch(2);
    for (const Case& c : cases) {
        registry().writeStringEntry(u"SETTINGS", u"wellc", FXWString(c.text, "UTF-8"));
        FXColorSelector* s = selector();
        EXPECT_EQ(s->getSwatch(2)->getRGBA(), c.colour ? c.value : swatch) << "'" << c.text << "'";
        // The neighbours keep their defaults.
        EXPECT_EQ(s->getSwatch(1)->getRGBA(), FXColorSelector::defaultSwatch(1));
        delete s;
    }
    // The transparent entry's name is a colour too.
    registry().writeStringEntry(u"SETTINGS", u"wellc", fxnamefromcolor(0));
    FXColorSelector* s = selector();
    EXPECT_EQ(s->getSwatch(2)->getRGBA(), 0u);
    // A very long text names nothing.
    registry().writeStringEntry(u"SETTINGS", u"wellc", FXWString(std::string(5000, 'a').c_str(), "UTF-8"));
    FXColorSelector* t = selector();
    EXPECT_EQ(t->getSwatch(2)->getRGBA(), swatch);
}

TEST_F(SelectorTest, TheCurrentPaneIsKeptAndANewSelectorOpensOnItQuietly) {
    FXColorSelector* s = selector();
    s->getPaneBook()->setCurrent(3, TRUE);
    EXPECT_EQ(registry().readIntEntry(u"SETTINGS", u"activecolorpane", -1), 3);
    target.got.clear();
    FXColorSelector* next = selector();
    EXPECT_EQ(next->getPaneBook()->getCurrent(), 3);
    EXPECT_TRUE(changes(target).empty());
    // A pane that does not exist opens the first.
    for (const char* damaged : {"99", "-1", "5", "x"}) {
        registry().writeStringEntry(u"SETTINGS", u"activecolorpane", FXWString(damaged, "UTF-8"));
        FXColorSelector* other = selector();
        EXPECT_EQ(other->getPaneBook()->getCurrent(), 0) << damaged;
        delete other;
    }
}

// ------------------------------------------------------------------------------------ the dialog

// Runs the dialog modally; once its loop is idle, `inside` acts on it.
class InsideLoop : public FXObject {
public:
    InsideLoop(FXColorDialog* d, std::function<void(FXColorDialog*)> f) : dialog(d), inside(std::move(f)) {}
    long handle(FXObject*, FXSelector, void*) override {
        inside(dialog);
        return 1;
    }
    FXColorDialog* dialog;
    std::function<void(FXColorDialog*)> inside;
};

TEST_F(SelectorTest, TheDialogAnswersOneForAcceptAndZeroOtherwise) {
    struct Case {
        const char* how;
        std::function<void(SelectorTest*, FXColorDialog*)> end;
        FXuint result;
    } cases[] = {
        {"Accept", [](SelectorTest* t, FXColorDialog* d) { t->click(d->getSelector()->getAcceptButton()); }, 1},
        {"Cancel", [](SelectorTest* t, FXColorDialog* d) { t->click(d->getSelector()->getCancelButton()); }, 0},
        {"Escape", [](SelectorTest* t, FXColorDialog* d) { t->key(d, SEL_KEYPRESS, kEscape); }, 0},
        {"close", [](SelectorTest*, FXColorDialog* d) { d->handle(d, FXSEL(SEL_CLOSE, 0), nullptr); }, 0},
    };
    for (const Case& c : cases) {
        ControlTarget told;
        FXColorDialog dialog(shell, FXWString(u"Colour"));
        dialog.setTarget(&told);
        dialog.setSelector(56);
        dialog.setRGBA(FXRGB(0, 0, 255));
        bool focused = false;
        InsideLoop inside(&dialog, [&](FXColorDialog* d) {
            focused = focus_leaf(d) == d->getSelector()->getAcceptButton() &&
                      d->getSelector()->getAcceptButton()->isDefault();
            // A change made inside reaches the dialog's target with the dialog's id.
            d->getSelector()->getRGBASlider(0)->setValue(255);
            d->getSelector()->handle(d->getSelector()->getRGBASlider(0),
                                     FXSEL(SEL_COMMAND, FXColorSelector::ID_RED_SLIDER), nullptr);
            c.end(this, d);
        });
        app->addChore(&inside);
        EXPECT_EQ(dialog.execute(PLACEMENT_SCREEN), c.result) << c.how;
        EXPECT_TRUE(focused) << c.how;
        EXPECT_EQ(dialog.getRGBA(), FXRGB(255, 0, 255)) << c.how;
        const std::vector<ControlTarget::Message> heard = changes(told);
        ASSERT_EQ(heard.size(), 1u) << c.how;
        EXPECT_EQ(heard.back().type, FXuint(SEL_COMMAND)) << c.how;
        EXPECT_EQ(heard.back().id, 56u) << c.how;
        EXPECT_EQ(FXColor(heard.back().data), FXRGB(255, 0, 255)) << c.how;
    }
}

// The open colour dialog among the top windows.
FXColorDialog* open_dialog(FXApp* app) {
    for (FXWindow* w = app->getRootWindow()->getFirst(); w; w = w->getNext())
        if (auto* d = dynamic_cast<FXColorDialog*>(w); d && d->shown()) return d;
    return nullptr;
}

// Return on a colour well whose target declines it runs the colour dialog: the well follows the
// dialog live, Accept keeps the last colour and Cancel puts the old one back and says so.
TEST_F(SelectorTest, AColourWellRunsTheDialogAndCancelPutsTheOldColourBack) {
    const FXColor blue = FXRGB(0, 0, 255), magenta = FXRGB(255, 0, 255);
    struct Case {
        const char* how;
        bool accept;
        FXuint wellOptions;
        std::vector<FXColor> told; // SEL_CHANGED, SEL_COMMAND, ... in order
        FXColor after;
    } cases[] = {
        {"accepted", true, 0, {magenta, magenta}, magenta},
        {"cancelled", false, 0, {magenta, magenta, blue, blue}, blue},
        {"opaque-only, accepted", true, COLORWELL_OPAQUEONLY, {magenta, magenta}, magenta},
    };
    for (const Case& c : cases) {
        ControlTarget told;
        auto* well = place(new FXColorWell(shell, blue, &told, 9, c.wellOptions), 10, 10, 23, 23);
        bool opaque = false, live = false, found = false;
        InsideLoop inside(nullptr, [&](FXColorDialog*) {
            FXColorDialog* d = open_dialog(app);
            found = d != nullptr;
            if (!d) return;
            opaque = d->isOpaqueOnly();
            FXSlider* red = d->getSelector()->getRGBASlider(0);
            slide(d->getSelector(), red, 255);
            live = well->getRGBA() == magenta;
            click(c.accept ? d->getSelector()->getAcceptButton() : d->getSelector()->getCancelButton());
        });
        app->addChore(&inside);
        key(well, SEL_KEYPRESS, KEY_Return);
        key(well, SEL_KEYRELEASE, KEY_Return);
        EXPECT_TRUE(found) << c.how;
        EXPECT_TRUE(live) << c.how;
        EXPECT_EQ(opaque, c.wellOptions == COLORWELL_OPAQUEONLY) << c.how;
        EXPECT_EQ(well->getRGBA(), c.after) << c.how;
        std::vector<FXColor> colours;
        std::vector<FXuint> types;
        for (const ControlTarget::Message& m : changes(told)) {
            colours.push_back(FXColor(m.data));
            types.push_back(m.type);
        }
        EXPECT_EQ(colours, c.told) << c.how;
        for (size_t i = 0; i < types.size(); ++i)
            EXPECT_EQ(types[i], FXuint(i % 2 ? SEL_COMMAND : SEL_CHANGED)) << c.how << " " << i;
        EXPECT_EQ(open_dialog(app), nullptr) << c.how;
        delete well;
    }
}

} // namespace
