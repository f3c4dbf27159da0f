#pragma once
// What a window's off-screen buffer holds, for tests that compare a partial repaint with a full one.

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "vardun/tavik/cairo/CairoImageSurface.h"
#include "vardun/tavik/components/windows/x11/X11BufferedDraw.h"

namespace corvane::test {

/// Every pixel of the buffer's image, row by row, as cairo holds it.
inline std::vector<std::uint32_t> bufferPixels(vardun::tavik::components::X11BufferedDraw& buffer)
{
    auto image = std::dynamic_pointer_cast<vardun::tavik::CairoImageSurface>(buffer.getBuffer());
    cairo_surface_t* surface = image->getCairoSurface();
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<std::uint32_t> result;
    result.reserve(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            result.push_back(reinterpret_cast<const std::uint32_t*>(data + y * stride)[x]);
    return result;
}

/// The buffer's image as `folder`/`name`.png.
inline void saveBuffer(vardun::tavik::components::X11BufferedDraw& buffer, const std::filesystem::path& folder,
                       const std::string& name)
{
    std::filesystem::create_directories(folder);
    auto image = std::dynamic_pointer_cast<vardun::tavik::CairoImageSurface>(buffer.getBuffer());
    cairo_surface_write_to_png(image->getCairoSurface(), (folder / (name + ".png")).c_str());
}

/// Pixels whose channels differ by more than antialiasing's rounding (4 levels), and the largest
/// difference. Two translucent lines of one colour laid down in the other order round differently by
/// a few steps where they cross; a missing or doubled line, a glyph or a handle left over, or a seam,
/// differs by tens. Pictures of two sizes differ everywhere.
struct PixelDifference {
    int pixels = 0;
    int largest = 0;
};

inline PixelDifference comparePixels(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
{
    if (a.size() != b.size())
        return PixelDifference{int(std::max(a.size(), b.size())), 255};
    PixelDifference difference;
    for (std::size_t i = 0; i < a.size(); ++i) {
        int largest = 0;
        for (int shift = 0; shift < 32; shift += 8)
            largest = std::max(largest, std::abs(int((a[i] >> shift) & 0xff) - int((b[i] >> shift) & 0xff)));
        difference.largest = std::max(difference.largest, largest);
        difference.pixels += largest > 4;
    }
    return difference;
}

}  // namespace corvane::test
