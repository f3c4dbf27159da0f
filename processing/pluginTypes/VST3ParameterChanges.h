#pragma once
// The parameter changes of one block as a VST 3 plug-in's process call sees them: one queue per
// parameter. Queues are made once and kept while the list lives, so a list prepared with every
// parameter's queue (reserve, addParameterData) allocates nothing from block to block; clearPoints
// empties the queues after a block.
//
// Threads: filled, read and cleared on the audio thread once prepared; the reference count is atomic.

#include <vector>

#include "platform/vst3/CountedObject.h"
#include "platform/vst3/IAudioProcessor.h"

namespace kel::processing {

class VST3ParamValueQueue;

class VST3ParameterChanges final : public platform::vst3::CountedObject<platform::vst3::IParameterChanges> {
public:
    /// An empty list with one reference for its creator.
    VST3ParameterChanges() = default;

    platform::vst3::int32 getParameterCount() override { return static_cast<platform::vst3::int32>(m_queues.size()); }
    /// None for an index outside the list.
    platform::vst3::IParamValueQueue* getParameterData(platform::vst3::int32 index) override;
    /// The queue of `id`, appended (without points) when the list has none yet.
    platform::vst3::IParamValueQueue* addParameterData(const platform::vst3::ParamID& id,
                                                       platform::vst3::int32& index) override;

    /// Room for `count` queues, so that adding up to that many does not allocate.
    void reserve(std::size_t count) { m_queues.reserve(count); }
    /// Removes every point of every queue; the queues stay.
    void clearPoints() noexcept;
    /// The queue at `index` as this list's own type; null outside the list.
    VST3ParamValueQueue* queueAt(platform::vst3::int32 index) const noexcept;

private:
    ~VST3ParameterChanges() override;

    std::vector<VST3ParamValueQueue*> m_queues;  // one reference each
};

}  // namespace kel::processing
