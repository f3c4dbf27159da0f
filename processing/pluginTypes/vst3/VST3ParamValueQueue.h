#pragma once
// The changes of one parameter within one block, handed to (or filled by) a VST 3 plug-in's process
// call: points in the order of their sample offsets, each offset once (a later value for an offset
// replaces the earlier one). A controller moved several times in a block (a pitch wheel swept and let
// go) keeps each of its moves, so the value at the end of the block is the last one given. The
// storage is fixed: when it is full, a point after the last one takes the last one's place and an
// earlier one is dropped, so the block still ends on the newest value. Filling and clearing it never
// allocates.
//
// Threads: filled and read on the audio thread; the reference count is atomic.

#include <array>

#include "platform/vst3/CountedObject.h"
#include "platform/vst3/IAudioProcessor.h"

namespace kel::processing {

class VST3ParamValueQueue final : public platform::vst3::CountedObject<platform::vst3::IParamValueQueue> {
public:
    static constexpr int kMaxPoints = 16;

    /// A queue for `id` without points, with one reference for its creator.
    explicit VST3ParamValueQueue(platform::vst3::ParamID id) noexcept : m_id(id) {}

    platform::vst3::ParamID getParameterId() override { return m_id; }
    platform::vst3::int32 getPointCount() override { return m_count; }
    platform::vst3::tresult getPoint(platform::vst3::int32 index, platform::vst3::int32& sampleOffset,
                                     platform::vst3::ParamValue& value) override;
    /// Puts the point in its place by offset (kResultOk, `index` its place); kResultFalse and index -1
    /// for a point dropped from a full queue.
    platform::vst3::tresult addPoint(platform::vst3::int32 sampleOffset, platform::vst3::ParamValue value,
                                     platform::vst3::int32& index) override;

    void clear() noexcept { m_count = 0; }

private:
    struct Point {
        platform::vst3::int32 offset = 0;
        platform::vst3::ParamValue value = 0.0;
    };

    ~VST3ParamValueQueue() override = default;

    platform::vst3::ParamID m_id;
    platform::vst3::int32 m_count = 0;
    std::array<Point, kMaxPoints> m_points{};
};

}  // namespace kel::processing
