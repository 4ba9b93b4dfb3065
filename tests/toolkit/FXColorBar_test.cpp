// The colour bar and the colour wheel on a memory display: where a press puts the value, hue and
// saturation, what the target hears and when, clamping of the setters, the layout of the image,
// and the gradient's pixels against the HSV formulas worked out here independently.
#include "tests/toolkit/controls_fixture.h"
#include "tests/toolkit/drawing_app.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXColorBar.h"
#include "toolkit/FXColorWheel.h"
#include "toolkit/FXImage.h"

#include <cmath>

namespace {

class ColorBarTest : public ControlsTest {
protected:
    std::vector<ControlTarget::Message> of(FXuint type) const {
        std::vector<ControlTarget::Message> out;
        for (const ControlTarget::Message& m : target.got)
            if (m.type == type) out.push_back(m);
        return out;
    }
    long motion(FXWindow* w, FXint x, FXint y) { return send(w, SEL_MOTION, x, y); }
    ControlTarget target;
};

// Independent HSV to RGB (hue in degrees), channels truncated to bytes.
FXColor hsv_pixel(double h, double s, double v) {
    double r = v, g = v, b = v;
    if (s > 0) {
        double hh = std::fmod(h, 360.0) / 60.0;
        const int i = int(std::floor(hh));
        const double f = hh - i, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
        switch (i) {
        case 0: r = v, g = t, b = p; break;
        case 1: r = q, g = v, b = p; break;
        case 2: r = p, g = v, b = t; break;
        case 3: r = p, g = q, b = v; break;
        case 4: r = t, g = p, b = v; break;
        default: r = v, g = p, b = q; break;
        }
    }
    return FXColor(FXuint(r * 255)) | FXColor(FXuint(g * 255)) << 8 | FXColor(FXuint(b * 255)) << 16 | 0xFF000000u;
}

// Within one step per channel: float rounding may land either side of a whole byte.
bool near_pixel(FXColor a, FXColor b) {
    for (int shift : {0, 8, 16, 24})
        if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > 1) return false;
    return true;
}

TEST_F(ColorBarTest, VerticalBarGeometryAndPressPosition) {
    auto* bar = place(new FXColorBar(shell, &target, 5, BAR_VERTICAL, 0, 0, 0, 0, 1, 1, 1, 1), 10, 10, 30, 104);
    EXPECT_EQ(bar->imageX(), 3);
    EXPECT_EQ(bar->imageY(), 3);
    EXPECT_EQ(bar->getImage()->getWidth(), 24);
    EXPECT_EQ(bar->getImage()->getHeight(), 98);
    struct Case {
        FXint y;
        FXfloat value;
    } cases[] = {{52, 0.5f}, {200, 0.0f}, {99, 0.0f}, {97, 2.0f / 94.0f}, {-50, 1.0f}, {3, 1.0f}, {5, 1.0f}, {6, 93.0f / 94.0f}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(bar->valueAt(12, c.y), c.value) << c.y;
    }
    press(bar, 12, 52);
    EXPECT_FLOAT_EQ(bar->getVal(), 0.5f);
    release(bar, 12, 52);
    ASSERT_EQ(of(SEL_CHANGED).size(), 1u);
    ASSERT_EQ(of(SEL_COMMAND).size(), 1u);
    const FXfloat* hsv = reinterpret_cast<const FXfloat*>(of(SEL_COMMAND)[0].data);
    EXPECT_EQ(hsv[2], bar->getVal());
    EXPECT_EQ(of(SEL_COMMAND)[0].id, 5u);
}

TEST_F(ColorBarTest, HorizontalBarMapsLeftToRight) {
    // 110 wide, pads 1: image at x = 3, 104 wide, track 100.
    auto* bar = place(new FXColorBar(shell, &target, 5, 0, 0, 0, 0, 0, 1, 1, 1, 1), 10, 10, 110, 30);
    EXPECT_EQ(bar->getImage()->getWidth(), 104);
    EXPECT_FLOAT_EQ(bar->valueAt(5, 10), 0.0f);
    EXPECT_FLOAT_EQ(bar->valueAt(55, 10), 0.5f);
    EXPECT_FLOAT_EQ(bar->valueAt(105, 10), 1.0f);
    EXPECT_FLOAT_EQ(bar->valueAt(500, 10), 1.0f);
}

TEST_F(ColorBarTest, PressOnTheCurrentValueSendsNothingButADragDoes) {
    auto* bar = place(new FXColorBar(shell, &target, 5, BAR_VERTICAL, 0, 0, 0, 0, 1, 1, 1, 1), 10, 10, 30, 104);
    // The value starts at 1: a press at the top changes nothing.
    press(bar, 12, 3);
    release(bar, 12, 3);
    EXPECT_TRUE(of(SEL_CHANGED).empty());
    EXPECT_TRUE(of(SEL_COMMAND).empty());
    // Any motion while pressed marks a change, even back onto the same value.
    press(bar, 12, 3);
    motion(bar, 12, 3);
    release(bar, 12, 3);
    EXPECT_TRUE(of(SEL_CHANGED).empty());
    EXPECT_EQ(of(SEL_COMMAND).size(), 1u);
    // Motion without a press is not handled.
    EXPECT_EQ(motion(bar, 12, 50), 0);
}

TEST_F(ColorBarTest, TargetMayConsumeThePress) {
    auto* bar = place(new FXColorBar(shell, &target, 5, BAR_VERTICAL, 0, 0, 0, 0, 1, 1, 1, 1), 10, 10, 30, 104);
    target.takes = {SEL_LEFTBUTTONPRESS, SEL_LEFTBUTTONRELEASE};
    press(bar, 12, 52);
    release(bar, 12, 52);
    EXPECT_FLOAT_EQ(bar->getVal(), 1.0f);
    EXPECT_TRUE(of(SEL_COMMAND).empty());
}

TEST_F(ColorBarTest, SettersClampAndTheStripFollowsHueAndSaturation) {
    auto* bar = place(new FXColorBar(shell, &target, 5, BAR_VERTICAL, 0, 0, 0, 0, 1, 1, 1, 1), 10, 10, 30, 104);
    bar->setHue(400);
    EXPECT_EQ(bar->getHue(), 360.0f);
    bar->setHue(-3);
    EXPECT_EQ(bar->getHue(), 0.0f);
    bar->setSat(2);
    EXPECT_EQ(bar->getSat(), 1.0f);
    bar->setVal(-1);
    EXPECT_EQ(bar->getVal(), 0.0f);
    const FXImage* img = bar->getImage();
    const FXint n = img->getHeight();
    for (double hue : {0.0, 45.0, 120.0, 200.0, 300.0}) {
        bar->setHue(FXfloat(hue));
        for (FXint row : {0, n / 3, n / 2, n - 1}) {
            const double v = 1.0 - double(row) / (n - 1);
            EXPECT_TRUE(near_pixel(img->getPixel(5, row), hsv_pixel(hue, 1.0, v)))
                << hue << " row " << row << std::hex << " " << img->getPixel(5, row);
        }
    }
    // The top is full value, the bottom black.
    bar->setHue(0);
    EXPECT_EQ(img->getPixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(img->getPixel(0, n - 1), 0xFF000000u);
}

TEST_F(ColorBarTest, DefaultSizesAndStyle) {
    auto* v = new FXColorBar(shell, &target, 5, BAR_VERTICAL, 0, 0, 0, 0, 1, 2, 3, 4);
    EXPECT_EQ(v->getDefaultWidth(), 1 + 2 + 34);
    EXPECT_EQ(v->getDefaultHeight(), 3 + 4 + 5);
    v->setBarStyle(0xffffffff);
    EXPECT_EQ(v->getBarStyle(), BAR_VERTICAL);
    v->setBarStyle(0);
    EXPECT_EQ(v->getDefaultWidth(), 1 + 2 + 5);
    EXPECT_EQ(v->getDefaultHeight(), 3 + 4 + 34);
}

// ------------------------------------------------------------------------------------ wheel

TEST_F(ColorBarTest, WheelMarkerForHueAndSaturation) {
    auto* w = new FXColorWheel(shell, &target, 6);
    struct Case {
        FXfloat hue, sat;
        FXint x, y;
    } cases[] = {{180, 1, 60, 30}, {0, 1, 0, 30}, {360, 1, 0, 30}, {90, 1, 30, 0}, {270, 1, 30, 60},
                 {0, 0, 30, 30}, {123, 0, 30, 30}, {180, 0.5f, 45, 30}};
    for (const Case& c : cases) {
        FXint x = -1, y = -1;
        w->spotOf(x, y, c.hue, c.sat);
        EXPECT_EQ(x, c.x) << c.hue << " " << c.sat;
        EXPECT_EQ(y, c.y) << c.hue << " " << c.sat;
    }
}

TEST_F(ColorBarTest, WheelLayoutPlacesTheDisc) {
    auto* w = place(new FXColorWheel(shell, &target, 6, 0, 0, 0, 0, 0, 1, 1, 1, 1), 10, 10, 104, 104);
    EXPECT_EQ(w->getImage()->getWidth(), 102);
    EXPECT_EQ(w->getDialX(), 1);
    EXPECT_EQ(w->getDialY(), 1);
    // A wide wheel centres the disc across.
    w->position(10, 10, 204, 104);
    w->layout();
    EXPECT_EQ(w->getDialX(), 1 + 50);
    w->position(10, 10, 2, 2);
    w->layout();
    EXPECT_EQ(w->getImage()->getWidth(), 3);
    EXPECT_EQ(w->getDefaultWidth(), 62);
    EXPECT_EQ(w->getDefaultHeight(), 62);
}

TEST_F(ColorBarTest, WheelPressesPickHueAndSaturation) {
    // Disc of 60 at (2, 2): r = 30, centre at window (32, 32).
    auto* w = place(new FXColorWheel(shell, &target, 6, 0, 0, 0, 0, 0, 2, 2, 2, 2), 10, 10, 64, 64);
    ASSERT_EQ(w->getImage()->getWidth(), 60);
    struct Case {
        FXint x, y;
        FXfloat hue, sat;
        FXint spotx, spoty;
    } cases[] = {
        {32 + 15, 32, 180, 0.5f, 45, 30}, // right of the centre: hue 180
        {32, 32 - 30, 90, 1, 30, 0},      // on the rim above: saturation 1
        {32, 32 + 100, 270, 1, 30, 60},   // far below: onto the rim
        {32, 32, 0, 0, 30, 30},           // the centre
        {32 - 10, 32, 360, 10.0f / 30, 20, 30}, // straight left: atan2 gives +180 degrees
    };
    for (const Case& c : cases) {
        target.got.clear();
        // Move away first, so that every case starts from another marker position.
        w->setHue(45);
        w->setSat(0.7f);
        press(w, c.x, c.y);
        EXPECT_NEAR(w->getHue(), c.hue, 1e-3) << c.x << "," << c.y;
        EXPECT_NEAR(w->getSat(), c.sat, 1e-5) << c.x << "," << c.y;
        EXPECT_EQ(w->getSpotX(), c.spotx) << c.x << "," << c.y;
        EXPECT_EQ(w->getSpotY(), c.spoty) << c.x << "," << c.y;
        release(w, c.x, c.y);
        EXPECT_EQ(of(SEL_CHANGED).size(), 1u);
        ASSERT_EQ(of(SEL_COMMAND).size(), 1u);
        const FXfloat* hsv = reinterpret_cast<const FXfloat*>(of(SEL_COMMAND)[0].data);
        EXPECT_EQ(hsv[0], w->getHue());
        EXPECT_EQ(hsv[1], w->getSat());
    }
    // Every motion while pressed reports; after release motion is not handled.
    target.got.clear();
    press(w, 40, 32);
    motion(w, 41, 32);
    motion(w, 42, 32);
    release(w, 42, 32);
    EXPECT_EQ(of(SEL_CHANGED).size(), 3u);
    EXPECT_EQ(of(SEL_COMMAND).size(), 1u);
    EXPECT_EQ(motion(w, 50, 32), 0);
}

TEST_F(ColorBarTest, WheelSettersClampAndDiscPixels) {
    auto* w = place(new FXColorWheel(shell, &target, 6, 0, 0, 0, 0, 0, 2, 2, 2, 2), 10, 10, 64, 64);
    w->setHue(400);
    EXPECT_EQ(w->getHue(), 360.0f);
    w->setSat(-1);
    EXPECT_EQ(w->getSat(), 0.0f);
    w->setVal(5);
    EXPECT_EQ(w->getVal(), 1.0f);
    const FXImage* img = w->getImage();
    const FXColor back = w->getBackColor();
    // The exact centre and the corners show the back colour.
    EXPECT_EQ(img->getPixel(30, 30), back);
    EXPECT_EQ(img->getPixel(0, 0), back);
    EXPECT_EQ(img->getPixel(59, 59), back);
    for (FXfloat val : {1.0f, 0.5f}) {
        w->setVal(val);
        // Left of the centre is hue 0 (red), right hue 180 (cyan), above 90, below 270.
        struct Px {
            FXint x, y;
        } pts[] = {{15, 30}, {45, 30}, {30, 10}, {30, 50}, {20, 20}, {41, 47}};
        for (const Px& p : pts) {
            const double dx = p.x - 30.0, dy = p.y - 30.0;
            const double hue = std::atan2(dy, dx) * 180.0 / M_PI + 180.0;
            const double sat = std::sqrt(dx * dx + dy * dy) / 30.0;
            EXPECT_TRUE(near_pixel(img->getPixel(p.x, p.y), hsv_pixel(hue, sat, val)))
                << p.x << "," << p.y << std::hex << " " << img->getPixel(p.x, p.y);
        }
    }
}

// Paints a window into an image of its size (the display's format) and returns its pixels.
struct Painted {
    Painted(FXApp* app, FXWindow* w) : canvas(app, w->getWidth(), w->getHeight()), width(w->getWidth()) {
        {
            FXDCWindow dc(&canvas);
            w->paint(dc, FXRectangle(0, 0, FXshort(w->getWidth()), FXshort(w->getHeight())));
        }
        px = canvas.pixels();
    }
    uint32_t at(int x, int y) const { return px[size_t(y) * size_t(width) + size_t(x)]; }
    ImageDrawable canvas;
    int width;
    std::vector<uint32_t> px;
};

int red(uint32_t c) { return int(c & 0xff); }
int green(uint32_t c) { return int((c >> 8) & 0xff); }
int blue(uint32_t c) { return int((c >> 16) & 0xff); }

TEST_F(ColorBarTest, PaintedBarShowsTheStripAndTheMarker) {
    auto* bar = place(new FXColorBar(shell, &target, 5, BAR_VERTICAL, 0, 0, 0, 0, 1, 1, 1, 1), 10, 10, 30, 104);
    bar->setSat(1);
    bar->setVal(0.5f);
    Painted p(app, bar);
    // Half way down the strip: red at half value; near the bottom: almost black.
    EXPECT_GT(red(p.at(10, 3 + 30)), 120);
    EXPECT_LT(green(p.at(10, 3 + 30)), 16);
    EXPECT_LT(blue(p.at(10, 3 + 30)), 16);
    EXPECT_LT(red(p.at(10, 3 + 95)), 16);
    // The marker's raised outline sits at y = 3 + 47 across the strip, not the strip's colour.
    EXPECT_NE(p.at(10, 3 + 47), p.at(10, 3 + 46 - 4));
}

TEST_F(ColorBarTest, PaintedWheelShowsHuesAroundTheCentre) {
    auto* w = place(new FXColorWheel(shell, &target, 6, 0, 0, 0, 0, 0, 2, 2, 2, 2), 10, 10, 64, 64);
    Painted p(app, w);
    // Disc centre at (32, 32): left is red, right cyan, at full value.
    const uint32_t left = p.at(32 - 20, 32), right = p.at(32 + 20, 32);
    EXPECT_GT(red(left), 200);
    EXPECT_LT(green(left), 130);
    EXPECT_LT(red(right), 130);
    EXPECT_GT(blue(right), 200);
    // The marker at the centre: black core.
    EXPECT_LT(red(p.at(32, 32)) + green(p.at(32, 32)) + blue(p.at(32, 32)), 30);
}

} // namespace

namespace {

// What the wheel and the bar share: levels held to their ranges (NaN and infinities too), a
// disabled control that ignores presses, a target that may take the release.
TEST_F(ColorBarTest, WheelAndBarShareRangesAndPressHandling) {
    const FXfloat nan = std::nanf(""), inf = HUGE_VALF;
    struct Level {
        FXfloat given, hue, other;
    } levels[] = {{nan, 0.0f, 0.0f}, {-inf, 0.0f, 0.0f}, {inf, 360.0f, 1.0f}, {-3.0f, 0.0f, 0.0f},
                  {0.25f, 0.25f, 0.25f}, {400.0f, 360.0f, 1.0f}};
    auto* wheel = place(new FXColorWheel(shell, &target, 5, 0, 0, 0, 0, 0, 1, 1, 1, 1), 10, 10, 104, 104);
    auto* bar = place(new FXColorBar(shell, &target, 6, BAR_VERTICAL, 0, 0, 0, 0, 1, 1, 1, 1), 120, 10, 30, 104);
    for (const Level& l : levels) {
        wheel->setHue(l.given);
        wheel->setSat(l.given);
        wheel->setVal(l.given);
        bar->setHue(l.given);
        bar->setSat(l.given);
        bar->setVal(l.given);
        EXPECT_EQ((std::vector<FXfloat>{wheel->getHue(), wheel->getSat(), wheel->getVal()}),
                  (std::vector<FXfloat>{l.hue, l.other, l.other}))
            << l.given;
        EXPECT_EQ((std::vector<FXfloat>{bar->getHue(), bar->getSat(), bar->getVal()}),
                  (std::vector<FXfloat>{l.hue, l.other, l.other}))
            << l.given;
    }
    for (FXHSVFrame* control : std::initializer_list<FXHSVFrame*>{wheel, bar}) {
        target.got.clear();
        control->disable();
        EXPECT_EQ(press(control, 20, 20), 1);
        EXPECT_FALSE(control->grabbed());
        EXPECT_EQ(release(control, 20, 20), 1);
        EXPECT_TRUE(target.got.empty());
        control->enable();
        // The target takes the release: no command, and the control lets go all the same.
        target.takes = {SEL_LEFTBUTTONRELEASE};
        press(control, 20, 20);
        EXPECT_TRUE(control->grabbed());
        release(control, 20, 20);
        EXPECT_FALSE(control->grabbed());
        EXPECT_TRUE(of(SEL_COMMAND).empty());
        EXPECT_EQ(of(SEL_CHANGED).size(), 1u);
        EXPECT_EQ(control->getFlags() & (FLAG_PRESSED | FLAG_CHANGED), 0u);
        EXPECT_NE(control->getFlags() & FLAG_UPDATE, 0u);
        target.takes.clear();
    }
}

} // namespace
