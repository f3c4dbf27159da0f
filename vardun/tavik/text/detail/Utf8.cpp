/*
 * Makes any byte string valid UTF-8: valid sequences are kept, and a byte that starts none is
 * taken as the code point of the same value (as in Latin-1) and encoded in two bytes. Text that is
 * already valid is returned after one scan, without rebuilding.
 */
#include "vardun/tavik/text/detail/Utf8.h"

#include <cstddef>

namespace vardun::tavik::detail {

namespace {

// Length of the valid UTF-8 sequence starting at i, 0 when there is none (overlong forms,
// surrogates and code points above U+10FFFF are invalid, as cairo counts them).
std::size_t sequenceLength(const std::string& s, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned int codePoint = 0;
    if (b0 >= 0xc2 && b0 <= 0xdf) {
        length = 2;
        codePoint = b0 & 0x1f;
    } else if (b0 >= 0xe0 && b0 <= 0xef) {
        length = 3;
        codePoint = b0 & 0x0f;
    } else if (b0 >= 0xf0 && b0 <= 0xf4) {
        length = 4;
        codePoint = b0 & 0x07;
    } else {
        // Continuation bytes, 0xc0 and 0xc1 (which could only start overlong forms) and 0xf5
        // upwards cannot lead a sequence.
        return 0;
    }
    // A sequence cut off by the end of the text is invalid, and this keeps the loop below inside
    // the string.
    if (i + length > s.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char b = byte(i + k);
        if ((b & 0xc0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (b & 0x3f);
    }
    if ((length == 3 && codePoint < 0x800) || (length == 4 && (codePoint < 0x10000 || codePoint > 0x10ffff)) ||
        (codePoint >= 0xd800 && codePoint <= 0xdfff))
        return 0;
    return length;
}

}  // namespace

std::string toValidUtf8(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t length = sequenceLength(text, i);
        if (length == 0)
            break;
        i += length;
    }
    if (i == text.size())
        return text;

    std::string repaired(text, 0, i);
    repaired.reserve(text.size() + 8);
    while (i < text.size()) {
        const std::size_t length = sequenceLength(text, i);
        if (length != 0) {
            repaired.append(text, i, length);
            i += length;
            continue;
        }
        // Only one byte is consumed, so the bytes after a broken lead are judged afresh. ASCII
        // never gets here, so the value is at least 0x80 and two bytes suffice: 0xe9 becomes 0xc3
        // 0xa9.
        const unsigned char b = static_cast<unsigned char>(text[i++]);
        repaired.push_back(static_cast<char>(0xc0 | (b >> 6)));
        repaired.push_back(static_cast<char>(0x80 | (b & 0x3f)));
    }
    return repaired;
}

}  // namespace vardun::tavik::detail
