// Knobs of a circuit turn with their parameters (a level follower's output, an envelope): each turn
// asks for a redraw of no more than the box of the handle's old and new place, never of the knob's
// node, and a change that leaves the angle as it is asks for none. Whatever the turns, the window
// then shows what a full paint of the same circuit, built from scratch with the parameters where
// they ended, shows.
// The knobs stand close, linked to processor nodes below them, their flags over their neighbours and
// over the links, so the handles' boxes cut through drawings that go on outside them. No display:
// the windows have no native window and paint into their off-screen image.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "com/ModuleDirectory.h"
#include "com/ModuleStartup.h"
#include "gui/components/KelLookAndFeel.h"
#include "gui/components/circuit/KelConcreteConnection.h"
#include "gui/components/circuit/KelConcreteParameter.h"
#include "gui/components/circuit/KelConcreteProcessor.h"
#include "gui/components/circuit/KelFlag.h"
#include "gui/components/circuit/view/BgPane.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "plugin/instance/CorvanePlug.h"
#include "processing/model/ModelController.h"
#include "processing/model/ParameterAdapter.h"
#include "support/BufferPictures.h"
#include "support/CircuitWindow.h"
#include "vardun/tavik/components/RootPane.h"
#include "vardun/tavik/components/layout/BorderLayout.h"
#include "vardun/tavik/components/svgComponents/SvgComponent.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/components/windows/RedrawManager.h"
#include "vardun/tavik/components/windows/Window.h"
#include "vardun/tavik/components/windows/x11/X11BufferedDraw.h"

namespace {

using namespace kel::gui::components;
namespace tc = vardun::tavik::components;
using vardun::tavik::Point2D;
using vardun::tavik::Rectangle;
using KnobNode = KelConcreteParameter<contollerTypes::StdKnob>;
using Adapter = kel::processing::ParameterAdapter;

constexpr int kColumns = 8;
constexpr int kRows = 3;
constexpr int kKnobs = kColumns * kRows;
constexpr int kOwners = 4;

/// The free parameters of one plug-in instance's circuit, one per knob, shared by every board.
struct Parameters {
    Parameters()
    {
        plug.open();
        for (int i = 0; i < kKnobs; ++i) {
            auto adapter = std::dynamic_pointer_cast<Adapter>(plug.getModelController()->createParameter());
            if (!adapter)
                break;
            adapter->setName("Level " + std::to_string(i));
            adapters.push_back(adapter);
        }
    }
    /// The value of knob `i` in a step of `values` (the last value for the rest), a little apart
    /// from knob to knob so that no two handles stand alike.
    static float valueOf(const std::vector<double>& values, int i)
    {
        const double base = values[std::min(std::size_t(i), values.size() - 1)];
        return float(std::clamp(base + (base < 0.5 ? 1 : -1) * 0.007 * i, 0.0, 1.0));
    }
    void set(const std::vector<double>& values)
    {
        for (int i = 0; i < int(adapters.size()); ++i)
            adapters[std::size_t(i)]->setValue(valueOf(values, i));
    }

    kel::processing::CorvanePlug plug;
    std::vector<std::shared_ptr<Adapter>> adapters;
};

Parameters& parameters()
{
    static Parameters s_parameters;
    return s_parameters;
}

/// Knobs in rows 40 apart and 43 across in a window of their own (a 400 x 300 viewport), each
/// linked to one of four processor nodes below them and showing its parameter as it stands.
class Board {
public:
    Board()
    {
        corvane::test::startForCircuitViews();
        m_lookAndFeel = ui::KelLookAndFeel::create();
        view = KelCircuidView::create();
        std::vector<std::shared_ptr<KelProcessorNode>> owners;
        for (int i = 0; i < kOwners; ++i) {
            auto node = KelConcreteProcessor<processorTypes::DCTester>::create();
            node->setLocation(Point2D(30.5 + i * 95.3, 205.25));
            view->addAtZOrder(node, 4.0f, true);
            owners.push_back(node);
        }
        for (int i = 0; i < kKnobs; ++i) {
            auto knob = KnobNode::create();
            knob->setLocation(Point2D(8.25 + (i % kColumns) * 43.1, 50.5 + (i / kColumns) * 40.3));
            view->addAtZOrder(knob, 3.0f, true);
            auto link = KelConcreteConnection<connectionTypes::ProcessorParameter>::create();
            link->setSource(owners[std::size_t(i % kOwners)]);
            link->setTarget(knob);
            view->addAtZOrder(link, 5.0f);
            knobs.push_back(knob);
        }
        for (const auto& owner : owners)
            KelFlag::attach(*view, owner);
        for (const auto& knob : knobs)
            KelFlag::attach(*view, knob);
        view->getContentPanel()->installUI(m_lookAndFeel);
        update();

        window = corvane::test::windowAround(view, m_lookAndFeel);
        buffer.attachRoot(window->getRootPane());
        buffer.update();
        buffer.update();  // the flags place themselves at their first drawing
    }

    /// Every knob brought in line with its parameter, as the knob updater does.
    void update()
    {
        const auto& adapters = parameters().adapters;
        for (std::size_t i = 0; i < knobs.size() && i < adapters.size(); ++i)
            updateParameterView({adapters[i], knobs[i]});
    }

    std::vector<std::uint32_t> pixels() { return corvane::test::bufferPixels(buffer); }
    void save(const std::string& name) { corvane::test::saveBuffer(buffer, CORVANE_SCREENSHOT_DIR, name); }

    KelCircuidView::Ptr view;
    tc::Window::Ptr window;
    tc::X11BufferedDraw buffer;
    std::vector<KnobNode::Ptr> knobs;

private:
    std::shared_ptr<ui::KelLookAndFeel> m_lookAndFeel;
};

/// The SVG component that draws a knob node.
tc::SvgComponent::Ptr imageOf(const KnobNode& knob)
{
    for (const auto& child : knob.getComponents())
        if (auto image = std::dynamic_pointer_cast<tc::SvgComponent>(child.get()))
            return image;
    return nullptr;
}

/// What the redraw manager holds for `component` to draw, in its own coordinates; empty for nothing.
Rectangle asked(const tc::RedrawManager& manager, const tc::AComponent::Ptr& component)
{
    const Rectangle area = const_cast<tc::RedrawManager&>(manager).getDirtyRegion(component);
    return area.isSet() && area.getWidth() > 0 && area.getHeight() > 0 ? area : Rectangle(0, 0, 0, 0);
}

/// Where a turned handle may ask for a redraw in its image: a circle through the corners of the
/// handle's box as laid out holds it at any angle (out to whole pixels, one more).
Rectangle handleReach(const tc::SvgComponent& image)
{
    std::vector<tc::SvgComponent::DummyPtr> handles;
    image.getDummiesByClass(".tavik-knob-handle", handles);
    if (handles.size() != 1)
        return Rectangle(0, 0, 0, 0);
    const Rectangle laid = handles.front()->getBounds();
    const double reach = std::hypot(laid.getWidth(), laid.getHeight()) / 2 + 2;
    const double x = laid.getX() + laid.getWidth() / 2, y = laid.getY() + laid.getHeight() / 2;
    const double x0 = std::floor(x - reach), y0 = std::floor(y - reach);
    return Rectangle(x0, y0, std::ceil(x + reach) - x0, std::ceil(y + reach) - y0);
}

bool holds(const Rectangle& outer, const Rectangle& inner)
{
    return inner.getX() >= outer.getX() && inner.getY() >= outer.getY() &&
           inner.getFarCorner().x <= outer.getFarCorner().x && inner.getFarCorner().y <= outer.getFarCorner().y;
}

struct Case {
    const char* name;
    std::vector<double> before;
    /// The parameters' values, one step after the other, each brought to the knobs before the paint.
    std::vector<std::vector<double>> turns;
};

class KnobTurnRepaint : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        if (parameters().adapters.size() != std::size_t(kKnobs))
            GTEST_FAIL() << "the circuit gave " << parameters().adapters.size() << " parameters";
    }
    void TearDown() override { parameters().set({0.0}); }
};

TEST_P(KnobTurnRepaint, aTurnRedrawsOnlyTheHandleAndTheWindowShowsWhatAFullPaintShows)
{
    const Case& c = GetParam();
    parameters().set(c.before);
    Board board;
    const auto manager = tc::RedrawManager::currentManager(board.window);
    ASSERT_NE(manager, nullptr);
    for (const auto& values : c.turns) {
        parameters().set(values);
        board.update();
    }
    // What the knobs asked for: no node, and inside each image only the handle's reach; nothing
    // where the knob's value never moved.
    for (int i = 0; i < kKnobs; ++i) {
        const auto& knob = board.knobs[std::size_t(i)];
        const auto image = imageOf(*knob);
        ASSERT_NE(image, nullptr);
        // A node redraws itself through the pane it lies in.
        EXPECT_EQ(asked(*manager, knob->getParent()), Rectangle(0, 0, 0, 0))
            << c.name << ": knob " << i << " redraws its node";
        const bool turned = std::any_of(c.turns.begin(), c.turns.end(), [&](const std::vector<double>& values) {
            return Parameters::valueOf(values, i) != Parameters::valueOf(c.before, i);
        });
        const Rectangle area = asked(*manager, image);
        if (!turned) {
            EXPECT_EQ(area, Rectangle(0, 0, 0, 0)) << c.name << ": knob " << i << " redraws without a turn";
            continue;
        }
        EXPECT_GT(area.getWidth(), 0) << c.name << ": knob " << i << " did not redraw its turn";
        EXPECT_TRUE(holds(handleReach(*image), area))
            << c.name << ": knob " << i << " asked for (" << area.getX() << ", " << area.getY() << ", "
            << area.getWidth() << ", " << area.getHeight() << ")";
    }
    board.buffer.update();
    const auto shown = board.pixels();
    Board fresh;
    const auto full = fresh.pixels();
    ASSERT_EQ(shown.size(), full.size());
    const auto difference = corvane::test::comparePixels(shown, full);
    if (difference.pixels != 0) {
        board.save(std::string("knobTurn_") + c.name + "_shown");
        fresh.save(std::string("knobTurn_") + c.name + "_full");
    }
    EXPECT_EQ(difference.pixels, 0) << c.name << ", largest difference " << difference.largest;
    // The turns showed on the screen (a case whose change did not show would prove nothing).
    parameters().set(c.before);
    Board old;
    EXPECT_GT(corvane::test::comparePixels(shown, old.pixels()).pixels, 0) << c.name;
    board.save(std::string("knobTurn_") + c.name);
}

// Each knob's value is the case's, a little apart from knob to knob (Parameters::valueOf).
INSTANTIATE_TEST_SUITE_P(
    Knobs, KnobTurnRepaint,
    ::testing::Values(Case{"aSmallTurn", {0.30}, {{0.33}}},
                      Case{"aHalfTurn", {0.1}, {{0.6}}},
                      Case{"endToEnd", {0.0}, {{1.0}}},
                      Case{"threeTurnsBeforeOnePaint", {0.2}, {{0.5}, {0.1}, {0.8}}},
                      Case{"backAndForth", {0.4}, {{0.7}, {0.4}, {0.45}}},
                      Case{"everyOtherKnob", {0.5}, {{0.9, 0.5, 0.9, 0.5, 0.9, 0.5, 0.9, 0.5, 0.9, 0.5, 0.9, 0.5,
                                                        0.9, 0.5, 0.9, 0.5, 0.9, 0.5, 0.9, 0.5, 0.9, 0.5, 0.9, 0.5}}},
                      Case{"aTinyTurnAndAShownOne", {0.5}, {{0.50001, 0.7}}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Only the mark turns: the face stays below the handle, drawn once. The handle still takes the
// face's extent (what its mouse listeners and its hit strategy are given), at every angle.
TEST(KnobTurn, theHandleKeepsTheFacesExtentAtEveryAngle)
{
    ASSERT_EQ(parameters().adapters.size(), std::size_t(kKnobs));
    for (const double value : {0.0, 0.37, 1.0}) {
        parameters().set({value});
        Board board;
        const auto image = imageOf(*board.knobs.front());
        ASSERT_NE(image, nullptr);
        std::vector<tc::SvgComponent::DummyPtr> handles, knobs;
        image->getDummiesByClass(".tavik-knob-handle", handles);
        image->getDummiesByClass(".tavik-knob", knobs);
        ASSERT_EQ(handles.size(), 1u);
        ASSERT_EQ(knobs.size(), 1u);
        // The knob's group holds the face and the handle: the handle spans all of it.
        const Rectangle handle = handles.front()->getBounds(), knob = knobs.front()->getBounds();
        EXPECT_GE(handle.getWidth(), 20.0) << "value " << value;
        EXPECT_GE(handle.getHeight(), 20.0) << "value " << value;
        EXPECT_TRUE(holds(handle, knob)) << "value " << value << ": the handle " << handle << " inside " << knob;
    }
    parameters().set({0.0});
}

// A press on a knob marks its value as adjusting, and the release clears the mark: the model tells
// its listeners, with the value where it was.
TEST(KnobTurn, aChangeOfTheModelThatKeepsTheValueAsksForNoRedraw)
{
    ASSERT_EQ(parameters().adapters.size(), std::size_t(kKnobs));
    parameters().set({0.25});
    Board board;
    const auto manager = tc::RedrawManager::currentManager(board.window);
    ASSERT_NE(manager, nullptr);
    const auto& knob = board.knobs.front();
    const auto image = imageOf(*knob);
    ASSERT_NE(image, nullptr);
    for (const bool adjusting : {true, false}) {
        knob->getRangeModel()->setValueIsAdjusting(adjusting);
        EXPECT_EQ(asked(*manager, image), Rectangle(0, 0, 0, 0)) << "adjusting " << adjusting;
        EXPECT_EQ(asked(*manager, knob->getParent()), Rectangle(0, 0, 0, 0)) << "adjusting " << adjusting;
    }
    // The same knob still shows a turn.
    knob->getRangeModel()->setValue(0.75);
    EXPECT_GT(asked(*manager, image).getWidth(), 0);
    parameters().set({0.0});
}

}  // namespace
