#pragma once
// The ready-made animation: value type T, tween and updater policies over T, and a timer, which the
// animation derives from through AddListenerForTimer. Owners make one with create, then set the tween
// kind and the updater's target, and start it; see GenericAnimator for the behaviour.

#include <memory>

#include "vardun/tavik/components/animation/AddListenerForTimer.h"
#include "vardun/tavik/components/animation/GenericAnimator.h"

namespace vardun::tavik::components {

template <class T, template <class> class Tween, template <class> class Updater, class Timer>
class Animation : public GenericAnimator<T, animationHelper::AddListenerForTimer<Timer>, Tween, Updater> {
public:
    /// An idle animation from `startValue` to `endValue` over `duration` ms, ticking every
    /// `refreshRate` ms once started.
    static std::shared_ptr<Animation> create(T startValue, T endValue, int duration, int refreshRate)
    {
        auto animation = Animation::template createAs<Animation>(refreshRate);
        animation->setStartValue(startValue);
        animation->setEndValue(endValue);
        animation->setChange(endValue - startValue);
        animation->setDuration(duration);
        return animation;
    }
};

}  // namespace vardun::tavik::components
