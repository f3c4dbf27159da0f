#pragma once
// The values a window session's messages (Messages.h) carry in its 128-byte areas, as both ends lay
// them out: rectangles (x, y, width, height), points (x, y) and dimensions (width, height) as
// little-endian doubles from byte 0, a boolean as one byte, a text as at most 127 single-byte
// characters ended by a NUL. The areas are the other process's memory: a text is read within the
// area only.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "processing/interprocess/ShmCom.h"
#include "vardun/tavik/geometry/Dimension.h"
#include "vardun/tavik/geometry/Point2D.h"
#include "vardun/tavik/geometry/Rectangle.h"

namespace kel::gui::components::interprocess::detail {

constexpr std::size_t kWindowAreaBytes = 128;

inline double readDouble(const std::uint8_t* area, std::size_t offset)
{
    double value;
    std::memcpy(&value, area + offset, 8);
    return value;
}
inline void writeDouble(std::uint8_t* area, std::size_t offset, double value) { std::memcpy(area + offset, &value, 8); }

inline vardun::tavik::Rectangle readRectangle(const std::uint8_t* area)
{
    return vardun::tavik::Rectangle(readDouble(area, 0), readDouble(area, 8), readDouble(area, 16), readDouble(area, 24));
}
inline void writeRectangle(std::uint8_t* area, const vardun::tavik::Rectangle& value)
{
    writeDouble(area, 0, value.getX());
    writeDouble(area, 8, value.getY());
    writeDouble(area, 16, value.getWidth());
    writeDouble(area, 24, value.getHeight());
}
inline vardun::tavik::Point2D readPoint(const std::uint8_t* area)
{
    return vardun::tavik::Point2D(readDouble(area, 0), readDouble(area, 8));
}
inline void writePoint(std::uint8_t* area, const vardun::tavik::Point2D& value)
{
    writeDouble(area, 0, value.x);
    writeDouble(area, 8, value.y);
}
inline vardun::tavik::Dimension readDimension(const std::uint8_t* area)
{
    return vardun::tavik::Dimension(readDouble(area, 0), readDouble(area, 8));
}
inline void writeDimension(std::uint8_t* area, const vardun::tavik::Dimension& value)
{
    writeDouble(area, 0, value.width);
    writeDouble(area, 8, value.height);
}
/// The first 127 characters of `text`, ended by a NUL.
inline void writeText(std::uint8_t* area, const std::string& text)
{
    const std::size_t length = std::min<std::size_t>(text.size(), kWindowAreaBytes - 1);
    std::memcpy(area, text.data(), length);
    area[length] = 0;
}
inline std::string readText(const std::uint8_t* area)
{
    return kel::processing::interprocess::readField(reinterpret_cast<const char*>(area), kWindowAreaBytes);
}

}  // namespace kel::gui::components::interprocess::detail
