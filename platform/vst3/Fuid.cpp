/*
 * Converts a 16-byte id to and from text, two hexadecimal digits per byte with the high half
 * first, so what toString writes, fromString reads back to the same bytes.
 */
#include "platform/vst3/Fuid.h"

namespace platform::vst3 {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string Fuid::toString() const
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(32);
    for (char b : bytes) {
        // Where char is signed, a byte from 0x80 up is negative, and shifting it unconverted would
        // index before the table.
        const auto byte = static_cast<unsigned char>(b);
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

std::optional<Fuid> Fuid::fromString(const std::string& text)
{
    // Checked first because the loop reads up to index 31.
    if (text.size() != 32)
        return std::nullopt;
    Fuid id;
    for (std::size_t i = 0; i < 16; ++i) {
        const int high = hexValue(text[2 * i]);
        const int low = hexValue(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        id.bytes[i] = static_cast<char>((high << 4) | low);
    }
    return id;
}

bool Fuid::isValid() const noexcept
{
    for (char b : bytes)
        if (b != 0)
            return true;
    return false;
}

}  // namespace platform::vst3
