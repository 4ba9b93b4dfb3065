// tk-driver's paint lines, in process over an image drawable: every line is one device-context
// call, the state lines stay in force for the drawable, and a bad line draws nothing.
#include "gr/context.h"
#include "gr/image.h"
#include "tests/toolkit/drawing_app.h"
#include "tests/toolkit/tk_paint.h"
#include "toolkit/FXDCWindow.h"
#include "toolkit/FXDrawable.h"
#include "toolkit/FXFont.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Drawing goes through getContext() into a memory image, so a test can run device-context calls
// without a window and compare the result pixel by pixel.
class ImageDrawable : public FXDrawable {
public:
    ImageDrawable(FXApp* a, int w, int h) : FXDrawable(a, w, h) {
        image.create(w, h, 0);
        // The image member is constructed after the base class, so its address is handed to xid
        // here in the body.
        xid = &image;
    }
    // Cleared before the image member is destroyed, so the base destructor never sees a pointer to
    // a dead image.
    ~ImageDrawable() override { xid = nullptr; }
    GrContext* getContext() override { return image.createContext(); }
    void releaseContext(GrContext* context) override { delete context; }
    std::vector<uint32_t> pixels() {
        std::vector<uint8_t> bytes(size_t(image.width) * size_t(image.height) * 4);
        image.getPixels(bytes.data(), 4);
        std::vector<uint32_t> out(bytes.size() / 4);
        // Packs the first byte lowest and drops the fourth: bytes 1, 2, 3 become 0x030201.
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = bytes[4 * i] | bytes[4 * i + 1] << 8 | uint32_t(bytes[4 * i + 2]) << 16;
        return out;
    }
    GrImage image;
};

// Splits on whitespace only, without joining quoted texts; an empty line gives no words at all,
// which is the first refused case below.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

class PaintTest : public DrawingApp {
protected:
    void SetUp() override { open("64x48x32"); }
    // The finder is an empty std::function, so no picture can be found by name in these tests.
    TkPainter painter{nullptr};
};

TEST_F(PaintTest, LinesMatchTheDeviceContextCalls) {
    ImageDrawable scripted(app.get(), 40, 30), direct(app.get(), 40, 30);
    // The bare numbers must equal the constants used on the direct side: functions 10 and 3 are
    // BLT_NOT_DST and BLT_SRC, stipple 8 is STIPPLE_GRAY, fill style 2 is FILL_STIPPLED.
    const char* lines[] = {
        "setForeground #ff0000",
        "fillRectangle 2 3 10 8",
        "setForeground #00ff00",
        "drawLine 0 0 39 29",
        "fillPolygon 20,2 35,2 30,12",
        "setFunction 10",
        "fillRectangles 0,20,10,5 5,22,10,5",
        "setFunction 3",
        "setStipple 8",
        "setFillStyle 2",
        "drawArc 5 5 20 15 0 23040",
        "drawText 2 28 Wipe",
    };
    std::string error;
    for (const char* line : lines)
        ASSERT_TRUE(painter.paint(&scripted, words(line), error)) << line << ": " << error;
    {
        // One context keeps its state across all these calls, while the painter makes a new one
        // per line; equal pixels therefore show that recorded setters are replayed.
        FXDCWindow dc(&direct);
        dc.setForeground(FXRGB(255, 0, 0));
        dc.fillRectangle(2, 3, 10, 8);
        dc.setForeground(FXRGB(0, 255, 0));
        dc.drawLine(0, 0, 39, 29);
        const FXPoint triangle[] = {{20, 2}, {35, 2}, {30, 12}};
        dc.fillPolygon(triangle, 3);
        dc.setFunction(BLT_NOT_DST);
        // The bars overlap in columns 5 to 9, rows 22 to 24, where inverting each bar separately
        // would bring the old pixels back.
        const FXRectangle bars[] = {{0, 20, 10, 5}, {5, 22, 10, 5}};
        dc.fillRectangles(bars, 2);
        dc.setFunction(BLT_SRC);
        dc.setStipple(FXuint(STIPPLE_GRAY));
        dc.setFillStyle(FILL_STIPPLED);
        // 23040 is 360 * 64, a full turn in 64ths of a degree.
        dc.drawArc(5, 5, 20, 15, 0, 23040);
        dc.drawText(2, 28, u"Wipe", 4);
    }
    EXPECT_EQ(scripted.pixels(), direct.pixels());
}

TEST_F(PaintTest, TextLinesUseTheNamedFont) {
    ImageDrawable scripted(app.get(), 60, 20), direct(app.get(), 60, 20);
    std::string error;
    ASSERT_TRUE(painter.paint(&scripted, words("setForeground #ffffff"), error)) << error;
    // The text is passed whole, so its space survives, and it must take the colour recorded by the
    // paint line before it.
    ASSERT_TRUE(painter.text(&scripted, "1", "14", "Disk 1", "bold", error)) << error;
    {
        FXDCWindow dc(&direct);
        dc.setForeground(FXRGB(255, 255, 255));
        dc.setTextFont(app->getBoldFont());
        dc.drawText(1, 14, u"Disk 1", 6);
    }
    EXPECT_EQ(scripted.pixels(), direct.pixels());
    EXPECT_FALSE(painter.text(&scripted, "1", "14", "x", "gothic", error));
    ASSERT_NE(tk_script_font(app.get(), "fixed"), nullptr);
    EXPECT_NE(tk_script_font(app.get(), "fixed")->getGrFont(), nullptr);
}

TEST_F(PaintTest, BadLinesAreRefusedAndDrawNothing) {
    ImageDrawable d(app.get(), 20, 20);
    std::vector<uint32_t> before = d.pixels();
    const char* bad[] = {
        "",
        "drawSomething 1 2",
        "drawLine 1 2 3",
        "drawLine 1 2 3 4 5",
        "drawLine 1 2 x 4",
        "setForeground red",
        "setForeground #12345",
        "fillPolygon 1,2 3",
        "fillPolygon 1,2,3",
        "fillPolygon 1,99999",
        "fillPolygon",
        "drawImage nothing 0 0",
        "setTextFont gothic",
    };
    std::string error;
    for (const char* line : bad) {
        // Emptied for each line, so a reason left by the previous one cannot satisfy the check
        // below.
        error.clear();
        EXPECT_FALSE(painter.paint(&d, words(line), error)) << line;
        EXPECT_FALSE(error.empty()) << line;
    }
    // Compared after all the lines, so a partly valid one, such as a polygon whose second point is
    // malformed, must not have drawn either.
    EXPECT_EQ(d.pixels(), before);
}

} // namespace
