// A component that keeps changing where it is (a switch's port mark stepping, a knob following its
// parameter) is drawn over the circuit view's picture of the rest from its second change on, instead
// of the picture being redrawn under it at every change; a node drawn after it that overlaps it is
// drawn over the picture too, and a link runs under both. Changes further apart than the settle time
// leave it in the picture. Whatever the frame, the window shows what a full paint of the same
// circuit, built from scratch, shows. No display: the windows have no native window and paint into
// their off-screen image. The redraw clock stands still but where the test moves it.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/components/KelLookAndFeel.h"
#include "gui/components/circuit/KelConcreteIO.h"
#include "gui/components/circuit/KelConcreteProcessor.h"
#include "gui/components/circuit/view/BgPane.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "support/BufferPictures.h"
#include "support/CircuitWindow.h"
#include "vardun/com/threads/Stopwatch.h"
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

// ---- the test clock: still, but where the test moves it -------------------------------------------

std::atomic<std::int64_t> s_clockStart{0};
std::atomic<std::int64_t> s_clockMoved{0};

std::int64_t stillClock()
{
    return s_clockStart.load() + s_clockMoved.load();
}

void advanceMilliseconds(std::int64_t milliseconds)
{
    s_clockMoved.fetch_add(milliseconds * 1'000'000);
}

// ---- the circuit ------------------------------------------------------------------------------------

using corvane::test::CountedSquare;

/// Two nodes linked across the view, a port whose mark changes lying over the link and under the
/// corner of a third node (ports are drawn before nodes), a second port alone, and a counted square
/// between the two ports, in a window of its own (a 400 x 300 viewport). The marks are set once the
/// window shows the view, or, `markedBeforeLook`, before any look is installed (a view read back).
class Scene {
public:
    Scene(bool firstMarked, bool secondMarked, bool markedBeforeLook = false)
    {
        corvane::test::startForCircuitViews();
        m_lookAndFeel = ui::KelLookAndFeel::create();
        view = KelCircuidView::create();
        const Point2D shift = view->getViewport()->getViewPosition();
        node = processor(Point2D(150, 110));
        corvane::test::addLink(view, processor(Point2D(20, 90)), processor(Point2D(300, 80)));
        first = port(Rectangle(Point2D(166, 104) + shift, 24, 24));
        second = port(Rectangle(Point2D(40, 40) + shift, 24, 24));
        square = CountedSquare::create();
        square->setBounds(Rectangle(Point2D(100, 72) + shift, 6, 6));
        view->addAtZOrder(square, 4.5f);
        if (markedBeforeLook) {
            first->setFlag(kActiveBit, firstMarked);
            second->setFlag(kActiveBit, secondMarked);
        }
        view->getContentPanel()->installUI(m_lookAndFeel);
        window = corvane::test::windowAround(view, m_lookAndFeel);
        if (!markedBeforeLook) {
            first->setFlag(kActiveBit, firstMarked);
            second->setFlag(kActiveBit, secondMarked);
        }
        buffer.attachRoot(window->getRootPane());
        buffer.update();
    }

    std::vector<std::uint32_t> pixels() { return corvane::test::bufferPixels(buffer); }
    void save(const std::string& name)
    {
        const auto folder = std::filesystem::path(CORVANE_SCREENSHOT_DIR).parent_path() / "inPlace";
        corvane::test::saveBuffer(buffer, folder, name);
    }

    KelCircuidView::Ptr view;
    tc::Window::Ptr window;
    tc::X11BufferedDraw buffer;
    std::shared_ptr<KelProcessorNode> node;
    std::shared_ptr<KelIO> first, second;
    std::shared_ptr<CountedSquare> square;

private:
    std::shared_ptr<KelProcessorNode> processor(Point2D at)
    {
        auto made = KelConcreteProcessor<processorTypes::DCTester>::create();
        made->setLocation(at);
        view->addAtZOrder(made, 4.0f, true);
        return made;
    }
    std::shared_ptr<KelIO> port(const Rectangle& bounds)
    {
        auto made = KelConcreteIO<ioTypes::Output>::create();
        made->setBounds(bounds);
        view->addAtZOrder(made, 4.5f);
        return made;
    }

    std::shared_ptr<ui::KelLookAndFeel> m_lookAndFeel;
};

// ---- the frames -------------------------------------------------------------------------------------

/// One frame: the redraw clock moved, then either the ports' marks changed or (settle) only a corner
/// of the view asks for a redraw; then the window painted.
struct Frame {
    const char* what;
    std::int64_t after;  // milliseconds since the frame before
    bool settle;         // no change; a corner of the view redrawn
    bool flipFirst;
    bool flipSecond;
    bool firstLive;  // the first port (and the node over it) drawn over the picture afterwards
};

class InPlaceRepaint : public ::testing::Test {
protected:
    void SetUp() override
    {
        s_clockStart.store(std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count());
        s_clockMoved.store(0);
        vardun::com::Stopwatch::setTestClock(&stillClock);
    }
    void TearDown() override { vardun::com::Stopwatch::setTestClock(nullptr); }
};

TEST_F(InPlaceRepaint, aChildThatKeepsChangingWhereItIsIsDrawnOverThePictureAndTheWindowShowsAFullPaint)
{
    constexpr std::int64_t kSettle = BgPane::kSettleMilliseconds;
    // The first change comes long after the first paints (the ports' delegates ask for redraws as
    // they first draw).
    static const Frame frames[] = {
        {"firstChange", kSettle + 100, false, true, false, false},
        {"changedAgain", 300, false, true, false, true},
        {"andAgain", 300, false, true, false, true},
        {"bothChanged", 300, false, true, true, true},
        {"changedAfterAPauseJustShortOfTheSettle", kSettle - 1, false, true, false, true},
        {"stillForTheSettleTime", kSettle, true, false, false, false},
        {"changedAfterTheSettle", 10, false, true, false, false},
        {"changedSoonAfterTheSettle", 200, false, true, false, true},
        {"theOtherChangedAlone", 200, false, false, true, true},
        {"settledAgain", kSettle + 500, true, false, false, false},
        {"changedOnceMore", 100, false, true, true, false},
        {"changedAgainAsLateAsTheSettleTime", kSettle, false, true, false, false},
        {"changedAgainJustWithinTheSettleTime", kSettle - 1, false, true, false, true},
    };
    Scene scene(false, false);
    const auto pane = scene.view->getContentPanel();
    ASSERT_TRUE(pane->keepsPictureOfChildren());
    bool firstMarked = false, secondMarked = false;
    for (const Frame& frame : frames) {
        advanceMilliseconds(frame.after);
        const auto before = scene.pixels();
        if (frame.settle) {
            const Rectangle visible = pane->getVisibleArea();
            pane->redraw(Rectangle(visible.getX() + 380, visible.getY() + 280, 5, 5));
        }
        if (frame.flipFirst)
            scene.first->setFlag(kActiveBit, firstMarked = !firstMarked);
        if (frame.flipSecond)
            scene.second->setFlag(kActiveBit, secondMarked = !secondMarked);
        scene.buffer.update();
        EXPECT_EQ(pane->isLive(*scene.first), frame.firstLive) << frame.what << ": the changing port";
        EXPECT_EQ(pane->isLive(*scene.node), frame.firstLive) << frame.what << ": the node drawn after the port";
        // Never twice within the settle time.
        EXPECT_FALSE(pane->isLive(*scene.second)) << frame.what << ": the port that seldom changes";
        const auto shown = scene.pixels();
        if (frame.flipFirst || frame.flipSecond) {
            EXPECT_NE(corvane::test::comparePixels(shown, before).pixels, 0) << frame.what << ": the marks showed";
        }
        Scene fresh(firstMarked, secondMarked);
        const auto difference = corvane::test::comparePixels(shown, fresh.pixels());
        if (difference.pixels != 0) {
            scene.save(std::string(frame.what) + "_shown");
            fresh.save(std::string(frame.what) + "_full");
        }
        EXPECT_EQ(difference.pixels, 0) << frame.what << ": largest difference " << difference.largest;
    }
}

// Changes far apart, in one paint: the window is drawn where they lie, not over the box around them,
// so a live child between them that asked for nothing is not drawn again.
TEST_F(InPlaceRepaint, aPaintDrawsOnlyWhereTheWindowChangesAndLeavesALiveChildBetweenTheChangesAlone)
{
    Scene scene(false, false);
    const auto pane = scene.view->getContentPanel();
    advanceMilliseconds(BgPane::kSettleMilliseconds + 100);
    // Moved away and back: live, where it was.
    const Point2D at = scene.square->getLocation();
    scene.square->setLocation(at + Point2D(1, 0));
    scene.buffer.update();
    scene.square->setLocation(at);
    scene.buffer.update();
    ASSERT_TRUE(pane->isLive(*scene.square));
    const int draws = scene.square->draws;
    scene.first->setFlag(kActiveBit, true);
    scene.second->setFlag(kActiveBit, true);
    scene.buffer.update();
    EXPECT_TRUE(pane->isLive(*scene.square)) << "the square settled before the settle time";
    EXPECT_EQ(scene.square->draws, draws) << "the square between the marks was drawn";
    Scene fresh(true, true);
    const auto difference = corvane::test::comparePixels(scene.pixels(), fresh.pixels());
    if (difference.pixels != 0) {
        scene.save("between_shown");
        fresh.save("between_full");
    }
    EXPECT_EQ(difference.pixels, 0) << "largest difference " << difference.largest;
}

// A view read back (an editor opened again) has its ports' flags before their looks are installed,
// and no change tells the looks of them: it shows what the same circuit marked later shows.
TEST_F(InPlaceRepaint, portsMarkedBeforeTheirLookIsInstalledShowAsPortsMarkedAfterwards)
{
    for (const auto& [firstMarked, secondMarked] : {std::pair{true, false}, std::pair{false, true}, std::pair{true, true}}) {
        const std::string what = std::string("first ") + (firstMarked ? "marked" : "plain") + ", second " +
                                 (secondMarked ? "marked" : "plain");
        Scene readBack(firstMarked, secondMarked, true);
        Scene marked(firstMarked, secondMarked);
        const auto difference = corvane::test::comparePixels(readBack.pixels(), marked.pixels());
        if (difference.pixels != 0) {
            readBack.save("readBack_shown");
            marked.save("readBack_full");
        }
        EXPECT_EQ(difference.pixels, 0) << what << ": largest difference " << difference.largest;
        // The marks are drawn at all: a plain circuit looks otherwise.
        Scene plain(false, false);
        EXPECT_NE(corvane::test::comparePixels(readBack.pixels(), plain.pixels()).pixels, 0) << what;
    }
}

}  // namespace
