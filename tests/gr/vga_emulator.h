// The planar tests check the context against the emulated graphics controller.
#pragma once

#include "gr/vga_planes.h"

using VgaEmulator = GrVgaPlanes;
