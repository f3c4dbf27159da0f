/*
 * Holds a lasting queue per parameter in slots and, for one block, a listing of the queues in use.
 * prepare makes slots ahead of time, addPoint and addParameterData enter a slot in the listing
 * through list, and clearPoints undoes the listing after the block. m_queues and m_place run in
 * parallel by slot, m_listed and m_listedSlots by place in the listing.
 */
#include "processing/pluginTypes/vst3/VST3ParameterChanges.h"

#include "processing/pluginTypes/vst3/VST3ParamValueQueue.h"

namespace kel::processing {

namespace vst3 = platform::vst3;

VST3ParameterChanges::~VST3ParameterChanges()
{
    for (auto* queue : m_queues)
        queue->release();
}

void VST3ParameterChanges::reserve(std::size_t count)
{
    m_queues.reserve(count);
    m_place.reserve(count);
    m_listed.reserve(count);
    m_listedSlots.reserve(count);
}

vst3::IParamValueQueue* VST3ParameterChanges::getParameterData(vst3::int32 index)
{
    return listedAt(index);
}

VST3ParamValueQueue* VST3ParameterChanges::listedAt(vst3::int32 index) const noexcept
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_listed.size())
        return nullptr;
    return m_listed[static_cast<std::size_t>(index)];
}

// A linear search by id. The host's addPoint takes a slot and so avoids it on the audio thread.
vst3::int32 VST3ParameterChanges::slotOf(vst3::ParamID id) const noexcept
{
    for (std::size_t i = 0; i < m_queues.size(); ++i)
        if (m_queues[i]->getParameterId() == id)
            return static_cast<vst3::int32>(i);
    return -1;
}

vst3::int32 VST3ParameterChanges::prepare(vst3::ParamID id)
{
    if (const auto slot = slotOf(id); slot >= 0)
        return slot;
    VST3ParamValueQueue* queue = nullptr;
    try {
        queue = new VST3ParamValueQueue(id);
        // The listing must hold every queue without growing on the audio thread.
        m_listed.reserve(m_queues.size() + 1);
        m_listedSlots.reserve(m_queues.size() + 1);
        // m_place grows before m_queues. If the second push_back throws, the handler cuts m_place
        // back to the number of queues and both stay parallel.
        m_place.push_back(-1);
        m_queues.push_back(queue);
    } catch (...) {
        if (queue != nullptr)
            queue->release();
        m_place.resize(m_queues.size());
        return -1;
    }
    return static_cast<vst3::int32>(m_queues.size() - 1);
}

vst3::int32 VST3ParameterChanges::list(vst3::int32 slot) noexcept
{
    auto& place = m_place[static_cast<std::size_t>(slot)];
    // A slot already listed keeps its place, so a queue is listed once per block: slots 5, 2, 5
    // get the places 0, 1, 0.
    if (place < 0) {
        place = static_cast<vst3::int32>(m_listed.size());
        m_listed.push_back(m_queues[static_cast<std::size_t>(slot)]);  // reserved by prepare
        m_listedSlots.push_back(slot);
    }
    return place;
}

void VST3ParameterChanges::addPoint(vst3::int32 slot, vst3::int32 sampleOffset, vst3::ParamValue value) noexcept
{
    // A slot of -1, which prepare gives when it failed, ends here and the point is ignored.
    if (slot < 0 || static_cast<std::size_t>(slot) >= m_queues.size())
        return;
    list(slot);
    vst3::int32 ignored = 0;
    m_queues[static_cast<std::size_t>(slot)]->addPoint(sampleOffset, value, ignored);
}

vst3::IParamValueQueue* VST3ParameterChanges::addParameterData(const vst3::ParamID& id, vst3::int32& index)
{
    // A plug-in's call: no exception may reach it.
    vst3::int32 slot = slotOf(id);
    if (slot < 0)
        slot = prepare(id);
    if (slot < 0) {
        index = -1;
        return nullptr;
    }
    index = list(slot);
    return m_queues[static_cast<std::size_t>(slot)];
}

void VST3ParameterChanges::clearPoints() noexcept
{
    for (auto* queue : m_listed)
        queue->clear();
    // Resets only the slots that were listed, so the cost follows the number of changed
    // parameters, not of all. It must run before m_listedSlots is emptied.
    for (const auto slot : m_listedSlots)
        m_place[static_cast<std::size_t>(slot)] = -1;
    m_listed.clear();
    m_listedSlots.clear();
}

}  // namespace kel::processing
