/*
 * Maps a knob's value to an angle and back: the value places a round handle on a circle, and mouse
 * input moves the value. Installation comes first, as it stores the knob, its radius and the scale
 * between value and angle. A press records the state that the following drags work from, so drags
 * rely on a press before them. Input handlers just set the model's value; its change event then
 * brings the redraw.
 */
#include "vardun/tavik/components/basicLookAndFeel/BasicKnobUI.h"

#include <cmath>
#include <numbers>
#include <string>

#include "vardun/tavik/components/models/DefaultBoundedRangeModel.h"
#include "vardun/tavik/components/ui/CachedUIProperty.h"
#include "vardun/tavik/components/ui/UIManager.h"

namespace vardun::tavik::components::ui::basic {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Read on every press or wheel step, shared by all knobs.
CachedUIProperty<Coordinate> s_range("Knob.range");
// Any text other than "linear" selects the circular mode; a missing property means linear.
CachedUIProperty<std::string> s_mode("Knob.mode");
CachedUIProperty<Coordinate> s_wheelIncrement("Knob.wheelIncrement");

}  // namespace

// The hit area is a circle 2 inside the knob's edge, so the corners of the component do not react:
// at a width of 25 the radius is 10.5.
template <class Model>
bool BasicKnobUI<Model>::contains(const AComponent&, const Point2D& point) const
{
    const double dx = point.x - m_radius;
    const double dy = point.y - m_radius;
    return dx * dx + dy * dy <= (m_radius - 2) * (m_radius - 2);
}

template <class Model>
Dimension BasicKnobUI<Model>::getPreferredSize(const AComponent&) const
{
    return Dimension(25, 25);
}

template <class Model>
void BasicKnobUI<Model>::installUI(AComponent& component)
{
    // Stored before the listeners are connected, because the handlers reach the knob through it.
    m_knob = std::dynamic_pointer_cast<KnobType>(component.getPtr());
    installDefaults(component);
    installListeners(component);
}

template <class Model>
void BasicKnobUI<Model>::installDefaults(AComponent& component)
{
    Dimension size(25, 25);
    UIManager::instance().getProperty("Knob.size", size);
    component.setSize(size);
    // Follows setSize, since the radius is half of the width just applied.
    m_radius = component.getWidth() / 2;
    m_startAngle = kStartAngle;
    m_sweepAngle = kSweepAngle;
    double minimum = 0;
    double maximum = 0;
    if (const auto* knob = dynamic_cast<const KnobType*>(&component)) {
        minimum = knob->getMinimum();
        maximum = knob->getMaximum();
    }
    // Scale and offset form the line value = angle * scale + offset. For a range of 0 to 100, a
    // start of 4 and a sweep of -2 the scale is -50 and the offset 200, so the value 50 lies at
    // (50 - 200) / -50 = 3, halfway between 4 and 2.
    m_valuePerRadian = (maximum - minimum) / m_sweepAngle;
    m_valueOffset = minimum - m_startAngle * m_valuePerRadian;
    // Half the dead angle on each side of the bottom.
    m_gap = (kTwoPi - std::abs(m_sweepAngle)) * 0.5;
    auto& manager = UIManager::instance();
    manager.getProperty("Knob.strokeColor", m_strokeColor);
    manager.getProperty("Knob.fillColor", m_fillColor);
    manager.getProperty("Knob.colorHandler", m_handleColor);
}

template <class Model>
void BasicKnobUI<Model>::installListeners(AComponent& component)
{
    // Both listeners capture this, so they are tracked through the delegate and end with it.
    const std::weak_ptr<BasicKnobUI> self = m_self;
    component.AComponent::MouseSender::addTrackedEventListener(
        [this](void*, const events::MouseEvent& event) { onMouseEvent(event); }, self);
    if (auto* knob = dynamic_cast<KnobType*>(&component))
        knob->Model::ChangeSender::addTrackedEventListener(
            [this](void*, const typename Model::ChangeEvent&) { onModelChanged(); }, self);
    component.setMouseWheelEventsEnabled(true);
}

template <class Model>
void BasicKnobUI<Model>::onModelChanged()
{
    const auto knob = lockKnob();
    if (!knob)
        return;
    // A knob paints no background: redrawing it alone would leave the old handle on screen, so
    // its area is redrawn from the parent, which paints what lies beneath.
    if (const auto parent = knob->getParent())
        parent->redraw(knob->getBounds());
    else
        knob->redraw();
}

// Solves the installed line for the angle and goes 6 less than the radius out from the centre. The
// sine is subtracted because y grows downwards on screen. With a radius of 12.5, the angle 0 gives
// (19.5, 13).
template <class Model>
Point2D BasicKnobUI<Model>::handlePosition(double value) const
{
    float angle = static_cast<float>((value - m_valueOffset) / m_valuePerRadian);
    // An empty range (0 / 0) puts the handle at the start.
    if (!std::isfinite(angle))
        angle = static_cast<float>(m_startAngle);
    const float cosine = static_cast<float>(std::cos(angle));
    const float sine = static_cast<float>(std::sin(angle));
    return Point2D(m_radius + cosine * (m_radius - 6) + 0.5, m_radius - sine * (m_radius - 6) + 0.5);
}

template <class Model>
double BasicKnobUI<Model>::valueForPoint(const Point2D& point) const
{
    const auto knob = lockKnob();
    if (!knob)
        return 0;
    const double minimum = knob->getMinimum();
    const double maximum = knob->getMaximum();
    // The pointer's angle in the drawing's sense: counter-clockwise from the positive x axis, y up.
    double angle = std::atan2(m_radius - point.y, point.x - m_radius);
    const double travel = std::abs(m_sweepAngle);
    // How far along the handle's path (from the start, in the sweep's direction) the pointer is.
    double along = m_sweepAngle < 0 ? m_startAngle - angle : angle - m_startAngle;
    // fmod keeps the sign of its first operand, so a negative rest is lifted by one turn.
    along = std::fmod(along, kTwoPi);
    if (along < 0)
        along += kTwoPi;
    if (along > travel)  // the dead zone: its first half belongs to the end, the second to the start
        return along < travel + m_gap ? maximum : minimum;
    // Reached with no travel when along is 0 too; the division below would then be 0 / 0.
    if (travel == 0)
        return minimum;
    return minimum + along / travel * (maximum - minimum);
}

template <class Model>
void BasicKnobUI<Model>::draw(const ContextPtr& context, AComponent& component)
{
    const auto* knob = dynamic_cast<const KnobType*>(&component);
    if (!knob || !context)
        return;
    const double width = component.getWidth();
    const Point2D centre(width / 2, component.getHeight() / 2);
    context->setFillColor(m_fillColor);
    context->arc(centre, width / 3, 0, kTwoPi);
    context->fill();
    context->setStrokeColor(m_strokeColor);
    context->arc(centre, width / 3, 0, kTwoPi);
    context->stroke();
    // The handle is painted last, so it lies over the disc and its outline.
    context->setFillColor(m_handleColor);
    context->arc(handlePosition(knob->getValue()), 5, 0, kTwoPi);
    context->fill();
}

template <class Model>
void BasicKnobUI<Model>::onMouseEvent(const events::MouseEvent& event)
{
    switch (event.getType()) {
    case events::TAVIK_MOUSE_DRAGGED:
        onDragged(event);
        break;
    case events::TAVIK_MOUSE_PRESSED:
        onPressed(event);
        break;
    case events::TAVIK_MOUSE_WHEEL:
        onWheel(event);
        break;
    default:
        break;
    }
}

template <class Model>
void BasicKnobUI<Model>::onPressed(const events::MouseEvent& event)
{
    const auto knob = lockKnob();
    if (!knob || event.getButtons() != 1)
        return;
    m_pressPoint = event.getLocation();
    // In circular mode this placeholder lets a first drag at the press point count as movement.
    // Linear mode stores the press point instead, so such a drag leaves the value as it is.
    m_lastPoint = Point2D(-1, -1);
    m_startValue = knob->getValue();
    m_range = s_range.get(kDefaultRange);
    // A range that is no length would make every pixel infinitely many units.
    if (!std::isfinite(m_range) || m_range <= 0)
        m_range = kDefaultRange;
    // The range is the drag length in pixels for the whole span: 0 to 100 over 200 pixels gives
    // 0.5 per pixel.
    m_unitsPerPixel = (knob->getMaximum() - knob->getMinimum()) / m_range;
    m_linear = s_mode.get("linear") == "linear";
    if (m_linear)
        m_lastPoint = m_pressPoint;
    else
        m_lastCircularValue = valueForPoint(m_pressPoint);
}

template <class Model>
void BasicKnobUI<Model>::onDragged(const events::MouseEvent& event)
{
    const auto knob = lockKnob();
    if (!knob || event.getButtons() != 1)
        return;
    const double half = (knob->getMaximum() - knob->getMinimum()) * 0.5;
    double newValue = knob->getValue();
    const Point2D point = event.getLocation();
    if (point != m_lastPoint) {
        m_lastPoint = point;
        if (m_linear) {
            // Right and up both raise the value, measured from the press. At 0.5 per pixel, a drag
            // from (10, 10) to (14, 7) adds (4 + 3) * 0.5 = 3.5 to the start value.
            newValue = m_startValue + ((point.x - m_pressPoint.x) - (point.y - m_pressPoint.y)) * m_unitsPerPixel;
        } else {
            const double value = valueForPoint(point);
            // A jump of more than half the span means the pointer has crossed the gap. On 0 to
            // 100, going from 95 to 5 pins the value at 100. The last circular value stays 95, so
            // the pin holds until the pointer is back at 45 or more.
            if (m_lastCircularValue - value > half) {
                newValue = knob->getMaximum();
            } else if (value - m_lastCircularValue > half) {
                newValue = knob->getMinimum();
            } else {
                newValue = value;
                m_lastCircularValue = value;
            }
        }
    }
    knob->setValue(newValue);
}

template <class Model>
void BasicKnobUI<Model>::onWheel(const events::MouseEvent& event)
{
    const auto knob = lockKnob();
    if (!knob)
        return;
    // The step is in units of the value, not a share of the range, and just the sign of the
    // rotation is used: positive lowers the value.
    double increment = s_wheelIncrement.get(0.1);
    if (event.getWheelRotation() > 0)
        increment = -increment;
    knob->setValue(knob->getValue() + increment);
}

template class BasicKnobUI<DefaultBoundedRangeModel>;

}  // namespace vardun::tavik::components::ui::basic
