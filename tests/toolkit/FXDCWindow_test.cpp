// The drawing device context against the graphics layer: every case of the table is drawn once
// through FXDCWindow and once straight through the layer's context with the calls the device
// context stands for, on images of the screen's format at every depth, and the two pictures must
// agree pixel by pixel. Then the rules the device context adds itself: outlines, merged fills,
// raster functions, stipples, clipping and the fatal misuses.
#include "gr/context.h"
#include "gr/font.h"
#include "gr/image.h"
#include "tests/toolkit/drawing_app.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXDrawable.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXRegion.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A drawable over an image of the screen's pixel format.
class ImageDrawable : public FXDrawable {
public:
    // The handle points at the object's own member, so a copied or moved drawable would still
    // refer to the old image. Drawables are therefore kept behind unique_ptr in the tests.
    ImageDrawable(FXApp* a, int w, int h) : FXDrawable(a, w, h) {
        image.create(w, h, 0);
        xid = &image;
    }
    // Members are destroyed before the base class destructor runs. Clearing the handle first keeps
    // the base from seeing a pointer to an image that is already gone.
    ~ImageDrawable() override { xid = nullptr; }
    // Every call makes a new context, which the caller owns: a device context returns it through
    // releaseContext, while tests that draw directly hold it in a unique_ptr.
    GrContext* getContext() override { return image.createContext(); }
    void releaseContext(GrContext* context) override { delete context; }

    // Every pixel as a colour word.
    std::vector<uint32_t> pixels() {
        // Four bytes per pixel are requested whatever the image's depth, so pictures at all depths
        // can be compared as the same kind of word.
        std::vector<uint8_t> bytes(size_t(image.width) * size_t(image.height) * 4);
        image.getPixels(bytes.data(), 4);
        std::vector<uint32_t> out(bytes.size() / 4);
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = bytes[4 * i] | bytes[4 * i + 1] << 8 | uint32_t(bytes[4 * i + 2]) << 16;
        return out;
    }
    // Reads back the whole image for a single pixel and does not check the coordinates, so x and y
    // must lie inside the image.
    uint32_t at(int x, int y) { return pixels()[size_t(y) * size_t(image.width) + size_t(x)]; }

    GrImage image;
};

// A bitmap resource over a GrBitmap, as the device context's stipples and bitmaps take them.
class BitmapId : public FXId {
public:
    // Only a bare pointer reaches setBits, so rows must hold every padded row: h bytes for a width
    // of 8, and twice that for a width of 16.
    BitmapId(FXApp* a, int w, int h, const std::vector<FXuchar>& rows) : FXId(a) {
        bitmap.create(w, h);
        bitmap.setBits(rows.data());
        xid = &bitmap;
    }
    // As with ImageDrawable, the handle must be cleared before the member it points to is
    // destroyed.
    ~BitmapId() override { xid = nullptr; }
    GrBitmap bitmap;
};

// Smaller than the 64 by 48 screen, and small enough that the relative point cases run off the
// edge, so cutting at the border is compared too.
constexpr int W = 48, H = 40;
constexpr FXColor INK = FXRGB(200, 40, 90), PAPER = FXRGB(20, 160, 220), GROUND = FXRGB(250, 240, 10);

// Both functions start on a canvas of PAPER with the foreground already set to INK. Anything else
// a case needs, it must set itself, and in both functions alike.
struct DrawCase {
    const char* name;
    std::function<void(FXDCWindow&)> dc;
    std::function<void(GrContext&)> gr;
};

// The same numbers serve as absolute positions and, in the Rel cases, as a start followed by
// steps.
const FXPoint some_points[] = {{5, 5}, {20, 7}, {30, 30}, {8, 25}};

std::vector<DrawCase> draw_cases(FXApp* app, BitmapId* bits, BitmapId* stipple8) {
    // The font is looked up when a case runs, not when the table is built. The cases also keep the
    // raw application and bitmap pointers, so these must outlive the returned vector.
    auto text_font = [app] { return app->getNormalFont()->getGrFont(); };
    return {
        {"drawPoint", [](FXDCWindow& dc) { dc.drawPoint(5, 6); }, [](GrContext& g) { g.drawPoint(5, 6); }},
        {"drawPoints", [](FXDCWindow& dc) { dc.drawPoints(some_points, 4); },
         [](GrContext& g) {
             for (const FXPoint& p : some_points)
                 g.drawPoint(p.x, p.y);
         }},
        {"drawPointsRel", [](FXDCWindow& dc) { dc.drawPointsRel(some_points, 3); },
         [](GrContext& g) {
             // Each point after the first is added to the one before: 5,5 plus 20,7 gives 25,12,
             // and plus 30,30 gives 55,42. That last point lies outside the 48 by 40 canvas and
             // must leave no mark.
             g.drawPoint(5, 5);
             g.drawPoint(25, 12);
             g.drawPoint(55, 42);
         }},
        {"drawLine", [](FXDCWindow& dc) { dc.drawLine(2, 3, 40, 31); },
         [](GrContext& g) { g.drawLine(2, 3, 40, 31); }},
        {"drawLines", [](FXDCWindow& dc) { dc.drawLines(some_points, 4); },
         [](GrContext& g) {
             g.drawLine(5, 5, 20, 7);
             g.drawLine(20, 7, 30, 30);
             g.drawLine(30, 30, 8, 25);
         }},
        {"drawLines with one point", [](FXDCWindow& dc) { dc.drawLines(some_points, 1); }, [](GrContext&) {}},
        {"drawLinesRel", [](FXDCWindow& dc) { dc.drawLinesRel(some_points, 3); },
         [](GrContext& g) {
             // The sums are those of drawPointsRel, so the second line starts inside the canvas
             // and runs out of it.
             g.drawLine(5, 5, 25, 12);
             g.drawLine(25, 12, 55, 42);
         }},
        {"drawLineSegments",
         [](FXDCWindow& dc) {
             const FXSegment s[] = {{1, 1, 30, 1}, {3, 30, 3, 4}};
             dc.drawLineSegments(s, 2);
         },
         [](GrContext& g) {
             g.drawLine(1, 1, 30, 1);
             g.drawLine(3, 30, 3, 4);
         }},
        {"drawRectangle", [](FXDCWindow& dc) { dc.drawRectangle(4, 5, 20, 10); },
         [](GrContext& g) {
             // The far edges lie at x = 4 + 20 = 24 and y = 5 + 10 = 15, so the outline is 21 by
             // 11 pixels. Each side stops one pixel before the next begins, which gives every
             // corner to exactly one line.
             g.drawLine(4, 5, 23, 5);
             g.drawLine(24, 5, 24, 14);
             g.drawLine(24, 15, 5, 15);
             g.drawLine(4, 15, 4, 6);
         }},
        {"drawArc", [](FXDCWindow& dc) { dc.drawArc(3, 4, 30, 20, 0, 270 * 64); },
         [](GrContext& g) { g.drawArc(3, 4, 30, 20, 0, 270 * 64); }},
        {"drawArcs",
         [](FXDCWindow& dc) {
             // Angles are in 64ths of a degree, a start followed by an extent. The second arc
             // starts at 45 degrees and goes all the way round.
             const FXArc a[] = {{3, 4, 30, 20, 0, 90 * 64}, {10, 10, 12, 12, 45 * 64, 360 * 64}};
             dc.drawArcs(a, 2);
         },
         [](GrContext& g) {
             g.drawArc(3, 4, 30, 20, 0, 90 * 64);
             g.drawArc(10, 10, 12, 12, 45 * 64, 360 * 64);
         }},
        {"fillRectangle", [](FXDCWindow& dc) { dc.fillRectangle(3, 4, 10, 6); },
         [](GrContext& g) { g.fillRegion(GrRegion(GrRect{3, 4, 13, 10})); }},
        {"fillRectangle empty", [](FXDCWindow& dc) { dc.fillRectangle(3, 4, 0, 6); }, [](GrContext&) {}},
        {"fillRectangles inverted once where they overlap",
         [](FXDCWindow& dc) {
             const FXRectangle r[] = {{2, 2, 20, 10}, {10, 5, 20, 20}};
             dc.setFunction(BLT_NOT_DST);
             dc.fillRectangles(r, 2);
         },
         [](GrContext& g) {
             // The device context takes a position and a size, the layer takes edges with the
             // right and bottom ones excluded: 2,2 with 20 by 10 becomes 2,2 to 22,12. The union
             // matters because inverting the overlap, x 10 to 21 and y 5 to 11, a second time
             // would restore it.
             GrRegion region(GrRect{2, 2, 22, 12});
             region.uniteRectangle(GrRect{10, 5, 30, 25});
             // The layer's own code for what the device context calls BLT_NOT_DST.
             g.setFunction(11);
             g.fillRegion(region);
         }},
        {"fillArc", [](FXDCWindow& dc) { dc.fillArc(2, 2, 40, 30, 30 * 64, 200 * 64); },
         [](GrContext& g) { g.fillArc(2, 2, 40, 30, 30 * 64, 200 * 64); }},
        {"fillArcs",
         [](FXDCWindow& dc) {
             const FXArc a[] = {{2, 2, 20, 20, 0, 360 * 64}, {20, 10, 20, 20, 90 * 64, 90 * 64}};
             dc.fillArcs(a, 2);
         },
         [](GrContext& g) {
             g.fillArc(2, 2, 20, 20, 0, 360 * 64);
             g.fillArc(20, 10, 20, 20, 90 * 64, 90 * 64);
         }},
        {"fillPolygon", [](FXDCWindow& dc) { dc.fillPolygon(some_points, 4); },
         [](GrContext& g) {
             // The layer wants x and y interleaved as 16-bit values, and its count is of points,
             // so eight numbers go with a count of 4.
             const int16_t p[] = {5, 5, 20, 7, 30, 30, 8, 25};
             g.fillPolygon(p, 4);
         }},
        {"fillConcavePolygon draws nothing", [](FXDCWindow& dc) { dc.fillConcavePolygon(some_points, 4); },
         [](GrContext&) {}},
        {"stippled fill",
         [](FXDCWindow& dc) {
             // Here the style is set before the stipple, and in the next case after it; either
             // order has to reach the layer as the same combined state.
             dc.setFillStyle(FILL_STIPPLED);
             dc.setStipple(FXuint(5), 1, 2);
             dc.fillRectangle(0, 0, 30, 30);
         },
         [](GrContext& g) {
             // The last argument is true for FILL_STIPPLED and false for FILL_OPAQUESTIPPLED. The
             // 1 and 2 are the pattern's offsets, passed on unchanged.
             g.setStipple(fxstipplepatterns[5], 1, 2, true);
             g.fillRegion(GrRegion(GrRect{0, 0, 30, 30}));
         }},
        {"opaque stippled line",
         [](FXDCWindow& dc) {
             dc.setStipple(FXuint(STIPPLE_GRAY));
             dc.setFillStyle(FILL_OPAQUESTIPPLED);
             dc.drawLine(0, 3, 40, 3);
         },
         [](GrContext& g) {
             // STIPPLE_GRAY is entry 8 of the pattern table, the same entry the hash box and focus
             // rectangle use.
             g.setStipple(fxstipplepatterns[8], 0, 0, false);
             g.drawLine(0, 3, 40, 3);
         }},
        {"stipple bitmap",
         [stipple8](FXDCWindow& dc) {
             dc.setFillStyle(FILL_STIPPLED);
             dc.setStipple(stipple8, 3, 0);
             dc.fillRectangle(0, 0, W, H);
         },
         [stipple8](GrContext& g) {
             g.setStipple(stipple8->bitmap.bits, 3, 0, true);
             g.fillRegion(GrRegion(GrRect{0, 0, W, H}));
         }},
        {"solid again after a stipple",
         [](FXDCWindow& dc) {
             dc.setFillStyle(FILL_STIPPLED);
             dc.setStipple(FXuint(3));
             // A tiled style without a tile is expected to draw like a solid one, so the pattern
             // chosen just before must not show in the fill.
             dc.setFillStyle(FILL_TILED);
             dc.fillRectangle(1, 1, 20, 20);
         },
         [](GrContext& g) { g.fillRegion(GrRegion(GrRect{1, 1, 21, 21})); }},
        {"drawHashBox",
         [](FXDCWindow& dc) {
             dc.drawHashBox(2, 3, 30, 20, 3);
             // This extra fill reveals the state drawHashBox leaves behind: it must come out in
             // the checkerboard as well.
             dc.fillRectangle(36, 0, 10, 10);
         },
         [](GrContext& g) {
             g.setStipple(fxstipplepatterns[8], 3, 3, true);
             // The four bands cover the 30 by 20 box, x 2 to 31 and y 3 to 22, without
             // overlapping. Each is 3 thick and stops where the next takes over: the top ends at x
             // = 28 and leaves the corner to the right band.
             g.fillRegion(GrRegion(GrRect{2, 3, 29, 6}));
             g.fillRegion(GrRegion(GrRect{29, 3, 32, 20}));
             g.fillRegion(GrRegion(GrRect{5, 20, 32, 23}));
             g.fillRegion(GrRegion(GrRect{2, 6, 5, 23}));
             g.fillRegion(GrRegion(GrRect{36, 0, 46, 10}));
         }},
        {"drawFocusRectangle",
         [](FXDCWindow& dc) {
             dc.drawFocusRectangle(3, 3, 20, 10);
             dc.fillRectangle(30, 30, 5, 5);
         },
         [](GrContext& g) {
             g.setStipple(fxstipplepatterns[8], 0, 0, true);
             // Unlike drawRectangle, the size counts the pixels themselves: 20 by 10 at 3,3 spans
             // x 3 to 22 and y 3 to 12. The corners are again shared out so that none is drawn
             // twice.
             g.drawLine(3, 3, 21, 3);
             g.drawLine(22, 3, 22, 11);
             g.drawLine(22, 12, 4, 12);
             g.drawLine(3, 12, 3, 4);
             // The checkerboard does not outlast the focus rectangle. The following fill uses
             // entry 16, which is why the layer's side changes pattern before it.
             g.setStipple(fxstipplepatterns[16], 0, 0, true);
             g.fillRegion(GrRegion(GrRect{30, 30, 35, 35}));
         }},
        {"drawBitmap",
         [bits](FXDCWindow& dc) { dc.drawBitmap(bits, 6, 7); },
         [bits](GrContext& g) { g.drawBitmap(6, 7, bits->bitmap); }},
        {"drawText", [](FXDCWindow& dc) { dc.drawText(2, 20, u"Wipe 1", 6); },
         [text_font](GrContext& g) {
             // The text is given as 16-bit units with a count and no terminator. The final flag is
             // true for drawText and false for drawImageText, the only difference between the two
             // calls.
             g.drawText16(2, 20, reinterpret_cast<const uint16_t*>(u"Wipe 1"), 6, text_font(), true);
         }},
        {"drawImageText", [](FXDCWindow& dc) { dc.drawImageText(2, 20, u"Disk", 4); },
         [text_font](GrContext& g) {
             g.drawText16(2, 20, reinterpret_cast<const uint16_t*>(u"Disk"), 4, text_font(), false);
         }},
        {"drawText with the bold font",
         [app](FXDCWindow& dc) {
             dc.setTextFont(app->getBoldFont());
             dc.drawText(1, 30, u"Bold", 4);
         },
         [app](GrContext& g) {
             g.drawText16(1, 30, reinterpret_cast<const uint16_t*>(u"Bold"), 4, app->getBoldFont()->getGrFont(),
                          true);
         }},
        {"clip rectangle",
         [](FXDCWindow& dc) {
             dc.setClipRectangle(5, 6, 10, 12);
             dc.fillRectangle(0, 0, W, H);
         },
         [](GrContext& g) {
             // Position 5,6 with size 10 by 12 becomes the edges 5,6 to 15,18.
             g.setClipRegion(GrRegion(GrRect{5, 6, 15, 18}));
             g.fillRegion(GrRegion(GrRect{0, 0, W, H}));
         }},
        {"clip region and clear",
         [](FXDCWindow& dc) {
             FXRegion region(2, 2, 10, 10);
             // The two rectangles do not touch, so a clip reduced to its bounding box would let
             // ink through between them and fail.
             region += FXRegion(20, 20, 8, 4);
             dc.setClipRegion(region);
             dc.fillRectangle(0, 0, W, H);
             dc.clearClipRectangle();
             dc.setForeground(PAPER);
             dc.drawLine(0, 39, 47, 39);
         },
         [](GrContext& g) {
             GrRegion region(GrRect{2, 2, 12, 12});
             region.uniteRectangle(GrRect{20, 20, 28, 24});
             g.setClipRegion(region);
             g.fillRegion(GrRegion(GrRect{0, 0, W, H}));
             g.resetClip();
             g.setForeground(PAPER);
             g.drawLine(0, 39, 47, 39);
         }},
        {"fillRegion",
         [](FXDCWindow& dc) {
             FXRegion region(3, 3, 5, 30);
             // The bars overlap in their top left corner and form an L, so the layer has to be
             // handed the true shape rather than its bounds.
             region += FXRegion(3, 3, 30, 5);
             dc.fillRegion(region);
         },
         [](GrContext& g) {
             GrRegion region(GrRect{3, 3, 8, 33});
             region.uniteRectangle(GrRect{3, 3, 33, 8});
             g.fillRegion(region);
         }},
        {"origin",
         [](FXDCWindow& dc) {
             dc.setOrigin(7, 3);
             // Translation adds to the origin already set: 7,3 plus 2,2 gives the 9,5 used on the
             // layer's side.
             dc.translateOrigin(2, 2);
             dc.fillRectangle(0, 0, 5, 5);
             dc.drawLine(0, 10, 10, 10);
         },
         [](GrContext& g) {
             g.setOrigin(9, 5);
             g.fillRegion(GrRegion(GrRect{0, 0, 5, 5}));
             g.drawLine(0, 10, 10, 10);
         }},
        {"background", [](FXDCWindow& dc) {
             // The background shows only because the style is opaque: the pattern's unset bits are
             // painted GROUND instead of leaving PAPER visible.
             dc.setBackground(GROUND);
             dc.setStipple(FXuint(2));
             dc.setFillStyle(FILL_OPAQUESTIPPLED);
             dc.fillRectangle(0, 0, 20, 20);
         },
         [](GrContext& g) {
             g.setBackground(GROUND);
             g.setStipple(fxstipplepatterns[2], 0, 0, false);
             g.fillRegion(GrRegion(GrRect{0, 0, 20, 20}));
         }},
    };
}

class DCTest : public DrawingApp, public ::testing::WithParamInterface<int> {
protected:
    // The parameter becomes the screen's depth, for instance "64x48x15", and images made with
    // depth 0 follow it.
    void SetUp() override { open("64x48x" + std::to_string(GetParam())); }

    // A drawable painted PAPER all over, ink INK.
    std::unique_ptr<ImageDrawable> canvas() {
        // The ground is painted through the layer directly, so the starting picture does not
        // depend on the device context being tested.
        auto d = std::make_unique<ImageDrawable>(app.get(), W, H);
        std::unique_ptr<GrContext> g(d->getContext());
        g->setForeground(PAPER);
        g->fillRegion(GrRegion(GrRect{0, 0, W, H}));
        return d;
    }
};

TEST_P(DCTest, EveryOperationDrawsWhatTheLayerDraws) {
    // Ten bytes for 8 by 10 pixels, one byte a row. The height differs from the 8 by 8 of a
    // stipple, so this one is used for drawBitmap only.
    std::vector<FXuchar> rows = {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81, 0xff, 0x0f};
    BitmapId bits(app.get(), 8, 10, rows);
    BitmapId stipple8(app.get(), 8, 8, {0x01, 0x03, 0x07, 0x0f, 0x1f, 0x3f, 0x7f, 0xff});
    for (const DrawCase& c : draw_cases(app.get(), &bits, &stipple8)) {
        SCOPED_TRACE(c.name);
        auto through_dc = canvas();
        {
            // The inner braces end the device context before the picture is read back; the layer's
            // context gets the same treatment below.
            FXDCWindow dc(through_dc.get());
            dc.setForeground(INK);
            c.dc(dc);
        }
        auto through_gr = canvas();
        {
            std::unique_ptr<GrContext> g(through_gr->getContext());
            g->setForeground(INK);
            c.gr(*g);
        }
        EXPECT_EQ(through_dc->pixels(), through_gr->pixels());
        // Every case but the ones that must draw nothing changes the picture, so that agreeing on
        // an untouched canvas does not pass for agreeing on a drawing.
        const std::string name = c.name;
        // The expectation comes from the case's name. A new case that draws nothing must have
        // "nothing", "one point" or "empty" in its name, and one that does draw must avoid those
        // words.
        const bool draws = name.find("nothing") == std::string::npos && name.find("one point") == std::string::npos &&
                           name.find("empty") == std::string::npos;
        EXPECT_EQ(through_dc->pixels() != canvas()->pixels(), draws);
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, DCTest, ::testing::Values(8, 15, 16, 24, 32));

class DCRules : public DrawingApp {
protected:
    // The depth is fixed at 32 because these tests assert exact colour words, which a shallower
    // format could round.
    void SetUp() override { open("64x48x32"); }
    std::unique_ptr<ImageDrawable> black() {
        auto d = std::make_unique<ImageDrawable>(app.get(), W, H);
        std::unique_ptr<GrContext> g(d->getContext());
        // Black is all zero bits, so one inversion gives 0xFFFFFF and a second returns to 0. The
        // tests below use this to count how often a pixel was touched.
        g->setForeground(0);
        g->fillRegion(GrRegion(GrRect{0, 0, W, H}));
        return d;
    }
};

TEST_F(DCRules, RectangleOutlineTouchesEachCornerOnce) {
    auto d = black();
    {
        FXDCWindow dc(d.get());
        dc.setFunction(BLT_NOT_DST);
        dc.drawRectangle(0, 0, 10, 5);
    }
    // Inverting twice would leave a pixel black: every outline pixel must be inverted exactly once.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Both far edges belong to the outline: a width of 10 reaches x = 10 and a height of 5
            // reaches y = 5, so 11 by 6 pixels are enclosed.
            bool outline = x <= 10 && y <= 5 && (x == 0 || x == 10 || y == 0 || y == 5);
            EXPECT_EQ(d->at(x, y), outline ? 0xFFFFFFu : 0u) << x << "," << y;
        }
}

TEST_F(DCRules, OnlyCopyCopiesEveryOtherFunctionInverts) {
    for (FXuint code = 0; code < 16; ++code) {
        SCOPED_TRACE(code);
        auto d = black();
        {
            FXDCWindow dc(d.get());
            dc.setForeground(FXRGB(10, 20, 30));
            // The sixteen codes fall into two groups: BLT_SRC writes the foreground, and all the
            // others ignore it and invert what is there.
            dc.setFunction(code);
            EXPECT_EQ(dc.getFunction(), code);
            dc.fillRectangle(0, 0, 4, 4);
        }
        // FXRGB puts red in the lowest byte, so 10, 20, 30 reads back as 0x1E140A. The pixel at
        // 5,5 lies outside the 4 by 4 fill and must stay black.
        EXPECT_EQ(d->at(1, 1), code == BLT_SRC ? 0x1E140Au : 0xFFFFFFu);
        EXPECT_EQ(d->at(5, 5), 0u);
    }
}

TEST_F(DCRules, FunctionBeyondTheTableIsRecordedOnly) {
    auto d = black();
    FXDCWindow dc(d.get());
    // Setting a valid function first makes the difference visible: afterwards the device context
    // reports 16 while the layer still has the 11 it got here.
    dc.setFunction(BLT_NOT_DST);
    dc.setFunction(16);
    EXPECT_EQ(dc.getFunction(), 16u);
    EXPECT_EQ(dc.getContext()->getFunction(), 11);
}

TEST_F(DCRules, InitialStateAndRecordedClip) {
    auto d = black();
    FXDCWindow dc(d.get());
    EXPECT_EQ(dc.getBackground(), 1u) << "the initial background is the colour 1, not white";
    EXPECT_EQ(dc.getForeground(), 0u);
    EXPECT_EQ(dc.getFunction(), FXuint(BLT_SRC));
    EXPECT_EQ(dc.getTextFont(), app->getNormalFont());
    // Without a paint event the recorded clip is the whole drawable.
    EXPECT_EQ(dc.getRecordedClip(), (FXRectangle{0, 0, W, H}));
    dc.setClipRectangle(2, 3, 4, 5);
    EXPECT_EQ(dc.getRecordedClip(), (FXRectangle{0, 0, W, H})) << "the drawing context does not record it";
    FXRectangle box;
    // getClipRectangle reports the layer's clip, getRecordedClip what the device context stored,
    // and the two part company as soon as a clip is set.
    dc.getClipRectangle(box);
    EXPECT_EQ(box, (FXRectangle{2, 3, 4, 5}));
    dc.clearClipMask();
    dc.getClipRectangle(box);
    EXPECT_EQ(box, (FXRectangle{2, 3, 4, 5})) << "clearing the mask leaves the layer's clip";
    dc.clearClipRectangle();
    dc.getClipRectangle(box);
    EXPECT_EQ(box, (FXRectangle{0, 0, W, H}));
}

TEST_F(DCRules, PaintEventClipsToItsRectangle) {
    auto d = black();
    FXEvent event;
    // Only the rectangle of the event is filled in. At 4,5 with size 6 by 7 it covers x 4 to 9 and
    // y 5 to 11, so 9,11 is the last pixel inside and 10,11 and 3,5 lie just beyond.
    event.rect = FXRectangle{4, 5, 6, 7};
    {
        FXDCWindow dc(d.get(), &event);
        EXPECT_EQ(dc.getRecordedClip(), event.rect);
        dc.setForeground(FXRGB(255, 255, 255));
        dc.fillRectangle(0, 0, W, H);
    }
    EXPECT_EQ(d->at(4, 5), 0xFFFFFFu);
    EXPECT_EQ(d->at(9, 11), 0xFFFFFFu);
    EXPECT_EQ(d->at(10, 11), 0u);
    EXPECT_EQ(d->at(3, 5), 0u);
}

TEST_F(DCRules, HashBoxLeavesTheCheckerboardInForce) {
    auto d = black();
    {
        FXDCWindow dc(d.get());
        dc.setForeground(FXRGB(255, 255, 255));
        dc.drawHashBox(0, 0, 4, 4, 1);
        // Two neighbours in a row of a checkerboard always differ, one white and the other still
        // black, so a 2 by 1 fill is enough; a solid fill would make them equal.
        dc.fillRectangle(10, 10, 2, 1);
    }
    EXPECT_NE(d->at(10, 10), d->at(11, 10)) << "the next fill is still stippled";
}

TEST_F(DCRules, BaseFormsRecordAndDrawNothing) {
    // The base class has no drawable, so its setters can only store values. Even function 16,
    // beyond the table, is accepted without complaint.
    FXDC dc(app.get());
    dc.setForeground(5);
    dc.setFunction(16);
    dc.setClipRectangle(1, 2, 3, 4);
    EXPECT_EQ(dc.getRecordedClip(), (FXRectangle{1, 2, 3, 4}));
    dc.clearClipRectangle();
    // With no drawable to take a size from, the cleared clip extends to 32767, the largest signed
    // 16-bit value.
    EXPECT_EQ(dc.getRecordedClip(), (FXRectangle{0, 0, 32767, 32767}));
    const FXuchar dashes[] = {3, 5};
    // The offset is reduced by the pattern's total length: 3 + 5 = 8, and 11 modulo 8 leaves 3.
    dc.setDashes(11, dashes, 2);
    EXPECT_EQ(dc.getDashOffset(), 3u);
    EXPECT_EQ(dc.getDashLength(), 2u);
    EXPECT_EQ(dc.readPixel(0, 0), 0u);
    dc.drawFocusRectangle(0, 0, 5, 5);
    // The base form of drawFocusRectangle must not switch style or pattern, although the drawing
    // version works with a stipple.
    EXPECT_EQ(dc.getFillStyle(), FXuint(FILL_SOLID));
    EXPECT_EQ(dc.getStipplePattern(), FXuint(STIPPLE_NONE));
}

TEST_F(DCRules, ClipChildrenOnAnImageKeepsItsContext) {
    auto d = black();
    FXDCWindow dc(d.get());
    GrContext* before = dc.getContext();
    // On an image the request changes nothing: the same context stays in use and the flag still
    // reads true.
    dc.clipChildren(FALSE);
    EXPECT_EQ(dc.getContext(), before);
    EXPECT_TRUE(dc.clipsChildren());
}

using DCDeathTest = DCRules;

TEST_F(DCDeathTest, MisusesEndTheProgram) {
    // The child runs this test again from the top, so the canvas is built anew for each expected
    // death.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto d = black();
    EXPECT_DEATH(FXDCWindow dc(nullptr), "FXDCWindow::begin: NULL drawable");
    EXPECT_DEATH(FXDC dc(nullptr), "Application object cannot be NULL");
    EXPECT_DEATH(
        {
            FXDCWindow dc(d.get());
            dc.end();
            dc.drawLine(0, 0, 1, 1);
        },
        "FXDCWindow::drawLine: DC not connected to drawable");
    // drawImageRect reports under the name drawImage. The image is null as well, so the message
    // also shows that the connection is checked before the image.
    EXPECT_DEATH(
        {
            FXDCWindow dc(d.get());
            dc.end();
            dc.drawImageRect(FXRectangle{0, 0, 1, 1}, nullptr, 0, 0);
        },
        "FXDCWindow::drawImage: DC not connected to drawable");
    // A row of 16 pixels takes two bytes, hence 32 for 16 rows. The bitmap itself is well formed,
    // and only its size makes it unfit as a stipple, where the 8 by 8 one above is accepted.
    BitmapId big(app.get(), 16, 16, std::vector<FXuchar>(32, 0xff));
    EXPECT_DEATH(
        {
            FXDCWindow dc(d.get());
            dc.setStipple(&big);
        },
        "FXDCWindow::setStipple: illegal image size");
    // This context is still connected, so the null image itself is what ends the program here.
    EXPECT_DEATH(
        {
            FXDCWindow dc(d.get());
            dc.drawImage(nullptr, 0, 0);
        },
        "FXDCWindow::drawImage: illegal image specified");
    EXPECT_DEATH(
        {
            FXDCWindow dc(d.get());
            dc.setTextFont(nullptr);
        },
        "FXDCWindow::setTextFont: illegal or NULL font specified");
}

} // namespace
