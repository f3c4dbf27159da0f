#pragma once
// Couples two parameters both ways: when the source changes, the target follows through the chain of
// connection operators; when the target changes, the source follows through their inverses (applied
// back to front). With inertia the followed parameter glides to its new value over 0..2000 ms along a
// chosen curve, driven by an animation on the timer worker thread. The two inertia settings are
// ordinary parameters ("Inertia Duration", "Inertia Type") that the circuit shows as knobs.
//
// Feedback: each write of one side fires the other side's handler. The direct path stops it with the
// updating flag; a glide drives one parameter at a time, and requests for the other side are dropped
// while it runs; after the last step the other side compares equal.
//
// Threads: the handlers run on whichever thread set a parameter (window, host automation, audio,
// scripts, the timer worker). The operator chain is swapped as a whole, the flag and the animation's
// state are atomics, and the animation exists from creation on. A glide asked for on the audio
// thread is only noted there (per side, the latest value) and started from the hand-over thread:
// starting the animation posts to the timer worker, which allocates, and takes the animation's
// lock. Every listener reaches the connection only through its self reference and ends with it.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include <boost/signals2/connection.hpp>

#include <boost/serialization/version.hpp>

#include "processing/OwnedWhileReading.h"
#include "processing/base/HandOver.h"
#include "processing/base/KelAsyncDSPTimer.h"
#include "processing/parameter/HasParameter.h"
#include "processing/parameter/Updater.h"
#include "vardun/com/threads/SharedSnapshot.h"
#include "vardun/tavik/components/animation/Animation.h"
#include "vardun/tavik/components/animation/DynamicTween.h"

namespace processing::parameter {

class ConnectionOperator;
class Parameter;

class ParameterConnection : public HasParameter {
    CORVANE_OWNED_FROM_CONSTRUCTION

    using InertiaAnimation = vardun::tavik::components::Animation<
        double, vardun::tavik::components::defaultTweens::DynamicTween, Updater, kel::processing::KelAsyncDSPTimer>;
    using OperatorList = std::vector<std::shared_ptr<ConnectionOperator>>;

    /// Archives only: everything empty until read.
    ParameterConnection() = default;
    ~ParameterConnection() override;

    /// A connection from `source` to `target` with its inertia parameters and listeners.
    static std::shared_ptr<ParameterConnection> create(const std::shared_ptr<Parameter>& source,
                                                       const std::shared_ptr<Parameter>& target);

    /// 0: "Inertia Duration", 1: "Inertia Type", otherwise empty.
    std::shared_ptr<Parameter> getParameter(int index) const override;
    int getNumParameters() const override { return 2; }

    /// Appends an operator; a change of any of its parameters recomputes the target. Editing threads.
    void addOperator(const std::shared_ptr<ConnectionOperator>& op);
    /// Removes the first entry holding `op`. Editing threads.
    void removeOperator(const std::shared_ptr<ConnectionOperator>& op);
    OperatorList getOperators() const { return *m_operators.load(); }

    const std::shared_ptr<Parameter>& getSource() const noexcept { return m_source; }
    const std::shared_ptr<Parameter>& getTarget() const noexcept { return m_target; }
    const std::shared_ptr<Parameter>& getInertiaDuration() const noexcept { return m_inertiaDuration; }
    const std::shared_ptr<Parameter>& getInertiaType() const noexcept { return m_inertiaType; }
    const std::shared_ptr<InertiaAnimation>& getAnimation() const noexcept { return m_animation; }

    // --- Handlers (any thread) ---------------------------------------------------------------
    void onSourceChanged(float v);
    void onTargetChanged(float v);
    void onInertiaDurationChanged(float value);
    void onInertiaTypeChanged(float value);

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    void createInertiaParameters();
    void connectListeners();
    void connectOperatorListeners(const ConnectionOperator& op);
    void listen(Parameter& p, void (ParameterConnection::*handler)(float));
    void resendSource(float);
    void follow(const std::shared_ptr<Parameter>& p, float v);
    void glide(const std::shared_ptr<Parameter>& p, float v);
    void noteGlide(int side, float v) noexcept;
    void startNotedGlides();
    /// The inertia parameters' texts from their values; noted for the hand-over thread on the
    /// audio thread (texts are written under a lock and allocate).
    void showInertiaTexts();
    void ensureAnimation();

    std::weak_ptr<ParameterConnection> m_self;
    std::atomic<bool> m_updating{false};
    std::shared_ptr<InertiaAnimation> m_animation;
    std::shared_ptr<Parameter> m_source;
    std::shared_ptr<Parameter> m_target;
    std::shared_ptr<Parameter> m_inertiaDuration;
    std::shared_ptr<Parameter> m_inertiaType;
    // Untracked slots that lock the self reference themselves: a slot tracked by a std::weak_ptr
    // allocates on every call, and these run on the audio thread. They end with the connection.
    std::vector<boost::signals2::scoped_connection> m_listeners;
    // Replaced as a whole, so a handler on another thread walks a list that no edit changes under it.
    vardun::com::SharedSnapshot<const OperatorList> m_operators{std::make_shared<const OperatorList>()};
    // Glides noted on the audio thread, per side (0 source, 1 target): the value, and the order in
    // which they were asked for (0: none).
    std::array<std::atomic<float>, 2> m_notedValue{};
    std::array<std::atomic<std::uint64_t>, 2> m_notedOrder{};
    std::atomic<std::uint64_t> m_noteCounter{0};
    std::atomic<bool> m_textsStale{false};
    HandOver m_glideStart{[this] { startNotedGlides(); }};  // last: ends first
};

/// Glide time in milliseconds for an inertia duration value: its integer part of value × 2000.
int inertiaMilliseconds(float value) noexcept;

}  // namespace processing::parameter

BOOST_CLASS_VERSION(processing::parameter::ParameterConnection, 1)
