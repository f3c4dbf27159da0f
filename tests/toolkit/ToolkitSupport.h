#pragma once
// Small fakes of the toolkit tests: a redraw manager that records requests (installed for the
// components of one test), a draw context that logs what containers do to it, and image contexts.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>

#include <cairo.h>
#include <string>
#include <vector>

#include "vardun/com/threads/TimedLock.h"
#include "vardun/tavik/cairo/CairoImageSurface.h"
#include "vardun/tavik/components/AContainer.h"
#include "vardun/tavik/components/Graphics.h"
#include "vardun/tavik/components/windows/IRedrawManager.h"
#include "vardun/tavik/drawing/ITavikFactory.h"

namespace toolkit_test {

using namespace vardun::tavik;
using namespace vardun::tavik::components;

/// Records redraw requests; every component counts as inside a window while it is installed.
class FakeRedrawManager : public IRedrawManager {
public:
    struct Dirty {
        std::shared_ptr<AComponent> component;
        Rectangle rectangle;
    };

    void addDirtyRegion(const std::shared_ptr<AComponent>& component, const Rectangle& rectangle) override
    {
        dirty.push_back({component, rectangle});
    }
    void addInvalidComponent(const std::shared_ptr<AComponent>& component) override { invalid.push_back(component); }
    void removeInvalidComponent(const std::shared_ptr<AContainer>& root) override { removed.push_back(root); }
    void draw(const std::shared_ptr<AComponent>& component, const std::shared_ptr<AComponent>&,
              const std::shared_ptr<IDrawContext>& context, const Rectangle& rectangle) override
    {
        component->drawToOffscreen(context, rectangle, Point2D(rectangle.getX() + rectangle.getWidth(),
                                                               rectangle.getY() + rectangle.getHeight()));
    }

    std::vector<Dirty> dirty;
    std::vector<std::shared_ptr<AComponent>> invalid;
    std::vector<std::shared_ptr<AContainer>> removed;
};

/// Installs a FakeRedrawManager for every component during its life.
class WindowScope {
public:
    WindowScope() : manager(std::make_shared<FakeRedrawManager>())
    {
        auto held = manager;
        IRedrawManager::setResolver([held](const AComponent&) { return held; });
    }
    ~WindowScope() { IRedrawManager::setResolver({}); }

    std::shared_ptr<FakeRedrawManager> manager;
};

/// A draw context on a real image that logs the calls containers make on it.
class RecordingGraphics : public Graphics {
public:
    explicit RecordingGraphics(IDrawContext::Ptr context) : Graphics(std::move(context)) {}

    void save() override { log.push_back("save"); Graphics::save(); }
    void restore() override { log.push_back("restore"); Graphics::restore(); }
    void translate(const Point2D& offset) override
    {
        log.push_back("translate " + str(offset.x) + "," + str(offset.y));
        Graphics::translate(offset);
    }
    void clip(const Rectangle& r) override
    {
        log.push_back("clip " + str(r.getX()) + "," + str(r.getY()) + "," + str(r.getWidth()) + "," + str(r.getHeight()));
        Graphics::clip(r);
    }
    void fill() override { log.push_back("fill"); Graphics::fill(); }

    std::vector<std::string> log;

private:
    static std::string str(double v) { return toString(v); }
};

struct Image {
    IImageSurface::Ptr surface;
    IDrawContext::Ptr context;
};

inline Image makeImage(int width, int height)
{
    Image image;
    image.surface = getTavikFactory()->createImageSurface(width, height);
    image.context = getTavikFactory()->createContext(image.surface);
    return image;
}

/// Red, green, blue, alpha (0..255, premultiplied as stored) of one pixel.
inline std::array<int, 4> pixelAt(const IImageSurface::Ptr& surface, int x, int y)
{
    auto cairoSurface = std::dynamic_pointer_cast<CairoImageSurface>(surface);
    cairo_surface_t* raw = cairoSurface->getCairoSurface();
    cairo_surface_flush(raw);
    const unsigned char* data = cairo_image_surface_get_data(raw);
    const int stride = cairo_image_surface_get_stride(raw);
    const auto argb = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
    return {static_cast<int>((argb >> 16) & 0xff), static_cast<int>((argb >> 8) & 0xff), static_cast<int>(argb & 0xff),
            static_cast<int>(argb >> 24)};
}

/// A concrete container for tests.
class TestContainer : public AContainer {
public:
    static std::shared_ptr<TestContainer> create() { return createComponent<TestContainer>(); }
    using AContainer::AContainer;
};

/// A concrete plain component for tests, with a settable baseline delegate-free.
class TestComponent : public AComponent {
public:
    static std::shared_ptr<TestComponent> create() { return createComponent<TestComponent>(); }
};

inline std::shared_ptr<TestComponent> sized(Coordinate width, Coordinate height)
{
    auto component = TestComponent::create();
    component->setPreferredSize(Dimension(width, height));
    return component;
}

}  // namespace toolkit_test
