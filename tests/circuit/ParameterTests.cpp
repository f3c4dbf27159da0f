// The knob parameter node and updateParameterView over parameters of a real plug-in instance.

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ComponentSupport.h"
#include "gui/components/circuit/KelConcreteParameter.h"
#include "plugin/instance/CorvanePlug.h"
#include "processing/model/ModelController.h"
#include "processing/model/ParameterAdapter.h"
#include "processing/parameter/Parameter.h"
#include "vardun/tavik/components/controls/Knob.h"

using namespace kel::gui::components;
using corvane::test::PropertyLog;
using vardun::tavik::Point2D;
using vardun::tavik::Rectangle;
using vardun::tavik::components::AComponent;
using vardun::tavik::components::Knob;

namespace {

using KnobNode = KelConcreteParameter<contollerTypes::StdKnob>;

// `edit` starts out false, so the result is defined even if the call writes nothing. A false
// result therefore can't tell a lowered flag from one never set; pair it with `hasEditFlag` where
// that matters.
bool editFlag(const AComponent::Ptr& component)
{
    bool edit = false;
    component->getClientProperty(kCtrlEditKey, edit);
    return edit;
}

// Asks whether the property was stored at all. It stays present after being set to false, so its
// absence shows that no write was begun on the node.
bool hasEditFlag(const AComponent::Ptr& component)
{
    return component->getClientProperty(kCtrlEditKey) != nullptr;
}

// A plug-in instance with a free parameter of its circuit and a knob node paired with it.
class ParameterViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plug.open();
        adapter = std::dynamic_pointer_cast<kel::processing::ParameterAdapter>(
            plug.getModelController()->createParameter());
        // A fatal failure here also keeps the test body from running, so tests can use `adapter`
        // unchecked.
        ASSERT_NE(adapter, nullptr);
        adapter->setName("Cutoff");
        node = KnobNode::create();
        node->setBounds(Rectangle(0, 0, 60, 60));
    }
    bool update() { return updateParameterView({adapter, node}); }
    double knobValue() const { return node->getRangeModel()->getValue(); }

    // Declared first and so destroyed last: the plug-in outlives the fixture's references to its
    // parameter and node.
    kel::processing::CorvanePlug plug;
    std::shared_ptr<kel::processing::ParameterAdapter> adapter;
    KnobNode::Ptr node;
};

}  // namespace

TEST(KelParameter, ANewKnobNodeHoldsACentredKnobOnTheRangeZeroToOne)
{
    auto node = KnobNode::create();
    EXPECT_EQ(node->getName(), "");
    EXPECT_EQ(node->getUpperFlagText(), "");
    EXPECT_EQ(node->getTypeName(), "kel.gui.parameter.StdKnob");
    auto knob = std::dynamic_pointer_cast<Knob>(node->getKnob());
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->getParent(), node);
    // The knob is its own range model. The cast to the base class makes both sides pointers to the
    // same subobject.
    EXPECT_EQ(node->getRangeModel().get(), static_cast<vardun::tavik::components::DefaultBoundedRangeModel*>(knob.get()));
    EXPECT_EQ(node->getRangeModel()->getMinimum(), 0.0);
    EXPECT_EQ(node->getRangeModel()->getMaximum(), 1.0);

    knob->setSize(30, 30);
    node->setBounds(Rectangle(5, 5, 60, 60));
    // Centred in the node's own coordinates: (60 - 30) / 2 = 15 on both axes, and the node's
    // position (5, 5) plays no part.
    EXPECT_EQ(knob->getLocation(), Point2D(15, 15));
    knob->setSize(20, 10);
    // Resizing the knob alone recentres it too: (60 - 20) / 2 = 20 and (60 - 10) / 2 = 25.
    EXPECT_EQ(knob->getLocation(), Point2D(20, 25));
}

TEST(KelParameter, SetKnobReplacesTheOldKnobAndReportsBoth)
{
    auto node = KnobNode::create();
    // Holding this reference keeps the old knob alive after the swap, so its parent and location
    // can still be checked.
    const auto first = node->getKnob();
    auto second = Knob::create();
    PropertyLog<AComponent::Ptr> log(node);

    node->setKnob(second);

    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(node->getComponentCount(), 1);
    EXPECT_EQ(node->getComponent(0), second);
    EXPECT_EQ(log.named(KelParameter::kEncapsulatedControl),
              (std::vector<PropertyLog<AComponent::Ptr>::Event>{{KelParameter::kEncapsulatedControl, first, second}}));
    // The old knob is no longer kept centred.
    const Point2D before = first->getLocation();
    first->setSize(first->getWidth() + 20, first->getHeight() + 20);
    EXPECT_EQ(first->getLocation(), before);
    node->setBounds(Rectangle(0, 0, 80, 80));
    EXPECT_EQ(second->getLocation(), Point2D(40, 40) - Point2D(second->getWidth() / 2, second->getHeight() / 2));
}

TEST_F(ParameterViewTest, EqualValueAndDisplayChangeNothing)
{
    // Matches the new knob's value of 0. The node's upper text still differs from the name
    // "Cutoff", so the empty log also shows that a differing name alone causes no write.
    adapter->setValue(0.0f);
    node->setLowerFlagText(adapter->getDisplay());
    PropertyLog<std::string> log(node);

    EXPECT_TRUE(update());

    EXPECT_TRUE(log.names().empty());
    EXPECT_FALSE(hasEditFlag(node));
}

TEST_F(ParameterViewTest, AChangedValueIsWrittenWithTheEditFlagUpWhileTheKnobHearsIt)
{
    adapter->setValue(0.25f);
    std::vector<std::pair<double, bool>> heard;
    // Runs inside `update()`, so each entry pairs the new value with the flag as it stood during
    // the write. 0.25 is exact in both float and double, which allows the plain comparison below.
    node->getRangeModel()->addChangeListener([&](void*, const auto&) { heard.emplace_back(knobValue(), editFlag(node)); });

    EXPECT_TRUE(update());

    EXPECT_EQ(heard, (std::vector<std::pair<double, bool>>{{0.25, true}}));
    EXPECT_FALSE(editFlag(node));
    EXPECT_TRUE(hasEditFlag(node));
    EXPECT_EQ(node->getUpperFlagText(), "Cutoff");
    EXPECT_EQ(node->getLowerFlagText(), adapter->getDisplay());
    EXPECT_FALSE(adapter->getDisplay().empty());

    // A new display text alone is enough to write again.
    heard.clear();
    node->setLowerFlagText("stale");
    update();
    EXPECT_EQ(node->getLowerFlagText(), adapter->getDisplay());
    EXPECT_TRUE(heard.empty());  // the value did not change, so the model stays silent
}

TEST_F(ParameterViewTest, AValueOutsideTheKnobsRangeIsClampedAndWrittenOnEveryCall)
{
    // The parameter's range must be widened first so that it can hold 2.0, which the knob's range
    // of 0 to 1 cannot.
    adapter->getParameter()->setMaximum(4.0f);
    adapter->setValue(2.0f);
    ASSERT_EQ(adapter->getValue(), 2.0f);
    PropertyLog<std::string> log(node);

    update();
    update();

    EXPECT_EQ(knobValue(), 1.0);
    // After the first call the knob holds 1.0 against the parameter's 2.0, so the second call sees
    // a difference again and rewrites the text, although the display has not changed.
    EXPECT_EQ(log.named(KelComponent::kLowerFlagText).size(), 2u);
}

TEST_F(ParameterViewTest, AGoneNodeOrParameterLeavesEverythingAsItWas)
{
    // Differs from the knob's 0, so a live pair would be written; the unchanged knob below is thus
    // due to the missing parameter.
    adapter->setValue(0.5f);
    std::weak_ptr<kel::processing::IParameter> noParameter;
    EXPECT_TRUE(updateParameterView({noParameter, node}));
    EXPECT_EQ(knobValue(), 0.0);
    EXPECT_FALSE(hasEditFlag(node));

    // The temporary owner dies at the end of this statement, leaving the weak pointer expired
    // before the call.
    std::weak_ptr<KelParameter> goneNode = KnobNode::create();
    EXPECT_TRUE(updateParameterView({adapter, goneNode}));
}

TEST_F(ParameterViewTest, AThrowingKnobListenerStillLowersTheEditFlag)
{
    adapter->setValue(0.75f);
    node->getRangeModel()->addChangeListener([](void*, const auto&) { throw std::runtime_error("listener failed"); });

    EXPECT_THROW(update(), std::runtime_error);

    // Presence proves that the flag was raised before the exception; the next check alone would
    // also pass if it had never been set.
    EXPECT_TRUE(hasEditFlag(node));
    EXPECT_FALSE(editFlag(node));
}
