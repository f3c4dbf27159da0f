// The component base: properties and their events, size hints, bounds, visibility, description,
// mouse forwarding and the tree lock.

#include <functional>
#include <future>
#include <thread>

#include "ToolkitSupport.h"
#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/tavik/components/HitStrategy.h"
#include "vardun/tavik/components/RootPane.h"
#include "vardun/tavik/components/borders/IBorder.h"
#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/ui/AComponentUI.h"
#include "vardun/tavik/components/ui/ALookAndFeel.h"

using namespace toolkit_test;
using vardun::com::ArbitraryType;
using vardun::com::events::PropertyChanged;

namespace {

// Checks the observable behaviour of a component base class on small objects, mostly without a
// window. A typical test creates a component, attaches a listener that appends property events to
// a shared record, changes something and compares the old and new values it recorded, or the state
// left behind. Where redraw or revalidation requests matter, a WindowScope is created first and
// the lists of its manager are read. Order counts in these tests: setup done before the record is
// attached leaves no trace in it. The tree lock test shortens a static lock wait and has to put it
// back at its end.
struct Recorded {
    std::vector<PropertyChanged> events;
    void* source = nullptr;
};

// The listener owns a share of the record, so the returned pointer and the component's listener
// work on the same vector, whichever of them goes first. Call this after the setup whose events
// should not count.
std::shared_ptr<Recorded> record(AComponent& component)
{
    auto recorded = std::make_shared<Recorded>();
    component.addPropertyChangeListener([recorded](void* source, const PropertyChanged& event) {
        // Overwritten by later events, so it names the last sender. It is an untyped address meant
        // for comparing, not for dereferencing.
        recorded->source = source;
        recorded->events.push_back(event);
    });
    return recorded;
}

// Checks the payload type before the values, so a wrong type gets a message of its own. T has to
// be exactly the type the setter put into the event, which is why callers spell out std::string or
// IPattern::Ptr where a literal or nullptr would deduce something else.
template <class T>
::testing::AssertionResult firedPair(const PropertyChanged& event, const T& oldValue, const T& newValue)
{
    std::pair<T, T> values;
    if (!event.getValues(values))
        return ::testing::AssertionFailure() << event.getName() << " does not carry the expected value type";
    // Written with == under a negation so that T needs no other operator. For shared pointers this
    // compares identity: an equal but different object fails.
    if (!(values.first == oldValue) || !(values.second == newValue))
        return ::testing::AssertionFailure() << event.getName() << " carries other values";
    return ::testing::AssertionSuccess();
}

// Reports the same insets for any component, so a test can exchange the border object while
// keeping or changing the insets. The number fills the first two fields and the others stay 0: an
// inset of 2 gives Rectangle(2, 2, 0, 0).
class FixedInsetsBorder : public IBorder {
public:
    explicit FixedInsetsBorder(Coordinate inset) : m_inset(inset) {}
    Rectangle getBorderInsets(const AComponent&) const override { return Rectangle(m_inset, m_inset, 0, 0); }
    bool isBorderOpaque() const override { return false; }
    void paintBorder(const AComponent&, const std::shared_ptr<IDrawContext>&, const Rectangle&) override {}

private:
    Coordinate m_inset;
};

// A delegate whose answer can be changed after it was set on a component. While preferred is
// (NONE, NONE) it offers no size and the component falls back on its own hint. Counting the
// installs tells a delegate that was installed from one that was merely stored.
class SizedUI : public ui::AComponentUI {
public:
    Dimension preferred = Dimension(NONE, NONE);
    int installs = 0;
    Dimension getPreferredSize(const AComponent&) const override { return preferred; }
    void installUI(AComponent&) override { ++installs; }
};

// Accepts x from 0 up to, but not including, half the width, and ignores y. At a width of 20, x =
// 5 hits while x = 10 and x = 15 miss, although all three lie within the bounds.
class LeftHalfHits : public HitStrategy {
public:
    bool contains(const AComponent& component, const Point2D& point) const override
    {
        return point.x >= 0 && point.x < component.getWidth() / 2;
    }
};

}  // namespace

TEST(ComponentProperties, everySetterFiresItsNamedEventWithTheTypedOldAndNewValues)
{
    // Created once, outside the table, so that the checks can compare the pointer in the event
    // with the very object handed to the setter.
    const auto pattern = getTavikFactory()->createSolidPattern(ColorRGBA(1, 0, 0, 1));
    const auto border = std::make_shared<FixedInsetsBorder>(2);
    const auto ui = std::make_shared<SizedUI>();
    const auto strategy = std::make_shared<LeftHalfHits>();
    const auto icon = getTavikFactory()->createImageSurface(2, 2);
    const auto value = ArbitraryType::create(7);
    const Font font("serif", 14, Font::Slant::ITALIC, Font::Weight::BOLD);

    // The payload type differs from row to row. Hiding it inside std::function lets one loop run
    // rows about strings, sizes, fonts and pointers.
    struct Case {
        const char* property;
        std::function<void(AComponent&)> change;
        std::function<::testing::AssertionResult(const PropertyChanged&)> check;
    };
    // The old values are the defaults of a new component, so the table pins those too. The popup
    // menu row sets null over null and still expects an event. In the "enabled events" row the
    // mask goes from 1 to 3, because the wheel bit is added to the mouse bit that is already set.
    const std::vector<Case> cases = {
        {"name", [](AComponent& c) { c.setName("knob"); },
         [](const PropertyChanged& e) { return firedPair<std::string>(e, "", "knob"); }},
        {"foreground", [&](AComponent& c) { c.setForeground(pattern); },
         [&](const PropertyChanged& e) { return firedPair<IPattern::Ptr>(e, nullptr, pattern); }},
        {"background", [&](AComponent& c) { c.setBackground(pattern); },
         [&](const PropertyChanged& e) { return firedPair<IPattern::Ptr>(e, nullptr, pattern); }},
        {"preferredSize", [](AComponent& c) { c.setPreferredSize(Dimension(100, 20)); },
         [](const PropertyChanged& e) { return firedPair(e, Dimension(0, 0), Dimension(100, 20)); }},
        {"maximumSize", [](AComponent& c) { c.setMaximumSize(Dimension(5, 6)); },
         [](const PropertyChanged& e) { return firedPair(e, Dimension(0, 0), Dimension(5, 6)); }},
        {"minimumSize", [](AComponent& c) { c.setMinimumSize(Dimension(1, 2)); },
         [](const PropertyChanged& e) { return firedPair(e, Dimension(0, 0), Dimension(1, 2)); }},
        {"focusable", [](AComponent& c) { c.setFocusable(false); },
         [](const PropertyChanged& e) { return firedPair(e, true, false); }},
        {"ui", [&](AComponent& c) { c.setUI(ui); },
         [&](const PropertyChanged& e) { return firedPair<AComponent::UIPtr>(e, nullptr, ui); }},
        {"border", [&](AComponent& c) { c.setBorder(border); },
         [&](const PropertyChanged& e) { return firedPair<std::shared_ptr<IBorder>>(e, nullptr, border); }},
        {"enabled", [](AComponent& c) { c.setEnabled(false); },
         [](const PropertyChanged& e) { return firedPair(e, true, false); }},
        {"visibility", [](AComponent& c) { c.setVisible(false); },
         [](const PropertyChanged& e) { return firedPair(e, true, false); }},
        {"client_property", [&](AComponent& c) { c.putClientProperty("key", value); },
         [&](const PropertyChanged& e) { return firedPair<ArbitraryType::Ptr>(e, nullptr, value); }},
        {"size", [](AComponent& c) { c.setBounds(1, 2, 3, 4); },
         [](const PropertyChanged& e) { return firedPair(e, Rectangle(0, 0, 0, 0), Rectangle(1, 2, 3, 4)); }},
        {"font", [&](AComponent& c) { c.setFont(font); },
         [&](const PropertyChanged& e) {
             // The old side is a real font, not an empty one: a component that was given no font
             // reports this default.
             return firedPair(e, Font("arial", 11, Font::Slant::NORMAL, Font::Weight::NORMAL), font);
         }},
        {"opaque", [](AComponent& c) { c.setOpaque(true); },
         [](const PropertyChanged& e) { return firedPair(e, false, true); }},
        {"componentPopupMenu", [](AComponent& c) { c.setComponentPopupMenu(nullptr); },
         [](const PropertyChanged& e) { return firedPair<std::shared_ptr<PopupMenu>>(e, nullptr, nullptr); }},
        {"alignmentX", [](AComponent& c) { c.setAlignmentX(0.25); },
         [](const PropertyChanged& e) { return firedPair<Coordinate>(e, 0.5, 0.25); }},
        {"alignmentY", [](AComponent& c) { c.setAlignmentY(1.5); },
         [](const PropertyChanged& e) { return firedPair<Coordinate>(e, 0.5, 1.5); }},
        {"tooltip", [](AComponent& c) { c.setTooltipText("tip"); },
         [](const PropertyChanged& e) { return firedPair<std::string>(e, "", "tip"); }},
        {"icon", [&](AComponent& c) { c.setIcon(icon); },
         [&](const PropertyChanged& e) { return firedPair<ISurface::Ptr>(e, nullptr, icon); }},
        {"enabled events", [](AComponent& c) { c.setMouseWheelEventsEnabled(true); },
         [](const PropertyChanged& e) { return firedPair<std::uint32_t>(e, 1u, 3u); }},
        {"hit strategy", [&](AComponent& c) { c.setHitStrategy(strategy); },
         [&](const PropertyChanged& e) { return firedPair<std::shared_ptr<HitStrategy>>(e, nullptr, strategy); }},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.property);
        // A new component for each row, as the expected old values are defaults. A reused one
        // would carry the changes of earlier rows.
        auto component = TestComponent::create();
        auto recorded = record(*component);
        testCase.change(*component);
        // ASSERT rather than EXPECT, because back() on an empty vector below would be undefined
        // behaviour.
        ASSERT_FALSE(recorded->events.empty());
        // A delegate change or a border revalidates and redraws, so its own event is the last one.
        const auto& event = recorded->events.back();
        EXPECT_EQ(event.getName(), testCase.property);
        EXPECT_TRUE(testCase.check(event));
        // The derived pointer is converted straight to void*, so this holds as long as the address
        // sent as source is the start of the object.
        EXPECT_EQ(recorded->source, static_cast<void*>(component.get()));
    }
}

TEST(ComponentProperties, setterWithTheCurrentValueStillFires)
{
    // The first setName comes before the record, so the five events stem from the five calls after
    // it. They all repeat the value in force: true, false, 0.5 and (0, 0) are what a new component
    // starts with.
    auto component = TestComponent::create();
    component->setName("same");
    auto recorded = record(*component);
    component->setName("same");
    component->setFocusable(true);
    component->setOpaque(false);
    component->setAlignmentX(0.5);
    component->setPreferredSize(Dimension(0, 0));
    ASSERT_EQ(recorded->events.size(), 5u);
    EXPECT_TRUE(firedPair<std::string>(recorded->events[0], "same", "same"));
}

TEST(ComponentProperties, newComponentStartsVisibleEnabledInvalidWithMouseEventsOnly)
{
    auto component = TestComponent::create();
    EXPECT_TRUE(component->isVisible());
    EXPECT_TRUE(component->isEnabled());
    EXPECT_FALSE(component->isValid());
    EXPECT_EQ(component->getEventMask(), 1u);
    EXPECT_FALSE(component->isPreferredSizeSet());
    // Without a stored hint the minimum and preferred sizes follow the current size, here 0 x 0.
    // The maximum does not: it has a large default of its own.
    EXPECT_EQ(component->getMinimumSize(), Dimension(0, 0));
    EXPECT_EQ(component->getPreferredSize(), Dimension(0, 0));
    EXPECT_EQ(component->getMaximumSize(), Dimension(9999, 9999));
    EXPECT_TRUE(component->getInheritsPopupMenu());
    EXPECT_EQ(component->getFont(), Font("arial", 11, Font::Slant::NORMAL, Font::Weight::NORMAL));
}

TEST(ComponentProperties, alignmentIsStoredAsAFloat)
{
    auto component = TestComponent::create();
    // 0.1 has no exact binary form, and rounding it to float moves it to a neighbouring value that
    // stays different when widened back to double. Values such as 0.25, 0.5 and 1.5 survive the
    // trip unchanged, so other tests can compare them directly.
    component->setAlignmentX(0.1);
    EXPECT_EQ(component->getAlignmentX(), static_cast<double>(0.1f));
    EXPECT_NE(component->getAlignmentX(), 0.1);
}

TEST(ComponentProperties, clientPropertiesStoreReplaceAndRemove)
{
    auto component = TestComponent::create();
    auto recorded = record(*component);
    // A null value means removal. Removing a key that is not there fires nothing, so the two
    // events counted at the end are the put of 3 and its removal.
    component->putClientProperty("absent", ArbitraryType::Ptr());
    EXPECT_TRUE(recorded->events.empty());

    component->putClientProperty<int>("z_order", 3);
    int z = 0;
    EXPECT_TRUE(component->getClientProperty("z_order", z));
    EXPECT_EQ(z, 3);
    // The initial text makes an overwrite visible: a read with the wrong type must return false
    // and leave the output argument as it was.
    std::string wrongType = "kept";
    EXPECT_FALSE(component->getClientProperty("z_order", wrongType));
    EXPECT_EQ(wrongType, "kept");

    // Fetched before the removal, since the removal event has to carry this same object as its old
    // value and null as its new one.
    const auto stored = component->getClientProperty("z_order");
    component->putClientProperty("z_order", ArbitraryType::Ptr());
    EXPECT_FALSE(component->getClientProperty("z_order"));
    ASSERT_EQ(recorded->events.size(), 2u);
    EXPECT_TRUE(firedPair<ArbitraryType::Ptr>(recorded->events[1], stored, nullptr));
}

TEST(ComponentProperties, foregroundRedrawsOnlyWhenThePaintChanges)
{
    WindowScope window;
    auto component = TestComponent::create();
    component->setSize(10, 10);  // a component without area asks for no redraw at all
    const auto pattern = getTavikFactory()->createSolidPattern(ColorRGBA(0, 0, 1, 1));
    component->setForeground(pattern);
    EXPECT_EQ(window.manager->dirty.size(), 1u);
    // Passing the pattern that is already set adds no redraw request, so the count stays at 1.
    // Whether a property event is fired is a separate matter and not looked at here.
    component->setForeground(pattern);
    EXPECT_EQ(window.manager->dirty.size(), 1u);
}

TEST(ComponentPaints, paintsAndColoursComeFromTheParentChainWhenNotSet)
{
    auto parent = TestContainer::create();
    auto child = TestComponent::create();
    parent->add(child);
    // Neither component has a paint, so the search runs out at the top of the chain and answers
    // NULL_COLOR.
    EXPECT_EQ(child->getForegroundColor(), ColorRGBA::NULL_COLOR);
    parent->setForegroundColor(ColorRGBA(0, 1, 0, 1));
    // The child was added before the parent got its colour and still shows it: the chain is walked
    // at the time of the question, not when the child is added.
    EXPECT_EQ(child->getForegroundColor(), ColorRGBA(0, 1, 0, 1));
    child->setForegroundColor(ColorRGBA(1, 0, 0, 1));
    EXPECT_EQ(child->getForegroundColor(), ColorRGBA(1, 0, 0, 1));
}

// ---- bounds and size hints ---------------------------------------------------------------------

TEST(ComponentBounds, equalBoundsFireNothingAndInvalidateNothing)
{
    auto parent = TestContainer::create();
    auto child = TestComponent::create();
    parent->add(child);
    child->setBounds(10, 20, 30, 40);
    // Makes parent and child valid. A new component starts invalid, so without this step the
    // checks below could not show that equal bounds leave validity alone.
    parent->validate();
    auto recorded = record(*child);
    child->setBounds(10, 20, 30, 40);
    EXPECT_TRUE(recorded->events.empty());
    EXPECT_TRUE(child->isValid());
    EXPECT_TRUE(parent->isValid());
}

TEST(ComponentBounds, movingKeepsTheComponentValidButInvalidatesTheParent)
{
    auto parent = TestContainer::create();
    auto child = TestComponent::create();
    parent->add(child);
    child->setBounds(0, 0, 30, 40);
    parent->validate();
    auto recorded = record(*child);
    // The size stays 30 x 40, so the child's own layout still holds, but the parent's arrangement
    // may not. That is why the move invalidates upwards and spares the child.
    child->setLocation(5, 6);
    ASSERT_EQ(recorded->events.size(), 1u);
    EXPECT_TRUE(firedPair(recorded->events[0], Rectangle(0, 0, 30, 40), Rectangle(5, 6, 30, 40)));
    EXPECT_TRUE(child->isValid());
    EXPECT_FALSE(parent->isValid());
    // One unit of width is enough: a changed size, unlike a changed location, makes the child
    // itself invalid.
    child->setSize(31, 40);
    EXPECT_FALSE(child->isValid());
}

TEST(ComponentBounds, showingComponentAsksForRedrawOfOldAndNewArea)
{
    WindowScope window;
    auto root = RootPane::create(nullptr);
    // Room for both areas: what lies outside the root's bounds is never asked for.
    root->setBounds(0, 0, 100, 100);
    root->validate();
    auto child = TestComponent::create();
    root->getContentPane()->add(child);
    child->setBounds(0, 0, 10, 10);
    // Drops the requests made while the tree was being built, which leaves those caused by the
    // move.
    window.manager->dirty.clear();
    child->setLocation(5, 0);
    // A move from (0, 0) to (5, 0) asks twice, in this order. The vacated area goes to the content
    // pane in its coordinates. The new area goes to the child in the child's own coordinates, so
    // it starts at (0, 0) and not at 5.
    ASSERT_EQ(window.manager->dirty.size(), 2u);
    EXPECT_EQ(window.manager->dirty[0].component, root->getContentPane());
    EXPECT_EQ(window.manager->dirty[0].rectangle, Rectangle(0, 0, 10, 10));
    EXPECT_EQ(window.manager->dirty[1].component, child);
    EXPECT_EQ(window.manager->dirty[1].rectangle, Rectangle(0, 0, 10, 10));
}

TEST(ComponentSizeHints, delegateWinsOverStoredHintWhichWinsOverTheCurrentSize)
{
    auto component = TestComponent::create();
    component->setSize(7, 8);
    EXPECT_EQ(component->getPreferredSize(), Dimension(7, 8));

    component->setPreferredSize(Dimension(100, 20));
    // Invalidating must not wipe a hint that was set explicitly. Sizes that were merely computed
    // are treated differently, as the next test shows.
    component->invalidate();
    EXPECT_EQ(component->getPreferredSize(), Dimension(100, 20));

    auto ui = std::make_shared<SizedUI>();
    component->setUI(ui);
    // The delegate still answers (NONE, NONE), so the stored hint stands. Once its field is
    // changed, the next query returns (40, 10) with no invalidate in between, so the delegate's
    // answer is not frozen at the time it is set.
    EXPECT_EQ(component->getPreferredSize(), Dimension(100, 20));
    ui->preferred = Dimension(40, 10);
    EXPECT_EQ(component->getPreferredSize(), Dimension(40, 10));
}

TEST(ComponentSizeHints, unsetHintIsACacheThatInvalidateClears)
{
    auto component = TestComponent::create();
    component->setSize(7, 8);
    // Validated first, so that the minimum computed next is one a component may keep. The later
    // resize then has a cached (7, 8) to clear before it can answer (9, 9).
    component->validate();
    EXPECT_EQ(component->getMinimumSize(), Dimension(7, 8));
    component->setBounds(0, 0, 9, 9);  // resizing invalidates and clears the cache
    EXPECT_EQ(component->getMinimumSize(), Dimension(9, 9));
}

TEST(ComponentSizeHints, negativeBaselineExtentIsRefused)
{
    auto component = TestComponent::create();
    // -1 is the answer for "no baseline" and comes back for acceptable extents. A negative extent
    // is refused by an exception instead, so the two cases cannot be confused.
    EXPECT_EQ(component->getBaseline(10, 10), -1);
    try {
        component->getBaseline(-1, 10);
        FAIL() << "no exception";
    } catch (const vardun::com::exceptions::IllegalArgumentException& e) {
        EXPECT_STREQ(e.what(), "Width and height must be >= 0");
        EXPECT_EQ(e.getSourceFile(), "vardun/tavik/components/AComponent");
    }
}

TEST(ComponentBorder, borderChangeRevalidatesOnlyWhenTheInsetsChange)
{
    WindowScope window;
    auto parent = TestContainer::create();
    auto child = TestComponent::create();
    parent->add(child);
    child->setBounds(0, 0, 10, 10);
    child->setBorder(std::make_shared<FixedInsetsBorder>(2));
    EXPECT_EQ(window.manager->invalid.size(), 1u);
    // A different border object with equal insets. The space left for the content is the same, so
    // no new layout is asked for and the count stays at 1; going from 2 to 3 below raises it to 2.
    child->setBorder(std::make_shared<FixedInsetsBorder>(2));
    EXPECT_EQ(window.manager->invalid.size(), 1u);
    child->setBorder(std::make_shared<FixedInsetsBorder>(3));
    EXPECT_EQ(window.manager->invalid.size(), 2u);
    EXPECT_EQ(child->getInsets(), Rectangle(3, 3, 0, 0));
}

// ---- hit testing, coordinates, visibility ------------------------------------------------------

TEST(ComponentHitTest, boundsHitTestIsHalfOpenAndAStrategyReplacesIt)
{
    auto component = TestComponent::create();
    component->setSize(20, 10);
    EXPECT_TRUE(component->contains(0, 0));
    // The far edges are outside: with a size of 20 x 10, x has to be below 20 and y below 10. This
    // keeps a point on a shared edge from belonging to two neighbours.
    EXPECT_FALSE(component->contains(20, 10));
    EXPECT_TRUE(component->contains(15, 5));
    // From here on x has to be below 10, so the point (15, 5) that hit a moment ago misses. The
    // strategy replaces the bounds test and does not add to it.
    component->setHitStrategy(std::make_shared<LeftHalfHits>());
    EXPECT_FALSE(component->contains(15, 5));
    EXPECT_EQ(component->getComponentAt(5, 5), component);
}

TEST(ComponentCoordinates, screenConversionAddsEveryLocationAndHiddenGivesNone)
{
    auto parent = TestContainer::create();
    auto child = TestComponent::create();
    parent->add(child);
    parent->setLocation(100, 200);
    child->setLocation(10, 20);
    // (1, 2) + (10, 20) + (100, 200) = (111, 222). The topmost parent's location counts as well,
    // and the way back subtracts the same offsets.
    EXPECT_EQ(child->convertPointToScreen(Point2D(1, 2)), Point2D(111, 222));
    EXPECT_EQ(child->convertPointFromScreen(Point2D(111, 222)), Point2D(1, 2));
    child->setVisible(false);
    // A hidden component has no place on the screen. Callers have to test for NONE, as no
    // exception is thrown.
    EXPECT_EQ(child->convertPointToScreen(Point2D(1, 2)), Point2D(NONE, NONE));
}

TEST(ComponentVisibility, setVisibleFiresOnceAndSendsAHierarchyEvent)
{
    auto component = TestComponent::create();
    auto recorded = record(*component);
    std::vector<std::uint32_t> flags;
    component->addHierarchyListener(
        [&flags](void*, const events::HierarchyEvent& event) { flags.push_back(event.getChangeFlags()); });
    component->setVisible(false);
    // Unlike the setters that fire for an unchanged value, this one compares first: the second
    // call sends neither a property event nor a hierarchy event.
    component->setVisible(false);
    ASSERT_EQ(recorded->events.size(), 1u);
    EXPECT_TRUE(firedPair(recorded->events[0], true, false));
    EXPECT_EQ(flags, std::vector<std::uint32_t>{256});
}

TEST(ComponentLayoutState, revalidateWithoutParentDoesNotEvenInvalidate)
{
    auto component = TestComponent::create();
    // A new component is invalid anyway, so it is validated first. Otherwise the check could not
    // tell whether revalidate had touched it.
    component->validate();
    component->revalidate();
    EXPECT_TRUE(component->isValid());
}

// ---- description -------------------------------------------------------------------------------

TEST(ComponentDescription, toStringListsNameBoundsAndStateFlags)
{
    auto component = TestComponent::create();
    component->setName("knob");
    component->setBounds(10, 20, 30, 40);
    // Name, location, width x height, then the flags that deviate from the normal state. A
    // visible, enabled, valid component therefore ends after its size, as in the last check.
    EXPECT_EQ(component->toString(), "[knob,10,20,30x40,invalid]");
    component->setVisible(false);
    EXPECT_EQ(component->toString(), "[knob,10,20,30x40,invalid,hidden]");
    component->setVisible(true);
    component->validate();
    component->setEnabled(false);
    EXPECT_EQ(component->toString(), "[knob,10,20,30x40,disabled]");
    component->setEnabled(true);
    EXPECT_EQ(component->toString(), "[knob,10,20,30x40]");
}

// ---- UI delegate ---------------------------------------------------------------------------------

TEST(ComponentUI, customDelegateIsKeptUntilRemoved)
{
    class OwnLookAndFeel : public ui::ALookAndFeel {
    public:
        // Ties the delegate type to the component type, so createComponentUI<TestComponent>() can
        // make a new SizedUI on request.
        void install() override { registerComponentUI<TestComponent, SizedUI>(); }
    };
    auto lookAndFeel = std::make_shared<OwnLookAndFeel>();
    lookAndFeel->install();

    class CreatingComponent : public TestComponent {
    public:
        UIPtr createUI(const LookAndFeelPtr& lookAndFeel) override
        {
            // Asks under TestComponent, the type that was registered. Nothing is registered for
            // this derived class.
            return lookAndFeel->createComponentUI<TestComponent>();
        }
    };
    auto component = AComponent::createComponent<CreatingComponent>();
    auto custom = std::make_shared<SizedUI>();
    // Set before installUI, since the point is that installing a look and feel leaves a custom
    // delegate in place.
    component->setCustomUI(custom);
    component->installUI(lookAndFeel);
    EXPECT_EQ(component->getUI(), custom);
    // Drops the delegate together with its protection, so the next installUI goes through createUI
    // and installs a new one, counted once.
    component->removeUI();
    EXPECT_EQ(component->getUI(), nullptr);
    component->installUI(lookAndFeel);
    const auto made = std::dynamic_pointer_cast<SizedUI>(component->getUI());
    ASSERT_TRUE(made);
    EXPECT_NE(made, custom);
    EXPECT_EQ(made->installs, 1);
}

// ---- mouse forwarding ----------------------------------------------------------------------------

TEST(ComponentMouse, refusedEventsTravelUpShiftedUntilAComponentTakesThem)
{
    auto outer = TestContainer::create();
    auto middle = TestContainer::create();
    auto inner = TestComponent::create();
    outer->add(middle);
    middle->add(inner);
    middle->setLocation(5, 5);
    inner->setLocation(10, 20);
    // Both lower levels refuse mouse events, so the press has to climb two steps before it finds a
    // taker.
    middle->setMouseEventsEnabled(false);
    inner->setMouseEventsEnabled(false);

    std::vector<events::MouseEvent> received;
    outer->addMouseListener([&received](void*, const events::MouseEvent& e) { received.push_back(e); });
    events::MouseEvent press(inner, Point2D(1, 2), 1, events::TAVIK_MOUSE_PRESSED);
    EXPECT_TRUE(inner->processMouseEvent(press));
    ASSERT_EQ(received.size(), 1u);
    // (1, 2) + (10, 20) + (5, 5) = (16, 27): a step up adds the location of the component being
    // left. The source is rewritten too, so a listener sees the event as its own.
    EXPECT_EQ(received[0].getLocation(), Point2D(16, 27));
    EXPECT_EQ(received[0].getSource(), outer);
    // What outer took was not this object, so the original stays unconsumed. A caller learns from
    // the return value that the press was handled.
    EXPECT_FALSE(press.isConsumed());
}

TEST(ComponentMouse, wheelGoesToTheParentByDefaultWhilePressIsConsumed)
{
    auto parent = TestContainer::create();
    auto child = TestComponent::create();
    parent->add(child);
    // The child's mask is left at its default without wheel events. It therefore passes the wheel
    // on but takes the press itself, one event for each listener.
    parent->setMouseWheelEventsEnabled(true);
    int parentEvents = 0;
    int childEvents = 0;
    parent->addMouseListener([&](void*, const events::MouseEvent&) { ++parentEvents; });
    child->addMouseListener([&](void*, const events::MouseEvent&) { ++childEvents; });

    events::MouseEvent wheel(child, Point2D(0, 0), 0, events::TAVIK_MOUSE_WHEEL);
    child->processMouseEvent(wheel);
    events::MouseEvent press(child, Point2D(0, 0), 1, events::TAVIK_MOUSE_PRESSED);
    child->processMouseEvent(press);
    EXPECT_EQ(parentEvents, 1);
    EXPECT_EQ(childEvents, 1);
    EXPECT_TRUE(press.isConsumed());

    auto orphan = TestComponent::create();
    // With no parent to turn to, a refused event is lost: false is returned and nothing marks it
    // as consumed.
    orphan->setMouseEventsEnabled(false);
    events::MouseEvent lost(orphan, Point2D(0, 0), 1, events::TAVIK_MOUSE_PRESSED);
    EXPECT_FALSE(orphan->processMouseEvent(lost));
    EXPECT_FALSE(lost.isConsumed());
}

TEST(ComponentMouse, hierarchyEventsOfUnknownTypesAreNotSent)
{
    auto component = TestComponent::create();
    int calls = 0;
    component->addHierarchyListener([&calls](void*, const events::HierarchyEvent&) { ++calls; });
    // Type 2 is turned away before a listener is called. Type 1 goes out even with flags of 99, so
    // the type decides and the flags do not.
    EXPECT_FALSE(component->createHierarchyEvents(2, component, nullptr, 0));
    EXPECT_TRUE(component->createHierarchyEvents(1, component, nullptr, 99));
    EXPECT_EQ(calls, 1);
}

TEST(ComponentPopupMenu, inheritedMenuComesFromTheParentUnlessInheritanceIsOff)
{
    auto parent = TestContainer::create();
    auto child = TestComponent::create();
    parent->add(child);
    // A popup menu is only stored and handed back here; any object serves as its stand-in.
    std::shared_ptr<PopupMenu> menu(reinterpret_cast<PopupMenu*>(new int(0)), [](PopupMenu* p) {
        // Undoes the cast before deleting: the memory was allocated as an int and has to be
        // released as one.
        delete reinterpret_cast<int*>(p);
    });
    parent->setComponentPopupMenu(menu);
    EXPECT_EQ(child->getComponentPopupMenu(), menu);
    // The child stores no menu of its own. The one it returned was looked up in the parent, and
    // switching inheritance off ends that lookup.
    child->setInheritsPopupMenu(false);
    EXPECT_EQ(child->getComponentPopupMenu(), nullptr);
}

// ---- tree lock -----------------------------------------------------------------------------------

TEST(ComponentTreeLock, holderMayReenterWhileAnotherThreadGivesUpWithDeadlockException)
{
    // The setting is static and outlasts this test, so it is put back to 1 at the end.
    vardun::com::LockWaits::setTestDivisor(300);  // 30 s become 100 ms
    auto component = TestComponent::create();
    {
        std::unique_lock<AComponent::TreeLock> held(component->getTreeLock());
        component->setBounds(1, 1, 5, 5);  // same thread: no wait
        component->invalidate();

        // The async policy forces a second thread. A deferred call would run inside get() on this
        // thread, which already owns the lock, and would succeed at once.
        auto other = std::async(std::launch::async, [component] {
            try {
                component->setBounds(2, 2, 6, 6);
                return std::string("no exception");
            } catch (const vardun::com::DeadLockException& e) {
                return std::string(e.what()) + " in " + e.getSourceFile();
            }
        });
        // Waits while the lock is still held, so the other thread runs into its time limit instead
        // of slipping in after the release.
        EXPECT_EQ(other.get(), "deadlock exception in vardun/tavik/components/AComponent");
    }
    // The refused call left nothing behind: these are the bounds set by the lock's holder.
    EXPECT_EQ(component->getBounds(), Rectangle(1, 1, 5, 5));
    vardun::com::LockWaits::setTestDivisor(1);
}

TEST(ComponentWindowThread, threadIdIsTheRootsAnswerAndZeroOutsideAWindow)
{
    auto loose = TestComponent::create();
    EXPECT_EQ(loose->getThreadId(), std::thread::id());

    // Stands in for a window: the root of a tree that knows its native window's thread.
    class WindowLike : public TestContainer {
    public:
        std::thread::id getThreadId() const override { return std::this_thread::get_id(); }
    };
    auto window = AComponent::createComponent<WindowLike>();
    auto panel = TestContainer::create();
    window->add(panel);
    panel->add(loose);
    // The question climbs from the leaf through the panel to the root. The same leaf answered with
    // an empty id before it was added, so the answer is not remembered.
    EXPECT_EQ(loose->getThreadId(), std::this_thread::get_id());
    EXPECT_EQ(panel->getThreadId(), std::this_thread::get_id());
}
