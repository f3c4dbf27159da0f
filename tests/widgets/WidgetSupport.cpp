/*
 * Opens and closes the tests' own X connection, resets the shared UI property store around each
 * look-and-feel test, and reports unsettled window captures as test failures.
 */
#include "WidgetSupport.h"

#include <cairo.h>

#include <chrono>
#include <cstring>

#include <X11/Xlib.h>

#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/components/basicLookAndFeel/BasicLookAndFeel.h"

namespace widgets_test {

_XDisplay* openDisplay()
{
    // A null name makes Xlib read DISPLAY, so any display override must already be in place.
    return XOpenDisplay(nullptr);
}

void closeDisplay(_XDisplay* display)
{
    // TearDown also runs after a skipped SetUp, with the pointer still null.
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
    // The store is a singleton that outlives the fixture, so later tests see what is installed
    // here.
    ui::basic::BasicLookAndFeel().install();
}

void FreshLookAndFeel::putProperty(const char* key, const vardun::com::ArbitraryType::Ptr& value)
{
    ui::UIManager::instance().putProperty(key, value);
    ui::UIManager::valuesChanged();
}

CairoImageSurface::Ptr settledCapture(_XDisplay* display, const ToolkitWindow::Ptr& window,
                                      const std::function<void()>& pump)
{
    bool settled = false;
    auto image = capture::settledCapture(display, capture::nativeWindowId(window), pump, settled);
    // Non-fatal: the test is marked failed, but the caller still receives the last result.
    if (!settled)
        ADD_FAILURE() << "the window's pixels never settled";
    return image;
}

}  // namespace widgets_test
