// Mouse events: the creator's state machine from raw input to typed events, and the routing of
// those events through a container tree (entered, exited, drags).

#include "ToolkitSupport.h"
#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/tavik/components/events/MouseEventCreator.h"

using namespace toolkit_test;
using namespace vardun::tavik::components::events;

namespace {

// Compares whole values rather than single bits, so a type that combines two flags comes out as
// "?".
std::string typeName(int type)
{
    switch (type) {
    case TAVIK_MOUSE_CLICKED: return "clicked";
    case TAVIK_MOUSE_DRAGGED: return "dragged";
    case TAVIK_MOUSE_ENTERED: return "entered";
    case TAVIK_MOUSE_EXITED: return "exited";
    case TAVIK_MOUSE_MOVED: return "moved";
    case TAVIK_MOUSE_PRESSED: return "pressed";
    case TAVIK_MOUSE_RELEASED: return "released";
    case TAVIK_MOUSE_WHEEL: return "wheel";
    default: return "?";
    }
}

/// Writes "name:type@x,y" for every event a component's listeners get.
void logEvents(const AComponent::Ptr& component, std::vector<std::string>& log)
{
    // The name is copied when the listener is added, so a component must be named before it is
    // passed in here; a later setName would not show in the log. The log itself is held by
    // reference and has to exist for as long as events may arrive.
    component->addMouseListener([&log, name = component->getName()](void*, const MouseEvent& e) {
        log.push_back(name + ":" + typeName(e.getType()) + "@" + toString(e.getLocation().x) + "," +
                      toString(e.getLocation().y));
    });
}

struct Input {
    // For 'm' and 'w' the buttons field is ignored, since the creator's move and wheel calls take
    // none. The buttons a drag reports must therefore come from the press before it.
    char kind;  // p press, r release, m move, w wheel
    double x, y;
    int buttons;
};

}  // namespace

// ---- the creator ---------------------------------------------------------------------------------

TEST(MouseEventCreator, rawInputBecomesTypedEventsByTheTransitionTable)
{
    struct Case {
        const char* what;
        std::vector<Input> inputs;
        std::vector<std::string> expected;  // type and buttons of each event sent
        std::string current;
    };
    // A release sends "clicked" after "released" only if no drag came in between: in "drag away
    // and back" the pointer returns to (5, 5), yet that move is still a drag and no click follows.
    // A move that stays on the press point sends nothing, so in the third case (6, 5) gives the
    // first "dragged", with the 2 of the press. A second press replaces the first, and a wheel
    // event ends the pressed state, so the move after it is a plain "moved" with 0 buttons.
    const std::vector<Case> cases = {
        {"click", {{'p', 5, 5, 1}, {'r', 5, 5, 1}}, {"pressed 1", "released 1", "clicked 1"}, "clicked"},
        {"drag away and back", {{'p', 5, 5, 1}, {'m', 9, 5, 0}, {'m', 5, 5, 0}, {'r', 5, 5, 1}},
         {"pressed 1", "dragged 1", "dragged 1", "released 1"}, "released"},
        {"move on the press point", {{'p', 5, 5, 2}, {'m', 5, 5, 0}, {'m', 6, 5, 0}}, {"pressed 2", "dragged 2"},
         "dragged"},
        {"move after click", {{'p', 1, 1, 1}, {'r', 1, 1, 1}, {'m', 2, 2, 0}},
         {"pressed 1", "released 1", "clicked 1", "moved 0"}, "moved"},
        {"release without press", {{'r', 3, 3, 1}}, {"released 1"}, "released"},
        {"second press", {{'p', 1, 1, 1}, {'p', 4, 4, 2}, {'r', 4, 4, 2}},
         {"pressed 1", "pressed 2", "released 2", "clicked 2"}, "clicked"},
        {"wheel ends a drag", {{'p', 1, 1, 1}, {'w', 1, 1, 0}, {'m', 3, 3, 0}}, {"pressed 1", "wheel 0", "moved 0"},
         "moved"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        // Each case needs a new creator because the next event's type depends on the one before
        // it; a shared one would carry the last state into the next case.
        auto root = TestComponent::create();
        auto creator = MouseEventCreator::create();
        creator->setRoot(root);
        std::vector<std::string> sent;
        // Listens at the creator rather than at the root, which gets no wheel events until they
        // are enabled on it; the wheel case would otherwise miss one.
        creator->addEventListener([&sent](void* source, const MouseEvent& e) {
            sent.push_back(typeName(e.getType()) + " " + std::to_string(e.getButtons()));
        });
        for (const Input& input : testCase.inputs) {
            switch (input.kind) {
            case 'p': creator->createPressEvent(input.x, input.y, input.buttons); break;
            case 'r': creator->createReleaseEvent(input.x, input.y, input.buttons); break;
            case 'm': creator->createMoveEvent(input.x, input.y); break;
            case 'w': creator->createWheelEvent(input.x, input.y, -1.0f); break;
            }
        }
        EXPECT_EQ(sent, testCase.expected);
        EXPECT_EQ(typeName(creator->getCurrentEvent().getType()), testCase.current);
    }
}

TEST(MouseEventCreator, eventsGoToTheRootWithScreenLocationAndCloneKeepsRootButNotListeners)
{
    auto root = TestComponent::create();
    // An offset root makes local and screen coordinates differ: (3, 4) must arrive as (103, 54) on
    // the screen.
    root->setLocation(100, 50);
    std::vector<MouseEvent> atRoot;
    root->addMouseListener([&atRoot](void*, const MouseEvent& e) { atRoot.push_back(e); });
    auto creator = MouseEventCreator::create();
    creator->setRoot(root);
    int creatorListener = 0;
    creator->addEventListener([&creatorListener](void*, const MouseEvent&) { ++creatorListener; });
    // Sent while the root has wheel events disabled: the creator's own listener counts it, the
    // root's does not. That is why the root holds one event below while the counter reaches 2.
    creator->createWheelEvent(3, 4, -1.0f);
    root->setMouseWheelEventsEnabled(true);
    creator->createWheelEvent(3, 4, -1.0f);
    ASSERT_EQ(atRoot.size(), 1u);
    EXPECT_EQ(atRoot[0].getLocationOnScreen(), Point2D(103, 54));
    EXPECT_EQ(atRoot[0].getWheelRotation(), -1.0f);

    auto clone = creator->clone();
    EXPECT_EQ(clone->getRoot(), root);
    EXPECT_EQ(clone->getCurrentEvent().getType(), TAVIK_MOUSE_WHEEL);
    // The clone's press reaches the shared root, whose count goes from 1 to 2, but leaves
    // creatorListener at 2 because the listener was not taken over.
    clone->createPressEvent(1, 1, 1);
    EXPECT_EQ(creatorListener, 2);
    EXPECT_EQ(atRoot.size(), 2u);
}

TEST(MouseEventCreator, inputWithoutRootIsAnIllegalState)
{
    auto creator = MouseEventCreator::create();
    try {
        creator->createPressEvent(1, 2, 1);
        FAIL() << "no exception";
    } catch (const vardun::com::exceptions::IllegalStateException& e) {
        EXPECT_STREQ(e.what(), "root==NULL");
        EXPECT_EQ(e.getSourceFile(), "vardun/tavik/components/events/MouseEventCreator");
    }
    // The press is recorded as the current event before the missing root is noticed, so the state
    // has moved on although the call threw.
    EXPECT_EQ(creator->getCurrentEvent().getType(), TAVIK_MOUSE_PRESSED);
}

TEST(MouseEvent, textFormNamesSourcePointTypesButtonsAndWheel)
{
    EXPECT_EQ(MouseEvent().toString(), "MouseEvent(no source, Point2D(0, 0), UNKNOWN_EVENT, 0, 0)");
    EXPECT_EQ(MouseEvent(Point2D(10, 20), 1, TAVIK_MOUSE_PRESSED).toString(),
              "MouseEvent(no source, Point2D(10, 20), TAVIK_MOUSE_PRESSED, 1, 0)");
    auto knob = TestComponent::create();
    knob->setName("knob");
    // The types are given as wheel then moved, but the text lists them in its own fixed order and
    // with no separator between them.
    MouseEvent wheel(knob, Point2D(0.5, 2), 0, TAVIK_MOUSE_WHEEL | TAVIK_MOUSE_MOVED);
    wheel.setWheelRotation(-0.5f);
    EXPECT_EQ(wheel.paramString(), "knob, Point2D(0.5, 2), TAVIK_MOUSE_MOVEDTAVIK_MOUSE_WHEEL, 0, -0.5");
}

// ---- routing -------------------------------------------------------------------------------------

class MouseRouting : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = TestContainer::create();
        root->setName("root");
        root->setSize(200, 100);
        a = TestComponent::create();
        a->setName("a");
        a->setBounds(10, 10, 50, 50);
        b = TestComponent::create();
        b->setName("b");
        b->setBounds(100, 10, 50, 50);
        root->add(a);
        root->add(b);
        // The casts give the list a single element type; the names are already set, as logEvents
        // copies them.
        for (const auto& component : {AComponent::Ptr(root), AComponent::Ptr(a), AComponent::Ptr(b)})
            logEvents(component, log);
        creator = MouseEventCreator::create();
        creator->setRoot(root);
    }

    std::shared_ptr<TestContainer> root;
    std::shared_ptr<TestComponent> a;
    std::shared_ptr<TestComponent> b;
    MouseEventCreator::Ptr creator;
    // One log for all three components, so that the order of events between them can be checked
    // too.
    std::vector<std::string> log;
};

TEST_F(MouseRouting, movingBetweenSiblingsExitsOneBeforeEnteringTheOther)
{
    creator->createMoveEvent(20, 20);
    log.clear();
    creator->createMoveEvent(110, 15);
    // Locations are in the receiver's own coordinates: (110, 15) is (100, 5) for a, which lies at
    // (10, 10), and (10, 5) for b at (100, 10).
    EXPECT_EQ(log, (std::vector<std::string>{"a:exited@100,5", "b:entered@10,5", "b:moved@10,5"}));
}

TEST_F(MouseRouting, movingOntoTheEmptyAreaEntersTheContainerItself)
{
    creator->createMoveEvent(20, 20);
    log.clear();
    creator->createMoveEvent(80, 80);
    EXPECT_EQ(log, (std::vector<std::string>{"a:exited@70,70", "root:entered@80,80", "root:moved@80,80"}));
    log.clear();
    // Beyond the root's 200 x 100, yet the root still gets the move after its exit, because the
    // creator sends its events there wherever the pointer is.
    creator->createMoveEvent(300, 300);
    EXPECT_EQ(log, (std::vector<std::string>{"root:exited@300,300", "root:moved@300,300"}));
}

TEST_F(MouseRouting, pressDragAndReleaseOutsideStayWithThePressedComponent)
{
    creator->createMoveEvent(20, 20);
    creator->createPressEvent(20, 20, 1);
    log.clear();
    // The pressed component hears the pointer leave it, once; b, under the pointer, hears nothing
    // until the release.
    creator->createMoveEvent(120, 20);
    creator->createMoveEvent(300, 20);
    creator->createReleaseEvent(300, 20, 1);
    // No "clicked" follows the release, as the pointer was dragged.
    EXPECT_EQ(log, (std::vector<std::string>{"a:exited@110,10", "a:dragged@110,10", "a:dragged@290,10",
                                             "a:released@290,10"}));
    log.clear();
    creator->createMoveEvent(120, 20);
    EXPECT_EQ(log, (std::vector<std::string>{"b:entered@20,10", "b:moved@20,10"}));
}

TEST_F(MouseRouting, aDragThatLeavesAndComesBackTellsThePressedComponentBoth)
{
    creator->createMoveEvent(20, 20);
    creator->createPressEvent(20, 20, 1);
    log.clear();
    creator->createMoveEvent(120, 20);  // onto b
    creator->createMoveEvent(30, 20);   // back
    creator->createMoveEvent(31, 20);
    creator->createReleaseEvent(31, 20, 1);
    // Only the first move back inside enters a again; the one to (31, 20) is just a drag.
    EXPECT_EQ(log, (std::vector<std::string>{"a:exited@110,10", "a:dragged@110,10", "a:entered@20,10",
                                             "a:dragged@20,10", "a:dragged@21,10", "a:released@21,10"}));
    // Released on b after leaving a: b is entered at once.
    creator->createPressEvent(31, 20, 1);
    creator->createMoveEvent(120, 20);
    log.clear();
    creator->createReleaseEvent(120, 20, 1);
    // The exit from a was logged before the clear, and the release does not repeat it.
    EXPECT_EQ(log, (std::vector<std::string>{"a:released@110,10", "b:entered@20,10"}));
}

TEST_F(MouseRouting, dragBeforeAnyOtherEventIsDropped)
{
    // Handed straight to the root, past the creator, so no press has chosen a component to receive
    // the drag. Although (20, 20) lies inside a, nothing is logged.
    MouseEvent drag(root, Point2D(20, 20), 1, TAVIK_MOUSE_DRAGGED);
    EXPECT_FALSE(root->processMouseEvent(drag));
    EXPECT_TRUE(log.empty());
}

TEST_F(MouseRouting, emptyAreaOfAChildContainerEntersItTwiceOnTheFirstEvent)
{
    auto inner = TestContainer::create();
    inner->setName("inner");
    inner->setBounds(10, 70, 100, 20);
    root->add(inner, 0);
    logEvents(inner, log);
    creator->createMoveEvent(50, 80);
    // Pins the doubled entry, both at (50 - 10, 80 - 70); the root itself logs nothing. The move
    // to (51, 80) shows that the doubling does not recur while the pointer stays inside.
    EXPECT_EQ(log, (std::vector<std::string>{"inner:entered@40,10", "inner:entered@40,10", "inner:moved@40,10"}));
    log.clear();
    creator->createMoveEvent(51, 80);
    EXPECT_EQ(log, (std::vector<std::string>{"inner:moved@41,10"}));
}
