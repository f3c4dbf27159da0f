/*
 * Reads SVG attribute texts into typed values. Most readers trim the text, cut it into tokens with
 * a regular expression and hand the number part to one of two stream-based readers: textToNumber
 * takes a single leading number, readNumbers takes a whole sequence. Transform lists and path data
 * are split into a name and an argument text first, then passed on to readNumbers. The style
 * keywords go through one shared word search whose result is cast to the enumeration.
 */
#include "vardun/tavik/svg/values/ValueParsers.h"

#include "vardun/math/Transform2D.h"
#include "vardun/tavik/svg/values/PathCommandCodes.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <boost/regex.hpp>

#include <cmath>
#include <locale>
#include <sstream>

namespace vardun::tavik::svg {

namespace {

constexpr double kDegToRad = 3.141592653589793 / 180.0;

// Calls the function with each match of the expression, each search starting where the last ended.
template <typename F>
void forEachMatch(const std::string& text, const boost::regex& expression, F&& f)
{
    for (boost::sregex_iterator it(text.begin(), text.end(), expression), end; it != end; ++it)
        f(*it);
}

// Turns the x axis towards the y axis for column vectors: 90 degrees takes (1, 0) to (0, 1).
math::Matrix rotation(double degrees)
{
    const double a = degrees * kDegToRad;
    math::Matrix r = math::identity3();
    r(0, 0) = std::cos(a);
    r(0, 1) = -std::sin(a);
    r(1, 0) = std::sin(a);
    r(1, 1) = std::cos(a);
    return r;
}

}  // namespace

std::string trimmed(const std::string& text) { return boost::algorithm::trim_copy(text); }

std::string lowerTrimmed(const std::string& text)
{
    return boost::algorithm::to_lower_copy(boost::algorithm::trim_copy(text));
}

double textToNumber(const std::string& text, double fallback)
{
    std::istringstream in(text);
    // The classic locale fixes the decimal point; under a global locale with a decimal comma "1.5"
    // would otherwise stop at 1.
    in.imbue(std::locale::classic());
    double value = 0.0;
    if (in >> value)
        return value;
    return fallback;
}

std::vector<double> readNumbers(const std::string& text)
{
    std::vector<double> numbers;
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    // Each round uses up at least one character, which is what ends the loop. For "10,20" the
    // first round reads 10, the second fails on the comma and steps over it, the third reads 20.
    for (;;) {
        in >> std::ws;
        if (in.eof())
            break;
        double value = 0.0;
        if (in >> value) {
            numbers.push_back(value);
            continue;
        }
        // A failed extraction leaves the stream in a failed state, in which the skip below would
        // read nothing. If the failed number ran to the end of the text, the skip itself fails and
        // ends the loop.
        in.clear();
        char skipped = 0;
        if (!(in >> skipped))
            break;
    }
    return numbers;
}

// Expects lower-case text, since the suffix group matches only a to z and the percent sign; the
// stream extractor lower-cases before it calls.
void parseUnit(const std::string& text, units::Unit& unit)
{
    if (text.empty())
        return;
    // Same order as the enumerators from INCH to PERCENT, because the position is added to INCH
    // below: "%" at 7 gives 2 + 7 = 9, PERCENT. The two lists must change together.
    static const char* const kSuffixes[] = {"in", "cm", "mm", "pt", "pc", "em", "ex", "%"};
    // The number group includes "e" for exponents, so "2em" splits into "2e" and "m": no number
    // can be read from "2e" and no suffix equals "m", which gives 0 pixels.
    const boost::regex length("([0-9e.-]+)([a-z%]*)");
    boost::smatch match;
    if (!boost::regex_search(text, match, length)) {
        unit.value = 0.0;
        unit.type = units::Unit::PIXEL;
        return;
    }
    unit.value = textToNumber(match[1].str(), 0.0);
    // "px", no suffix and an unknown suffix keep this default, as none of them is in the table.
    unit.type = units::Unit::PIXEL;
    const std::string suffix = boost::algorithm::to_lower_copy(match[2].str());
    for (int i = 0; i < 8; ++i)
        if (suffix == kSuffixes[i])
            unit.type = static_cast<units::Unit::Type>(units::Unit::INCH + i);
}

void parseLengthNumber(const std::string& text, double& target)
{
    if (text.empty())
        return;
    const boost::regex length("([0-9e.-]+)([a-z%]*)");
    boost::smatch match;
    target = boost::regex_search(text, match, length) ? textToNumber(match[1].str(), 0.0) : 0.0;
}

// Adds to what the vector already holds. Commas and white space are outside the token class and so
// act as separators.
void parseNumberList(const std::string& text, std::vector<double>& numbers)
{
    const std::string t = trimmed(text);
    const boost::regex token("([0-9e.-]+)");
    forEachMatch(t, token, [&](const boost::smatch& m) { numbers.push_back(textToNumber(m[1].str(), 0.0)); });
}

void parseColor(const std::string& text, ColorRGBA& color)
{
    if (text.empty())
        return;
    static const boost::regex keyword("[a-zA-Z]+");
    static const boost::regex hex("#[0-9ea-fA-F]+");
    const std::string t = lowerTrimmed(text);
    if (boost::regex_match(t, keyword)) {
        // The name is looked up in lower case, so "Red" and "red" ask for the same colour.
        color = ColorRGBA::getColorByName(t);
        return;
    }
    if (boost::regex_match(t, hex)) {
        // Reads hexadecimal digits at a position counted with the "#" as 0. The match above has
        // already ruled out other characters, so the conversion finds a digit each time.
        auto digits = [&](std::size_t at, std::size_t count) {
            return static_cast<double>(std::stoi(t.substr(at, count), nullptr, 16));
        };
        if (t.size() == 7) {
            color = ColorRGBA(digits(1, 2) / 255.0, digits(3, 2) / 255.0, digits(5, 2) / 255.0, 1.0);
            return;
        }
        if (t.size() == 4) {
            // 17 times a digit equals the digit written twice: for "#f80" the 8 gives 136, which
            // is 0x88, and so 136 / 255 = 0.533.
            color = ColorRGBA(17.0 * digits(1, 1) / 255.0, 17.0 * digits(2, 1) / 255.0, 17.0 * digits(3, 1) / 255.0,
                              1.0);
            return;
        }
    }
    color = ColorRGBA::NULL_COLOR;
}

void parseOpacity(const std::string& text, double& target)
{
    if (text.empty())
        return;
    static const boost::regex number("[0-9e.]+");
    static const boost::regex percent("([0-9e.]+)%");
    const std::string t = lowerTrimmed(text);
    boost::smatch match;
    if (boost::regex_match(t, number))
        target = textToNumber(t, 0.0);
    else if (boost::regex_match(t, match, percent))
        target = textToNumber(match[1].str(), 0.0) / 100.0;
}

std::string parseUrl(const std::string& text)
{
    // Only trimmed, not lower-cased, so the reference keeps its case for the later comparison with
    // element ids.
    const std::string t = trimmed(text);
    const boost::regex url("url\\(([a-zA-Z0-9_#-]*)\\)");
    boost::smatch match;
    return boost::regex_search(t, match, url) ? match[1].str() : std::string();
}

Dash::Ptr parseDashArray(const std::string& text)
{
    if (text.empty())
        return {};
    // Letters belong to the token so that "5px" stays in one piece; parseLengthNumber then drops
    // the unit.
    const boost::regex token("([a-z0-9e.-]+)");
    const std::string t = trimmed(text);
    // A text without a single token still gives a dash object, with an empty list; only the empty
    // text gives an empty pointer.
    auto dash = std::make_shared<Dash>();
    forEachMatch(t, token, [&](const boost::smatch& m) {
        double value = 0.0;
        parseLengthNumber(m[1].str(), value);
        dash->dashes.push_back(value);
    });
    return dash;
}

// The box is written in the last step only, so every text turned down on the way leaves it as it
// was.
void parseViewBox(const std::string& text, Rectangle& box)
{
    if (text.empty())
        return;
    const std::string t = trimmed(text);
    const boost::regex four("([a-z0-9e.-]+)\\s+([a-z0-9e.-]+)\\s+([a-z0-9e.-]+)\\s+([a-z0-9e.-]+)");
    boost::smatch match;
    if (!boost::regex_search(t, match, four))
        return;
    double n[4] = {0.0, 0.0, 0.0, 0.0};
    for (int i = 0; i < 4; ++i)
        parseLengthNumber(match[i + 1].str(), n[i]);
    if (n[0] < 0.0 || n[1] < 0.0 || n[2] < 0.0 || n[3] < 0.0 || n[2] < n[0] || n[3] < n[1])
        return;
    box = Rectangle(n[0], n[1], n[2] - n[0], n[3] - n[1]);
}

// For "translate(10,0) scale(2)" the matrix becomes translate times scale, so the point (1, 0) is
// scaled to 2 first and then moved to 12. The matrix must hold a start value, since it is
// multiplied and not reset.
void parseTransform(const std::string& text, math::Matrix& matrix, bool inverse)
{
    if (text.empty())
        return;
    const std::string t = lowerTrimmed(text);
    const boost::regex operation("([a-zA-Z]+?)\\s*\\(([ 0-9e.,-]+)\\)");
    forEachMatch(t, operation, [&](const boost::smatch& m) {
        // Each operation starts from its own identity, so an unknown name or a wrong count of
        // numbers multiplies by the identity and changes nothing.
        math::Matrix o = math::identity3();
        applyTransformOperation(m[1].str(), m[2].str(), o, inverse);
        matrix = math::multiply3(matrix, o);
    });
}

// Names are compared in lower case, hence "skewx". The inverse flag acts on rotate, scale and the
// skews; translate and matrix take their numbers as written.
void applyTransformOperation(const std::string& name, const std::string& numbers, math::Matrix& operation,
                             bool inverse)
{
    const std::vector<double> n = readNumbers(numbers);
    if (n.empty())
        return;
    if (name == "translate") {
        operation(0, 2) = n[0];
        operation(1, 2) = n.size() >= 2 ? n[1] : 0.0;
    } else if (name == "rotate") {
        const double angle = inverse ? -n[0] : n[0];
        if (n.size() == 1) {
            operation = rotation(angle);
        } else {
            const double cx = n[1];
            const double cy = n.size() >= 3 ? n[2] : 0.0;
            // Moves the centre to the origin, turns, and moves it back. With rotate(90, 10, 0) the
            // point (11, 0) becomes (1, 0), then (0, 1), then (10, 1).
            operation = math::multiply3(math::multiply3(math::translate2D(cx, cy), rotation(angle)), math::translate2D(-cx, -cy));
        }
    } else if (name == "scale") {
        // With inverse set, 4 becomes 0.25; a factor of 0 stays 0 because it is never divided by.
        auto invert = [&](double f) { return inverse && f > 0.0 ? 1.0 / f : f; };
        const double sx = invert(n[0]);
        operation(0, 0) = sx;
        operation(1, 1) = n.size() >= 2 ? invert(n[1]) : sx;
    } else if (name == "skewx") {
        if (n.size() == 1)
            operation(0, 1) = std::tan((inverse ? -n[0] : n[0]) * kDegToRad);
    } else if (name == "skewy") {
        if (n.size() == 1)
            operation(1, 0) = std::tan((inverse ? -n[0] : n[0]) * kDegToRad);
    } else if (name == "matrix") {
        if (n.size() == 6) {
            // The six numbers fill the matrix column by column: the first two are the first
            // column, the last two the translation.
            operation(0, 0) = n[0];
            operation(1, 0) = n[1];
            operation(0, 1) = n[2];
            operation(1, 1) = n[3];
            operation(0, 2) = n[4];
            operation(1, 2) = n[5];
        }
    }
}

graphicElements::pathInstruction::InstructionOp getInstructionOp(const std::string& letters)
{
    // The cast works because the table's codes are the enumerator values and its 0 for an unknown
    // letter is NONE.
    return static_cast<graphicElements::pathInstruction::InstructionOp>(getPathCommandCode(letters));
}

void parsePathData(const std::string& text, PathInstructions& instructions)
{
    if (text.empty())
        return;
    const std::string t = trimmed(text);
    // "M10,20 L30 40z" gives M with (10, 20), L with (30, 40) and z with no numbers. The number
    // group spans blanks but no tabs or line breaks; readWords has turned those into spaces for
    // text that comes from a stream.
    const boost::regex run("([a-zA-Z]+)\\s*([ 0-9e.,-]*)");
    forEachMatch(t, run, [&](const boost::smatch& m) {
        instructions.emplace_back(readNumbers(m[2].str()), getInstructionOp(m[1].str()));
    });
}

namespace {

// The answer is the position of the word, so each caller must list its words in the order of its
// enumerators. An empty text matches no word and gives -1, which the callers cast as well; test
// for it before using the result.
std::int32_t keyword(const std::string& text, std::initializer_list<const char*> words)
{
    const std::string t = lowerTrimmed(text);
    std::int32_t code = 0;
    for (const char* w : words) {
        if (t == w)
            return code;
        ++code;
    }
    return -1;
}

}  // namespace

Font::Slant readFontStyleKeyword(const std::string& text)
{
    return static_cast<Font::Slant>(keyword(text, {"normal", "italic", "oblique"}));
}

Font::Weight readFontWeightKeyword(const std::string& text)
{
    return static_cast<Font::Weight>(keyword(text, {"normal", "bold"}));
}

IDrawContext::LineCapStyle readLineCapKeyword(const std::string& text)
{
    return static_cast<IDrawContext::LineCapStyle>(keyword(text, {"butt", "round", "square"}));
}

IDrawContext::LineJoin readLineJoinKeyword(const std::string& text)
{
    return static_cast<IDrawContext::LineJoin>(keyword(text, {"miter", "round", "bevel"}));
}

}  // namespace vardun::tavik::svg
