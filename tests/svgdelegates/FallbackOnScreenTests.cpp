// A style whose knob document cannot serve ("two-knobs"), in a window on an X server of the test's
// own: the Volume's knob falls back to the drawn knob, which keeps its widget, and a real drag on
// that widget turns the Volume's parameter.

#include <memory>

#include <gtest/gtest.h>

#include "../delegates/OnScreenSupport.h"
#include "StyleFolders.h"
#include "gui/KelControl.h"
#include "gui/components/circuit/KelConcreteParameter.h"
#include "gui/components/circuit/KelSelection.h"
#include "gui/components/circuit/ui/KelParameterUI.h"
#include "gui/components/circuit/ui/svg/AKelDualUI.h"
#include "gui/components/circuit/view/BgPane.h"
#include "gui/components/circuit/view/KelComponentFactory.h"
#include "processing/model/IParameter.h"
#include "support/Pump.h"

namespace {

namespace kc = kel::gui::components;
namespace kui = kel::gui::components::ui;
using vardun::tavik::Point2D;

class FallbackOnScreen : public corvane::test::CircuitOnScreen {
protected:
    void SetUp() override
    {
        // The look and feel the window gets reads the style in force.
        styles.use("two-knobs");
        CircuitOnScreen::SetUp();
        if (HasFatalFailure())
            return;
        openInstance();
    }

    corvane::test::StyleFolders styles;
};

TEST_F(FallbackOnScreen, aKnobWhoseDocumentFailsIsTheDrawnKnobAndARealDragTurnsItsParameter)
{
    auto volume = kc::getComponentFactory(view).getProcessorCreator("internal.Volume")(view);
    ASSERT_NE(volume, nullptr);
    kel::gui::getControlForComponent(view)->addNode(view, volume);
    std::shared_ptr<kc::KelParameter> knob;
    for (const auto& child : view->getContentPanel()->getComponents())
        if (auto found = std::dynamic_pointer_cast<kc::KelParameter>(child.get()))
            knob = found;
    ASSERT_NE(knob, nullptr) << "the Volume came without its knob";
    const auto dual = std::dynamic_pointer_cast<kui::AKelDualUI>(knob->getUI());
    ASSERT_NE(dual, nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<kui::KelParameterUI<kc::contollerTypes::StdKnob>>(dual->getActiveUI()), nullptr)
        << "the drawn knob serves";
    const auto widget = knob->getKnob();
    ASSERT_EQ(widget->getParent(), std::static_pointer_cast<vardun::tavik::components::AContainer>(knob))
        << "the fallback lost the knob's widget";

    const Point2D visible(kc::KelCircuidView::kStartPosition, kc::KelCircuidView::kStartPosition);
    view->getSelection()->clear();
    volume->setLocation(visible + Point2D(300, 120));
    knob->setLocation(visible + Point2D(420, 380));
    corvane::test::pumpFor(100);
    const auto parameter = kel::gui::getModelObject<kel::processing::IParameter>(view, knob);
    ASSERT_NE(parameter, nullptr);
    parameter->setValue(0.25f);
    corvane::test::pumpFor(50);
    const float before = parameter->getValue();
    const Point2D at = onScreen(widget);
    drag(at, at + Point2D(50, 0), 5);
    EXPECT_NEAR(parameter->getValue(), before + 0.25f, 1e-4) << "the drawn knob did not turn its parameter";
    EXPECT_NEAR(knob->getRangeModel()->getValue(), parameter->getValue(), 1e-6);
    keep(settledCapture(), "fallback-knob");
}

}  // namespace
