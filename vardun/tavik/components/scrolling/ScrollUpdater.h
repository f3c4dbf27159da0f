#pragma once
// Updaters of animations over components. BasicUpdater holds the component an animation moves;
// ScrollUpdater moves a viewport's view horizontally: every value becomes the view position's x (y
// kept), and the end value is applied the same way when the animation stops. Without a component
// (or with a component that is not a viewport) they do nothing. Window thread (the toolkit timer).

#include <memory>

#include "vardun/tavik/components/scrolling/Viewport.h"

namespace vardun::tavik::components {

template <class T>
class BasicUpdater {
public:
    void setComponent(const AComponent::Ptr& component) { m_component = component; }
    const AComponent::Ptr& getComponent() const { return m_component; }

    void update(T) {}
    void finish(T) {}

protected:
    ~BasicUpdater() = default;

private:
    AComponent::Ptr m_component;
};

template <class T>
class ScrollUpdater : public BasicUpdater<T> {
public:
    void update(T value)
    {
        const auto viewport = std::dynamic_pointer_cast<Viewport>(this->getComponent());
        if (!viewport)
            return;
        Point2D position = viewport->getViewPosition();
        position.x = static_cast<double>(value);
        viewport->setViewPosition(position);
    }
    void finish(T endValue) { update(endValue); }

protected:
    ~ScrollUpdater() = default;
};

}  // namespace vardun::tavik::components
