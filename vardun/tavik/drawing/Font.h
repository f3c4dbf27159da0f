#pragma once
// A font as the drawing context selects it: family, size, slant and weight (cairo's numbers).
// The default font is the not-set font ("undefined-tavik-font", size +infinity, slant and weight -1).

#include "vardun/tavik/geometry/Coordinate.h"

#include <cstdint>
#include <string>

namespace vardun::tavik {

class Font {
public:
    enum class Slant : std::int32_t { NONE = -1, NORMAL = 0, ITALIC = 1, OBLIQUE = 2 };
    enum class Weight : std::int32_t { NONE = -1, NORMAL = 0, BOLD = 1 };

    static constexpr const char* UNDEFINED_FAMILY = "undefined-tavik-font";

    Font() = default;
    Font(std::string family, Coordinate size, Slant slant = Slant::NORMAL, Weight weight = Weight::NORMAL)
        : family(std::move(family)), size(size), slant(slant), weight(weight) {}
    Font(const Font&) = default;
    Font& operator=(const Font&) = default;
    virtual ~Font() = default;

    /// Exact comparison: case-sensitive family, equal size, slant and weight.
    static bool equal(const Font& a, const Font& b)
    {
        return a.family == b.family && a.size == b.size && a.slant == b.slant && a.weight == b.weight;
    }
    bool operator==(const Font& o) const { return equal(*this, o); }
    bool operator!=(const Font& o) const { return !equal(*this, o); }

    std::string family = UNDEFINED_FAMILY;
    Coordinate size = NONE;
    Slant slant = Slant::NONE;
    Weight weight = Weight::NONE;
};

}  // namespace vardun::tavik
