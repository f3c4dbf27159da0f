#pragma once
// The key of an element's outline: the bytes of every value the outline is built from, appended in
// a fixed order, so that two keys are equal exactly when the outline would come out the same. A
// percentage refuses: it refers to the clip extents, which change from one drawing to the next.

#include "vardun/tavik/drawing/Font.h"
#include "vardun/tavik/svg/units/Unit.h"

#include <cstring>
#include <string>

namespace vardun::tavik::svg::graphicElements::outlineKey {

inline void append(std::string& key, double value)
{
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    key.append(bytes, sizeof value);
}

/// False for a percentage, whose length follows the clip.
inline bool append(std::string& key, const units::Unit& unit)
{
    append(key, unit.value);
    key.push_back(static_cast<char>(unit.type));
    return unit.type != units::Unit::PERCENT;
}

inline bool append(std::string& key, const units::Point2D& point) { return append(key, point.x) && append(key, point.y); }

/// The text with its length first, so that no two runs of texts and values read alike.
inline void append(std::string& key, const std::string& text)
{
    append(key, static_cast<double>(text.size()));
    key.append(text);
}

inline void append(std::string& key, const Font& font)
{
    append(key, font.family);
    append(key, font.size);
    append(key, static_cast<double>(font.slant));
    append(key, static_cast<double>(font.weight));
}

}  // namespace vardun::tavik::svg::graphicElements::outlineKey
