#pragma once
// The one colour value of the toolkit and the SVG layer: red, green, blue and alpha as doubles,
// nominally 0..1 and never clamped. Two sentinels lie outside that range: NONE_COLOR (all -1, the
// keyword "none") and NULL_COLOR (all +infinity, a colour that is not set).

#include "vardun/math/VectorN.h"

#include <boost/unordered_map.hpp>

#include <cstdint>
#include <string>

namespace vardun::tavik {

struct ColorRGBA : public math::VectorN<double, 4> {
    // constexpr so that the sentinels are constant-initialised: other files' statics (the default
    // style) compare with them while the program starts, in whatever order the files come.
    constexpr ColorRGBA(double red = 0.0, double green = 0.0, double blue = 0.0, double alpha = 1.0)
    {
        (*this)[0] = red;
        (*this)[1] = green;
        (*this)[2] = blue;
        (*this)[3] = alpha;
    }
    ColorRGBA(const ColorRGBA&) = default;
    ColorRGBA& operator=(const ColorRGBA&) = default;
    ~ColorRGBA() override = default;

    double getRed() const { return (*this)[0]; }
    double getGreen() const { return (*this)[1]; }
    double getBlue() const { return (*this)[2]; }
    double getAlpha() const { return (*this)[3]; }

    /// Exact component-wise comparison (infinities compare equal to themselves).
    bool operator==(const ColorRGBA& o) const;
    bool operator!=(const ColorRGBA& o) const { return !(*this == o); }

    static const ColorRGBA NONE_COLOR;
    static const ColorRGBA NULL_COLOR;

    /// Lower-case SVG 1.1 keyword -> colour, plus "none"; filled once by the first getColorByName
    /// (guarded, any thread), read-only after that.
    static boost::unordered_map<std::string, ColorRGBA> namedColors;

    /// The colour of a keyword (case-insensitive, nothing trimmed); NONE_COLOR for "none",
    /// NULL_COLOR for anything else. Never throws for a name.
    static ColorRGBA getColorByName(const std::string& name);
    /// Bytes red, green, blue, alpha from the most significant down, each divided by 255.
    static ColorRGBA fromRGBA(std::uint32_t rgba);
    /// "#rrggbb" in lower case; components truncated after * 255 and clamped to 0..255, alpha ignored.
    static std::string toHexString(const ColorRGBA& color);
    static void initNamedColors();
};

/// boost::hash_combine of the four components in order.
std::size_t hash_value(const ColorRGBA& color);

}  // namespace vardun::tavik
