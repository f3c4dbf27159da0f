/*
 * Keeps one parameter's points sorted by sample offset in a fixed array. getPoint reads them by
 * index; addPoint overwrites a point of equal offset, inserts a new one, or decides in a full
 * array which point is given up.
 */
#include "processing/pluginTypes/vst3/VST3ParamValueQueue.h"

namespace kel::processing {

namespace vst3 = platform::vst3;

vst3::tresult VST3ParamValueQueue::getPoint(vst3::int32 index, vst3::int32& sampleOffset, vst3::ParamValue& value)
{
    if (index < 0 || index >= m_count)
        return vst3::kResultFalse;
    sampleOffset = m_points[static_cast<std::size_t>(index)].offset;
    value = m_points[static_cast<std::size_t>(index)].value;
    return vst3::kResultOk;
}

vst3::tresult VST3ParamValueQueue::addPoint(vst3::int32 sampleOffset, vst3::ParamValue value, vst3::int32& index)
{
    // The place of the first point not before the offset.
    vst3::int32 place = m_count;
    // Searches from the end, which is short when points arrive in order. With offsets 0, 10 and 20
    // and a new 10, place goes from 3 to 1, where the equal offset is found.
    while (place > 0 && m_points[static_cast<std::size_t>(place - 1)].offset >= sampleOffset)
        --place;
    if (place < m_count && m_points[static_cast<std::size_t>(place)].offset == sampleOffset) {
        m_points[static_cast<std::size_t>(place)].value = value;
        index = place;
        return vst3::kResultOk;
    }
    if (m_count == kMaxPoints) {
        if (place < m_count) {
            index = -1;
            return vst3::kResultFalse;
        }
        place = m_count - 1;  // the newest point replaces the last one
        m_points[static_cast<std::size_t>(place)] = Point{sampleOffset, value};
        index = place;
        return vst3::kResultOk;
    }
    // Shifts from the back, so that no point is overwritten before it was copied.
    for (vst3::int32 i = m_count; i > place; --i)
        m_points[static_cast<std::size_t>(i)] = m_points[static_cast<std::size_t>(i - 1)];
    m_points[static_cast<std::size_t>(place)] = Point{sampleOffset, value};
    ++m_count;
    index = place;
    return vst3::kResultOk;
}

}  // namespace kel::processing
