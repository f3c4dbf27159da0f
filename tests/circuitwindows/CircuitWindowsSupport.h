#pragma once
// What the circuit-window tests share: an X server of the test's own, a plug-in instance whose
// circuit view (circuit look and feel installed) sits in a framed window, the controller, real
// pointer input through XTest and look-ups among the toolkit's open windows.

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cairo.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/KelControl.h"
#include "gui/components/KelCircuidView.h"
#include "gui/components/ui/KelLookAndFeel.h"
#include "platform/vst2/Vst2.h"
#include "plugin/CorvaneWrapper.h"
#include "processing/CorvanePlug.h"
#include "support/PrivateXServer.h"
#include "support/Pump.h"
#include "support/SuiteSettings.h"
#include "tools/capture/WindowCapture.h"
#include "widgets/XGeometrySupport.h"
#include "vardun/tavik/components/BorderLayout.h"
#include "vardun/tavik/components/FramedWindow.h"
#include "vardun/tavik/components/Panel.h"
#include "vardun/tavik/components/RedrawManager.h"
#include "vardun/tavik/components/RootPane.h"
#include "vardun/tavik/components/WindowToolkit.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/components/windowImpl/X11WindowImpl.h"

namespace circuitwindows_test {

namespace tc = vardun::tavik::components;
namespace kc = kel::gui::components;
using corvane::test::pumpFor;
using corvane::test::pumpUntil;
using vardun::tavik::Point2D;
using vardun::tavik::Rectangle;

class CircuitWindows : public ::testing::Test {
protected:
    using Instance = corvane::plugin::CorvaneWrapper<2, 0, 0>;

    static std::intptr_t hostCallback(platform::vst2::AEffect*, std::int32_t opcode, std::int32_t, std::intptr_t,
                                      void*, float)
    {
        return opcode == platform::vst2::audioMasterVersion ? platform::vst2::kVstVersion : 0;
    }

    void SetUp() override
    {
        corvane::test::suiteSettings("corvane_circuitwindows");
        ASSERT_TRUE(server.ok()) << server.error();
        toolkit()->pump();
        ASSERT_LT(tc::X11WindowImpl::connectionNumber(), 0) << "the toolkit still holds another display";
        useServer.emplace(server.name());
        display = XOpenDisplay(server.name().c_str());
        ASSERT_NE(display, nullptr);
        tc::RedrawManager::installResolver();
        toolkit()->startTimerPump();

        instance = std::make_unique<Instance>(&hostCallback);
        instance->open();
        frame = tc::FramedWindow::create(nullptr);
        frame->setTitle("circuit");
        frame->setWindowBounds(Rectangle(0, 0, 800, 600));
        tc::ui::UIManager::instance().installLookAndFeel(std::static_pointer_cast<tc::AComponent>(frame->getRootPane()),
                                                         kc::ui::KelLookAndFeel::create());
        view = kc::KelCircuidView::create();
        instance->registerView(view);
        frame->getContentPane()->setLayout(tc::BorderLayout::create());
        frame->getContentPane()->add(view, tc::BorderLayout::CENTER);
        frame->open();
        ASSERT_TRUE(pumpUntil([&] { return frame->isOpen(); }, 3000)) << "the circuit window did not open";
        ASSERT_TRUE(pumpUntil([&] { return windowUnder(Point2D(400, 300)) == capture::nativeWindowId(frame); }, 3000))
            << "the circuit window never showed under the pointer";
    }

    void TearDown() override
    {
        for (const auto& weak : std::vector<std::weak_ptr<tc::Window>>(tc::Window::getOpenWindows().begin(),
                                                                         tc::Window::getOpenWindows().end()))
            if (auto window = weak.lock(); window && window->isOpen())
                window->close();
        pumpFor(100);
        if (view)
            kel::processing::CorvanePlug::unregisterView(view);
        view.reset();
        frame.reset();
        if (instance)
            instance->close();
        instance.reset();
        EXPECT_TRUE(pumpUntil([] { return tc::X11WindowImpl::connectionNumber() < 0; }, 3000))
            << "the toolkit kept its connection after its last window closed";
        if (tc::X11WindowImpl::connectionNumber() >= 0)
            tc::X11WindowImpl::closeDisplay();
        if (display)
            XCloseDisplay(display);
        useServer.reset();
    }

    static tc::WindowToolkit* toolkit() { return tc::WindowToolkit::getDefaultToolkit(); }
    kel::gui::KelControl* control() const { return kel::gui::getControlForComponent(view); }

    /// The open windows of class T.
    template <class T>
    static std::vector<std::shared_ptr<T>> openWindows()
    {
        std::vector<std::shared_ptr<T>> found;
        for (const auto& weak : tc::Window::getOpenWindows())
            if (auto window = std::dynamic_pointer_cast<T>(weak.lock()); window && window->isOpen())
                found.push_back(window);
        return found;
    }
    /// The one open window of class T once there is exactly one; empty when none came in time.
    template <class T>
    static std::shared_ptr<T> waitForWindow(int milliseconds = 3000)
    {
        pumpUntil([] { return openWindows<T>().size() == 1; }, milliseconds);
        const auto windows = openWindows<T>();
        return windows.size() == 1 ? windows.front() : nullptr;
    }
    static bool closes(const std::weak_ptr<tc::Window>& window, int milliseconds = 2000)
    {
        return pumpUntil([&] {
            const auto live = window.lock();
            return !live || !live->isOpen();
        }, milliseconds);
    }

    // ---- real input ------------------------------------------------------------------------
    unsigned long windowUnder(const Point2D& screen) { return widgets_test::movePointer(display, int(screen.x), int(screen.y)); }
    void moveTo(const Point2D& screen) { widgets_test::movePointer(display, int(screen.x), int(screen.y)); }
    void button(unsigned number, bool down) { widgets_test::pointerButton(display, number, down); }
    void clickAt(const Point2D& screen, unsigned number = 1)
    {
        moveTo(screen);
        pumpFor(30);
        button(number, true);
        button(number, false);
        pumpFor(60);
    }
    static Point2D centreOnScreen(const std::shared_ptr<tc::AComponent>& component)
    {
        return component->convertPointToScreen(Point2D(component->getWidth() / 2, component->getHeight() / 2));
    }
    /// A point of the empty circuit on the screen.
    Point2D emptyCircuit() const { return view->convertPointToScreen(Point2D(150, 120)); }

    /// Writes the window as the server shows it to build/screenshots/viewstate/NAME.
    void screenshot(unsigned long nativeWindow, const std::string& name)
    {
        std::filesystem::create_directories(CORVANE_SCREENSHOT_DIR);
        bool settled = false;
        const auto image = capture::settledCapture(display, nativeWindow, [] { pumpFor(60); }, settled);
        ASSERT_TRUE(image) << "no capture of " << name;
        const std::string file = std::string(CORVANE_SCREENSHOT_DIR) + "/" + name;
        ASSERT_EQ(cairo_surface_write_to_png(image->getCairoSurface(), file.c_str()), CAIRO_STATUS_SUCCESS);
    }

    corvane::test::PrivateXServer server{"1024x768x24"};
    std::optional<corvane::test::DisplayOverride> useServer;
    Display* display = nullptr;
    std::unique_ptr<Instance> instance;
    tc::FramedWindow::Ptr frame;
    kc::KelCircuidView::Ptr view;
};

}  // namespace circuitwindows_test
