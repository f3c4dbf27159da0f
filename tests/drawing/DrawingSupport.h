#pragma once
// Helpers of the drawing tests: image contexts, pixel reads and golden-image comparison. Linking
// this file pins the tests' fonts (fontconfig file of the project) before any test runs.

#include <gtest/gtest.h>

#include "vardun/tavik/cairo/CairoDrawContext.h"
#include "vardun/tavik/cairo/CairoImageSurface.h"

#include <cstdint>
#include <string>

namespace drawing_test {

struct Pixel {
    int r = 0, g = 0, b = 0, a = 0;  // un-premultiplied, 0..255
};

struct ImageContext {
    vardun::tavik::CairoImageSurface::Ptr surface;
    vardun::tavik::CairoDrawContext::Ptr context;
};

/// A context on a new transparent ARGB image.
ImageContext makeImage(int width, int height);
/// The pixel at (x, y), after flushing.
Pixel pixelAt(const vardun::tavik::CairoImageSurface::Ptr& surface, int x, int y);
/// True when any pixel has alpha above the threshold.
bool anyInk(const vardun::tavik::CairoImageSurface::Ptr& surface, int alphaThreshold = 0);
/// Compares with golden/<name>.png: every channel within tolerance except at most maxBadPixels.
/// With CORVANE_UPDATE_GOLDEN=1 in the environment the golden file is (re)written instead.
::testing::AssertionResult matchesGolden(const vardun::tavik::CairoImageSurface::Ptr& surface, const std::string& name,
                                         int tolerance = 24, int maxBadPixels = 8);

}  // namespace drawing_test
