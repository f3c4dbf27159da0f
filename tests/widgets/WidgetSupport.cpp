#include "WidgetSupport.h"

#include <cairo.h>

#include <chrono>
#include <cstring>

#include <X11/Xlib.h>

#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/components/ui/basic/BasicLookAndFeel.h"

namespace widgets_test {

_XDisplay* openDisplay()
{
    return XOpenDisplay(nullptr);
}

void closeDisplay(_XDisplay* display)
{
    if (display != nullptr)
        XCloseDisplay(display);
}

void FreshLookAndFeel::SetUp()
{
    ui::UIManager::instance().resetPropertiesForTest();
    lookAndFeel = std::make_shared<ui::basic::BasicLookAndFeel>();
    lookAndFeel->install();
}

void FreshLookAndFeel::TearDown()
{
    ui::UIManager::instance().resetPropertiesForTest();
    ui::basic::BasicLookAndFeel().install();
}

void FreshLookAndFeel::putProperty(const char* key, const vardun::com::ArbitraryType::Ptr& value)
{
    ui::UIManager::instance().putProperty(key, value);
    ui::UIManager::valuesChanged();
}

bool sameImage(const CairoImageSurface::Ptr& a, const CairoImageSurface::Ptr& b)
{
    cairo_surface_t* x = a->getCairoSurface();
    cairo_surface_t* y = b->getCairoSurface();
    const int h = cairo_image_surface_get_height(x);
    return h == cairo_image_surface_get_height(y) &&
           std::memcmp(cairo_image_surface_get_data(x), cairo_image_surface_get_data(y),
                       std::size_t(cairo_image_surface_get_stride(x)) * h) == 0;
}

CairoImageSurface::Ptr settledCapture(_XDisplay* display, const ToolkitWindow::Ptr& window,
                                      const std::function<void()>& pump)
{
    CairoImageSurface::Ptr last;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < end) {
        pump();
        auto now = gallery::captureWindow(display, gallery::nativeWindowId(window));
        if (now && last && sameImage(now, last))
            return now;
        last = now;
    }
    ADD_FAILURE() << "the window's pixels never settled";
    return last;
}

}  // namespace widgets_test
