#include "vardun/dsp/ChannelFilter.h"

#include <algorithm>

namespace vardun::dsp {

std::size_t filterChannel(const std::uint8_t* bytes, std::size_t length, int channel, std::uint8_t* out) noexcept
{
    std::size_t copied = 0;
    for (std::size_t b = 0; b < length;) {
        const std::uint8_t byte = bytes[b];
        if (byte >= 0x80 && byte <= 0xEF) {
            // Taken as a three-byte message; a two-byte one carries the byte after it along.
            if ((byte & 0x0F) == channel) {
                if (length - b < 3)
                    break;
                std::copy(bytes + b, bytes + b + 3, out + copied);
                copied += 3;
            }
            b += 3;
        } else if (byte == 0xF0) {
            do {
                out[copied++] = bytes[b];
            } while (bytes[b++] != 0xF7 && b < length);
        } else {
            out[copied++] = bytes[b++];
        }
    }
    return copied;
}

}  // namespace vardun::dsp
