#include "gui/KelUpdaters.h"

#include "gui/components/circuit/KelIO.h"
#include "gui/components/circuit/KelParameter.h"
#include "gui/components/circuit/KelProcessorNode.h"
#include "processing/model/IParameter.h"

namespace kel::gui {

namespace {
constexpr unsigned kActiveBit = 1;  // IO flag value 2: the port a switch routes through
}

bool KnobSlot::apply()
{
    auto parameter = m_parameter.lock();
    auto knob = m_knob.lock();
    if (!parameter || !knob)
        return true;
    // The revision before the text is read: a text set meanwhile is read again at the next tick.
    const std::uint32_t revision = parameter->getDisplayRevision();
    const bool textMoved = revision != m_shownRevision;
    if (m_pending.exchange(false, std::memory_order_acq_rel) || textMoved) {
        m_shownRevision = revision;
        components::updateParameterView({m_parameter, m_knob});
    }
    return false;
}

void SwitchSlot::post(const Position& position) noexcept
{
    const int side = position.first ? 1 : 0;
    m_index[side].store(position.second, std::memory_order_relaxed);
    m_pending[side].store(true, std::memory_order_release);
}

bool SwitchSlot::apply()
{
    auto node = m_node.lock();
    if (!node)
        return true;
    for (int side = 0; side < 2; ++side) {
        if (!m_pending[side].exchange(false, std::memory_order_acq_rel))
            continue;
        const auto index = m_index[side].load(std::memory_order_relaxed);
        const auto& ports = side == 1 ? node->getInputPorts() : node->getOutputPorts();
        for (std::size_t i = 0; i < ports.size(); ++i)
            if (ports[i])
                ports[i]->setFlag(kActiveBit, static_cast<std::int32_t>(i) == index);
        node->redraw();
    }
    return false;
}

}  // namespace kel::gui
