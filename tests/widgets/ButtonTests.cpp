// The button model, the button classes and their basic delegates: clicks driven through a real
// window's mouse event creator, styles by state, sizes and what is drawn.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetSupport.h"
#include "vardun/tavik/components/RootPane.h"
#include "vardun/tavik/components/controls/Button.h"
#include "vardun/tavik/components/controls/CheckBox.h"
#include "vardun/tavik/components/models/DefaultButtonModell.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/components/basicLookAndFeel/BasicArrowButton.h"
#include "vardun/tavik/components/basicLookAndFeel/BasicArrowButtonUI.h"
#include "vardun/tavik/components/basicLookAndFeel/BasicButtonUI.h"
#include "vardun/tavik/components/basicLookAndFeel/BasicCheckBoxUI.h"
#include "vardun/tavik/components/basicLookAndFeel/BasicLookAndFeel.h"
#include "vardun/tavik/drawing/ITavikFactory.h"
#include "vardun/tavik/svg/style/Style.h"

namespace {

using namespace widgets_test;
using vardun::tavik::Font;
using vardun::tavik::Insets;
using vardun::tavik::components::ui::UIManager;
using vardun::tavik::components::ui::basic::BasicArrowButton;
using vardun::tavik::components::ui::basic::BasicLookAndFeel;
using ButtonUI = vardun::tavik::components::ui::basic::BasicButtonUI<DefaultButtonModell>;
using CheckBoxUI = vardun::tavik::components::ui::basic::BasicCheckBoxUI<DefaultButtonModell>;
using ArrowUI = vardun::tavik::components::ui::basic::BasicArrowButtonUI<DefaultButtonModell>;
using vardun::tavik::svg::Style;

// Each call makes and installs a fresh instance. The caller keeps the pointer because a component
// gets its delegate by being handed this object, through installUI() or, for a whole tree,
// UIManager::installLookAndFeel().
std::shared_ptr<BasicLookAndFeel> installedBasic()
{
    auto lookAndFeel = std::make_shared<BasicLookAndFeel>();
    lookAndFeel->install();
    return lookAndFeel;
}

// ---- model -----------------------------------------------------------------------------------

TEST(ButtonModel, settersSendOneChangeEventPerEffectiveChange)
{
    // The model lives on the stack, so the listener below stores and compares plain addresses and
    // keeps no shared pointer to it.
    DefaultButtonModell model;
    EXPECT_FALSE(model.isSelected());
    EXPECT_FALSE(model.isPressed());
    EXPECT_FALSE(model.isRollover());
    std::vector<const DefaultButtonModell*> seen;
    model.addChangeListener([&seen](void* sender, const DefaultButtonModell::ChangeEvent& event) {
        EXPECT_EQ(sender, event.getChanged().get());
        seen.push_back(event.getChanged().get());
    });
    model.setPressed(true);
    model.setPressed(true);
    // The second setPressed(true) finds the flag already set and sends nothing, so two calls give
    // one event.
    EXPECT_EQ(seen.size(), 1u);
    model.setPressed(false);
    EXPECT_EQ(seen.size(), 2u);
    model.setRollover(true);
    model.setPressed(true);
    model.setSelected(true);
    // Two events from pressing and unpressing, plus one each for rollover, pressed and selected: 2
    // + 3 = 5.
    EXPECT_EQ(seen.size(), 5u);
    for (const auto* changed : seen)
        EXPECT_EQ(changed, &model);
    // Three flags are set, 2 + 4 + 16 = 22. Clearing selected below leaves 4 + 16 = 20, so
    // selected is the bit 2, and pressed and rollover share the other two.
    EXPECT_EQ(model.getStateFlags(), 2u | 4u | 16u);
    model.setSelected(false);
    EXPECT_EQ(model.getStateFlags(), 4u | 16u);
}

TEST(ButtonModel, flagsNeverSendAnActionAndAListenersErrorReachesTheSetter)
{
    DefaultButtonModell model;
    int actions = 0;
    model.addActionListener([&actions](void*, const events::ActionEvent&) { ++actions; });
    model.setPressed(true);
    model.setSelected(true);
    EXPECT_EQ(actions, 0);
    // Added after the pressed and selected changes above, so that the rollover change is the first
    // one it hears and throws on.
    model.addChangeListener([](void*, const DefaultButtonModell::ChangeEvent&) { throw std::runtime_error("listener"); });
    EXPECT_THROW(model.setRollover(true), std::runtime_error);
    // The flag is stored before the listeners are told, so an error thrown by one of them leaves
    // the new state in place and does not roll it back.
    EXPECT_TRUE(model.isRollover());
}

// ---- button classes ---------------------------------------------------------------------------

TEST(Buttons, newButtonsHaveTheirNamesFontsAndColours)
{
    auto button = Button::create("OK");
    EXPECT_EQ(button->getName(), "Button");
    EXPECT_EQ(button->getFont().family, "arial");
    EXPECT_EQ(button->getFont().size, 15);
    EXPECT_EQ(button->getBackgroundColor(), ColorRGBA(1, 1, 1, 1));
    EXPECT_EQ(button->getForegroundColor(), ColorRGBA(0, 0, 0, 1));
    // rfind() with position 0 can match only at the start, so this is a prefix test: the text
    // comes first, then the name.
    EXPECT_EQ(button->paramString().rfind("OK, Button,", 0), 0u) << button->paramString();
    EXPECT_EQ(button->toString().front(), '[');

    auto box = CheckBox::create("Bypass");
    EXPECT_EQ(box->getName(), "CheckBox");
    // Unlike the push button above, a new check box has no colours of its own, and its
    // paramString() leaves its text out.
    EXPECT_FALSE(box->isBackgroundSet());
    EXPECT_FALSE(box->isForegroundSet());
    EXPECT_EQ(box->paramString().find("Bypass"), std::string::npos);

    // 0 to 3 are the directions that have an arrow; 7 has none, yet it is stored as given, neither
    // clamped nor refused.
    for (int direction : {0, 1, 2, 3, 7}) {
        auto arrow = BasicArrowButton::create(direction);
        // An arrow button's preferred size is fixed: asking for 50 x 50 still gives 20 x 20.
        arrow->setPreferredSize(Dimension(50, 50));
        EXPECT_EQ(arrow->getPreferredSize(), Dimension(20, 20));
        EXPECT_EQ(arrow->getName(), "BasicArrowButton");
        EXPECT_EQ(arrow->getDirection(), direction);
    }
}

TEST(Buttons, setTextChangesTheTextAlone)
{
    auto button = Button::create("OK");
    int changes = 0;
    // Counts property changes of every name, so the 0 below means that a new text is not announced
    // as a property at all. Code that must follow the text cannot rely on this event.
    button->addPropertyChangeListener([&changes](void*, const vardun::com::events::PropertyChanged&) { ++changes; });
    button->setText("Apply");
    EXPECT_EQ(button->getText(), "Apply");
    EXPECT_EQ(changes, 0);
}

TEST(Buttons, eachClassGetsItsOwnDelegateAndABareButtonNone)
{
    auto lookAndFeel = installedBasic();
    auto button = Button::create("OK");
    auto box = CheckBox::create("x");
    auto arrow = BasicArrowButton::create(0);
    // Two local classes show how a delegate is chosen: one derived from Button still gets the push
    // button's delegate, while one derived straight from the AButton template is known to nobody
    // and ends with a null UI.
    struct OwnButton : public Button {};
    auto own = AComponent::createComponent<OwnButton>();
    struct Bare : public AButton<DefaultButtonModell> {};
    auto bare = AComponent::createComponent<Bare>();
    for (const AComponent::Ptr& component : std::vector<AComponent::Ptr>{button, box, arrow, own, bare})
        component->installUI(lookAndFeel);
    EXPECT_TRUE(std::dynamic_pointer_cast<ButtonUI>(button->getUI()));
    // A cast to ButtonUI would also succeed for a class derived from it, so this second cast rules
    // out that the push button was given the check box's delegate.
    EXPECT_FALSE(std::dynamic_pointer_cast<CheckBoxUI>(button->getUI()));
    EXPECT_TRUE(std::dynamic_pointer_cast<CheckBoxUI>(box->getUI()));
    EXPECT_TRUE(std::dynamic_pointer_cast<ArrowUI>(arrow->getUI()));
    EXPECT_TRUE(std::dynamic_pointer_cast<ButtonUI>(own->getUI()));
    EXPECT_EQ(bare->getUI(), nullptr);
}

// ---- clicks through a real window -------------------------------------------------------------

class ButtonClicks : public ControlsFixture {
protected:
    /// The pointer's position over `component`: its centre, or `offset` away from it.
    Point2D at(const AComponent::Ptr& component, const Point2D& offset = Point2D(0, 0))
    {
        return centreInWindow(component, offset);
    }
    // These helpers feed the window's mouse event creator directly, without going through the
    // display server, so the tests can check the button's state right after the call without
    // pumping events.
    void move(const Point2D& p) { mouse->createMoveEvent(p.x, p.y); }
    // `buttons` says which mouse button: 1 is the left one, which acts, and 2 the right one, which
    // does not.
    void press(const Point2D& p, int buttons = 1) { mouse->createPressEvent(p.x, p.y, buttons); }
    void release(const Point2D& p, int buttons = 1) { mouse->createReleaseEvent(p.x, p.y, buttons); }
    // The move comes first because a button has to be entered before the press: a press without
    // rollover is not the normal course of a click.
    void click(const AComponent::Ptr& component)
    {
        move(at(component));
        press(at(component));
        release(at(component));
    }
    /// Counts the action events of `button`, noting the callback's order.
    template <class B>
    void count(const std::shared_ptr<B>& button)
    {
        // `action` is a single slot, so assigning it replaces what was there, while
        // addActionListener() adds to the listeners the page may already have. Both write to
        // `order`, which is how a test sees which of them runs first.
        button->action = [this] { order.push_back("callback"); };
        const AComponent* source = button.get();  // a shared pointer here would keep the button alive
        button->addActionListener([this, source](void*, const events::ActionEvent& event) {
            EXPECT_EQ(event.getSource().get(), source);
            order.push_back("event");
            ++actions;
        });
    }

    // Shared by all buttons given to count(), so a test that counts two of them gets their sum. A
    // button not given to count() leaves both fields alone.
    int actions = 0;
    std::vector<std::string> order;
};

TEST_F(ButtonClicks, mouseSequencesGiveTheirActionCounts)
{
    count(page.ok);
    const Point2D inside = at(page.ok);
    // 60 below the centre is past the button's edge, so moving there counts as leaving it.
    const Point2D outside = at(page.ok, Point2D(0, 60));
    // For a move `buttons` is not read and stands as 0 in the table; `in` picks one of the two
    // points above.
    struct Step {
        char what;  // m move, p press, r release
        bool in;
        int buttons;
    };
    // `actions` is the number of action events for the whole sequence, and `rollover` the state
    // after its last step.
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int actions;
        bool rollover;
    };
    const std::vector<Case> cases = {
        {"click inside", {{'m', true, 0}, {'p', true, 1}, {'r', true, 1}}, 1, true},
        // While the button is held the drags stay the button's, and it hears the pointer leave
        // (no longer pressed) and come back (under the pointer again, not pressed): no click.
        {"drag out and back before the release",
         {{'m', true, 0}, {'p', true, 1}, {'m', false, 0}, {'m', true, 0}, {'r', true, 1}}, 0, true},
        {"right press, left release", {{'m', true, 0}, {'p', true, 2}, {'r', true, 1}}, 0, true},
        {"press inside, release outside", {{'m', true, 0}, {'p', true, 1}, {'r', false, 1}}, 0, false},
        // The drag and the release belong to what got the press: the button sees nothing of them,
        // and is entered once the release leaves the pointer on it.
        {"press outside, release inside", {{'m', false, 0}, {'p', false, 1}, {'m', true, 0}, {'r', true, 1}}, 0, true},
        {"right click", {{'m', true, 0}, {'p', true, 2}, {'r', true, 2}}, 0, true},
    };
    // All cases run on the same button, one after the other, so the pointer, the counter and the
    // order are reset first. Without that, rollover or a count left by one case would leak into
    // the next.
    for (const Case& c : cases) {
        move(Point2D(2, 2));  // start outside every button
        actions = 0;
        order.clear();
        for (const Step& step : c.steps) {
            const Point2D p = step.in ? inside : outside;
            if (step.what == 'm')
                move(p);
            else if (step.what == 'p') {
                press(p, step.buttons);
                // Checked between press and release, since by the end of the sequence the flag is
                // down again in every case. A left press inside must set it, a right press must
                // not; for a press outside nothing is checked here.
                if (step.in)
                    EXPECT_EQ(page.ok->isPressed(), step.buttons == 1) << c.name;
            } else
                release(p, step.buttons);
        }
        EXPECT_EQ(actions, c.actions) << c.name;
        // In "press inside, release outside" no move to the outside point is sent: the release at
        // that point is itself enough to end the rollover.
        EXPECT_EQ(page.ok->isRollover(), c.rollover) << c.name;
        EXPECT_FALSE(page.ok->isPressed()) << c.name;
        // The callback runs before the listeners. The order is compared just for the cases that
        // act; for the others the count of 0 above already says that no listener ran.
        if (c.actions == 1)
            EXPECT_EQ(order, (std::vector<std::string>{"callback", "event"})) << c.name;
    }
    // The page's own log still gets its entry although count() replaced the button's callback.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "action OK"), lines.end());
}

TEST_F(ButtonClicks, leavingClearsRolloverAndPressed)
{
    count(page.ok);
    move(at(page.ok));
    EXPECT_TRUE(page.ok->isRollover());
    page.ok->setPressed(true);  // as a press would, then the pointer leaves without a button held
    move(at(page.ok, Point2D(0, 60)));
    EXPECT_FALSE(page.ok->isRollover());
    EXPECT_FALSE(page.ok->isPressed());
    // Coming back does not bring the pressed state back, so the release that follows finds nothing
    // to complete and no action is sent.
    move(at(page.ok));
    release(at(page.ok));
    EXPECT_EQ(actions, 0);
}

TEST_F(ButtonClicks, aDisabledButtonIsPressedButNeverActs)
{
    count(page.cancel);
    std::vector<bool> pressed;
    // After the click the button is up again, so the pressed state in between can be seen only
    // from inside a change event. Each change notes the flag as it stands at that moment.
    page.cancel->addChangeListener([&](void*, const DefaultButtonModell::ChangeEvent&) {
        pressed.push_back(page.cancel->isPressed());
    });
    click(page.cancel);
    EXPECT_EQ(actions, 0);
    EXPECT_NE(std::find(pressed.begin(), pressed.end(), true), pressed.end());
    EXPECT_FALSE(page.cancel->isPressed());
}

TEST_F(ButtonClicks, checkBoxSelectsWithAnActionAndDeselectsWithout)
{
    count(page.bypass);
    // The first click selects and sends an action; the second one deselects and leaves the count
    // at 1.
    click(page.bypass);
    EXPECT_TRUE(page.bypass->isSelected());
    EXPECT_EQ(actions, 1);
    click(page.bypass);
    EXPECT_FALSE(page.bypass->isSelected());
    EXPECT_EQ(actions, 1);
    // The order matters too: the selection is announced before the action, so an action listener
    // already sees the new state. The last entry has no action after it.
    EXPECT_EQ(lines, (std::vector<std::string>{"selected Bypass 1", "action Bypass", "selected Bypass 0"}));
}

TEST_F(ButtonClicks, arrowButtonsClickAsPushButtons)
{
    // Only `up` is counted, so clicking `down` must leave the count at 1, while the page's log
    // names both.
    count(page.up);
    click(page.up);
    click(page.down);
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(lines, (std::vector<std::string>{"action up", "action down"}));
}

TEST_F(ButtonClicks, aSecondLookAndFeelLeavesOneClickPerClick)
{
    // An editor installs its own look and feel over the basic one: the button gets a new delegate.
    auto again = installedBasic();
    // Installs over the whole tree below the root pane, which swaps the delegate of a button that
    // already had one. If the old delegate still listened to the mouse, one click could be handled
    // twice and the count below could be 2.
    UIManager::instance().installLookAndFeel(std::static_pointer_cast<AComponent>(page.window->getRootPane()), again);
    count(page.ok);
    click(page.ok);
    EXPECT_EQ(actions, 1);
}

TEST_F(ButtonClicks, modelChangesRedrawTheButtonsParent)
{
    // Layout and the first painting have to be finished before the reference picture is taken;
    // otherwise a late first paint could pass for the rollover look.
    page.window->validate();
    pumpFor(100);
    int paints = 0;
    page.group->addPropertyChangeListener([](void*, const vardun::com::events::PropertyChanged&) {});
    // Rollover on: the group is asked to redraw; the window paints again.
    const auto before = gallery::captureWindow(display, gallery::nativeWindowId(page.window));
    move(at(page.ok));
    // The model changes at once, but painting comes later through the event loop, so the window is
    // captured again and again until the pixel differs or the wait runs out. A capture that yields
    // nothing counts as "not yet".
    ASSERT_TRUE(pumpUntil([&] {
        const auto now = gallery::captureWindow(display, gallery::nativeWindowId(page.window));
        ++paints;
        // Compares the red value of one pixel, 10 above the button's centre, with the same pixel
        // before the move.
        return now && drawing_test::pixelAt(now, int(at(page.ok).x), int(at(page.ok).y) - 10).r !=
                          drawing_test::pixelAt(before, int(at(page.ok).x), int(at(page.ok).y) - 10).r;
    })) << "the rollover look never reached the screen";
}

// ---- drawing and sizes ------------------------------------------------------------------------

class ButtonDrawing : public ::testing::Test {
protected:
    // No window is needed here: the delegates draw into a recorder that notes the calls, and the
    // tests compare those. The look and feel is installed before each test because the delegates'
    // styles and sizes come from its properties.
    void SetUp() override { lookAndFeel = installedBasic(); }
    // Returns the concrete type, so that creating and installing fit in one expression. Client
    // properties the delegate should take into account are put on the component before this call.
    template <class T>
    std::shared_ptr<T> installed(std::shared_ptr<T> component)
    {
        component->installUI(lookAndFeel);
        return component;
    }
    std::shared_ptr<BasicLookAndFeel> lookAndFeel;
};

TEST_F(ButtonDrawing, shapeIsCentredAndLessTheMarginAndLineWidth)
{
    auto button = installed(Button::create("OK"));
    button->setBounds(Rectangle(0, 0, 100, 30));
    auto ui = std::dynamic_pointer_cast<ButtonUI>(button->getUI());
    ASSERT_TRUE(ui);
    EXPECT_EQ(ui->getMargin().right, 5);
    auto recorder = Recorder::onImage(100, 30);
    recorder->setStrokeWidth(1);
    // The margin of 5 and the line width come off each dimension: 100 - 5 - 1 = 94 and 30 - 5 - 1
    // = 24. Centring leaves (100 - 94) / 2 = 3 on each side. With line width 2 below it is 93 x 23
    // at 3.5.
    EXPECT_EQ(ui->getShapeBounds(recorder, *button), Rectangle(3, 3, 94, 24));
    recorder->setStrokeWidth(2);
    EXPECT_EQ(ui->getShapeBounds(recorder, *button), Rectangle(3.5, 3.5, 93, 23));
}

TEST_F(ButtonDrawing, stateStylesFollowEnabledRolloverAndPressed)
{
    auto button = installed(Button::create("OK"));
    auto ui = std::dynamic_pointer_cast<ButtonUI>(button->getUI());
    // Looks the expected style up under its key instead of naming a colour, so the test holds when
    // the look and feel's colours change.
    auto fillOf = [](const char* key) {
        Style style;
        UIManager::instance().getProperty(key, style);
        return style.getFillPattern();
    };
    struct Case {
        bool enabled, rollover, pressed;
        const char* key;
    };
    // Pressed shows only together with rollover: pressed without the pointer on the button looks
    // normal. Disabled comes before both of them.
    for (const Case& c : {Case{true, false, false, "Button.normal"}, Case{true, true, false, "Button.rollover"},
                          Case{true, true, true, "Button.pressed"}, Case{true, false, true, "Button.normal"},
                          Case{false, true, true, "Button.disabled"}}) {
        button->setEnabled(c.enabled);
        button->setRollover(c.rollover);
        button->setPressed(c.pressed);
        EXPECT_EQ(ui->getStateStyle(*button).getFillPattern(), fillOf(c.key)) << c.key;
    }
}

TEST_F(ButtonDrawing, drawsARoundedShapeThenTheTextUnlessTheClientPropertySaysNo)
{
    auto button = installed(Button::create("OK"));
    button->setBounds(Rectangle(0, 0, 100, 30));
    auto recorder = Recorder::onImage(100, 30);
    button->getUI()->draw(recorder, *button);
    const std::vector<std::string> rects = recorder->only("rect");
    // An ASSERT, because the lines below index the vector and must not run with fewer than two
    // entries.
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0], "rect(3.5,3.5,93,23,3.5)");  // stroke width 2 and "Button.cornerRadius" 3.5
    // The same outline is laid down twice but filled once: of the two fills counted below, one is
    // the text's.
    EXPECT_EQ(rects[0], rects[1]);
    EXPECT_EQ(recorder->only("fill").size(), 2u);  // the shape and the text
    // The recorder holds the colour set last, and the text is drawn after the shape, so this is
    // the text's colour.
    EXPECT_EQ(recorder->getFillColor(), ColorRGBA(0, 0, 0, 1));  // text in the stroke colour

    auto plain = Button::create("OK");
    // Both properties are set before installed(), so that they are there when the delegate is set
    // up.
    plain->putClientProperty<bool>("Button.drawRect", false);
    plain->putClientProperty<int>("Button.cornerRadius", 9);  // the wrong type is ignored
    installed(plain);
    plain->setBounds(Rectangle(0, 0, 100, 30));
    EXPECT_FALSE(std::dynamic_pointer_cast<ButtonUI>(plain->getUI())->getDrawRect());
    EXPECT_EQ(std::dynamic_pointer_cast<ButtonUI>(plain->getUI())->getCornerRadius(), 3.5);
    auto second = Recorder::onImage(100, 30);
    plain->getUI()->draw(second, *plain);
    EXPECT_TRUE(second->only("rect").empty());
    // With the shape gone, the one fill left is the text's.
    EXPECT_EQ(second->only("fill").size(), 1u);
}

TEST_F(ButtonDrawing, preferredSizesAddPaddingAndTheIconBox)
{
    // The expected sizes are measured in a context of the test's own with the button's font, so
    // they hold whatever font the machine really supplies.
    auto context = getTavikFactory()->createContext();
    auto button = installed(Button::create("Apply"));
    context->setFont(button->getFont());
    const Rectangle text = context->textExtents("Apply");
    const double ascent = context->getFontAscent();
    // The line is as high as the font's ascent, or the text's box where that is taller, as with
    // the descenders in "Apply".
    const double height = std::max<double>(ascent, text.getHeight());
    EXPECT_EQ(button->getPreferredSize(), Dimension(text.getWidth() + 25, height + 25));
    EXPECT_EQ(button->getMinimumSize(), button->getPreferredSize());
    button->setIcon(getTavikFactory()->createImageSurface(4, 4));
    // The icon's box takes its width from the ascent plus 25.5, not from the 4 x 4 image, and
    // leaves the height alone.
    EXPECT_EQ(button->getPreferredSize(), Dimension(text.getWidth() + 25 + ascent + 25.5, height + 25));
    button->putClientProperty("padding", Insets{1, 2, 3, 4});
    // Installed again so that the new padding takes effect. In place of 25 each, the width now
    // gets 4 (1 + 3) and the height 6 (2 + 4); the icon's 25.5 stays.
    button->installUI(lookAndFeel);
    EXPECT_EQ(button->getPreferredSize(), Dimension(text.getWidth() + 4 + ascent + 25.5, height + 6));

    auto box = installed(CheckBox::create("Bypass"));
    context->setFont(box->getFont());
    const Rectangle boxText = context->textExtents("Bypass");
    // 15 for the box, then the text, then 10 of space; the height is the text's plus 15.
    EXPECT_EQ(box->getPreferredSize(), Dimension(15 + boxText.getWidth() + 10, boxText.getHeight() + 15));
    auto empty = installed(CheckBox::create(""));
    // Without text the width is 15 + 0 + 10 = 25. The height would come to 15 but is 20, so there
    // is a lower limit that keeps room for the box.
    EXPECT_EQ(empty->getPreferredSize(), Dimension(25, 20));
}

TEST_F(ButtonDrawing, checkBoxDrawsItsBoxCrossAndRollover)
{
    auto box = installed(CheckBox::create("Bypass"));
    box->setBounds(Rectangle(0, 0, 100, 31));
    auto recorder = Recorder::onImage(100, 31);
    box->getUI()->draw(recorder, *box);
    // The box is 15 x 15, 5 from the left and centred in the height: (31 - 15) / 2 = 8. The odd
    // height of 31 is what makes that a whole number.
    EXPECT_EQ(recorder->only("rect"), std::vector<std::string>{"rect(5,8,15,15)"});
    EXPECT_TRUE(recorder->only("lineTo").empty());
    box->setSelected(true);
    box->setRollover(true);
    // A new recorder, so that the calls of the first drawing do not mix with those of the second.
    auto selected = Recorder::onImage(100, 31);
    box->getUI()->draw(selected, *box);
    // The second rectangle comes with the rollover; unselected and without the pointer there was
    // one.
    EXPECT_EQ(selected->only("rect").size(), 2u);
    // The ends of the cross's two strokes, 3.5 inside the box: x is 5 + 15 - 3.5 = 16.5, y is 8 +
    // 15 - 3.5 = 19.5 at the bottom and 8 + 3.5 = 11.5 at the top.
    EXPECT_EQ(selected->only("lineTo"), (std::vector<std::string>{"lineTo(16.5,19.5)", "lineTo(16.5,11.5)"}));
    EXPECT_EQ(selected->only("textPath"), std::vector<std::string>{"textPath(Bypass)"});
}

TEST_F(ButtonDrawing, arrowsPointTheirWayAndAnUnknownDirectionDrawsOnlyTheBox)
{
    // The third point of each path is the tip: 0 points up to (10,7), 1 left to (7,10), 2 down to
    // (10,13) and 3 right to (13,10). The last point repeats the first and closes the triangle.
    struct Case {
        int direction;
        std::vector<std::string> path;
    };
    // A 20 x 20 arrow button measured with line width 2: shape (3.5, 3.5, 13, 13), the arrow in it
    // inset by 3.5: (7, 7, 6, 6).
    for (const Case& c : {Case{0, {"moveTo(13,13)", "lineTo(7,13)", "lineTo(10,7)", "lineTo(13,13)"}},
                          Case{1, {"moveTo(13,7)", "lineTo(13,13)", "lineTo(7,10)", "lineTo(13,7)"}},
                          Case{2, {"moveTo(7,7)", "lineTo(13,7)", "lineTo(10,13)", "lineTo(7,7)"}},
                          Case{3, {"moveTo(7,7)", "lineTo(7,13)", "lineTo(13,10)", "lineTo(7,7)"}},
                          Case{4, {}}}) {
        auto arrow = installed(BasicArrowButton::create(c.direction));
        arrow->setBounds(Rectangle(0, 0, 20, 20));
        auto recorder = Recorder::onImage(20, 20);
        recorder->setStrokeWidth(2);
        arrow->getUI()->draw(recorder, *arrow);
        EXPECT_EQ(recorder->only("rect"), std::vector<std::string>{"rect(3.5,3.5,13,13)"}) << c.direction;
        std::vector<std::string> path;
        // The moveTo and lineTo calls are picked out together to keep their order among each
        // other, which asking only() for one name at a time would lose.
        for (const auto& call : recorder->calls)
            if (call.rfind("moveTo", 0) == 0 || call.rfind("lineTo", 0) == 0)
                path.push_back(call);
        // The arrow's path is laid down twice, so the expected calls are doubled. For the unknown
        // direction the doubled list is still empty, which checks that no arrow is drawn.
        std::vector<std::string> twice = c.path;
        twice.insert(twice.end(), c.path.begin(), c.path.end());
        EXPECT_EQ(path, twice) << c.direction;
    }
}

}  // namespace
