// The bounded range model and the knob with its basic delegate: the model's clamping table, values
// that are not numbers, and drags and the wheel through a real window.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "WidgetSupport.h"
#include "vardun/com/exceptions/Exception.h"
#include "vardun/tavik/components/controls/Knob.h"
#include "vardun/tavik/components/models/DefaultBoundedRangeModel.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/components/basicLookAndFeel/BasicKnobUI.h"
#include "vardun/tavik/components/basicLookAndFeel/BasicLookAndFeel.h"

namespace {

using namespace widgets_test;
using vardun::tavik::components::ui::UIManager;
using vardun::tavik::components::ui::basic::BasicLookAndFeel;
using KnobUI = vardun::tavik::components::ui::basic::BasicKnobUI<DefaultBoundedRangeModel>;

// Checks the range model directly, then the knob delegate's geometry and drawing, then whole
// gestures on the gallery page. The model tests feed a table of setter calls and compare the
// resulting state and the number of change events. KnobDelegate installs the delegate on knobs
// without a window, while KnobGestures sends synthetic mouse events to the page's knob and reads
// both its value and the logged lines. The two fixtures share the process-wide UIManager store, so
// each has to put back the properties it changes.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The fields follow the order of the model's constructor arguments, so the brace lists below read
// like constructor calls.
struct State {
    double value, extent, minimum, maximum;
};

State stateOf(const DefaultBoundedRangeModel& model)
{
    return {model.getValue(), model.getExtent(), model.getMinimum(), model.getMaximum()};
}

void expectState(const DefaultBoundedRangeModel& model, const State& expected, const std::string& name)
{
    // EXPECT_DOUBLE_EQ allows a few units in the last place for computed bounds. NaN compares
    // equal to nothing, so one that got into the model would fail here.
    EXPECT_DOUBLE_EQ(model.getValue(), expected.value) << name;
    EXPECT_DOUBLE_EQ(model.getExtent(), expected.extent) << name;
    EXPECT_DOUBLE_EQ(model.getMinimum(), expected.minimum) << name;
    EXPECT_DOUBLE_EQ(model.getMaximum(), expected.maximum) << name;
}

// ---- model ----------------------------------------------------------------------------------

TEST(RangeModel, settersClampAndSendOneEventPerChange)
{
    // The start state must itself be valid, because the constructor throws on a bad one instead of
    // clamping.
    struct Case {
        const char* name;
        State start;
        std::function<void(DefaultBoundedRangeModel&)> change;
        State expected;
        int events;
    };
    // The invariant is minimum <= value <= value + extent <= maximum, and the call decides what
    // gives way. setValue(95) with extent 10 stops at 100 - 10 = 90; setExtent(80) at value 50 is
    // cut to 50. setMinimum(120) lifts value and maximum and leaves extent 0, while setMaximum(40)
    // keeps the extent and lowers the value to 30. setRangeProperties(5, 0, 10, 3) keeps the value
    // and ends with the bounds 3 and 5. One argument that is not finite drops the whole call,
    // without an event.
    const std::vector<Case> cases = {
        {"value above the maximum", {0, 0, 0, 100}, [](auto& m) { m.setValue(150); }, {100, 0, 0, 100}, 1},
        {"value unchanged", {100, 0, 0, 100}, [](auto& m) { m.setValue(100); }, {100, 0, 0, 100}, 0},
        {"value with extent", {0, 10, 0, 100}, [](auto& m) { m.setValue(95); }, {90, 10, 0, 100}, 1},
        {"value below the minimum", {50, 0, 0, 100}, [](auto& m) { m.setValue(-3); }, {0, 0, 0, 100}, 1},
        {"negative extent", {0, 10, 0, 100}, [](auto& m) { m.setExtent(-5); }, {0, 0, 0, 100}, 1},
        {"extent beyond the maximum", {50, 0, 0, 100}, [](auto& m) { m.setExtent(80); }, {50, 50, 0, 100}, 1},
        {"minimum above everything", {50, 10, 0, 100}, [](auto& m) { m.setMinimum(120); }, {120, 0, 120, 120}, 1},
        {"maximum below the value", {50, 10, 0, 100}, [](auto& m) { m.setMaximum(40); }, {30, 10, 0, 40}, 1},
        {"range properties clamp the extent", {0, 0, 0, 100},
         [](auto& m) { m.setRangeProperties(0.8, 0.5, 0, 1, false); }, {0.8, 1 - 0.8, 0, 1}, 1},
        {"maximum below the minimum", {10, 0, 10, 100},
         [](auto& m) { m.setRangeProperties(5, 0, 10, 3, false); }, {5, 0, 3, 5}, 1},
        {"NaN value", {50, 0, 0, 100}, [](auto& m) { m.setValue(kNaN); }, {50, 0, 0, 100}, 0},
        {"infinite value", {50, 0, 0, 100}, [](auto& m) { m.setValue(kInf); }, {50, 0, 0, 100}, 0},
        {"infinite extent", {50, 0, 0, 100}, [](auto& m) { m.setExtent(kInf); }, {50, 0, 0, 100}, 0},
        {"NaN minimum", {50, 0, 0, 100}, [](auto& m) { m.setMinimum(kNaN); }, {50, 0, 0, 100}, 0},
        {"infinite maximum", {50, 0, 0, 100}, [](auto& m) { m.setMaximum(-kInf); }, {50, 0, 0, 100}, 0},
        {"NaN in range properties", {50, 0, 0, 100},
         [](auto& m) { m.setRangeProperties(1, kNaN, 0, 10, true); }, {50, 0, 0, 100}, 0},
    };
    for (const Case& c : cases) {
        DefaultBoundedRangeModel model(c.start.value, c.start.extent, c.start.minimum, c.start.maximum);
        int events = 0;
        // Registered after construction, so only events from the change under test are counted.
        // Each event must name this model as its source.
        model.addChangeListener([&events, &model](void*, const DefaultBoundedRangeModel::ChangeEvent& event) {
            EXPECT_EQ(event.getChanged().get(), &model);
            ++events;
        });
        c.change(model);
        expectState(model, c.expected, c.name);
        EXPECT_EQ(events, c.events) << c.name;
        // Repeating a call that clamped sends nothing more.
        c.change(model);
        EXPECT_EQ(events, c.events) << c.name << " (again)";
    }
}

TEST(RangeModel, defaultsAdjustingFlagAndTheCheckingConstructor)
{
    DefaultBoundedRangeModel model;
    expectState(model, {0, 0, 0, 100}, "default");
    EXPECT_FALSE(model.getValueIsAdjusting());
    int events = 0;
    model.addChangeListener([&events](void*, const DefaultBoundedRangeModel::ChangeEvent&) { ++events; });
    // The flag counts as a change of its own: the first call sends an event, and repeating the
    // same value sends none.
    model.setValueIsAdjusting(true);
    model.setValueIsAdjusting(true);
    EXPECT_EQ(events, 1);
    EXPECT_TRUE(model.getValueIsAdjusting());

    // Unlike the setters, the constructor refuses bad input: a value below the minimum, a negative
    // extent, 90 + 20 beyond 100, reversed bounds, NaN and infinity.
    for (const State& bad : {State{5, 0, 10, 100}, State{0, -1, 0, 100}, State{90, 20, 0, 100}, State{0, 0, 10, 5},
                             State{kNaN, 0, 0, 100}, State{0, 0, 0, kInf}}) {
        try {
            DefaultBoundedRangeModel refused(bad.value, bad.extent, bad.minimum, bad.maximum);
            ADD_FAILURE() << "accepted " << bad.value << "," << bad.extent << "," << bad.minimum << "," << bad.maximum;
        } catch (const vardun::com::Exception& error) {
            EXPECT_NE(std::string(error.what()).find("invalid range properties"), std::string::npos) << error.what();
        }
    }
    // Equal bounds are valid; a range of zero length is not an error.
    DefaultBoundedRangeModel empty(0, 0, 0, 0);
    expectState(empty, {0, 0, 0, 0}, "empty range");
}

// ---- knob delegate --------------------------------------------------------------------------

/// A fresh UI store with the basic defaults, restored afterwards.
class KnobDelegate : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Resetting comes before installing, so values left in the store by an earlier test cannot
        // survive next to the fresh defaults.
        UIManager::instance().resetPropertiesForTest();
        lookAndFeel = std::make_shared<BasicLookAndFeel>();
        lookAndFeel->install();
    }
    void TearDown() override
    {
        // The store outlives the test, so later tests would otherwise see properties such as the
        // "Knob.size" put below.
        UIManager::instance().resetPropertiesForTest();
        BasicLookAndFeel().install();
    }
    template <class T>
    static void put(const char* key, const T& value)
    {
        // Writing a property is paired with valuesChanged(), as in the other property writes of
        // these tests. T is the type the value is stored as.
        UIManager::instance().putProperty(key, vardun::com::ArbitraryType::create<T>(value));
        UIManager::valuesChanged();
    }
    std::shared_ptr<KnobUI> installedOn(const Knob::Ptr& knob)
    {
        knob->installUI(lookAndFeel);
        // The result is null if the look and feel installed a different delegate type.
        return std::dynamic_pointer_cast<KnobUI>(knob->getUI());
    }
    std::shared_ptr<BasicLookAndFeel> lookAndFeel;
};

TEST_F(KnobDelegate, installationSizesTheKnobAndHitsTheDiscLessItsRim)
{
    auto knob = Knob::create();
    auto ui = installedOn(knob);
    ASSERT_TRUE(ui);
    EXPECT_EQ(knob->getSize(), Dimension(45, 45));
    EXPECT_EQ(ui->getPreferredSize(*knob), Dimension(25, 25));
    EXPECT_TRUE(knob->isMouseWheelEventsEnabled());

    // The property is set before the second knob gets its delegate, so that installation finds the
    // new size; the radius is then half of 25.
    put("Knob.size", Dimension(25, 25));
    auto small = Knob::create();
    auto smallUI = installedOn(small);
    EXPECT_EQ(smallUI->getRadius(), 12.5);
    // Distances from the centre (12.5, 12.5) decide: 10 is a hit and 11 is a miss, although the
    // radius is 12.5. The corner point (1, 1) is about 16.3 away.
    EXPECT_TRUE(small->contains(Point2D(12.5, 2.5)));
    EXPECT_FALSE(small->contains(Point2D(12.5, 1.5)));
    EXPECT_TRUE(small->contains(Point2D(12.5, 12.5)));
    EXPECT_FALSE(small->contains(Point2D(1, 1)));
}

TEST_F(KnobDelegate, handleTravelsClockwiseFromLowerLeftToLowerRight)
{
    auto knob = Knob::create();
    auto ui = installedOn(knob);
    const double r = 22.5;
    // The handle's centre runs on a circle 6 inside the knob's edge, so 22.5 - 6 = 16.5 from the
    // middle.
    const double reach = r - 6;
    struct Case {
        double value;
        double angle;
    };
    // The sweep is 270 degrees, from 225 down to -45, or 2.7 degrees per unit for the range 0 to
    // 100. The sine is subtracted because y grows downwards, and both axes carry an offset of 0.5.
    // Value 50 therefore lies at (22.5 + 0 + 0.5, 22.5 - 16.5 + 0.5) = (23, 6.5).
    for (const Case& c : {Case{0, 5 * std::numbers::pi / 4}, Case{50, std::numbers::pi / 2}, Case{100, -std::numbers::pi / 4}}) {
        const Point2D p = ui->handlePosition(c.value);
        EXPECT_NEAR(p.x, r + std::cos(c.angle) * reach + 0.5, 1e-4) << c.value;
        EXPECT_NEAR(p.y, r - std::sin(c.angle) * reach + 0.5, 1e-4) << c.value;
    }
    // The mapping is fixed at installation: a later range change keeps the old angles.
    const Point2D middle = ui->handlePosition(50);
    knob->setMaximum(200);
    EXPECT_EQ(ui->handlePosition(50), middle);

    // An empty range puts the handle at the start instead of 0 / 0.
    auto empty = Knob::create();
    // The range is emptied before the delegate is installed, since that is when the mapping is
    // fixed.
    empty->setMaximum(0);
    auto emptyUI = installedOn(empty);
    EXPECT_EQ(emptyUI->handlePosition(0), ui->handlePosition(0));
    EXPECT_EQ(emptyUI->valueForPoint(Point2D(22.5, 0)), 0);
}

TEST_F(KnobDelegate, drawsDiscOutlineAndHandleInTheLookAndFeelsColours)
{
    auto knob = Knob::create();
    installedOn(knob);
    auto recorder = Recorder::onImage(45, 45);
    knob->getUI()->draw(recorder, *knob);
    const std::vector<std::string> arcs = recorder->only("arc");
    // The first two arcs trace the same circle of radius 15; the third belongs to the handle.
    ASSERT_EQ(arcs.size(), 3u);
    EXPECT_EQ(arcs[0], "arc(22.5,22.5,15)");
    EXPECT_EQ(arcs[1], arcs[0]);
    // The colours are read after drawing has finished, so these are the last ones set, not those
    // of each arc.
    EXPECT_EQ(recorder->getStrokeColor(), ColorRGBA(0, 0, 0, 1));
    EXPECT_EQ(recorder->getFillColor(), ColorRGBA::getColorByName("grey"));
}

// ---- gestures through a real window ---------------------------------------------------------

class KnobGestures : public ControlsFixture {
protected:
    void SetUp() override
    {
        ControlsFixture::SetUp();
        // The base set-up may skip or fail, and returning from it does not stop this method; the
        // page's knob must not be used then.
        if (IsSkipped() || HasFatalFailure())
            return;
        centre = centreInWindow(page.knob);
    }
    void TearDown() override
    {
        // The mode is a global property, and the circular test relies on this default without
        // setting it. GoogleTest also calls TearDown after a skipped or failed SetUp, so only the
        // store is touched here, not the page.
        setMode("circular");
        ControlsFixture::TearDown();
    }
    static void setMode(const std::string& mode)
    {
        UIManager::instance().putProperty("Knob.mode", vardun::com::ArbitraryType::create(mode));
        UIManager::valuesChanged();
    }
    void press(const Point2D& p, int buttons = 1) { mouse->createPressEvent(p.x, p.y, buttons); }
    void drag(const Point2D& p) { mouse->createMoveEvent(p.x, p.y); }
    void release(const Point2D& p, int buttons = 1) { mouse->createReleaseEvent(p.x, p.y, buttons); }
    /// The point at `angle` (radians, counter-clockwise from the right, y up) around the knob's centre.
    Point2D around(double angle, double distance = 15) const
    {
        // The sine is negated because window y grows downwards: around(pi / 2) is centre + (0,
        // -15), the top.
        return centre + Point2D(std::cos(angle) * distance, -std::sin(angle) * distance);
    }

    Point2D centre;
};

TEST_F(KnobGestures, linearDragMovesTenPerTwentyPixelsRightOrUp)
{
    setMode("linear");
    ASSERT_EQ(page.knob->getValue(), 50);
    press(centre);
    // Offsets count from the press point, not from the previous move, and right and up add
    // together: 50 + (20 + 20) / 2 = 70 for the second drag, 50 - 20 / 2 = 40 for the third.
    // Returning to the centre therefore restores 50.
    drag(centre + Point2D(20, 0));
    EXPECT_DOUBLE_EQ(page.knob->getValue(), 60);
    drag(centre + Point2D(20, -20));
    EXPECT_DOUBLE_EQ(page.knob->getValue(), 70);
    drag(centre + Point2D(0, 20));
    EXPECT_DOUBLE_EQ(page.knob->getValue(), 40);
    drag(centre);
    EXPECT_DOUBLE_EQ(page.knob->getValue(), 50);
    drag(centre + Point2D(500, 0));
    EXPECT_DOUBLE_EQ(page.knob->getValue(), 100);  // the model clamps
    release(centre + Point2D(500, 0));
    // Each drag that changed the value logs one line; the press and the release log none.
    EXPECT_EQ(lines, (std::vector<std::string>{"value Gain 60", "value Gain 70", "value Gain 40", "value Gain 50",
                                               "value Gain 100"}));
}

TEST_F(KnobGestures, aRangeThatIsNoLengthCountsAsTheDefault)
{
    setMode("linear");
    for (double range : {0.0, -50.0, kInf}) {
        UIManager::instance().putProperty("Knob.range", vardun::com::ArbitraryType::create<Coordinate>(range));
        UIManager::valuesChanged();
        // The previous round left the knob at 60, so each round starts again from 50. With the
        // default of 200 a 20 pixel drag gives 20 / 200 * 100 = 10.
        page.knob->setValue(50);
        press(centre);
        drag(centre + Point2D(20, 0));
        EXPECT_DOUBLE_EQ(page.knob->getValue(), 60) << range;
        release(centre + Point2D(20, 0));
    }
    // TearDown resets only the mode, so the range has to be put back here. The explicit type
    // matters because the literal 200 is an int.
    UIManager::instance().putProperty("Knob.range", vardun::com::ArbitraryType::create<Coordinate>(200));
    UIManager::valuesChanged();
}

TEST_F(KnobGestures, onlyTheLeftButtonDrags)
{
    setMode("linear");
    press(centre, 2);
    drag(centre + Point2D(20, 0));
    release(centre + Point2D(20, 0), 2);
    EXPECT_EQ(page.knob->getValue(), 50);
    EXPECT_TRUE(lines.empty());
}

TEST_F(KnobGestures, circularDragFollowsThePointersAngle)
{
    const double pi = std::numbers::pi;
    press(around(pi / 2));  // the top: half the range
    EXPECT_EQ(page.knob->getValue(), 50);  // a press alone changes nothing
    struct Step {
        double angle;
        double value;
    };
    // Steps of less than half the range: a longer one counts as a jump across the gap.
    for (const Step& s : {Step{pi / 2 - 3 * pi / 8, 75}, Step{-pi / 4 + 0.001, 100 - 0.001 / (1.5 * pi) * 100},
                          Step{pi / 2, 50}, Step{pi / 2 + 3 * pi / 8, 25},
                          Step{5 * pi / 4 - 0.001, 0.001 / (1.5 * pi) * 100}}) {
        drag(around(s.angle));
        EXPECT_NEAR(page.knob->getValue(), s.value, 0.5) << s.angle;
    }
    // Into the dead quarter at the bottom: its left half stays at the minimum ...
    drag(around(3 * pi / 2 - 0.3));
    EXPECT_EQ(page.knob->getValue(), 0);
    // ... and crossing straight to the right half is a jump across the gap, stopped at the minimum.
    drag(around(3 * pi / 2 + 0.3));
    EXPECT_EQ(page.knob->getValue(), 0);
    release(around(3 * pi / 2 + 0.3));

    // A new gesture from the right half reaches the maximum.
    press(around(-pi / 4 - 0.2));
    drag(around(3 * pi / 2 + 0.3));
    EXPECT_EQ(page.knob->getValue(), 100);
}

TEST_F(KnobGestures, wheelStepsByTheIncrementWithinTheRange)
{
    // One notch is 0.1 in this range of 0 to 1 too, so the step is not a fraction of the range's
    // length.
    page.knob->setRangeProperties(0.5, 0, 0, 1, false);
    const Point2D at = centre;
    mouse->createWheelEvent(at.x, at.y, 1.0f);  // towards the user: down
    EXPECT_NEAR(page.knob->getValue(), 0.4, 1e-12);
    mouse->createWheelEvent(at.x, at.y, -1.0f);
    mouse->createWheelEvent(at.x, at.y, -1.0f);
    EXPECT_NEAR(page.knob->getValue(), 0.6, 1e-12);
    // Six notches would bring 0.6 down to about 0, give or take rounding; the surplus ones run
    // into the minimum, which makes the exact comparison with 0 valid.
    for (int i = 0; i < 10; ++i)
        mouse->createWheelEvent(at.x, at.y, 1.0f);
    EXPECT_EQ(page.knob->getValue(), 0);
}

TEST_F(KnobGestures, aValueChangeRedrawsTheKnobOnScreen)
{
    pumpFor(150);
    const auto id = gallery::nativeWindowId(page.window);
    // A point of the handle dot outside the disc's outline: 3 further out than the dot's centre.
    auto handle = [&](double value) {
        auto ui = std::dynamic_pointer_cast<KnobUI>(page.knob->getUI());
        const Point2D dot = ui->handlePosition(value);
        // This centre is in the knob's own coordinates, like handlePosition(), and hides the
        // fixture's centre, which is in window coordinates. For value 50 the dot is at (23, 6.5),
        // about 16 from the centre, so the probe lies about 19 out, clear of the outline at 15.
        const Point2D centre(ui->getRadius(), ui->getRadius());
        const Point2D out = dot - centre;
        const double length = std::hypot(out.x, out.y);
        return inWindow(page.window, page.knob, dot + Point2D(out.x * 3 / length, out.y * 3 / length));
    };
    auto isHandle = [&](const Point2D& p) {
        // A fresh capture is taken for each probe, so repeated polling sees the current screen and
        // not an old image.
        const auto image = gallery::captureWindow(display, id);
        const auto pixel = drawing_test::pixelAt(image, int(p.x), int(p.y));
        return pixel.r == pixel.g && pixel.r > 100 && pixel.r < 160;  // grey
    };
    // The starting position is confirmed first; otherwise the check after the change could pass
    // without the handle having moved.
    ASSERT_TRUE(pumpUntil([&] { return isHandle(handle(50)); })) << "the handle is not at the top";
    page.knob->setValue(100);
    // Both conditions are needed: the dot must appear at its new place and be erased from the old
    // one.
    EXPECT_TRUE(pumpUntil([&] { return isHandle(handle(100)) && !isHandle(handle(50)); }))
        << "the handle did not move on screen";

}

}  // namespace
