#pragma once
// Delegates that make SVG proxies into controls: an element of class "tavik-button" becomes a push
// button that shows its idle, rollover or pressed part; one of class "tavik-knob" a rotary knob whose
// handle turns with the value. The delegates hold their proxies and models weakly; every listener
// ends with the delegate. Window thread only.

#include <memory>
#include <string>

#include "vardun/com/events/PropertyChanged.h"
#include "vardun/tavik/components/HitStrategy.h"
#include "vardun/tavik/components/events/MouseEvent.h"
#include "vardun/tavik/components/models/DefaultBoundedRangeModel.h"
#include "vardun/tavik/components/models/DefaultButtonModell.h"
#include "vardun/tavik/components/svgComponents/SvgComponentUIBase.h"

namespace vardun::tavik::components::ui {

/// Locks `weak`; empty gives "SvgComponentUIBase:<type> = null" when `throwWhenEmpty`.
template <class T>
std::shared_ptr<T> lock(const std::weak_ptr<T>& weak, bool throwWhenEmpty)
{
    auto strong = weak.lock();
    if (!strong && throwWhenEmpty)
        throw std::runtime_error(std::string("SvgComponentUIBase:") + typeid(T).name() + " = null");
    return strong;
}

template <class Model>
class SvgComponentUI : public SvgComponentUIBase {
public:
    /// Called each time a new model was taken over.
    virtual void onModelChanged() {}
    /// Takes the proxy's model ("SvgComponentUI: wrong model" without one) and follows replacements.
    virtual void installModel(const AComponent::Ptr& component);
    std::shared_ptr<Model> getModel() const { return lock(m_model, true); }
    void onPropertyChanged(const vardun::com::events::PropertyChanged& event);

protected:
    std::weak_ptr<void> tracked() { return shared_from_this(); }

    std::weak_ptr<Model> m_model;
};

class SvgButtonUI : public SvgComponentUI<DefaultButtonModell> {
public:
    void installUI(AComponent& component) override;
    void onModelChanged() override;
    virtual void installListeners(AComponent& component);
    virtual void installMouseListeners();

    SvgComponent::DummyPtr getButton() const { return lock(m_button, true); }
    SvgComponent::DummyPtr getHandle() const { return lock(m_handle, true); }
    SvgComponent::DummyPtr getIdle() const { return lock(m_idle, true); }
    SvgComponent::DummyPtr getRollover() const { return lock(m_rollover, true); }
    SvgComponent::DummyPtr getPressed() const { return lock(m_pressed, true); }
    /// Shows the part of the model's state (pressed over rollover over idle).
    void updateState();
    void onMouseEvent(const events::MouseEvent& event);

private:
    std::weak_ptr<SvgComponent::Dummy> m_button, m_handle, m_idle, m_rollover, m_pressed;
};

class SvgKnobUI : public SvgComponentUI<DefaultBoundedRangeModel> {
public:
    /// Also has the SVG component paint what lies below the handle from a picture.
    void installUI(AComponent& component) override;
    void onModelChanged() override;
    virtual void installListeners(AComponent& component);
    virtual void installMouseListeners();

    SvgComponent::DummyPtr getHandle(bool throwWhenEmpty) const { return lock(m_handle, throwWhenEmpty); }
    /// Turns the handle to "SvgKnob.maxDegree" x value degrees about its (0, 0) and redraws the box
    /// of the handle's old and new place in the SVG component (the whole component at the first
    /// turn, before the handle was measured); the angle shown already asks for nothing. Errors are
    /// dropped.
    void updateRotation(double value);
    void onMouseEvent(const events::MouseEvent& event);

private:
    /// The handle as measured once, unturned: the corners of its box and the map from the handle's
    /// parent space to the component, which turns those corners to any angle.
    struct Turning {
        const IDrawable* element = nullptr;
        std::weak_ptr<IDrawable> alive;
        Dimension size;
        double parent[6] = {1, 0, 0, 1, 0, 0};  // x' = a x + c y + e, y' = b x + d y + f
        double inverse[6] = {1, 0, 0, 1, 0, 0};
        Point2D corners[4];
        double shownAngle = 0;
    };
    /// True when the record describes `element` in a component of `size`.
    bool knows(const IDrawable::Ptr& element, const Dimension& size) const;
    /// Records the handle, unturned (it is left so); false when it cannot be measured.
    bool measure(const SceneGraphPtr& graph, const IDrawable::Ptr& element, const Dimension& size);
    /// The measured corners turned to `angle`, in the component's coordinates.
    void cornersAt(double angle, Point2D (&out)[4]) const;

    Turning m_turning;
    Point2D m_pressPoint{0, 0};
    Point2D m_lastPoint{0, 0};
    double m_startValue = 0;
    double m_range = 0;
    double m_valuePerPixel = 0;
    std::weak_ptr<SvgComponent::Dummy> m_handle;
};

/// Inside the circle of radius 0.35 x height centred in the component.
std::shared_ptr<HitStrategy> getKnobHitStrategy();

/// Equip a new proxy: its model (kept when it has one), the delegate, the control's name.
void initButtonDummy(const SvgComponent::DummyPtr& proxy);
void initKnobDummy(const SvgComponent::DummyPtr& proxy);

}  // namespace vardun::tavik::components::ui
