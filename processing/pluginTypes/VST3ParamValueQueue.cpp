/*
 * Keeps its single point in plain fields, with m_hasPoint alone deciding whether the offset and
 * value count.
 */
#include "processing/pluginTypes/VST3ParamValueQueue.h"

namespace kel::processing {

namespace vst3 = platform::vst3;

vst3::tresult VST3ParamValueQueue::getPoint(vst3::int32 index, vst3::int32& sampleOffset, vst3::ParamValue& value)
{
    if (index < 0 || index >= getPointCount())
        return vst3::kResultFalse;
    sampleOffset = m_offset;
    value = m_value;
    return vst3::kResultOk;
}

vst3::tresult VST3ParamValueQueue::addPoint(vst3::int32 sampleOffset, vst3::ParamValue value, vst3::int32& index)
{
    index = 0;
    // Points (0, 0.2), (32, 0.5), (0, 0.9) leave offset 0 with 0.9; the one at 32 is dropped.
    if (!m_hasPoint) {
        m_hasPoint = true;
        m_offset = sampleOffset;
        m_value = value;
    } else if (sampleOffset == m_offset) {
        m_value = value;
    }
    return vst3::kResultOk;
}

}  // namespace kel::processing
