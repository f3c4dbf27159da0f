/*
 * Converts between three notations of a colour: keywords, a packed 32-bit number and #rrggbb text,
 * and also gives colours equality and a hash. A lookup by keyword fills a shared map on first use,
 * turning the table's bytes into components of 0 to 1, and from then on only searches it. Two
 * marker colours lie outside that range: one is what the keyword "none" yields, the other means
 * that the name was not found. Formatting truncates and clamps each component to a byte, so text
 * does not always give back the bytes a colour was made from.
 */
#include "vardun/tavik/drawing/ColorRGBA.h"

#include <boost/functional/hash.hpp>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <locale>
#include <mutex>

namespace vardun::tavik {

namespace {

// One row of the keyword table. Names must be in lower case, because the lookup lowers the
// requested name before it searches; a row with a capital letter could never be found.
struct NamedColor {
    const char* name;
    int red;
    int green;
    int blue;
};

// The 147 colour keywords of SVG 1.1 with their sRGB bytes.
constexpr NamedColor kNamedColors[] = {
        {"aliceblue", 240, 248, 255},
        {"antiquewhite", 250, 235, 215},
        {"aqua", 0, 255, 255},
        {"aquamarine", 127, 255, 212},
        {"azure", 240, 255, 255},
        {"beige", 245, 245, 220},
        {"bisque", 255, 228, 196},
        {"black", 0, 0, 0},
        {"blanchedalmond", 255, 235, 205},
        {"blue", 0, 0, 255},
        {"blueviolet", 138, 43, 226},
        {"brown", 165, 42, 42},
        {"burlywood", 222, 184, 135},
        {"cadetblue", 95, 158, 160},
        {"chartreuse", 127, 255, 0},
        {"chocolate", 210, 105, 30},
        {"coral", 255, 127, 80},
        {"cornflowerblue", 100, 149, 237},
        {"cornsilk", 255, 248, 220},
        {"crimson", 220, 20, 60},
        {"cyan", 0, 255, 255},
        {"darkblue", 0, 0, 139},
        {"darkcyan", 0, 139, 139},
        {"darkgoldenrod", 184, 134, 11},
        {"darkgray", 169, 169, 169},
        {"darkgreen", 0, 100, 0},
        {"darkgrey", 169, 169, 169},
        {"darkkhaki", 189, 183, 107},
        {"darkmagenta", 139, 0, 139},
        {"darkolivegreen", 85, 107, 47},
        {"darkorange", 255, 140, 0},
        {"darkorchid", 153, 50, 204},
        {"darkred", 139, 0, 0},
        {"darksalmon", 233, 150, 122},
        {"darkseagreen", 143, 188, 143},
        {"darkslateblue", 72, 61, 139},
        {"darkslategray", 47, 79, 79},
        {"darkslategrey", 47, 79, 79},
        {"darkturquoise", 0, 206, 209},
        {"darkviolet", 148, 0, 211},
        {"deeppink", 255, 20, 147},
        {"deepskyblue", 0, 191, 255},
        {"dimgray", 105, 105, 105},
        {"dimgrey", 105, 105, 105},
        {"dodgerblue", 30, 144, 255},
        {"firebrick", 178, 34, 34},
        {"floralwhite", 255, 250, 240},
        {"forestgreen", 34, 139, 34},
        {"fuchsia", 255, 0, 255},
        {"gainsboro", 220, 220, 220},
        {"ghostwhite", 248, 248, 255},
        {"gold", 255, 215, 0},
        {"goldenrod", 218, 165, 32},
        {"gray", 128, 128, 128},
        {"grey", 128, 128, 128},
        {"green", 0, 128, 0},
        {"greenyellow", 173, 255, 47},
        {"honeydew", 240, 255, 240},
        {"hotpink", 255, 105, 180},
        {"indianred", 205, 92, 92},
        {"indigo", 75, 0, 130},
        {"ivory", 255, 255, 240},
        {"khaki", 240, 230, 140},
        {"lavender", 230, 230, 250},
        {"lavenderblush", 255, 240, 245},
        {"lawngreen", 124, 252, 0},
        {"lemonchiffon", 255, 250, 205},
        {"lightblue", 173, 216, 230},
        {"lightcoral", 240, 128, 128},
        {"lightcyan", 224, 255, 255},
        {"lightgoldenrodyellow", 250, 250, 210},
        {"lightgray", 211, 211, 211},
        {"lightgreen", 144, 238, 144},
        {"lightgrey", 211, 211, 211},
        {"lightpink", 255, 182, 193},
        {"lightsalmon", 255, 160, 122},
        {"lightseagreen", 32, 178, 170},
        {"lightskyblue", 135, 206, 250},
        {"lightslategray", 119, 136, 153},
        {"lightslategrey", 119, 136, 153},
        {"lightsteelblue", 176, 196, 222},
        {"lightyellow", 255, 255, 224},
        {"lime", 0, 255, 0},
        {"limegreen", 50, 205, 50},
        {"linen", 250, 240, 230},
        {"magenta", 255, 0, 255},
        {"maroon", 128, 0, 0},
        {"mediumaquamarine", 102, 205, 170},
        {"mediumblue", 0, 0, 205},
        {"mediumorchid", 186, 85, 211},
        {"mediumpurple", 147, 112, 219},
        {"mediumseagreen", 60, 179, 113},
        {"mediumslateblue", 123, 104, 238},
        {"mediumspringgreen", 0, 250, 154},
        {"mediumturquoise", 72, 209, 204},
        {"mediumvioletred", 199, 21, 133},
        {"midnightblue", 25, 25, 112},
        {"mintcream", 245, 255, 250},
        {"mistyrose", 255, 228, 225},
        {"moccasin", 255, 228, 181},
        {"navajowhite", 255, 222, 173},
        {"navy", 0, 0, 128},
        {"oldlace", 253, 245, 230},
        {"olive", 128, 128, 0},
        {"olivedrab", 107, 142, 35},
        {"orange", 255, 165, 0},
        {"orangered", 255, 69, 0},
        {"orchid", 218, 112, 214},
        {"palegoldenrod", 238, 232, 170},
        {"palegreen", 152, 251, 152},
        {"paleturquoise", 175, 238, 238},
        {"palevioletred", 219, 112, 147},
        {"papayawhip", 255, 239, 213},
        {"peachpuff", 255, 218, 185},
        {"peru", 205, 133, 63},
        {"pink", 255, 192, 203},
        {"plum", 221, 160, 221},
        {"powderblue", 176, 224, 230},
        {"purple", 128, 0, 128},
        {"red", 255, 0, 0},
        {"rosybrown", 188, 143, 143},
        {"royalblue", 65, 105, 225},
        {"saddlebrown", 139, 69, 19},
        {"salmon", 250, 128, 114},
        {"sandybrown", 244, 164, 96},
        {"seagreen", 46, 139, 87},
        {"seashell", 255, 245, 238},
        {"sienna", 160, 82, 45},
        {"silver", 192, 192, 192},
        {"skyblue", 135, 206, 235},
        {"slateblue", 106, 90, 205},
        {"slategray", 112, 128, 144},
        {"slategrey", 112, 128, 144},
        {"snow", 255, 250, 250},
        {"springgreen", 0, 255, 127},
        {"steelblue", 70, 130, 180},
        {"tan", 210, 180, 140},
        {"teal", 0, 128, 128},
        {"thistle", 216, 191, 216},
        {"tomato", 255, 99, 71},
        {"turquoise", 64, 224, 208},
        {"violet", 238, 130, 238},
        {"wheat", 245, 222, 179},
        {"white", 255, 255, 255},
        {"whitesmoke", 245, 245, 245},
        {"yellow", 255, 255, 0},
        {"yellowgreen", 154, 205, 50},
};

// A byte / 255 stored with 12 significant digits, as the colour table has always held it: 240
// becomes 0.941176470588 (so "aliceblue" formats back as #eff8ff, not #f0f8ff).
double tableComponent(int byte)
{
    // The longest text comes from the smallest bytes: 1 gives "0.00392156862745", 16 characters,
    // so 32 leave ample room.
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%.12g", byte / 255.0);
    double value = 0.0;
    // Reading the rounded text back is what drops the digits after the twelfth. 0 and 255 pass
    // unchanged as 0 and 1.
    std::from_chars(text, text + length, value);
    return value;
}

// Turns a component into a byte from 0 to 255 by cutting off the fraction, not rounding: 0.5 gives
// 127.5 and so 127 (7f).
int toByte(double component)
{
    const double product = component * 255.0;
    // The result for NaN, infinity and products beyond 32 bits. Being negative, it ends as 0
    // below, so a component of 2.0 (product 510) gives 255, but 1e8 gives 0.
    int value = std::numeric_limits<std::int32_t>::min();
    // Converting a double that does not fit the integer type is undefined behaviour, so the range
    // is tested first. The bounds are exclusive and one past the limits because the cast drops the
    // fraction: 2147483647.5 still fits.
    if (std::isfinite(product) && product > -2147483649.0 && product < 2147483648.0)
        value = static_cast<std::int32_t>(product);
    return value <= 0 ? 0 : (value >= 255 ? 255 : value);
}

}  // namespace

// The value of the keyword "none". Constant initialization makes both markers ready before any
// dynamic initializer runs, so static objects elsewhere may use them.
constinit const ColorRGBA ColorRGBA::NONE_COLOR(-1.0, -1.0, -1.0, -1.0);
// The answer for an unknown name. Infinity equals itself, so callers can test for this marker with
// ==; NaN would fail that test.
constinit const ColorRGBA ColorRGBA::NULL_COLOR(std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                                                std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity());
boost::unordered_map<std::string, ColorRGBA> ColorRGBA::namedColors;

// Exact comparison without tolerance. "aliceblue" from the table and fromRGBA(0xf0f8ffff)
// therefore differ, as only the table's components are cut to 12 digits.
bool ColorRGBA::operator==(const ColorRGBA& o) const
{
    return getRed() == o.getRed() && getGreen() == o.getGreen() && getBlue() == o.getBlue() && getAlpha() == o.getAlpha();
}

void ColorRGBA::initNamedColors()
{
    for (const auto& c : kNamedColors)
        namedColors[c.name] = ColorRGBA(tableComponent(c.red), tableComponent(c.green), tableComponent(c.blue), 1.0);
    // A known keyword with a marker value, so that asking for "none" can be told from asking for a
    // name that does not exist.
    namedColors["none"] = NONE_COLOR;
}

// Ignores case but does not trim: "White" is found, " white" is not. An empty or unknown name
// returns NULL_COLOR and adds nothing to the map.
ColorRGBA ColorRGBA::getColorByName(const std::string& name)
{
    // Editors may open on two threads at once: the table is filled exactly once, before any lookup.
    static std::once_flag filled;
    // Threads that arrive during the filling wait here until it ends; the searches below then only
    // read the map and need no lock.
    std::call_once(filled, [] {
        // A map already filled by a direct call of initNamedColors is left as it is.
        if (namedColors.empty())
            initNamedColors();
    });
    std::string lower = name;
    const std::locale locale;
    for (char& c : lower)
        c = std::tolower(c, locale);
    const auto found = namedColors.find(lower);
    return found == namedColors.end() ? NULL_COLOR : found->second;
}

// Red is in the highest byte and alpha in the lowest: 0xff800040 gives red 1.0, green 128/255,
// blue 0 and alpha 64/255.
ColorRGBA ColorRGBA::fromRGBA(std::uint32_t rgba)
{
    return ColorRGBA(((rgba >> 24) & 0xff) / 255.0, ((rgba >> 16) & 0xff) / 255.0, ((rgba >> 8) & 0xff) / 255.0,
                     (rgba & 0xff) / 255.0);
}

// Alpha is left out, and both marker colours come out as "#000000", the same as black.
std::string ColorRGBA::toHexString(const ColorRGBA& color)
{
    // Exactly '#', six digits and the terminator. This holds because toByte never exceeds 255, so
    // each component takes two digits.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", toByte(color.getRed()), toByte(color.getGreen()),
                  toByte(color.getBlue()));
    return text;
}

// boost::hash finds this function by argument-dependent lookup, which lets colours serve as keys
// in Boost's unordered containers. Colours that compare equal must hash equal, so a change to
// operator== has to be matched here.
std::size_t hash_value(const ColorRGBA& color)
{
    std::size_t seed = 0;
    // The order of combining matters: swapping two different components normally gives another
    // hash.
    for (std::size_t i = 0; i < 4; ++i)
        boost::hash_combine(seed, color[i]);
    return seed;
}

}  // namespace vardun::tavik
