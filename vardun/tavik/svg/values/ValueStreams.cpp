/*
 * Connects stream extraction to the value parsers: each extractor consumes the stream to its end,
 * normalises the white space and passes the text on. None of them marks the stream as failed, so
 * bad text shows only in the resulting value. Matrices are reset before reading, while paths and
 * number lists are appended to.
 */
#include "vardun/tavik/svg/values/ValueStreams.h"

#include "vardun/tavik/svg/values/ValueParsers.h"

#include <iterator>
#include <locale>

namespace vardun::tavik::svg {

// Reads the raw characters, so white space reaches the loop below. The text "  a", line break, "b
// " comes out as "a b ".
std::string readWords(std::istream& in)
{
    const std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string out;
    bool pendingSpace = false;
    for (const char c : rest) {
        if (std::isspace(c, std::locale())) {
            // Remembered instead of written at once, so a run of white space gives one space and
            // leading white space gives none.
            pendingSpace = !out.empty();
            continue;
        }
        if (pendingSpace)
            out += ' ';
        pendingSpace = false;
        out += c;
    }
    if (pendingSpace)
        out += ' ';
    return out;
}

std::istream& operator>>(std::istream& in, units::Unit& unit)
{
    // parseUnit knows only lower-case suffixes; without this step "5MM" would read as 5 pixels.
    parseUnit(lowerTrimmed(readWords(in)), unit);
    return in;
}

std::istream& operator>>(std::istream& in, ColorRGBA& color)
{
    parseColor(readWords(in), color);
    return in;
}

std::istream& operator>>(std::istream& in, math::Matrix& matrix)
{
    matrix = math::identity3();
    parseTransform(readWords(in), matrix, false);
    return in;
}

std::istream& operator>>(std::istream& in, SvgPatternMatrix& matrix)
{
    // A reference to the base part, so the parser writes straight into the caller's object.
    math::Matrix& m = matrix;
    m = math::identity3();
    parseTransform(readWords(in), m, true);
    return in;
}

std::istream& operator>>(std::istream& in, PathInstructions& instructions)
{
    // Adds to the instructions already in the list; pass an empty list for a fresh path.
    parsePathData(readWords(in), instructions);
    return in;
}

std::istream& operator>>(std::istream& in, std::vector<double>& numbers)
{
    parseNumberList(readWords(in), numbers);
    return in;
}

std::istream& operator>>(std::istream& in, Font::Weight& weight)
{
    // Compared directly and not through readFontWeightKeyword, so an unknown text never stores the
    // -1 of that reader.
    weight = lowerTrimmed(readWords(in)) == "bold" ? Font::Weight::BOLD : Font::Weight::NORMAL;
    return in;
}

std::istream& operator>>(std::istream& in, Font::Slant& slant)
{
    if (lowerTrimmed(readWords(in)) == "italic")
        slant = Font::Slant::ITALIC;
    return in;
}

std::istream& operator>>(std::istream& in, IDrawContext::LineCapStyle& cap)
{
    const IDrawContext::LineCapStyle read = readLineCapKeyword(readWords(in));
    // The reader casts -1 for an unknown word into the enumeration; it must not reach the target.
    if (static_cast<std::int32_t>(read) >= 0)
        cap = read;
    return in;
}

std::istream& operator>>(std::istream& in, IDrawContext::LineJoin& join)
{
    const IDrawContext::LineJoin read = readLineJoinKeyword(readWords(in));
    if (static_cast<std::int32_t>(read) >= 0)
        join = read;
    return in;
}

}  // namespace vardun::tavik::svg
