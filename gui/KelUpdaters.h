#pragma once
// The slots through which values changed on other threads reach circuit components. Each prepared
// knob and each prepared switch node owns one slot, made and filed in its updater on the window
// thread; a producer (a host parameter changed on the audio thread, a "switch state" sent from the
// hand-over thread) only stores into the slot's atomics and wakes its updater, never locking or
// allocating, and the updater's next tick on the window thread applies the newest value once. A tick
// with nothing posted and no display text changed anywhere touches no slot; a slot whose component
// is gone leaves its updater at the next pass.

#include <atomic>
#include <climits>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>

#include <boost/signals2/connection.hpp>

#include "vardun/tavik/components/windows/TimedUpdater.h"

namespace kel::processing {
class IParameter;
}

namespace kel::gui {

namespace components {
class KelParameter;
class KelProcessorNode;
}  // namespace components

/// A knob's slot: the tick brings the knob in line with its parameter's current value, and with its
/// display text when that changed without a value change (a plug-in's text set on another thread
/// after the value it belongs to). A value that moves the pointer's tip by a pixel or more shows at
/// once with its text; the first smaller change after it as well (a new text, a move of less than a
/// pixel); further such changes at most every kTextRunMilliseconds, the newest always shown in the
/// end.
class KnobSlot {
public:
    /// A figure that changes faster than this cannot be read, only seen to flicker.
    static constexpr std::int64_t kTextRunMilliseconds = 200;

    KnobSlot(std::weak_ptr<processing::IParameter> parameter, std::weak_ptr<components::KelParameter> knob)
        : m_parameter(std::move(parameter)), m_knob(std::move(knob))
    {
    }
    /// Any thread; real-time safe. `value` is the one just stored in the parameter: the value the
    /// knob shows marks nothing (a level follower on silence publishes the same figure again and
    /// again, and the knob's tick then has nothing to do).
    void post(float value) noexcept;
    bool isPending() const noexcept { return m_pending.load(std::memory_order_acquire); }
    /// The producer's connection, cut when the slot goes.
    void hold(boost::signals2::connection connection) { m_connection = connection; }
    /// Window thread. Done (true) once knob or parameter is gone.
    bool apply();
    /// Window thread: the knob brought in line with its parameter at once (a change made on the
    /// window thread).
    void showNow();

private:
    /// The window thread's mark that it brings the knob in line, then its look at the parameter.
    float startShowing(const processing::IParameter& parameter);
    void endShowing(const processing::IParameter& parameter, float value);

    std::weak_ptr<processing::IParameter> m_parameter;
    std::weak_ptr<components::KelParameter> m_knob;
    std::atomic<bool> m_pending{false};
    // The parameter's value the knob shows all of; NaN while the window thread brings the knob in
    // line (a value stored meanwhile marks the slot) or when it may not show it.
    std::atomic<float> m_shown{std::numeric_limits<float>::quiet_NaN()};
    std::uint32_t m_shownRevision = 0;  // the display revision the knob last read; window thread
    // The process's display revision when the knob was last found showing its parameter's text;
    // valid once found. Window thread.
    std::uint32_t m_anySeen = 0;
    bool m_anySeenValid = false;
    bool m_owed = false;  // a change came while the knob lay out of view; window thread
    // A run of small changes (a level follower's figure) is shown at most every
    // kTextRunMilliseconds: when the last was shown (kNoRun after a move of a pixel or more), and
    // whether a newer one waits for its turn. Window thread.
    static constexpr std::int64_t kNoRun = INT64_MIN;
    std::int64_t m_lastRunText = kNoRun;
    bool m_textOwed = false;
    boost::signals2::scoped_connection m_connection;
};

/// A switch node's slot: the newest active port of each side.
class SwitchSlot {
public:
    /// The value a "switch state" event carries: (input side, port index).
    using Position = std::pair<bool, std::int32_t>;

    explicit SwitchSlot(std::weak_ptr<components::KelProcessorNode> node) : m_node(std::move(node)) {}
    /// Any thread; real-time safe. Only the newest position of a side counts.
    void post(const Position& position) noexcept;
    /// Window thread. Clears IO flag bit 1 on every port of a changed side and sets it on the newest
    /// index. Done (true) once the node is gone.
    bool apply();
    /// The producer's connection, cut when the slot goes.
    void hold(boost::signals2::connection connection) { m_connection = connection; }

private:
    std::weak_ptr<components::KelProcessorNode> m_node;
    boost::signals2::scoped_connection m_connection;
    std::atomic<std::int32_t> m_index[2] = {0, 0};  // [output side, input side]
    std::atomic<bool> m_pending[2] = {false, false};
};

struct ApplyKnobSlot {
    bool operator()(const std::shared_ptr<KnobSlot>& slot) const { return slot->apply(); }
};
struct ApplySwitchSlot {
    bool operator()(const std::shared_ptr<SwitchSlot>& slot) const { return slot->apply(); }
};

/// A text set on a parameter comes with no event: the knob updater passes whenever any display
/// text of the process moved since its last pass, and whenever a circuit view found anew what it
/// shows (a knob left as it was out of view is brought in line once it is in view).
struct KnobsDue {
    std::uint32_t operator()() const noexcept;
};

/// Knob views: 30 ms ticks. Switch marks: 16 ms ticks, about a frame of a 60 Hz screen (no mark is
/// seen sooner than the next frame). Both pass over their slots only when woken, at their ticks and
/// right before the editor paints: a step that moves a node's mark and turns its knob (a step
/// sequencer's current step) is painted once, whichever updater's tick came first.
using KnobUpdater =
    vardun::tavik::TimedUpdater<std::shared_ptr<KnobSlot>, ApplyKnobSlot, 30,
                                vardun::tavik::UpdaterBeforePaints<vardun::tavik::UpdaterOnWake<KnobsDue>>>;
using SwitchUpdater = vardun::tavik::TimedUpdater<std::shared_ptr<SwitchSlot>, ApplySwitchSlot, 16,
                                                  vardun::tavik::UpdaterBeforePaints<vardun::tavik::UpdaterOnWake<>>>;

inline void KnobSlot::post(float value) noexcept
{
    // The parameter's store, which came before, is ordered before this look: either the window
    // thread's look at the parameter comes after it, or its mark of the value shown is seen here.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (value == m_shown.load(std::memory_order_seq_cst))
        return;
    m_pending.store(true, std::memory_order_release);
    // Filed through instance() when the slot was made, so it exists while producers run.
    vardun::com::SingletonHolder<KnobUpdater>::withExisting([](KnobUpdater& updater) { updater.wake(); });
}

inline void SwitchSlot::post(const Position& position) noexcept
{
    const int side = position.first ? 1 : 0;
    m_index[side].store(position.second, std::memory_order_relaxed);
    m_pending[side].store(true, std::memory_order_release);
    vardun::com::SingletonHolder<SwitchUpdater>::withExisting([](SwitchUpdater& updater) { updater.wake(); });
}

}  // namespace kel::gui
