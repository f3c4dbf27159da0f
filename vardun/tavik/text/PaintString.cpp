/*
 * Turns a paint string into a gradient and stretches a pattern over a box. A scanner walks the
 * text with a single position, stepping back to a saved one where an optional part does not match;
 * parsePaintString drives it and appends to parallel lists of colours and offsets.
 * createPatternFromString then chooses the points or circles by the count of numbers and adds the
 * stops by index. Fitting is a separate, later step: fitPatternToBounds takes the extent from
 * getPatternExtent and sets a matrix, so the points and stops stay as parsed.
 */
#include "vardun/tavik/text/PaintString.h"

#include "vardun/tavik/drawing/ILinearPattern.h"
#include "vardun/tavik/drawing/IRadialPattern.h"
#include "vardun/tavik/drawing/ISurfacePattern.h"
#include "vardun/tavik/drawing/ITavikFactory.h"

#include <boost/numeric/ublas/matrix.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vardun::tavik {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The value 0 to 15 of a hex digit in either case, or -1, which hexColour uses to find the end of
// the digits.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A cursor over the text; every token reader skips white space in front of the token and, on
// failure, leaves the position where it was.
class Scanner {
public:
    explicit Scanner(const std::string& text) : m_text(text) {}

    void skipSpace()
    {
        while (m_pos < m_text.size() && isSpace(m_text[m_pos]))
            ++m_pos;
    }
    bool atEnd()
    {
        skipSpace();
        return m_pos == m_text.size();
    }
    bool literal(char c)
    {
        skipSpace();
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    // Takes lower-case ASCII letters alone, so "lin(" yields "lin" and leaves the bracket, while
    // "Lin" yields nothing and fails.
    bool word(std::string& out)
    {
        skipSpace();
        const std::size_t start = m_pos;
        while (m_pos < m_text.size() && m_text[m_pos] >= 'a' && m_text[m_pos] <= 'z')
            ++m_pos;
        out = m_text.substr(start, m_pos - start);
        return !out.empty();
    }
    bool number(double& out)
    {
        skipSpace();
        std::size_t pos = m_pos;
        bool negative = false;
        if (pos < m_text.size() && (m_text[pos] == '+' || m_text[pos] == '-'))
            negative = m_text[pos++] == '-';
        // from_chars reads digits, a point, an exponent, and the words nan, inf and infinity in any
        // case; it takes no sign of its own here since the sign was consumed above.
        if (pos < m_text.size() && (m_text[pos] == '+' || m_text[pos] == '-'))
            return false;
        double value = 0.0;
        const char* begin = m_text.data() + pos;
        const auto [end, error] = std::from_chars(begin, m_text.data() + m_text.size(), value);
        if (error != std::errc() && error != std::errc::result_out_of_range)
            return false;
        // from_chars leaves value untouched when the number is out of range but still reports
        // where it ends, so strtod reads the same characters again: "1e999" becomes infinity
        // instead of a refusal.
        if (error == std::errc::result_out_of_range)
            value = std::strtod(std::string(begin, end).c_str(), nullptr);
        out = negative ? -value : value;
        m_pos = static_cast<std::size_t>(end - m_text.data());
        return true;
    }
    bool hexColour(std::uint32_t& out)
    {
        skipSpace();
        std::size_t pos = m_pos;
        std::uint64_t value = 0;
        while (pos < m_text.size() && hexValue(m_text[pos]) >= 0) {
            value = value * 16 + static_cast<std::uint64_t>(hexValue(m_text[pos++]));
            // Tested after each digit, so value is below 2^32 before the next multiplication and
            // the 64-bit product cannot wrap. Leading zeros are not limited, and fewer than eight
            // digits are accepted: "ff" reads as 0x000000ff.
            if (value > 0xffffffffull)
                return false;
        }
        if (pos == m_pos)
            return false;
        out = static_cast<std::uint32_t>(value);
        m_pos = pos;
        return true;
    }
    std::size_t position() const { return m_pos; }
    void rewind(std::size_t pos) { m_pos = pos; }

private:
    // A reference, not a copy: the text has to outlive the scanner.
    const std::string& m_text;
    std::size_t m_pos = 0;
};

bool readStop(Scanner& in, std::vector<std::uint32_t>& colors, std::vector<double>& offsets)
{
    const std::size_t start = in.position();
    std::uint32_t colour = 0;
    double offset = 0.0;
    // Both lists grow only after colour, colon and offset have all been read, which keeps them the
    // same length; a half-read stop such as "ff:" adds nothing and is rewound.
    if (in.hexColour(colour) && in.literal(':') && in.number(offset)) {
        colors.push_back(colour);
        offsets.push_back(offset);
        return true;
    }
    in.rewind(start);
    return false;
}

math::Matrix translation(double tx, double ty)
{
    math::Matrix m = math::identity3();
    m(0, 2) = tx;
    m(1, 2) = ty;
    return m;
}

math::Matrix scaling(double sx, double sy)
{
    math::Matrix m = math::identity3();
    m(0, 0) = sx;
    m(1, 1) = sy;
    return m;
}

}  // namespace

int GradientKindSymbols::find(const std::string& word) const
{
    if (word == "lin")
        return 1;
    if (word == "rad")
        return 2;
    return 0;
}

// Appends to the three lists without clearing them, so callers pass them empty. On a result of 0
// they may already hold what was read before the mismatch and are not to be used.
int parsePaintString(const std::string& text, std::vector<std::uint32_t>& colors, std::vector<double>& offsets,
                     std::vector<double>& numbers)
{
    const GradientKindSymbols symbols;
    Scanner in(text);
    std::string kindWord;
    if (!in.word(kindWord))
        return 0;
    const int kind = symbols.find(kindWord);
    if (kind == 0 || !in.literal('('))
        return 0;
    int count = 0;
    for (; count < 6; ++count) {
        const std::size_t start = in.position();
        double value = 0.0;
        // A number counts only with its comma. In "lin(0,1,[" the third attempt fails at the
        // bracket, is rewound, and count stays 2. After six numbers the loop ends, so a seventh is
        // refused by the test for "[".
        if (!(in.number(value) && in.literal(','))) {
            in.rewind(start);
            break;
        }
        numbers.push_back(value);
    }
    if (count < 2 || !in.literal('['))
        return 0;
    // Stop lists one after another: within a list stops are joined by commas; a comma that no stop
    // follows is left for the closing bracket to refuse.
    while (readStop(in, colors, offsets)) {
        for (;;) {
            const std::size_t start = in.position();
            if (!(in.literal(',') && readStop(in, colors, offsets))) {
                in.rewind(start);
                break;
            }
        }
    }
    // An empty list passes: "lin(0,1,[])" returns 1 with no stops. White space after the last
    // bracket is allowed, any other character is not.
    if (!in.literal(']') || !in.literal(')') || !in.atEnd())
        return 0;
    return kind;
}

IPattern::Ptr createPatternFromString(const std::string& text)
{
    std::vector<std::uint32_t> colors;
    std::vector<double> offsets;
    std::vector<double> n;
    const int kind = parsePaintString(text, colors, offsets, n);
    // Two handles on one object: gradient takes the stops, pattern is what the caller gets.
    std::shared_ptr<IGradient> gradient;
    IPattern::Ptr pattern;
    // The grammar lets through any count from 2 to 6, so the count is matched to the kind here;
    // "lin" with 3 numbers leaves gradient empty and the result null.
    if (kind == 1 && (n.size() == 2 || n.size() == 4)) {
        // With two numbers the gradient starts at the origin: "lin(0,1,[...])" runs from (0, 0) to
        // (0, 1), top to bottom once fitted.
        const Point2D start = n.size() == 2 ? Point2D(0, 0) : Point2D(n[0], n[1]);
        const Point2D end = n.size() == 2 ? Point2D(n[0], n[1]) : Point2D(n[2], n[3]);
        auto linear = getTavikFactory()->createLinearPattern(start, end);
        gradient = linear;
        pattern = linear;
    } else if (kind == 2 && (n.size() == 3 || n.size() == 6)) {
        auto radial = n.size() == 3 ? getTavikFactory()->createRadialPattern({0, 0}, 0, {n[0], n[1]}, n[2])
                                    : getTavikFactory()->createRadialPattern({n[0], n[1]}, n[2], {n[3], n[4]}, n[5]);
        gradient = radial;
        pattern = radial;
    }
    if (!gradient)
        return nullptr;
    for (std::size_t i = 0; i < colors.size(); ++i)
        gradient->addColorStop(ColorRGBA::fromRGBA(colors[i]), offsets[i]);
    return pattern;
}

// The casts yield null for a null pattern too, so that ends at the empty rectangle like an unknown
// kind.
Rectangle getPatternExtent(const IPattern::Ptr& pattern)
{
    if (const auto linear = std::dynamic_pointer_cast<ILinearPattern>(pattern)) {
        const auto [start, end] = linear->getLinearPoints();
        return spanning(start, end);
    }
    if (const auto radial = std::dynamic_pointer_cast<IRadialPattern>(pattern)) {
        const IRadialPattern::Circles circles = radial->getRadialCircles();
        const auto circleBox = [](const Point2D& c, double r) {
            return Rectangle(c.x - r / 2, c.y - r / 2, c.x + r, c.y + r);
        };
        const Rectangle a = circleBox(circles.centre0, circles.radius0);
        const Rectangle b = circleBox(circles.centre1, circles.radius1);
        // The union is formed from corners, smallest origin and largest far corner, and turned
        // back into a size at the end.
        const Point2D origin(std::min(a.getX(), b.getX()), std::min(a.getY(), b.getY()));
        const Point2D far(std::max(a.getFarCorner().x, b.getFarCorner().x),
                          std::max(a.getFarCorner().y, b.getFarCorner().y));
        return Rectangle(origin, far.x - origin.x, far.y - origin.y);
    }
    if (const auto surfacePattern = std::dynamic_pointer_cast<ISurfacePattern>(pattern)) {
        const ISurface::Ptr surface = surfacePattern->getSurface();
        return surface ? surface->getSize() : Rectangle(0, 0, 0, 0);
    }
    return Rectangle(0, 0, 0, 0);
}

// The pattern must not be null, so a result of createPatternFromString has to be checked first.
// Repeated calls do not add up, since the matrix is computed from the extent and bounds alone.
void fitPatternToBounds(const IDrawContext::Ptr& /*context*/, const IPattern::Ptr& pattern, const Rectangle& bounds)
{
    // Bounds without area (or not finite) cannot be fitted to: the paint stays as it was.
    const double bw = bounds.getWidth();
    const double bh = bounds.getHeight();
    if (bw == 0.0 || bh == 0.0 || !std::isfinite(bw) || !std::isfinite(bh) || !std::isfinite(bounds.getX()) ||
        !std::isfinite(bounds.getY()))
        return;
    const Rectangle extent = getPatternExtent(pattern);
    // A vertical gradient from (0, 0) to (0, 1) has no width; counting it as 1 keeps the x scale
    // from becoming 0, which would make the matrix singular.
    const double w = extent.getWidth() != 0.0 ? double(extent.getWidth()) : 1.0;
    const double h = extent.getHeight() != 0.0 ? double(extent.getHeight()) : 1.0;
    // Read from right to left, the product moves the bounds to the origin, scales them to the
    // extent's size and moves them to its origin. With that vertical gradient and bounds (10, 20,
    // 100, 50), the point (10, 20) maps to (0, 0) and (110, 70) to (1, 1). The first product is
    // stored because ublas does not take a prod nested directly in another.
    const math::Matrix scaled = boost::numeric::ublas::prod(translation(extent.getX(), extent.getY()),
                                                            scaling(w / bounds.getWidth(), h / bounds.getHeight()));
    pattern->setMatrix(boost::numeric::ublas::prod(scaled, translation(-bounds.getX(), -bounds.getY())));
}

}  // namespace vardun::tavik
