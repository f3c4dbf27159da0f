#pragma once
// The basic delegate of knobs: a disc with a handle dot at the angle of the value (the minimum at
// the lower left, the maximum at the lower right, clockwise over three quarters of a turn through
// the top), and the gestures that move the value: a left drag (linear: right or up raises it by
// "Knob.range" pixels for the whole range; circular: the value under the pointer's angle, the dead
// quarter at the bottom giving the nearer end) and the wheel ("Knob.wheelIncrement" per notch).
// Installing it sets the knob's size to "Knob.size"; the angle mapping is fixed at installation.
// The connections end with the delegate (tracked by its weak self pointer) or with the knob.

#include <memory>

#include "vardun/tavik/components/controls/AKnob.h"
#include "vardun/tavik/components/events/MouseEvent.h"
#include "vardun/tavik/components/ui/AComponentUI.h"
#include "vardun/tavik/drawing/ColorRGBA.h"

namespace vardun::tavik::components::ui::basic {

template <class Model>
class BasicKnobUI : public AComponentUI {
public:
    using KnobType = AKnob<Model>;
    static constexpr double kStartAngle = 3.9269908169872414;   // 5 pi / 4
    static constexpr double kSweepAngle = -4.71238898038469;    // -3 pi / 2
    static constexpr double kDefaultRange = 200;

    /// Set by the creator right after construction.
    void setSelf(const std::shared_ptr<BasicKnobUI>& self) { m_self = self; }

    /// Inside the disc less a 2-pixel rim.
    bool contains(const AComponent& component, const Point2D& point) const override;
    Dimension getPreferredSize(const AComponent& component) const override;
    void installUI(AComponent& component) override;
    void draw(const ContextPtr& context, AComponent& component) override;
    /// Redraws the knob's area (through its parent, as the knob paints no background); nothing once
    /// the knob is gone.
    virtual void onModelChanged();

    void installDefaults(AComponent& component);
    void installListeners(AComponent& component);
    /// Where the handle's centre sits for value `value` (its angle: the start angle when the
    /// mapping has an empty range).
    Point2D handlePosition(double value) const;
    /// The value under the pointer at `point` for a circular drag, for the model's current range.
    double valueForPoint(const Point2D& point) const;

    double getRadius() const { return m_radius; }
    double getValuePerRadian() const { return m_valuePerRadian; }

private:
    void onMouseEvent(const events::MouseEvent& event);
    void onPressed(const events::MouseEvent& event);
    void onDragged(const events::MouseEvent& event);
    void onWheel(const events::MouseEvent& event);
    std::shared_ptr<KnobType> lockKnob() const { return m_knob.lock(); }

    std::weak_ptr<BasicKnobUI> m_self;
    std::weak_ptr<KnobType> m_knob;
    Point2D m_pressPoint{0, 0};
    Point2D m_lastPoint{0, 0};
    double m_lastCircularValue = 0;
    bool m_linear = false;
    double m_startValue = 0;
    double m_range = 0;
    double m_unitsPerPixel = 0;
    double m_radius = 0;
    double m_startAngle = 0;
    double m_sweepAngle = 0;
    double m_gap = 0;
    double m_valuePerRadian = 0;
    double m_valueOffset = 0;
    ColorRGBA m_strokeColor{0, 0, 0, 1};
    ColorRGBA m_fillColor{0, 0, 0, 1};
    ColorRGBA m_handleColor{0, 0, 0, 1};
};

}  // namespace vardun::tavik::components::ui::basic
