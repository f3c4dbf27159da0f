#pragma once
// What a test reads of its X server: a window's children and size, and pixels of a PNG that the
// host tool or a test wrote.

#include <X11/Xlib.h>
#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace corvane::test {

inline std::vector<::Window> childrenOf(Display* display, ::Window window)
{
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    std::vector<::Window> found;
    if (XQueryTree(display, window, &root, &parent, &children, &count) != 0)
        found.assign(children, children + count);
    if (children != nullptr)
        XFree(children);
    return found;
}

struct Size {
    int width = 0;
    int height = 0;
};

inline Size sizeOf(Display* display, ::Window window)
{
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0)
        return {};
    return {attributes.width, attributes.height};
}

inline std::string screenshotPath(const std::string& name)
{
    std::filesystem::create_directories(CORVANE_SCREENSHOT_DIR);
    return std::string(CORVANE_SCREENSHOT_DIR) + "/" + name;
}

/// A PNG's pixels (0xRRGGBB); empty when it cannot be read.
class Picture {
public:
    explicit Picture(const std::string& path) : m_surface(cairo_image_surface_create_from_png(path.c_str())) {}
    ~Picture() { cairo_surface_destroy(m_surface); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    bool ok() const { return cairo_surface_status(m_surface) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(m_surface); }
    int height() const { return cairo_image_surface_get_height(m_surface); }
    std::uint32_t at(int x, int y) const
    {
        const auto* data = cairo_image_surface_get_data(m_surface);
        const int stride = cairo_image_surface_get_stride(m_surface);
        return reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] & 0xffffffu;
    }
    /// How many different colours the area holds (at most `limit` counted).
    int colours(int x, int y, int w, int h, int limit = 64) const
    {
        // Only what lies on the picture counts.
        const int left = std::max(0, x), top = std::max(0, y);
        w = std::min(x + w, width()) - left;
        h = std::min(y + h, height()) - top;
        x = left;
        y = top;
        std::vector<std::uint32_t> seen;
        for (int j = y; j < y + h; j += 2)
            for (int i = x; i < x + w; i += 2) {
                const auto colour = at(i, j);
                bool known = false;
                for (auto c : seen)
                    known = known || c == colour;
                if (!known) {
                    seen.push_back(colour);
                    if (int(seen.size()) >= limit)
                        return limit;
                }
            }
        return int(seen.size());
    }
    /// The least and the greatest brightness (the mean of red, green and blue, 0 to 255) in the area's
    /// part on the picture; {255, 0} when none of it is.
    std::pair<int, int> brightnessRange(int x, int y, int w, int h) const
    {
        std::pair<int, int> range{255, 0};
        for (int j = std::max(0, y); j < std::min(y + h, height()); ++j)
            for (int i = std::max(0, x); i < std::min(x + w, width()); ++i) {
                const auto colour = at(i, j);
                const int brightness = int((colour >> 16 & 0xff) + (colour >> 8 & 0xff) + (colour & 0xff)) / 3;
                range = {std::min(range.first, brightness), std::max(range.second, brightness)};
            }
        return range;
    }
    /// Whether the two areas hold the same pixels.
    bool sameArea(const Picture& other, int x, int y, int w, int h) const
    {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                if (at(i, j) != other.at(i, j))
                    return false;
        return true;
    }

private:
    cairo_surface_t* m_surface;
};

}  // namespace corvane::test
