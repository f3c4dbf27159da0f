#pragma once
// An audio stream in a named shared-memory region: a header (user count, block size N, channel count,
// parameter count P, the sender's time stamp, the stream lock), P parameter values, a block record
// and, per channel, the last two blocks of N samples. One sending program writes it; receivers in
// other processes copy block after block (the remote channel receiver).
//
// Layout from offset 0, 32-bit little-endian words and floats, no padding:
//   0 size header S = (P + 4N) * 4 + 6452 | 4 user count | 8 N | 12 channels (1 or 2) | 16 P |
//   20 time stamp (seconds since 1970, low 32 bits) | 24 stream lock (32 bytes) | 56 parameters |
//   56 + 4P block record (N, buffer 0 and 1 as self-relative offsets, block counter, reserved) |
//   76 + 4P channel buffer 0 (2N samples) | 76 + 4P + 8N channel buffer 1 (2N samples).
// Block k of channel c lies in buffer c from sample N * (k mod 2).
//
// The sender is another program: open checks the whole layout against the mapping and keeps what it
// found (N, channels, P, the buffers); later changes of those words by the sender are not followed.
// Whoever brings the user count to 0 removes the region's name.
//
// Threads: readBlock and the lock functions are audio-thread safe (no waits, no allocation); the
// parameter values and the time stamp are plain shared words, read and written without the lock.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "processing/interprocess/ShmCom.h"

namespace kel::processing::interprocess {

class Stream {
public:
    /// The block record, 20 bytes.
    struct BlockRecord {
        std::int32_t blockSize;
        std::int32_t buffer0;  // self-relative offset from this field; 1 = none
        std::int32_t buffer1;  // self-relative offset from this field; 1 = none
        std::int32_t counter;  // blocks written since the stream was created
        std::int32_t reserved;
    };
    static constexpr std::uint32_t kRegionReserve = 6452;

    /// The sender's side: makes the region `name` anew (an older region of that name is removed
    /// first, so receivers still mapping it see it go stale). Throws vardun::com::exceptions::
    /// IllegalArgumentException "interprocess::Stream multichannel not supported yet." for more
    /// than 2 channels, "creating interprocess::Stream with illegal arguments." for N or channels
    /// below 1, a negative P or a region too large; the Boost.Interprocess exception when the region
    /// cannot be made.
    static std::shared_ptr<Stream> create(const std::string& name, std::int32_t blockSize, std::int32_t channels,
                                          std::int32_t parameters);
    /// The receiver's side: the stream on the existing region, or empty when it is missing or its
    /// layout does not fit its region (S against the mapping, 1-2 channels, P and N fitting, the
    /// record's N equal to the header's, buffers inside the region). Throws RegionRefused when the
    /// region is another user's or not owner-only.
    static std::shared_ptr<Stream> open(const std::string& name);

    /// Takes 1 from the user count; the one that brings it to 0 removes the name.
    virtual ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    /// Copies the block at `position` into `left` and `right` (at most `capacity` samples each) and
    /// advances the position. Returns 0 when it copied; 1 when nothing was written yet (a position
    /// of -1 stays); a positive count when the reader is ahead of the writer; a negative one
    /// (position - counter + 2) when the block was overwritten. Position -1 starts at the newest
    /// block. Call with the lock held sharable. Audio thread.
    int readBlock(float* left, float* right, std::int32_t capacity, std::int32_t& position) const noexcept;
    /// The sender's step for one block: under the exclusive lock (taken within `timeoutMs`), writes
    /// N samples of each channel into the half the counter names and counts the block. False when
    /// the lock was not free in time.
    bool writeBlock(const float* left, const float* right, std::int64_t timeoutMs);

    /// The stream lock, sharable, without waiting. Audio thread.
    bool tryLockSharable() noexcept;
    void unlockSharable() noexcept;

    std::int32_t getBlockSize() const noexcept { return m_blockSize; }
    std::int32_t getNumChannels() const noexcept { return m_channels; }
    std::int32_t getNumParameters() const noexcept { return m_parameterCount; }
    std::int32_t getCounter() const noexcept;
    float getParameter(std::int32_t index) const noexcept;
    void setParameter(std::int32_t index, float value) noexcept;
    std::int32_t getTimeStamp() const noexcept;
    void setTimeStamp(std::int32_t seconds) noexcept;
    std::int32_t getUserCount() const noexcept;
    const std::string& getName() const noexcept { return m_name; }

private:
    Stream() = default;
    void place(bool creating);

    std::string m_name;
    SharedMemoryPtr m_memory;
    SizedRegion m_sized;
    std::int32_t* m_userCount = nullptr;
    std::int32_t* m_timeStamp = nullptr;
    std::uint8_t* m_lock = nullptr;
    float* m_parameters = nullptr;
    BlockRecord* m_record = nullptr;
    float* m_buffers[2] = {nullptr, nullptr};
    std::int32_t m_blockSize = 0;
    std::int32_t m_channels = 0;
    std::int32_t m_parameterCount = 0;
};

// The same in the x86-64 and the i386 build.
static_assert(sizeof(Stream::BlockRecord) == 20 && offsetof(Stream::BlockRecord, buffer0) == 4 &&
                  offsetof(Stream::BlockRecord, buffer1) == 8 && offsetof(Stream::BlockRecord, counter) == 12 &&
                  offsetof(Stream::BlockRecord, reserved) == 16,
              "block record layout");

}  // namespace kel::processing::interprocess
