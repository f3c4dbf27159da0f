// The SVG component and its element proxies over a small document of our own, and the lookups of
// the SVG delegates' base: names, models, drawing order, hit tests, id and class lookups, a second
// document, a failed load, style reads and writes through proxies and the lookup errors.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/models/DefaultBoundedRangeModel.h"
#include "vardun/tavik/components/models/DefaultButtonModell.h"
#include "vardun/tavik/components/svgComponents/SvgComponent.h"
#include "vardun/tavik/components/svgComponents/SvgComponentUIBase.h"
#include "vardun/tavik/drawing/ITavikFactory.h"

namespace {

using namespace vardun::tavik;
using namespace vardun::tavik::components;
using vardun::tavik::components::ui::SvgComponentUIBase;

const std::string kFixtures = std::string(CORVANE_WIDGET_FIXTURES) + "/";

/// A component with the fixture document, laid out at the document's size.
SvgComponent::Ptr laidOut(const std::string& file = "proxies.svg")
{
    auto component = SvgComponent::create();
    component->setSvgPath(kFixtures + file);
    const Dimension size = component->getPreferredSize();
    component->setBounds(Rectangle(0, 0, size.width, size.height));
    component->doLayout();
    return component;
}

std::string messageOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "(nothing raised)";
}

TEST(SvgComponentProxies, everyTavikElementGetsOneNamedProxyAndControlsTheirModels)
{
    auto component = laidOut();
    EXPECT_EQ(component->getPreferredSize(), Dimension(200, 100));
    EXPECT_EQ(component->getComponentCount(), 5);  // knob1, face, deep, plain, cap
    const auto knob = component->getDummyById("#knob1");
    ASSERT_TRUE(knob);
    EXPECT_EQ(knob->getName(), "SvgComponent::Dummy(#tavik-knob)");
    EXPECT_TRUE(knob->getModel<DefaultBoundedRangeModel>());
    EXPECT_FALSE(knob->getModel<DefaultButtonModell>());
    EXPECT_EQ(component->getDummyById("#plain")->getName(), "<rect id='#plain' class='.tavik '/>");
    EXPECT_EQ(component->getDummyById("knob1"), nullptr);
    // Class keys are exact: "tavik-knob" alone and "Tavik" make no proxy.
    EXPECT_EQ(component->getDummyById("#lonely"), nullptr);
    EXPECT_EQ(component->getDummyById("#upper"), nullptr);
    // Link order of ".tavik", parts first: the knob's face has its proxy before the knob.
    std::vector<SvgComponent::DummyPtr> all;
    component->getDummiesByClass(".tavik", all);
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(SvgComponent::getSvgElement(all.back()), SvgComponent::getSvgElement(component->getDummyById("#cap")));
    EXPECT_EQ(knob->getBounds(), Rectangle(19.5, 19.5, 61, 61));  // the face with half its stroke
}

TEST(SvgComponentProxies, theTopmostProxyUnderThePointWins)
{
    auto component = laidOut();
    const auto plain = component->getDummyById("#plain");
    const auto cap = component->getDummyById("#cap");
    const auto face = component->getDummyById("#face");
    int zPlain = -1, zCap = -1, zFace = -1, zKnob = -1;
    plain->getClientProperty(SvgComponent::kZProperty, zPlain);
    cap->getClientProperty(SvgComponent::kZProperty, zCap);
    face->getClientProperty(SvgComponent::kZProperty, zFace);
    component->getDummyById("#knob1")->getClientProperty(SvgComponent::kZProperty, zKnob);
    EXPECT_EQ(zCap, 0);  // drawn last
    EXPECT_LT(zCap, zPlain);
    EXPECT_LT(zFace, zKnob);  // a part over its group
    struct Case {
        Point2D at;
        AComponent::Ptr expected;
    };
    for (const Case& c : std::vector<Case>{{Point2D(125, 35), cap}, {Point2D(105, 80), plain}, {Point2D(50, 35), face},
                                           {Point2D(5, 95), nullptr}}) {
        EXPECT_EQ(component->findComponentAt(c.at, false), c.expected) << c.at.x << "," << c.at.y;
    }
    EXPECT_EQ(component->findComponentAt(Point2D(500, 500), true), component);
    // A hidden proxy leaves the hit to what lies below it.
    cap->setVisible(false);
    EXPECT_FALSE(cap->isVisible());
    EXPECT_EQ(component->findComponentAt(Point2D(125, 35), false), plain);
}

TEST(SvgComponentProxies, aSecondDocumentReplacesEverythingAndAFailedLoadKeepsTheFirst)
{
    auto component = laidOut();
    const auto oldKnob = component->getDummyById("#knob1");
    component->setSvgPath(kFixtures + "second.svg");
    EXPECT_EQ(component->getComponentCount(), 1);
    EXPECT_EQ(component->getDummyById("#knob1"), nullptr);
    EXPECT_TRUE(component->getDummyById("#only"));
    EXPECT_EQ(component->getPreferredSize(), Dimension(120, 60));
    // A proxy of the first document has no owner any more.
    EXPECT_EQ(messageOf([&] { oldKnob->getStyle(); }), "SvgComponent::Dummy related object == NULL");

    const auto graph = component->getSceneGraph();
    EXPECT_THROW(component->setSvgString("<svg width='10' height='10'><rect class='tavik'"), std::exception);
    EXPECT_EQ(component->getComponentCount(), 1);
    EXPECT_TRUE(component->getDummyById("#only"));
    EXPECT_EQ(component->getSceneGraph(), graph);
    EXPECT_EQ(component->getPreferredSize(), Dimension(120, 60));
    EXPECT_EQ(component->getDummyById("#only")->getStyle().getFillPattern() != nullptr, true);
}

TEST(SvgComponentProxies, withoutADocumentLookupsRaiseAndDrawingAndLayoutDoNothing)
{
    auto component = SvgComponent::create();
    EXPECT_EQ(messageOf([&] { component->getSvgObject(); }), "SvgComponent::getSvgObject NULL_PTR");
    EXPECT_EQ(messageOf([&] { component->getDummyById("#x"); }), "SvgComponent::getSvgObject NULL_PTR");
    component->setBounds(Rectangle(0, 0, 50, 50));
    component->doLayout();
    component->drawComponent(getTavikFactory()->createContext());
    EXPECT_EQ(component->getComponentCount(), 0);
}

TEST(SvgComponentProxies, stylesGoThroughTheProxyIntoTheDocument)
{
    auto component = laidOut();
    const auto plain = component->getDummyById("#plain");
    // No stroke: opaque black; a fill: the style's.
    EXPECT_EQ(component->getDummyById("#cap")->getForeground()->getColor(), ColorRGBA(0, 0, 0, 1));
    EXPECT_EQ(plain->getBackground()->getColor(), ColorRGBA::getColorByName("lavender"));
    const auto red = getTavikFactory()->createSolidPattern(ColorRGBA(1, 0, 0, 1));
    plain->setForeground(red);
    EXPECT_EQ(plain->getForeground(), red);
    ASSERT_TRUE(plain->getStyleRef());
    EXPECT_EQ(plain->getStyleRef()->getStrokePattern(), red);
    EXPECT_TRUE(plain->getStyleRef()->getFillPattern());  // the whole computed style was stored
    plain->setBackgroundColor(ColorRGBA(0, 0, 1, 1));
    EXPECT_EQ(component->getSceneGraph()->getComputedStyle(SvgComponent::getSvgElement(plain)).getFillPattern()->getColor(),
              ColorRGBA(0, 0, 1, 1));
}

TEST(SvgComponentUIBaseLookups, theShallowestMatchBelowTheElementWinsWhateverTheCase)
{
    auto component = laidOut();
    const auto knob = component->getDummyById("#knob1");
    EXPECT_EQ(SvgComponentUIBase::getDummyBySelector(".tavik-knob-handle", knob), component->getDummyById("#face"));
    EXPECT_EQ(SvgComponentUIBase::getDummyBySelector(".TAVIK-KNOB-HANDLE", knob), component->getDummyById("#face"));
    EXPECT_EQ(SvgComponentUIBase::getSvgComponent(component), component);
    EXPECT_EQ(SvgComponentUIBase::getSvgComponent(knob), component);
}

TEST(SvgComponentUIBaseLookups, failuresNameWhatIsMissing)
{
    auto component = laidOut();
    const auto knob = component->getDummyById("#knob1");
    auto loose = Panel::create();
    loose->setName("loose");
    EXPECT_EQ(messageOf([&] { SvgComponentUIBase::getSvgComponent(loose); }), "SvgComponentUIBase no svg parent found");
    EXPECT_EQ(messageOf([&] { SvgComponentUIBase::getDummyBySelector(".x", loose, component); }),
              "no related drawable for 'loose'");
    EXPECT_EQ(messageOf([&] { SvgComponentUIBase::getDummyBySelector(".tavik-button-handle", knob); }),
              "SvgComponentUI: '.tavik-button-handle' not found");
    // Only the knob itself carries the class: below it nothing does.
    EXPECT_EQ(messageOf([&] { SvgComponentUIBase::getDummyBySelector(".tavik-knob", knob); }),
              "SvgComponentUI: '.tavik-knob' not found");
    EXPECT_EQ(messageOf([&] { SvgComponentUIBase::getDummyBySelector(".tavik-knob-pointer", knob); }),
              "no related dummy for 'Rect'");
    EXPECT_EQ(messageOf([&] { SvgComponentUIBase::getSceneGraph(nullptr); }), "no related scenegraph");
}

}  // namespace
