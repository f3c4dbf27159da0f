#include "processing/pluginTypes/VST3ParamValueQueue.h"

namespace kel::processing {

namespace vst3 = platform::vst3;

vst3::tresult VST3ParamValueQueue::queryInterface(const vst3::TUID iid, void** object)
{
    if (object == nullptr)
        return vst3::kInvalidArgument;
    if (vst3::FUnknown::iid.matches(iid) || vst3::IParamValueQueue::iid.matches(iid)) {
        addRef();
        *object = static_cast<vst3::IParamValueQueue*>(this);
        return vst3::kResultOk;
    }
    *object = nullptr;
    return vst3::kNoInterface;
}

vst3::uint32 VST3ParamValueQueue::addRef()
{
    return m_references.fetch_add(1, std::memory_order_relaxed) + 1;
}

vst3::uint32 VST3ParamValueQueue::release()
{
    const auto left = m_references.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete this;
    return left;
}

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
