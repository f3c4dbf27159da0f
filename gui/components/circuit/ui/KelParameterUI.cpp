/*
 * Gives a knob node a two-coloured corona whose halves start different drags, and lets the
 * embedded knob's events drive that corona. Installing the listeners also records the parameter in
 * a weak pointer, which drawing and knob changes lock first, so both do nothing before
 * installation or once the node is gone. The hit test and the drawing share one corona radius,
 * which keeps the coloured halves and the drag handles aligned.
 */
#include "gui/components/circuit/ui/KelParameterUI.h"

#include "gui/components/circuit/KelParameter.h"
#include "gui/components/circuit/ui/UIValues.h"
#include "vardun/tavik/components/events/MouseEvent.h"
#include "vardun/tavik/components/models/DefaultBoundedRangeModel.h"

namespace kel::gui::components::ui {

using vardun::tavik::ColorRGBA;
using vardun::tavik::Point2D;
using vardun::tavik::components::DefaultBoundedRangeModel;
namespace mouse = vardun::tavik::components::events;

namespace {

constexpr double kPi = 3.141592653589793;

ColorRGBA withAlpha(ColorRGBA colour, double alpha)
{
    colour[3] = alpha;
    return colour;
}

}  // namespace

KelParameterUIBase::~KelParameterUIBase() = default;

double KelParameterUIBase::getRadius(const AComponent&) const
{
    return getStdKnobRadius(0.0);
}

int KelParameterUIBase::getHitRegion(const MouseEvent& event)
{
    const auto& source = event.getSource();
    if (!source || !isInCorona(*source, event.getLocation()))
        return kNoDrag;
    // The box fits the corona, so the corona radius is also the x of the node's centre. With
    // radius 20 it is 35: a press at x = 35 still draws a connection, one at x = 36 moves the
    // node.
    return getCoronaRadius(*source) < event.getLocation().x ? kMoveNode : kDrawConnection;
}

void KelParameterUIBase::drawCorona(const ContextPtr& context, AComponent& component)
{
    if (!context || !m_parameter.lock())
        return;
    const double alpha = getCoronaAlpha();
    const ColorRGBA left = withAlpha(getStdKnobCorona01Color(ColorRGBA(0, 0, 0, 1)), alpha);
    const ColorRGBA right = withAlpha(getStdKnobCorona02Color(ColorRGBA(0, 0, 0, 1)), alpha);
    const Point2D centre(component.getWidth() * 0.5, component.getHeight() * 0.5);
    const double outer = getCoronaRadius(component);
    context->save();
    // The clip cuts out the knob's disc, so the two half discs filled below show only as half
    // rings.
    clipToRing(context, centre, getRadius(component), outer);
    context->newSubPath();
    // From 90 to 270 degrees with rising angles the arc passes 180, the left side; arcNegative
    // joins the same two angles through 0, the right side.
    context->arc(centre, outer, kPi / 2, 3 * kPi / 2);
    context->setFillColor(left);
    context->fill();
    context->newSubPath();
    context->arcNegative(centre, outer, kPi / 2, 3 * kPi / 2);
    context->setFillColor(right);
    context->fill();
    context->restore();
}

void KelParameterUIBase::installListeners(AComponent& component)
{
    KelNodeUI::installListeners(component);
    auto parameter = std::dynamic_pointer_cast<KelParameter>(component.getPtr());
    m_parameter = parameter;
    if (!parameter || !parameter->getKnob())
        return;
    const auto& knob = parameter->getKnob();
    const std::weak_ptr<AComponentUI> self = getPtr();
    // The lambdas hold a bare this; the weak self passed along ties them to the delegate's
    // lifetime.
    knob->MouseSender::addTrackedEventListener([this](void*, const MouseEvent& event) { onKnobMouseEvent(event); },
                                               self);
    if (auto model = std::dynamic_pointer_cast<DefaultBoundedRangeModel>(knob)) {
        model->DefaultBoundedRangeModel::ChangeSender::addTrackedEventListener(
            [this](void*, const DefaultBoundedRangeModel::ChangeEvent&) { onKnobChanged(); }, self);
        knob->setMouseWheelEventsEnabled(true);
    }
}

void KelParameterUIBase::onKnobMouseEvent(const MouseEvent& event)
{
    if (detail::handleHoverAndClick(*this, event))
        return;
    const auto& knob = event.getSource();
    switch (event.getType()) {
    case mouse::TAVIK_MOUSE_DRAGGED:
        if (knob)
            knob->putClientProperty<bool>(kEditKey, true);
        break;
    case mouse::TAVIK_MOUSE_RELEASED: {
        const auto node = knob ? knob->getParent() : nullptr;
        if (!node)
            break;
        // The event speaks in the knob's coordinates; the corona is the node's.
        const Point2D inNode = event.getLocation() + knob->getLocation();
        // With the knob at (15, 15), a release at (-20, 5) is (-5, 20) in the node. A release
        // still inside the corona leaves both the corona and the edit mark as they are.
        if (isInCorona(*node, inNode))
            break;
        hideCorona();
        knob->putClientProperty<bool>(kEditKey, false);
        break;
    }
    default:
        break;
    }
}

void KelParameterUIBase::onKnobChanged()
{
    const auto parameter = m_parameter.lock();
    if (!parameter)
        return;
    // The bounds are in the parent's coordinates, so the parent repaints that area, corona
    // included.
    if (auto parent = parameter->getParent())
        parent->redraw(parameter->getBounds());
}

}  // namespace kel::gui::components::ui
