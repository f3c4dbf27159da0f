/*
 * Keeps a growing byte buffer and one position that reading, writing and seeking share. Every
 * operation leaves the position between zero and the buffer's size, and the arithmetic in read
 * relies on that. Writing leaves the position behind the new bytes, so a caller seeks back before
 * reading them.
 */
#include "platform/vst3/MemoryStream.h"

#include <algorithm>
#include <limits>

namespace platform::vst3 {

MemoryStream::MemoryStream(const void* data, std::size_t size)
    : m_bytes(data != nullptr ? std::string(static_cast<const char*>(data), size) : std::string())
{
}

tresult MemoryStream::queryInterface(const TUID iid, void** object)
{
    if (object == nullptr)
        return kInvalidArgument;
    // Both ids get the same pointer, and no reference is added because the count does not govern
    // this object's life.
    if (FUnknown::iid.matches(iid) || IBStream::iid.matches(iid)) {
        *object = static_cast<IBStream*>(this);
        return kResultOk;
    }
    *object = nullptr;
    return kNoInterface;
}

tresult MemoryStream::read(void* buffer, int32 numBytes, int32* numBytesRead)
{
    // The count is cleared before the checks, so a refused call reports zero bytes.
    if (numBytesRead != nullptr)
        *numBytesRead = 0;
    if (numBytes < 0 || (buffer == nullptr && numBytes > 0))
        return kInvalidArgument;
    // A short read is still a success: with 10 bytes and the position at 8, asking for 4 gives 2,
    // and the next call gives 0.
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(numBytes), m_bytes.size() - m_position);
    if (count > 0)
        std::memcpy(buffer, m_bytes.data() + m_position, count);
    m_position += count;
    if (numBytesRead != nullptr)
        *numBytesRead = static_cast<int32>(count);
    return kResultOk;
}

tresult MemoryStream::write(void* buffer, int32 numBytes, int32* numBytesWritten)
{
    if (numBytesWritten != nullptr)
        *numBytesWritten = 0;
    if (numBytes < 0 || (buffer == nullptr && numBytes > 0))
        return kInvalidArgument;
    const auto count = static_cast<std::size_t>(numBytes);
    // Writing replaces bytes in place and grows the buffer only past its end: 4 bytes at position
    // 8 of 10 make it 12 long.
    if (m_position + count > m_bytes.size())
        m_bytes.resize(m_position + count);
    if (count > 0)
        std::memcpy(m_bytes.data() + m_position, buffer, count);
    m_position += count;
    if (numBytesWritten != nullptr)
        *numBytesWritten = numBytes;
    return kResultOk;
}

tresult MemoryStream::seek(int64 position, int32 mode, int64* result)
{
    int64 base = 0;
    switch (mode) {
    case kIBSeekSet:
        break;
    case kIBSeekCur:
        base = static_cast<int64>(m_position);
        break;
    case kIBSeekEnd:
        base = static_cast<int64>(m_bytes.size());
        break;
    default:
        return kInvalidArgument;
    }
    // The base is never negative, so only a positive offset can overflow.
    if ((position > 0 && base > std::numeric_limits<int64>::max() - position))
        return kInvalidArgument;
    const int64 target = base + position;
    // The end itself is a valid target; beyond it, read's subtraction would wrap.
    if (target < 0 || target > static_cast<int64>(m_bytes.size()))
        return kInvalidArgument;
    m_position = static_cast<std::size_t>(target);
    if (result != nullptr)
        *result = target;
    return kResultOk;
}

tresult MemoryStream::tell(int64* position)
{
    if (position == nullptr)
        return kInvalidArgument;
    *position = static_cast<int64>(m_position);
    return kResultOk;
}

}  // namespace platform::vst3
