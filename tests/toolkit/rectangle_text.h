// A rectangle as "(x,y,w,h)", for comparing geometry with expected values in one line.
#pragma once

#include "toolkit/FXRectangle.h"

#include <string>

inline std::string str(const FXRectangle& r) {
    return "(" + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.w) + "," +
           std::to_string(r.h) + ")";
}
