/*
 * Stores attribute values of four kinds in one map keyed by name, for a plug-in to write and read
 * back. The setters wrap their value in the variant and go through store; the getters go through
 * find, which yields a value only when name and kind both match. Failures come back as result
 * codes, because the caller is a plug-in.
 */
#include "processing/pluginTypes/vst3/VST3AttributeList.h"

#include <algorithm>
#include <cstring>

namespace kel::processing {

namespace vst3 = platform::vst3;

template <class T>
const T* VST3AttributeList::find(vst3::AttrID id) const
{
    // The map's key is a std::string, and making one from a null pointer is undefined, so a null
    // id counts as not found.
    if (id == nullptr)
        return nullptr;
    const auto found = m_values.find(id);
    return found == m_values.end() ? nullptr : std::get_if<T>(&found->second);
}

vst3::tresult VST3AttributeList::store(vst3::AttrID id, Value value) noexcept
{
    if (id == nullptr)
        return vst3::kInvalidArgument;
    try {
        m_values[id] = std::move(value);
    } catch (...) {
        return vst3::kOutOfMemory;  // a plug-in's call: no exception may reach it
    }
    return vst3::kResultOk;
}

vst3::tresult VST3AttributeList::setInt(vst3::AttrID id, vst3::int64 value)
{
    return store(id, value);
}

vst3::tresult VST3AttributeList::getInt(vst3::AttrID id, vst3::int64& value)
{
    const auto* found = find<vst3::int64>(id);
    if (found == nullptr)
        return vst3::kResultFalse;
    value = *found;
    return vst3::kResultOk;
}

vst3::tresult VST3AttributeList::setFloat(vst3::AttrID id, double value)
{
    return store(id, value);
}

vst3::tresult VST3AttributeList::getFloat(vst3::AttrID id, double& value)
{
    const auto* found = find<double>(id);
    if (found == nullptr)
        return vst3::kResultFalse;
    value = *found;
    return vst3::kResultOk;
}

vst3::tresult VST3AttributeList::setString(vst3::AttrID id, const vst3::char16* string)
{
    if (string == nullptr)
        return vst3::kInvalidArgument;
    // The text is copied before store is entered, so a failed allocation there needs this handler;
    // the one in store covers the map only.
    try {
        return store(id, std::u16string(string));
    } catch (...) {
        return vst3::kOutOfMemory;
    }
}

vst3::tresult VST3AttributeList::getString(vst3::AttrID id, vst3::char16* string, vst3::uint32 sizeInBytes)
{
    const auto* found = find<std::u16string>(id);
    // Room is counted in UTF-16 units: 7 bytes give 3 units, so at most 2 units of text and the
    // zero are written.
    const std::size_t room = sizeInBytes / sizeof(vst3::char16);
    if (found == nullptr || string == nullptr || room == 0)
        return vst3::kResultFalse;
    const std::size_t units = std::min(found->size(), room - 1);
    std::copy_n(found->data(), units, string);
    string[units] = 0;
    return vst3::kResultOk;
}

vst3::tresult VST3AttributeList::setBinary(vst3::AttrID id, const void* data, vst3::uint32 sizeInBytes)
{
    // No data with a size of zero is accepted and stores an empty block.
    if (data == nullptr && sizeInBytes != 0)
        return vst3::kInvalidArgument;
    try {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        return store(id, std::vector<std::uint8_t>(bytes, bytes + sizeInBytes));
    } catch (...) {
        return vst3::kOutOfMemory;
    }
}

vst3::tresult VST3AttributeList::getBinary(vst3::AttrID id, const void*& data, vst3::uint32& sizeInBytes)
{
    const auto* found = find<std::vector<std::uint8_t>>(id);
    if (found == nullptr)
        return vst3::kResultFalse;
    // Points into the stored vector without a copy. For an empty block the pointer may be null
    // although the result is kResultOk.
    data = found->data();
    sizeInBytes = static_cast<vst3::uint32>(found->size());
    return vst3::kResultOk;
}

}  // namespace kel::processing
