// Sliders, colour wells and tab books through `tk-driver run` scripts.
#include "tests/toolkit/tk_run.h"
#include "tests/toolkit/tk_screenshot.h"

#include <gtest/gtest.h>

namespace {
TEST(C46Script, Placeholder) {}
} // namespace
