#pragma once
// The changes of one parameter within one block, handed to (or filled by) a VST 3 plug-in's process
// call. It holds at most one point: the first sample offset given in a block, with the last value
// given for that offset. Its storage is fixed, so filling and clearing it never allocates.
//
// Threads: filled and read on the audio thread; the reference count is atomic.

#include "platform/vst3/CountedObject.h"
#include "platform/vst3/IAudioProcessor.h"

namespace kel::processing {

class VST3ParamValueQueue final : public platform::vst3::CountedObject<platform::vst3::IParamValueQueue> {
public:
    /// A queue for `id` without points, with one reference for its creator.
    explicit VST3ParamValueQueue(platform::vst3::ParamID id) noexcept : m_id(id) {}

    platform::vst3::ParamID getParameterId() override { return m_id; }
    platform::vst3::int32 getPointCount() override { return m_hasPoint ? 1 : 0; }
    platform::vst3::tresult getPoint(platform::vst3::int32 index, platform::vst3::int32& sampleOffset,
                                     platform::vst3::ParamValue& value) override;
    /// Stores the first point of a block; a later point replaces its value only at the same offset.
    /// Always kResultOk with index 0.
    platform::vst3::tresult addPoint(platform::vst3::int32 sampleOffset, platform::vst3::ParamValue value,
                                     platform::vst3::int32& index) override;

    void clear() noexcept { m_hasPoint = false; }

private:
    ~VST3ParamValueQueue() override = default;

    platform::vst3::ParamID m_id;
    bool m_hasPoint = false;
    platform::vst3::int32 m_offset = 0;
    platform::vst3::ParamValue m_value = 0.0;
};

}  // namespace kel::processing
