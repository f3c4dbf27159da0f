// The double buffer of a native window, without a display: image size, full draw only after an
// attach, copying what was drawn and the clip area, and a failing draw that is logged and redrawn in full.

#include <gtest/gtest.h>

#include <cairo.h>

#include <stdexcept>
#include <string>

#include "toolkit/ToolkitSupport.h"
#include "toolkit/WindowToolkitSupport.h"
#include "vardun/tavik/components/RootPane.h"
#include "vardun/tavik/components/svgComponents/SvgComponent.h"
#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/windows/RedrawManager.h"
#include "vardun/tavik/components/windows/Window.h"
#include "vardun/tavik/components/windows/x11/X11BufferedDraw.h"

namespace toolkit_test {
namespace {

/// Paints itself red; throws on its first `failures` draws.
class Painter : public AComponent {
public:
    static std::shared_ptr<Painter> create() { return createComponent<Painter>(); }
    void drawComponent(const ContextPtr& context) override
    {
        ++draws;
        if (failures > 0) {
            --failures;
            throw std::runtime_error("a widget failed to draw");
        }
        context->setFillColor(ColorRGBA(1, 0, 0, 1));
        context->rect(Rectangle(0, 0, getWidth(), getHeight()));
        context->fill();
    }
    int draws = 0;
    int failures = 0;
};

/// An image whose paint area is a given rectangle, standing in for a window's paint surface.
class PaintTarget : public CairoImageSurface {
public:
    PaintTarget(int width, int height, Rectangle clip)
        : CairoImageSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)), m_clip(clip)
    {
    }
    Rectangle getClipRect() override { return m_clip; }

private:
    Rectangle m_clip;
};

class BufferedDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        RedrawManager::installResolver();
        window = Window::create(Window::Ptr(), 0);
        root = window->getRootPane();
        root->setBounds(Rectangle(0, 0, 100.7, 50.2));
        window->getContentPane()->setLayout(nullptr);
        window->getContentPane()->setBounds(Rectangle(0, 0, 100, 50));
        painter = Painter::create();
        painter->setBounds(Rectangle(0, 0, 40, 40));
        window->getContentPane()->add(ComponentRef(std::static_pointer_cast<AComponent>(painter)));
    }

    SteppedClock clock;  // windows start the redraw clock: it must be the tests' one
    Window::Ptr window;
    std::shared_ptr<RootPane> root;
    std::shared_ptr<Painter> painter;
    X11BufferedDraw buffer;
};

TEST_F(BufferedDraw, withoutARootNothingIsPaintedAndNothingFails)
{
    auto target = std::make_shared<PaintTarget>(20, 20, Rectangle(0, 0, 20, 20));
    buffer.draw(target);
    EXPECT_EQ(buffer.getBuffer(), nullptr);
}

TEST_F(BufferedDraw, attachMakesAnImageOfTheRootsWholePixelsAndDrawsEverythingOnce)
{
    buffer.attachRoot(root);
    ASSERT_NE(buffer.getBuffer(), nullptr);
    EXPECT_EQ(buffer.getBuffer()->getSize(), Rectangle(0, 0, 100, 50));
    EXPECT_EQ(root->getSurface(), buffer.getBuffer());
    buffer.update();
    EXPECT_EQ(painter->draws, 1);
    buffer.update();
    EXPECT_EQ(painter->draws, 1);  // nothing dirty: nothing drawn again
}

TEST_F(BufferedDraw, aPaintCopiesWhatItDrewAndOtherwiseExactlyItsClipAreaFromTheImage)
{
    buffer.attachRoot(root);
    // The first paint draws everything: all of it goes onto the window, whatever the clip.
    auto first = std::make_shared<PaintTarget>(100, 50, Rectangle(5, 5, 10, 10));
    buffer.draw(first);
    EXPECT_EQ(pixelAt(first, 39, 39), (std::array<int, 4>{255, 0, 0, 255}));
    // Nothing changed since: a paint the server asks for copies exactly its area, and one without
    // an area copies nothing.
    auto target = std::make_shared<PaintTarget>(100, 50, Rectangle(5, 5, 10, 10));
    buffer.draw(target);
    EXPECT_EQ(pixelAt(target, 5, 5), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(target, 14, 14), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(target, 4, 4)[3], 0);
    EXPECT_EQ(pixelAt(target, 15, 15)[3], 0);
    auto unasked = std::make_shared<PaintTarget>(100, 50, Rectangle());
    buffer.draw(unasked);
    EXPECT_EQ(pixelAt(unasked, 20, 20)[3], 0);
}

TEST_F(BufferedDraw, aFailingDrawIsLoggedAndTheNextPaintRedrawsEverything)
{
    buffer.attachRoot(root);
    painter->failures = 1;
    buffer.update();
    EXPECT_TRUE(buffer.isFullDrawPending());
    buffer.update();
    EXPECT_FALSE(buffer.isFullDrawPending());
    EXPECT_EQ(painter->draws, 2);
    EXPECT_EQ(pixelAt(buffer.getBuffer(), 20, 20), (std::array<int, 4>{255, 0, 0, 255}));
}

// An SVG component's element proxies draw nothing themselves and are passed over at a paint; one
// that was given a component of its own still draws it, over the document.
TEST_F(BufferedDraw, anSvgProxyIsPassedOverUnlessItHoldsSomething)
{
    auto svg = SvgComponent::create();
    svg->setSvgString("<svg xmlns='http://www.w3.org/2000/svg' width='60' height='40'>"
                      "<rect id='plate' class='tavik' x='0' y='0' width='60' height='40' style='fill:#0000ff'/>"
                      "<circle id='cap' class='tavik' cx='45' cy='20' r='10' style='fill:#00ff00'/></svg>");
    svg->setBounds(Rectangle(40, 0, 60, 40));
    svg->doLayout();
    window->getContentPane()->add(ComponentRef(std::static_pointer_cast<AComponent>(svg)));
    const auto plate = svg->getDummyById("#plate");
    const auto cap = svg->getDummyById("#cap");
    ASSERT_TRUE(plate && cap);
    EXPECT_TRUE(plate->drawsNothing());
    auto held = Painter::create();
    held->setBounds(Rectangle(2, 2, 10, 10));
    plate->add(ComponentRef(std::static_pointer_cast<AComponent>(held)));
    EXPECT_FALSE(plate->drawsNothing());
    EXPECT_TRUE(cap->drawsNothing());

    buffer.attachRoot(root);
    buffer.update();
    EXPECT_EQ(held->draws, 1);
    EXPECT_EQ(pixelAt(buffer.getBuffer(), 40 + 6, 6), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(buffer.getBuffer(), 40 + 45, 20), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(buffer.getBuffer(), 40 + 20, 30), (std::array<int, 4>{0, 0, 255, 255}));
}

}  // namespace
}  // namespace toolkit_test
