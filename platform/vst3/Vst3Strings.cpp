/*
 * Converts text between UTF-16 fields and UTF-8 strings one code point at a time, so that a cut
 * falls between characters. Decoding replaces what is malformed with U+FFFD instead of failing,
 * and the space left is checked before a character is written. A null field gives an empty string
 * or is left alone.
 */
#include "platform/vst3/Vst3Strings.h"

#include <cstring>

namespace platform::vst3 {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Serves both as the size check before appending and as the test for overlong forms while
// decoding.
std::size_t utf8Length(char32_t c)
{
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// The next code point of UTF-8 text at `i`; `i` moves past it. Bad sequences give one U+FFFD per byte.
char32_t nextCodePoint(std::string_view text, std::size_t& i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    int extra = 0;
    char32_t c = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        c = lead & 0x07;
    } else {
        ++i;
        return kReplacement;
    }
    // A sequence cut off by the end of the text uses up only its lead byte; the bytes after it are
    // then judged on their own.
    if (i + static_cast<std::size_t>(extra) >= text.size()) {
        ++i;
        return kReplacement;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char next = byte(i + static_cast<std::size_t>(k));
        if ((next & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        c = (c << 6) | (next & 0x3F);
    }
    // The sequence is complete here, so it is passed as a whole even if its value is refused. The
    // bytes C0 80 decode to 0, which needs one byte and not two, and give a single U+FFFD.
    i += static_cast<std::size_t>(extra) + 1;
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || utf8Length(c) != static_cast<std::size_t>(extra) + 1)
        return kReplacement;
    return c;
}

}  // namespace

std::string toUtf8(const char16* text, std::size_t capacity, std::size_t maxBytes)
{
    std::string out;
    if (text == nullptr)
        return out;
    std::size_t i = 0;
    while (i < capacity && text[i] != 0) {
        char32_t c = text[i++];
        if (c >= 0xD800 && c <= 0xDBFF) {
            // A pair is joined only if its second half lies within the capacity. D83D DE00 gives
            // 0x10000 + 0xF400 + 0x200 = 0x1F600.
            if (i < capacity && text[i] >= 0xDC00 && text[i] <= 0xDFFF)
                c = 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00);
            else
                c = kReplacement;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            c = kReplacement;
        }
        if (out.size() + utf8Length(c) > maxBytes)
            break;
        appendUtf8(out, c);
    }
    return out;
}

void toUtf16(std::string_view text, char16* field, std::size_t capacity)
{
    if (field == nullptr || capacity == 0)
        return;
    std::size_t out = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char32_t c = nextCodePoint(text, i);
        if (c >= 0x10000) {
            // One unit stays free for the zero: with a capacity of 128, a pair may start at 125 at
            // the latest, filling 125 and 126.
            if (out + 2 >= capacity)
                break;
            field[out++] = static_cast<char16>(0xD800 + ((c - 0x10000) >> 10));
            field[out++] = static_cast<char16>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            if (out + 1 >= capacity)
                break;
            field[out++] = static_cast<char16>(c);
        }
    }
    field[out] = 0;
}

std::string fieldText(const char* field, std::size_t capacity)
{
    if (field == nullptr)
        return {};
    // The length is bounded by the capacity because the field may have no terminating zero.
    return std::string(field, strnlen(field, capacity));
}

}  // namespace platform::vst3
