/*
 * Lays an audio stream out in shared memory and moves blocks of samples through it. The creating
 * and the opening side both go through place, which sets the member pointers in one fixed order
 * and then fills or checks the block record. writeBlock fills the half the block counter names and
 * then raises the counter; readBlock compares the reader's own position with it to tell whether a
 * block is there, still to come or overwritten.
 */
#include "processing/interprocess/Stream.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <new>

#include "vardun/com/PlacementAlloc.h"
#include "vardun/com/exceptions/Exceptions.h"

namespace kel::processing::interprocess {

using vardun::com::exceptions::IllegalArgumentException;
using vardun::com::exceptions::IllegalStateException;

namespace {

[[noreturn]] void refuse(const char* what)
{
    VARDUN_THROW(IllegalStateException, what);
}

}  // namespace

std::shared_ptr<Stream> Stream::create(const std::string& name, std::int32_t blockSize, std::int32_t channels,
                                       std::int32_t parameters)
{
    if (channels > 2)
        VARDUN_THROW(IllegalArgumentException, "interprocess::Stream multichannel not supported yet.");
    // Worked out in 64 bits because values the next check refuses could overflow 32. N = 512 and P
    // = 10 give (10 + 2048) * 4 + 6452 = 14684 bytes; the 4N floats are two buffers of two blocks,
    // also for one channel.
    const std::int64_t size = (std::int64_t(parameters) + 4 * std::int64_t(blockSize)) * 4 + kRegionReserve;
    if (blockSize < 1 || channels < 1 || parameters < 0 || size > INT32_MAX)
        VARDUN_THROW(IllegalArgumentException, "creating interprocess::Stream with illegal arguments.");
    std::shared_ptr<Stream> stream(new Stream());
    stream->m_name = name;
    removeSharedMemory(name);
    stream->m_memory = createNewSharedMemory(name, static_cast<std::size_t>(size));
    try {
        stream->m_sized = mapSizedRegion(stream->m_memory, static_cast<std::uint32_t>(size));
        vardun::com::PlacementAlloc alloc(stream->m_sized.start, stream->m_sized.size);
        auto* header = alloc.allocate<std::int32_t>(4);  // user count, N, channels, P
        storeWord(&header[1], blockSize);
        storeWord(&header[2], channels);
        storeWord(&header[3], parameters);
        stream->place(true);
        addToWord(stream->m_userCount, 1);
    } catch (...) {
        // place may have set the pointer already; clearing it keeps the destructor from counting
        // down and removing the name a second time.
        stream->m_userCount = nullptr;
        removeSharedMemory(name);
        throw;
    }
    return stream;
}

std::shared_ptr<Stream> Stream::open(const std::string& name)
{
    try {
        std::shared_ptr<Stream> stream(new Stream());
        stream->m_name = name;
        stream->m_memory = openSharedMemory(name);
        stream->m_sized = mapSizedRegion(stream->m_memory);
        stream->place(false);
        // Counted only once place has accepted the layout, so a refused region keeps its count as
        // it was.
        addToWord(stream->m_userCount, 1);
        return stream;
    } catch (const RegionRefused&) {
        throw;  // another user's region: said by name
    } catch (...) {
        return {};  // not there, or not a stream this receiver can read safely
    }
}

void Stream::place(bool creating)
{
    vardun::com::PlacementAlloc alloc(m_sized.start, m_sized.size);
    // The order of these allocations is the region's layout; moving one shifts the fields after it
    // for writer and reader alike.
    auto* userCount = alloc.allocate<std::int32_t>(1);
    auto* blockSize = alloc.allocate<std::int32_t>(1);
    auto* channels = alloc.allocate<std::int32_t>(1);
    auto* parameterCount = alloc.allocate<std::int32_t>(1);
    m_timeStamp = alloc.allocate<std::int32_t>(1);
    m_lock = static_cast<std::uint8_t*>(alloc.allocate(sizeof(UpgradableMutex)));

    m_blockSize = loadWord(blockSize);
    m_channels = loadWord(channels);
    m_parameterCount = loadWord(parameterCount);
    if (m_channels < 1 || m_channels > 2)
        refuse("stream channel count out of bounds");
    if (m_blockSize < 1 || m_parameterCount < 0)
        refuse("stream sizes out of bounds");
    m_parameters = alloc.allocate<float>(static_cast<std::size_t>(m_parameterCount));
    m_record = alloc.allocate<BlockRecord>(1);

    const auto samples = 2 * static_cast<std::size_t>(m_blockSize);
    if (creating) {
        std::memset(m_lock, 0, sizeof(UpgradableMutex));
        // The record's N stays 0 until the offsets are stored; a receiver that reads the 0 finds
        // it unequal to the header's N and refuses the stream.
        storeWord(&m_record->blockSize, 0);
        storeWord(&m_record->buffer0, 1);
        storeWord(&m_record->buffer1, 1);
        storeWord(&m_record->counter, 0);
        storeWord(&m_record->reserved, 0);
        for (int c = 0; c < 2; ++c) {
            m_buffers[c] = alloc.allocate<float>(samples);
            std::fill_n(m_buffers[c], samples, 0.0f);
        }
        // Counted in bytes from the field itself, so the offsets hold wherever a process maps the
        // region. With buffer 0 directly behind the record, buffer0 gets 16 and buffer1 gets 12 +
        // 8N, or 4108 for N = 512.
        auto offset = [](const std::int32_t* field, const float* buffer) {
            return static_cast<std::int32_t>(reinterpret_cast<const std::uint8_t*>(buffer) -
                                             reinterpret_cast<const std::uint8_t*>(field));
        };
        storeWord(&m_record->buffer0, offset(&m_record->buffer0, m_buffers[0]));
        storeWord(&m_record->buffer1, offset(&m_record->buffer1, m_buffers[1]));
        storeWord(&m_record->blockSize, m_blockSize);
    } else {
        if (loadWord(&m_record->blockSize) != m_blockSize)
            refuse("stream block sizes differ");
        const auto* begin = m_sized.start;
        const auto* end = m_sized.start + m_sized.size;
        // Bounds samples first, so that samples * sizeof(float) in find cannot wrap where size_t
        // has 32 bits.
        if (samples > static_cast<std::size_t>(end - begin) / sizeof(float))
            refuse("stream buffers out of bounds");
        auto find = [&](std::int32_t* field) -> float* {
            const std::int32_t offset = loadWord(field);
            if (offset == 1)
                return nullptr;
            const auto* at = reinterpret_cast<const std::uint8_t*>(field);
            const std::ptrdiff_t from = (at - begin) + offset;
            if (from < 0 || from % alignof(float) != 0 ||
                static_cast<std::size_t>(from) + samples * sizeof(float) > static_cast<std::size_t>(end - begin))
                refuse("stream buffers out of bounds");
            return reinterpret_cast<float*>(m_sized.start + from);
        };
        m_buffers[0] = find(&m_record->buffer0);
        m_buffers[1] = find(&m_record->buffer1);
        // The second buffer may be missing; readBlock then gives silence for it.
        if (m_buffers[0] == nullptr)
            refuse("stream without its first buffer");
    }
    // Set last: a throw before this leaves it null, and the destructor then does not touch the
    // shared count.
    m_userCount = userCount;
}

Stream::~Stream()
{
    if (m_userCount != nullptr && decrementCount(m_userCount) == 0)
        removeSharedMemory(m_name, *m_memory);
}

std::int32_t Stream::getCounter() const noexcept
{
    return loadWord(&m_record->counter);
}

int Stream::readBlock(float* left, float* right, std::int32_t capacity, std::int32_t& position) const noexcept
{
    const std::int64_t counter = getCounter();
    std::int64_t at = position;
    if (at == -1) {
        if (counter == 0)
            return 1;
        at = counter - 1;
        position = saturate(at);
    }
    // With 10 blocks written, positions 9 and 8 give c = 0 and -1, the two blocks still held.
    // Position 10 gives 1, one block ahead; 7 gives -2, returned as -1. Neither of those two moves
    // the position.
    const std::int64_t c = at - counter + 1;
    if (c > 0)
        return saturate(c);
    if (c <= -2)
        return saturate(c + 1);
    // A capacity below N copies the start of the block and the rest is skipped, as the position
    // still moves on by a whole block.
    const auto n = static_cast<std::size_t>(std::clamp<std::int32_t>(capacity, 0, m_blockSize));
    // The remainder keeps its sign in C++: -3 % 2 is -1, and adding 2 brings it to 1, the half
    // counter & 1 picks in writeBlock.
    const std::size_t from = static_cast<std::size_t>(m_blockSize) * static_cast<std::size_t>(((at % 2) + 2) % 2);
    float* destinations[2] = {left, right};
    for (int channel = 0; channel < 2; ++channel) {
        if (destinations[channel] == nullptr)
            continue;
        if (m_buffers[channel] != nullptr)
            std::memcpy(destinations[channel], m_buffers[channel] + from, n * sizeof(float));
        else
            std::fill_n(destinations[channel], n, 0.0f);
    }
    position = saturate(at + 1);
    return 0;
}

bool Stream::writeBlock(const float* left, const float* right, std::int64_t timeoutMs)
{
    UpgradableMutex* lock = upgradableMutexAt(m_lock);
    if (!waitUntil(deadlineIn(timeoutMs), [lock] { return tryLock(*lock); }))
        return false;
    const std::int32_t counter = getCounter();
    const std::size_t from = static_cast<std::size_t>(m_blockSize) * static_cast<std::size_t>(counter & 1);
    const float* sources[2] = {left, right};
    // A null source leaves its channel's half as it was.
    for (int channel = 0; channel < 2; ++channel)
        if (m_buffers[channel] != nullptr && sources[channel] != nullptr)
            std::memcpy(m_buffers[channel] + from, sources[channel], static_cast<std::size_t>(m_blockSize) * sizeof(float));
    // Raised after the samples and still under the lock, so a counted block is complete. Unsigned
    // arithmetic lets the count pass INT32_MAX without signed overflow.
    storeWord(&m_record->counter, static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + 1u));
    unlock(*lock);
    return true;
}

bool Stream::tryLockSharable() noexcept
{
    // Qualified because the member of the same name hides the free function. A success needs its
    // unlockSharable, or writeBlock cannot take the exclusive lock and times out.
    return interprocess::tryLockSharable(*upgradableMutexAt(m_lock));
}

void Stream::unlockSharable() noexcept
{
    interprocess::unlockSharable(*upgradableMutexAt(m_lock));
}

float Stream::getParameter(std::int32_t index) const noexcept
{
    if (index < 0 || index >= m_parameterCount)
        return 0.0f;
    // Relaxed: a value is read whole, but nothing orders it against other parameters or the
    // blocks.
    return std::atomic_ref<float>(m_parameters[index]).load(std::memory_order_relaxed);
}

void Stream::setParameter(std::int32_t index, float value) noexcept
{
    if (index >= 0 && index < m_parameterCount)
        std::atomic_ref<float>(m_parameters[index]).store(value, std::memory_order_relaxed);
}

std::int32_t Stream::getTimeStamp() const noexcept
{
    return loadWord(m_timeStamp);
}

void Stream::setTimeStamp(std::int32_t seconds) noexcept
{
    storeWord(m_timeStamp, seconds);
}

std::int32_t Stream::getUserCount() const noexcept
{
    return m_userCount == nullptr ? 0 : loadWord(m_userCount);
}

}  // namespace kel::processing::interprocess
