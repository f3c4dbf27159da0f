#pragma once
// The parameter changes of one block as a VST 3 plug-in's process call sees them: the queues of the
// parameters that changed in this block, each with its points. A list keeps one queue per
// parameter it has met (prepared by the host, or added by the plug-in) for as long as it lives, but
// lists only those that hold points: a plug-in may read the last point of every queue it is given.
// A list prepared with every parameter's queue (reserve, prepare) allocates nothing from block to
// block; clearPoints empties the listed queues and the listing after a block.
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

    /// The number of queues listed in this block.
    platform::vst3::int32 getParameterCount() override { return static_cast<platform::vst3::int32>(m_listed.size()); }
    /// The listed queue at `index`; none outside the listing.
    platform::vst3::IParamValueQueue* getParameterData(platform::vst3::int32 index) override;
    /// The queue of `id`, listed from now on to the end of the block (made when the list has none
    /// yet); `index` is its place in the listing. None (index -1) when no queue can be made.
    platform::vst3::IParamValueQueue* addParameterData(const platform::vst3::ParamID& id,
                                                       platform::vst3::int32& index) override;

    /// Room for `count` queues, so that preparing or adding up to that many does not allocate.
    void reserve(std::size_t count);
    /// Makes the queue of `id` (unlisted) if there is none; its slot for addPoint, -1 when it
    /// cannot be made.
    platform::vst3::int32 prepare(platform::vst3::ParamID id);
    /// Host side: lists the queue in `slot` and adds the point to it. Never allocates.
    void addPoint(platform::vst3::int32 slot, platform::vst3::int32 sampleOffset, platform::vst3::ParamValue value) noexcept;
    /// Removes every point of every listed queue and empties the listing; the queues stay.
    void clearPoints() noexcept;
    /// The listed queue at `index` as this list's own type; null outside the listing.
    VST3ParamValueQueue* listedAt(platform::vst3::int32 index) const noexcept;

private:
    ~VST3ParameterChanges() override;

    platform::vst3::int32 slotOf(platform::vst3::ParamID id) const noexcept;
    platform::vst3::int32 list(platform::vst3::int32 slot) noexcept;

    std::vector<VST3ParamValueQueue*> m_queues;  // one reference each, by slot
    std::vector<platform::vst3::int32> m_place;  // by slot: the place in the listing, or -1
    std::vector<VST3ParamValueQueue*> m_listed;  // this block's queues in listing order
    std::vector<platform::vst3::int32> m_listedSlots;  // their slots
};

}  // namespace kel::processing
