// Switch nodes mark the port a signal takes, and a row of them that steps together moves every mark
// at once: far more small areas of the view's picture go stale before one paint than it keeps
// apart. The window must show what a full paint of the same marks shows, byte for byte, and what
// lies between the marks is not drawn again. No display: the windows have no native window and
// paint into their off-screen image.

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "gui/components/KelLookAndFeel.h"
#include "gui/components/circuit/KelConcreteConnection.h"
#include "gui/components/circuit/KelConcreteIO.h"
#include "gui/components/circuit/KelConcreteProcessor.h"
#include "gui/components/circuit/view/BgPane.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "support/BufferPictures.h"
#include "support/CircuitWindow.h"
#include "vardun/tavik/components/AComponent.h"
#include "vardun/tavik/components/windows/Window.h"
#include "vardun/tavik/components/windows/x11/X11BufferedDraw.h"
#include "vardun/tavik/drawing/ColorRGBA.h"

namespace {

using namespace kel::gui::components;
namespace tc = vardun::tavik::components;
using vardun::tavik::Point2D;
using vardun::tavik::Rectangle;

constexpr unsigned kActiveBit = 1;  // the flag bit of the port a switch routes through

using corvane::test::CountedSquare;

/// A grid of 10 x 8 ports, 24 px wide with gaps of 14.5 between them, in a window of its own (a 400 x
/// 300 viewport), over links between four nodes at the corners that cross the grid; the ports in
/// the columns `marked` picks are marked. A counted square lies in the middle of the gap between
/// four ports.
class Grid {
public:
    static constexpr int kColumns = 10;
    static constexpr int kRows = 8;
    static constexpr double kStep = 38.5;

    explicit Grid(bool (*marked)(int column))
    {
        corvane::test::startForCircuitViews();
        m_lookAndFeel = ui::KelLookAndFeel::create();
        view = KelCircuidView::create();
        const Point2D shift = view->getViewport()->getViewPosition();
        std::vector<std::shared_ptr<KelProcessorNode>> corners;
        for (const Point2D at : {Point2D(6, 4), Point2D(350, 10), Point2D(340, 250), Point2D(12, 240)}) {
            auto node = KelConcreteProcessor<processorTypes::DCTester>::create();
            node->setLocation(at);
            view->addAtZOrder(node, 4.0f, true);
            corners.push_back(node);
        }
        for (std::size_t i = 0; i < corners.size(); ++i) {
            corvane::test::addLink(view, corners[i], corners[(i + 2 - i % 2) % corners.size()]);
        }
        for (int i = 0; i < kColumns * kRows; ++i) {
            auto port = KelConcreteIO<ioTypes::Output>::create();
            port->setBounds(Rectangle(Point2D(7.25 + (i % kColumns) * kStep, 3.5 + (i / kColumns) * kStep) + shift, 24, 24));
            view->addAtZOrder(port, 4.5f);
            ports.push_back(port);
        }
        square = CountedSquare::create();
        // The middle of the gap below the second row, right of the fourth column.
        square->setBounds(Rectangle(Point2D(7.25 + 4 * kStep - 10.25, 3.5 + 2 * kStep - 10.25) + shift, 6, 6));
        view->addAtZOrder(square, 4.5f);
        view->getContentPanel()->installUI(m_lookAndFeel);
        window = corvane::test::windowAround(view, m_lookAndFeel);
        mark(marked);
        buffer.attachRoot(window->getRootPane());
        buffer.update();
    }

    /// Marks the ports in the columns `marked` picks, and no others.
    void mark(bool (*marked)(int column))
    {
        for (std::size_t i = 0; i < ports.size(); ++i)
            ports[i]->setFlag(kActiveBit, marked(int(i) % kColumns));
    }

    std::vector<std::uint32_t> pixels() { return corvane::test::bufferPixels(buffer); }
    void save(const std::string& name) { corvane::test::saveBuffer(buffer, CORVANE_SCREENSHOT_DIR, name); }

    KelCircuidView::Ptr view;
    tc::Window::Ptr window;
    tc::X11BufferedDraw buffer;
    std::vector<std::shared_ptr<KelIO>> ports;
    std::shared_ptr<CountedSquare> square;

private:
    std::shared_ptr<ui::KelLookAndFeel> m_lookAndFeel;
};

struct Marks {
    const char* name;
    bool (*marked)(int column);
};

TEST(PortMarkRepaint, everyMarkChangingAtOnceShowsWhatAFullPaintShowsAndLeavesWhatLiesBetweenAlone)
{
    // Each step after the first changes the marks of 40 to 80 ports, each in its own small area.
    static const Marks steps[] = {
        {"none", [](int) { return false; }},
        {"all", [](int) { return true; }},
        {"even", [](int column) { return column % 2 == 0; }},
        {"odd", [](int column) { return column % 2 == 1; }},
        {"none", [](int) { return false; }},
    };
    Grid grid(steps[0].marked);
    ASSERT_GT(grid.square->draws, 0) << "the square is drawn at the first paint";
    for (std::size_t step = 1; step < std::size(steps); ++step) {
        const Marks& marks = steps[step];
        const int drawsBefore = grid.square->draws;
        const auto before = grid.pixels();
        grid.mark(marks.marked);
        grid.buffer.update();
        const std::string name = std::string("portMarks_") + std::to_string(step) + "_" + marks.name;
        Grid fresh(marks.marked);
        const auto shown = grid.pixels();
        const auto difference = corvane::test::comparePixels(shown, fresh.pixels());
        if (difference.pixels != 0) {
            grid.save(name + "_shown");
            fresh.save(name + "_full");
        }
        EXPECT_EQ(difference.pixels, 0) << name << ", largest difference " << difference.largest;
        EXPECT_NE(corvane::test::comparePixels(shown, before).pixels, 0) << name << ": the marks showed";
        EXPECT_EQ(grid.square->draws, drawsBefore) << name << ": the square between the marks was drawn";
        EXPECT_TRUE(grid.view->getContentPanel()->keepsPictureOfChildren());
    }
    grid.save("portMarks");
}

}  // namespace
