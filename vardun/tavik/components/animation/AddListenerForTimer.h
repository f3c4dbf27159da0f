#pragma once
// Lets an animation listen to its own timer's tick for as long as the animation lives: the listener
// connection is held here and ended first when the animation is destroyed, before the timer parts
// go, so a tick can never reach a half-destroyed animation.

#include <boost/signals2/connection.hpp>

namespace vardun::tavik::components::animationHelper {

template <class Timer>
class AddListenerForTimer : public Timer {
public:
    ~AddListenerForTimer() override { m_tickListener.disconnect(); }

protected:
    /// Connects `listener` to this timer's tick event; once only, on the animation's first start.
    template <class Listener>
    void addTickListener(Listener listener)
    {
        m_tickListener = this->addEventListener(std::move(listener));
    }

private:
    boost::signals2::scoped_connection m_tickListener;
};

}  // namespace vardun::tavik::components::animationHelper
