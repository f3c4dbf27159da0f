#pragma once
// A byte stream in memory that a plug-in's component or controller writes its state into or reads it
// from. Held by its owner on the stack or in a member: reference counting is answered but never
// deletes. A plug-in's arguments are outside input: negative counts, null buffers and seeks outside
// the bytes are refused.

#include <string>

#include "platform/vst3/IBStream.h"

namespace platform::vst3 {

class MemoryStream final : public IBStream {
public:
    MemoryStream() = default;
    /// A stream to read `size` bytes from `data` (copied).
    MemoryStream(const void* data, std::size_t size);

    tresult queryInterface(const TUID iid, void** object) override;
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    tresult read(void* buffer, int32 numBytes, int32* numBytesRead) override;
    tresult write(void* buffer, int32 numBytes, int32* numBytesWritten) override;
    tresult seek(int64 position, int32 mode, int64* result) override;
    tresult tell(int64* position) override;

    const std::string& bytes() const noexcept { return m_bytes; }

private:
    std::string m_bytes;
    std::size_t m_position = 0;
};

}  // namespace platform::vst3
