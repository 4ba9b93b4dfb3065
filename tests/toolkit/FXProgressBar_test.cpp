// Progress bars in both themes: every value kept whatever part of the bar a change repaints,
// values cut to the total, a total of 0 (an empty bar, no division), the percentage and the
// default sizes.
#include "tests/toolkit/controls_fixture.h"
#include "toolkit/FXFont.h"
#include "toolkit/FXProgressBar.h"

namespace {

class ProgressBarTest : public ControlsTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override { open(GetParam()); }
    FXProgressBar* bar(FXint w, FXuint opts = PROGRESSBAR_NORMAL) {
        return place(new FXProgressBar(shell, nullptr, 0, opts), 0, 0, w, 20);
    }
};

TEST_P(ProgressBarTest, EveryValueIsKept) {
    // 60 pixels: a few blocks of the image theme, so most steps change no block at all; and a bar
    // narrower than one block, which never changes a block.
    for (FXint w : {60, 12}) {
        FXProgressBar* b = bar(w);
        for (FXuint v : {1u, 2u, 3u, 50u, 51u, 99u, 100u, 7u, 0u}) {
            b->setProgress(v);
            EXPECT_EQ(b->getProgress(), v) << w;
            FXint got = -1;
            b->handle(app, FXSEL(SEL_COMMAND, FXWindow::ID_GETINTVALUE), &got);
            EXPECT_EQ(got, FXint(v)) << w;
        }
        b->increment(5);
        b->increment(1);
        EXPECT_EQ(b->getProgress(), 6u) << w;
        delete b;
    }
}

TEST_P(ProgressBarTest, ValuesAreCutToTheTotal) {
    FXProgressBar* b = bar(100);
    struct Case {
        const char* what;
        void (*act)(FXProgressBar*);
        FXuint progress, total;
    } cases[] = {
        {"above the total", [](FXProgressBar* p) { p->setProgress(250); }, 100, 100},
        {"the largest value", [](FXProgressBar* p) { p->setProgress(0xFFFFFFFFu); }, 100, 100},
        {"a smaller total", [](FXProgressBar* p) { p->setTotal(40); }, 40, 40},
        {"an increment past it", [](FXProgressBar* p) { p->increment(0xFFFFFFF0u); }, 40, 40},
        {"a total of 0", [](FXProgressBar* p) { p->setTotal(0); }, 0, 0},
        {"anything with a total of 0", [](FXProgressBar* p) { p->setProgress(5); }, 0, 0},
    };
    for (const Case& c : cases) {
        c.act(b);
        EXPECT_EQ(b->getProgress(), c.progress) << c.what;
        EXPECT_EQ(b->getTotal(), c.total) << c.what;
    }
}

TEST_P(ProgressBarTest, FilledLengthAndPercentage) {
    FXProgressBar* b = bar(100);
    struct Case {
        FXuint total, progress;
        FXlong filled;  // of 200 pixels
        FXint percent;
    } cases[] = {
        {100, 0, 0, 0}, {100, 1, 2, 1}, {3, 1, 66, 33}, {3, 2, 133, 66}, {100, 100, 200, 100},
        {0, 0, 0, 0},  // nothing to show: empty, never a division by 0
        {0xFFFFFFFFu, 0xFFFFFFFEu, 199, 99},
    };
    for (const Case& c : cases) {
        b->setTotal(c.total);
        b->setProgress(c.progress);
        EXPECT_EQ(b->filledLength(200), c.filled) << c.total << " " << c.progress;
        EXPECT_EQ(b->percentage(), c.percent) << c.total << " " << c.progress;
    }
}

TEST_P(ProgressBarTest, PaintsEveryStyleWithATotalOf0) {
    for (FXuint style : {0u, FXuint(PROGRESSBAR_VERTICAL), FXuint(PROGRESSBAR_DIAL)}) {
        FXProgressBar* b = bar(60, PROGRESSBAR_NORMAL | PROGRESSBAR_PERCENTAGE | style);
        b->setTotal(0);
        b->repaint();  // paints at once: a division by 0 would stop the test here
        delete b;
    }
}

TEST_P(ProgressBarTest, DefaultSizes) {
    FXFont* font = app->getNormalFont();
    static const UChar hundred[] = {'1', '0', '0', '%'};
    const FXint numberWidth = font->getTextWidth(hundred, 4);
    struct Case {
        FXuint opts;
        FXint w, h;
    } cases[] = {
        {0, 1, 5},
        {PROGRESSBAR_PERCENTAGE, 1, std::max(5, font->getFontHeight() + 6)},
        {PROGRESSBAR_VERTICAL, 5, 1},
        {PROGRESSBAR_VERTICAL | PROGRESSBAR_PERCENTAGE, std::max(5, numberWidth), 1},
        {PROGRESSBAR_DIAL, 60, 60},
        {PROGRESSBAR_DIAL | PROGRESSBAR_VERTICAL, 60, 60},
    };
    for (const Case& c : cases) {
        auto* b = new FXProgressBar(shell, nullptr, 0, c.opts | FRAME_LINE, 0, 0, 0, 0, 1, 2, 3, 4);
        EXPECT_EQ(b->getDefaultWidth(), c.w + 1 + 2 + 2) << c.opts;
        EXPECT_EQ(b->getDefaultHeight(), c.h + 3 + 4 + 2) << c.opts;
        delete b;
    }
}

TEST_P(ProgressBarTest, IntRangeIsKeptAndRaisedByTheTotal) {
    FXProgressBar* b = bar(60);
    FXint range[2] = {-5, 20};
    b->handle(app, FXSEL(SEL_COMMAND, FXWindow::ID_SETINTRANGE), range);
    EXPECT_EQ(b->getRangeLow(), -5);
    EXPECT_EQ(b->getRangeHigh(), 20);
    b->setTotal(500);
    EXPECT_EQ(b->getRangeHigh(), 500);
}

TEST_P(ProgressBarTest, IncrementOf0ChangesNothing) {
    FXProgressBar* b = bar(60);
    b->setProgress(10);
    b->increment(0);
    EXPECT_EQ(b->getProgress(), 10u);
}

INSTANTIATE_TEST_SUITE_P(BothThemes, ProgressBarTest, ::testing::Values(16, 8));

} // namespace
