/*
 * Keeps queues in a vector whose position is the index a plug-in uses. Queues are appended, never
 * removed or reordered, so an index or pointer handed out stays good while the list lives.
 */
#include "processing/pluginTypes/VST3ParameterChanges.h"

#include "processing/pluginTypes/VST3ParamValueQueue.h"

namespace kel::processing {

namespace vst3 = platform::vst3;

VST3ParameterChanges::~VST3ParameterChanges()
{
    for (auto* queue : m_queues)
        queue->release();
}

vst3::IParamValueQueue* VST3ParameterChanges::getParameterData(vst3::int32 index)
{
    return queueAt(index);
}

VST3ParamValueQueue* VST3ParameterChanges::queueAt(vst3::int32 index) const noexcept
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_queues.size())
        return nullptr;
    return m_queues[static_cast<std::size_t>(index)];
}

vst3::IParamValueQueue* VST3ParameterChanges::addParameterData(const vst3::ParamID& id, vst3::int32& index)
{
    // A linear search keeps ids unique: asking again for a known id answers its existing queue and
    // index.
    for (std::size_t i = 0; i < m_queues.size(); ++i) {
        if (m_queues[i]->getParameterId() == id) {
            index = static_cast<vst3::int32>(i);
            return m_queues[i];
        }
    }
    // Declared outside the try so that the handler can release a queue that was built but could
    // not be appended.
    VST3ParamValueQueue* queue = nullptr;
    try {
        queue = new VST3ParamValueQueue(id);
        m_queues.push_back(queue);
    } catch (...) {
        if (queue != nullptr)
            queue->release();
        // A plug-in's call: no exception may reach it.
        index = -1;
        return nullptr;
    }
    index = static_cast<vst3::int32>(m_queues.size() - 1);
    return m_queues.back();
}

void VST3ParameterChanges::clearPoints() noexcept
{
    for (auto* queue : m_queues)
        queue->clear();
}

}  // namespace kel::processing
