#pragma once
// The base of the VST 3 binary interface as Linux modules use it: interface ids, result codes and
// FUnknown, the reference-counted base of every interface. Written from the published facts about
// the binary interface: a vtable of virtual functions with the platform's default calling
// convention, ids of 16 bytes, results of 32 bits. Plain declarations only; no SDK code.

#include <cstdint>
#include <cstring>

namespace platform::vst3 {

using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
using tresult = std::int32_t;
using char8 = char;
using char16 = char16_t;
using TUID = char[16];
using FIDString = const char8*;

// Result codes on platforms without COM compatibility (Linux).
inline constexpr tresult kNoInterface = -1;
inline constexpr tresult kResultOk = 0;
inline constexpr tresult kResultTrue = 0;
inline constexpr tresult kResultFalse = 1;
inline constexpr tresult kInvalidArgument = 2;
inline constexpr tresult kNotImplemented = 3;
inline constexpr tresult kInternalError = 4;
inline constexpr tresult kNotInitialized = 5;
inline constexpr tresult kOutOfMemory = 6;

/// An interface id from its four 32-bit words. Outside Windows the 16 bytes are the words' bytes
/// from the most significant down, word after word.
struct InterfaceId {
    TUID bytes;

    constexpr InterfaceId(uint32 l1, uint32 l2, uint32 l3, uint32 l4) : bytes{}
    {
        const uint32 words[4] = {l1, l2, l3, l4};
        for (int w = 0; w < 4; ++w)
            for (int b = 0; b < 4; ++b)
                bytes[4 * w + b] = static_cast<char>((words[w] >> (24 - 8 * b)) & 0xff);
    }
    bool matches(const TUID other) const noexcept { return std::memcmp(bytes, other, sizeof(TUID)) == 0; }
};

/// The base of every interface: identity and reference counting.
class FUnknown {
public:
    virtual tresult queryInterface(const TUID iid, void** object) = 0;
    virtual uint32 addRef() = 0;
    virtual uint32 release() = 0;

    static constexpr InterfaceId iid{0x00000000, 0x00000000, 0xC0000000, 0x00000046};

protected:
    ~FUnknown() = default;  // released, never deleted through the interface
};

}  // namespace platform::vst3
