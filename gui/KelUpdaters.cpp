#include "gui/KelUpdaters.h"

#include <cmath>
#include <limits>
#include <string>

#include "gui/components/circuit/KelIO.h"
#include "gui/components/circuit/KelParameter.h"
#include "gui/components/circuit/KelProcessorNode.h"
#include "gui/components/circuit/view/BgPane.h"
#include "processing/model/IParameter.h"
#include "processing/parameter/AnyDisplayRevision.h"
#include "vardun/tavik/components/windows/RedrawManager.h"

namespace kel::gui {

namespace {
constexpr unsigned kActiveBit = 1;  // IO flag value 2: the port a switch routes through

/// A change of the value by less than this share of the knob's range moves its pointer by less
/// than a quarter of a pixel: with the same text, the knob shows nothing new.
constexpr double kUnseenShare = 1.0 / 256.0;
/// Up to this share of the range the pointer's tip (9 pixels out, over 270 degrees) moves by less
/// than a pixel: a run of such moves is a flicker of its edge, shown at the pace of texts.
constexpr double kSmallShare = 1.0 / 64.0;

/// How far the knob's pointer would move for the parameter's value, as a share of its range
/// (infinite for a knob without a range).
double shareMoved(const processing::IParameter& parameter, const components::KelParameter& knob)
{
    const auto& range = knob.getRangeModel();
    if (!range)
        return HUGE_VAL;
    const double span = std::abs(range->getMaximum() - range->getMinimum());
    const double moved = std::abs(static_cast<double>(parameter.getValue()) - range->getValue());
    if (moved == 0.0)
        return 0.0;
    return span > 0.0 ? moved / span : HUGE_VAL;
}
}  // namespace

bool KnobSlot::apply()
{
    // A pass woken by another knob's value, with no text set anywhere since this slot last saw its
    // parameter's text shown: nothing here can have changed, and neither is locked.
    const std::uint32_t anyRevision = ::processing::parameter::anyDisplayRevision();
    if (m_anySeenValid && anyRevision == m_anySeen && !m_textOwed && !m_owed &&
        !m_pending.load(std::memory_order_acquire))
        return m_parameter.expired() || m_knob.expired();
    auto parameter = m_parameter.lock();
    if (!parameter || m_knob.expired())
        return true;
    // The revision before the text is read: a text set meanwhile is read again at the next tick.
    // The process's revision was read before it, so such a text also moves that one past what is
    // kept of it below.
    const std::uint32_t revision = parameter->getDisplayRevision();
    const bool textMoved = revision != m_shownRevision;
    // Most knobs of a large circuit have nothing new at a pass (the updater passes whenever any
    // text anywhere moved): they are done without a look at where they lie.
    if (!textMoved && !m_textOwed && !m_owed && !m_pending.load(std::memory_order_acquire)) {
        m_anySeen = anyRevision;
        m_anySeenValid = true;
        return false;
    }
    auto knob = m_knob.lock();
    if (!knob)
        return true;
    // Out of view nothing shows the knob: what marked the slot is owed to it until it is in view
    // again (the view's next paint after a scroll or a move raises the revision the updater passes
    // at). The value is taken as seen, so that a producer posting it again and again (a level
    // follower on silence) does not wake the updater at each post.
    if (components::BgPane::liesOutOfItsPanesView(*knob)) {
        if (m_pending.exchange(false, std::memory_order_acq_rel)) {
            m_owed = true;
            endShowing(*parameter, startShowing(*parameter));
        }
        // A text that moved meanwhile still differs from m_shownRevision then, and keeps the slot on
        // the full look.
        m_anySeenValid = m_shownRevision == revision;
        m_anySeen = anyRevision;
        return false;
    }
    if (m_pending.exchange(false, std::memory_order_acq_rel) || textMoved || m_textOwed || m_owed) {
        m_owed = false;
        m_shownRevision = revision;
        const float value = startShowing(*parameter);
        // A value that keeps moving by amounts no one can see (a level follower on a steady
        // signal) leaves the knob's pointer as it is: only a new text is shown, in the flag below
        // it. While such changes, or moves of less than a pixel, keep coming, they are shown at a
        // pace they can be read at, the newest at the end of each wait.
        const double moved = shareMoved(*parameter, *knob);
        if (moved > kSmallShare) {
            components::updateParameterView({m_parameter, m_knob});
            m_lastRunText = kNoRun;
            m_textOwed = false;
        } else {
            const std::string display = parameter->getDisplay();
            m_textOwed = false;
            if (moved > kUnseenShare || knob->getLowerFlagText() != display) {
                const std::int64_t now = vardun::tavik::components::RedrawManager::clockMilliseconds();
                if (m_lastRunText != kNoRun && now - m_lastRunText < kTextRunMilliseconds) {
                    m_textOwed = true;
                    KnobUpdater::instance().wake();  // its turn is judged at the next ticks
                } else {
                    if (moved > kUnseenShare)
                        components::updateParameterView({m_parameter, m_knob});
                    else
                        knob->setLowerFlagText(display);
                    m_lastRunText = now;
                }
            }
        }
        endShowing(*parameter, value);
    }
    // A text left unshown (the knob out of view) keeps the slot on the full look at each pass.
    m_anySeenValid = m_shownRevision == revision;
    m_anySeen = anyRevision;
    return false;
}

void KnobSlot::showNow()
{
    auto parameter = m_parameter.lock();
    if (!parameter) {
        components::updateParameterView({m_parameter, m_knob});
        return;
    }
    const float value = startShowing(*parameter);
    components::updateParameterView({m_parameter, m_knob});
    endShowing(*parameter, value);
}

float KnobSlot::startShowing(const processing::IParameter& parameter)
{
    m_shown.store(std::numeric_limits<float>::quiet_NaN(), std::memory_order_seq_cst);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    return parameter.getValue();
}

void KnobSlot::endShowing(const processing::IParameter& parameter, float value)
{
    // A value stored while the knob was brought in line marked the slot; the knob shows the value
    // read first only if none came.
    if (parameter.getValue() == value)
        m_shown.store(value, std::memory_order_seq_cst);
}

std::uint32_t KnobsDue::operator()() const noexcept
{
    // Two counters that only rise: their sum moves whenever either does.
    return ::processing::parameter::anyDisplayRevision() + components::BgPane::viewRevision();
}

bool SwitchSlot::apply()
{
    // A pass woken by another node's step: this one is done without locking its node.
    if (!m_pending[0].load(std::memory_order_acquire) && !m_pending[1].load(std::memory_order_acquire))
        return m_node.expired();
    auto node = m_node.lock();
    if (!node)
        return true;
    for (int side = 0; side < 2; ++side) {
        if (!m_pending[side].exchange(false, std::memory_order_acq_rel))
            continue;
        const auto index = m_index[side].load(std::memory_order_relaxed);
        const auto& ports = side == 1 ? node->getInputPorts() : node->getOutputPorts();
        // Only the ports whose mark changes are drawn again (each in its own area). A port out of
        // view takes its flag quietly: nothing shows it, and its delegate draws the flag it has once
        // it is in view again (a step sequencer far off in a large circuit costs no event a step).
        for (std::size_t i = 0; i < ports.size(); ++i) {
            const bool active = static_cast<std::int32_t>(i) == index;
            if (!ports[i] || ports[i]->testFlag(kActiveBit) == active)
                continue;
            if (components::BgPane::liesOutOfItsPanesView(*ports[i]))
                ports[i]->storeFlag(kActiveBit, active);
            else
                ports[i]->setFlag(kActiveBit, active);
        }
    }
    return false;
}

}  // namespace kel::gui
