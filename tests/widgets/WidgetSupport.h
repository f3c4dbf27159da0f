#pragma once
// Helpers of the widget tests: a draw context that writes down what a delegate or border draws, and
// a fixture of real toolkit windows on the suite's X display (xvfb-run) whose input goes through the
// window's own mouse event creator, the path X input takes. Fonts are pinned by DrawingSupport.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/SuiteDisplay.h"
#include "drawing/DrawingSupport.h"
#include "support/PrivateXServer.h"
#include "tools/gallery/GalleryPage.h"
#include "vardun/com/threads/Stopwatch.h"
#include "vardun/tavik/components/Graphics.h"
#include "vardun/tavik/components/events/MouseEventCreator.h"
#include "vardun/tavik/components/ui/ALookAndFeel.h"
#include "vardun/tavik/components/windows/RedrawManager.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"
#include "vardun/tavik/components/windows/x11/X11WindowImpl.h"

namespace widgets_test {

using namespace vardun::tavik;
using namespace vardun::tavik::components;
using ToolkitWindow = vardun::tavik::components::Window;

/// Writes down the path, paint and clip calls it receives and passes each on to a real context.
class Recorder : public Graphics {
public:
    explicit Recorder(IDrawContext::Ptr wrapped) : Graphics(std::move(wrapped)) {}
    static std::shared_ptr<Recorder> onImage(int width = 200, int height = 100)
    {
        return std::make_shared<Recorder>(drawing_test::makeImage(width, height).context);
    }

    std::vector<std::string> calls;

    void moveTo(const Point2D& p) override { note("moveTo", {p.x, p.y}); Graphics::moveTo(p); }
    void lineTo(const Point2D& p) override { note("lineTo", {p.x, p.y}); Graphics::lineTo(p); }
    void rect(const Rectangle& r) override { noteRect("rect", r, {}); Graphics::rect(r); }
    void rect(const Rectangle& r, Coordinate radius) override { noteRect("rect", r, {radius}); Graphics::rect(r, radius); }
    void arc(const Point2D& c, Coordinate r, Coordinate a1, Coordinate a2) override
    {
        note("arc", {c.x, c.y, r});
        Graphics::arc(c, r, a1, a2);
    }
    void fill() override { note("fill", {}); Graphics::fill(); }
    void stroke() override { note("stroke", {}); Graphics::stroke(); }
    void clip() override { note("clip", {}); Graphics::clip(); }
    void textPath(const std::string& text) override
    {
        calls.push_back("textPath(" + text + ")");
        Graphics::textPath(text);
    }
    void setFillPattern(const IPattern::Ptr& pattern) override
    {
        note("setFillPattern", {});
        Graphics::setFillPattern(pattern);
    }

    /// The calls whose text starts with the prefix.
    std::vector<std::string> only(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const auto& call : calls)
            if (call.rfind(prefix, 0) == 0)
                out.push_back(call);
        return out;
    }

private:
    void note(const char* name, std::initializer_list<double> numbers)
    {
        std::ostringstream out;
        out << name << '(';
        const char* separator = "";
        for (double n : numbers) {
            out << separator << n;
            separator = ",";
        }
        out << ')';
        calls.push_back(out.str());
    }
    void noteRect(const char* name, const Rectangle& r, std::initializer_list<double> more)
    {
        std::vector<double> numbers{r.getX(), r.getY(), r.getWidth(), r.getHeight()};
        numbers.insert(numbers.end(), more.begin(), more.end());
        std::ostringstream out;
        out << name << '(';
        for (std::size_t i = 0; i < numbers.size(); ++i)
            out << (i ? "," : "") << numbers[i];
        out << ')';
        calls.push_back(out.str());
    }
};

_XDisplay* openDisplay();
void closeDisplay(_XDisplay* display);

/// Real toolkit windows on the suite's display, pumped by the test.
class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        CORVANE_SKIP_WITHOUT_SUITE_DISPLAY("the widget tests");
        display = openDisplay();
        ASSERT_NE(display, nullptr) << "the widget tests need a display (xvfb-run -a)";
        RedrawManager::installResolver();
        toolkit()->startTimerPump();
    }
    void TearDown() override
    {
        for (auto& window : windows)
            if (window)
                window->close();
        windows.clear();
        pumpFor(60);
        closeDisplay(display);
    }

    static WindowToolkit* toolkit() { return WindowToolkit::getDefaultToolkit(); }

    /// One pass of the window thread's work; `step` lets a fixture with a stepped clock move it.
    virtual void pumpOnce()
    {
        toolkit()->pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    /// Pumps until `done` holds or two seconds passed; true when it held.
    bool pumpUntil(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < end) {
            pumpOnce();
            if (done())
                return true;
        }
        return done();
    }
    void pumpFor(int milliseconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < end)
            pumpOnce();
    }

    /// Page "controls" open on screen with its client area at `origin`.
    gallery::ControlsPage openControls(const Point2D& origin = Point2D(40, 40))
    {
        auto page = gallery::buildControlsPage(origin, [this](const std::string& line) { lines.push_back(line); });
        page.window->open();
        windows.push_back(page.window);
        EXPECT_TRUE(pumpUntil([&] { return page.window->isOpen(); })) << "the gallery window did not open";
        return page;
    }

    static events::MouseEventCreator* mouseOf(const ToolkitWindow::Ptr& window)
    {
        return static_cast<events::MouseEventCreator*>(window->getWindowImpl()->getMouseEventCreator());
    }
    /// `point` of `component` in its window's (root pane's) coordinates.
    static Point2D inWindow(const ToolkitWindow::Ptr& window, const AComponent::Ptr& component, const Point2D& point)
    {
        return window->convertPointFromScreen(component->convertPointToScreen(point));
    }
    static Point2D centreOf(const AComponent::Ptr& component)
    {
        return Point2D(component->getWidth() / 2, component->getHeight() / 2);
    }

    _XDisplay* display = nullptr;  // the test's own connection
    std::vector<ToolkitWindow::Ptr> windows;
    std::vector<std::string> lines;  // what the gallery page printed
};

/// Real toolkit windows on an X server of the test's own (see support/PrivateXServer.h), for tests
/// that send real input through XTest. The server and the toolkit's connection to it go with the
/// fixture.
class PrivateServerWindowFixture : public WindowFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.ok()) << server.error();
        // The toolkit opens its connection with its first window and keeps it while any is left;
        // one still open would put the test's windows on the suite's display.
        toolkit()->pump();
        ASSERT_LT(X11WindowImpl::connectionNumber(), 0) << "the toolkit still holds a connection to another display";
        useServer.emplace(server.name());
        WindowFixture::SetUp();  // `display`: the test's own connection to the private server
        ASSERT_NE(display, nullptr);
    }
    void TearDown() override
    {
        WindowFixture::TearDown();
        // The server goes with the fixture: the toolkit must have let its connection to it go.
        EXPECT_TRUE(pumpUntil([] { return X11WindowImpl::connectionNumber() < 0; }))
            << "the toolkit kept its connection after its last window closed";
        if (X11WindowImpl::connectionNumber() >= 0)
            X11WindowImpl::closeDisplay();
        useServer.reset();
    }

    corvane::test::PrivateXServer server{"800x600x24"};
    std::optional<corvane::test::DisplayOverride> useServer;
};

/// Page "controls" open on screen, driven through its window's mouse event creator.
class ControlsFixture : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        page = openControls();
        mouse = mouseOf(page.window);
        ASSERT_NE(mouse, nullptr);
    }
    /// The centre of `component` in window coordinates, moved by `offset`.
    Point2D centreInWindow(const AComponent::Ptr& component, const Point2D& offset = Point2D(0, 0)) const
    {
        return inWindow(page.window, component, centreOf(component)) + offset;
    }

    gallery::ControlsPage page;
    events::MouseEventCreator* mouse = nullptr;
};

/// A fresh UI store holding the basic defaults, with a basic look and feel to install delegates
/// from; the store is filled afresh afterwards.
class FreshLookAndFeel : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    template <class T>
    static void put(const char* key, const T& value)
    {
        putProperty(key, vardun::com::ArbitraryType::create<T>(value));
    }
    static void putProperty(const char* key, const vardun::com::ArbitraryType::Ptr& value);

    std::shared_ptr<ui::ALookAndFeel> lookAndFeel;
};

/// Moves a stepped clock past the real one: timers armed on the real clock by earlier tests must not
/// wait for a clock that starts behind it.
template <class Clock>
void moveClockPastRealTime(Clock& clock)
{
    const auto real = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count();
    const auto stepped = vardun::com::Stopwatch::now() / 1'000'000;
    if (real > stepped)
        clock.advanceMs(real - stepped + 1000);
}

using capture::sameImage;

/// The window's pixels once two reads 60 ms apart agree (painting has settled); `pump` runs the
/// window thread's work for 60 ms.
CairoImageSurface::Ptr settledCapture(_XDisplay* display, const ToolkitWindow::Ptr& window,
                                      const std::function<void()>& pump);

}  // namespace widgets_test
