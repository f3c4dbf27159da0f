/*
 * Lets the knob drawn by an SVG document edit the same value model as the KelParameter widget it
 * stands in for. Installation resolves the elements first, then takes the widget out of the node
 * and gives its model to the knob proxy; uninstallUI uses m_detachedWidget to undo that removal.
 * The fade of the base class also reaches the knob's own corona, through the overridden
 * setCoronaAlpha.
 */
#include "gui/components/circuit/ui/svg/KelSvgKnobUI.h"

#include <stdexcept>
#include <vector>

#include "gui/components/circuit/KelComponent.h"
#include "gui/components/circuit/KelParameter.h"
#include "vardun/tavik/components/models/DefaultBoundedRangeModel.h"

namespace kel::gui::components::ui {

namespace {

using DummyPtr = KelSvgNodeUI::DummyPtr;

// Two matches are an error just as none is: taking the first of several would leave the others
// drawn but without a role.
DummyPtr theOne(const vardun::tavik::components::SvgComponent& image, const char* selector, const char* none,
                const char* several)
{
    std::vector<DummyPtr> found;
    image.getDummiesByClass(selector, found);
    if (found.empty())
        throw std::runtime_error(none);
    if (found.size() > 1)
        throw std::runtime_error(several);
    return found.front();
}

}  // namespace

KelSvgKnobUI::~KelSvgKnobUI() = default;

void KelSvgKnobUI::installUI(AComponent& component)
{
    KelSvgNodeUI::installUI(component);
    const auto image = getImageComponent();
    if (!image)
        throw std::runtime_error("KelSvgKnobUI svg component not found");
    const DummyPtr knob = theOne(*image, ".tavik-knob", "KelSvgKnobUI no tavik-knob defined",
                                 "KelSvgKnobUI more than one tavik-knob defined");
    const DummyPtr handle = theOne(*image, ".tavik-knob-handle", "KelSvgKnobUI no tavik-handle defined",
                                   "KelSvgKnobUI more than one tavik-handle defined");
    const DummyPtr coronaKnob = getDummyById("#corona-knob");
    m_knob = knob;
    m_handle = handle;
    m_coronaKnob = coronaKnob;

    if (auto* parameter = dynamic_cast<KelParameter*>(&component)) {
        const auto widget = parameter->getKnob();
        const auto model = std::dynamic_pointer_cast<vardun::tavik::components::DefaultBoundedRangeModel>(widget);
        if (widget && model) {
            // A widget that sits elsewhere, or nowhere, still lends its model but is not recorded,
            // so uninstallUI has nothing to put back for it.
            if (widget->getParent().get() == &component) {
                parameter->remove(widget);
                m_detachedWidget = widget;
            }
            knob->setModel(model);
        }
    }
    applyCoronaAlpha(coronaKnob, 0.0);
    listenTo(knob);
    listenTo(handle);
    // The base class listens to "#core" and "#corona" by id, so the element that getCore names
    // here has to be connected separately.
    listenTo(coronaKnob);
}

void KelSvgKnobUI::uninstallUI(AComponent& component)
{
    auto* parameter = dynamic_cast<KelParameter*>(&component);
    const auto widget = m_detachedWidget.lock();
    m_detachedWidget.reset();
    // The widget returns only while it is still the parameter's current knob and has no parent, so
    // a knob replaced or placed elsewhere in the meantime is left alone.
    if (parameter && widget && widget == parameter->getKnob() && !widget->getParent())
        parameter->addCentred(widget);
    KelSvgNodeUI::uninstallUI(component);
}

void KelSvgKnobUI::setCoronaAlpha(double alpha)
{
    const auto coronaKnob = m_coronaKnob.lock();
    if (!coronaKnob)
        return;
    applyCoronaAlpha(coronaKnob, alpha);
    if (auto node = coronaKnob->getFirstContainer<KelComponent>())
        node->redraw();
    KelSvgNodeUI::setCoronaAlpha(alpha);
}

}  // namespace kel::gui::components::ui
