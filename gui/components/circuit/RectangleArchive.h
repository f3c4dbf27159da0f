#pragma once
// The archive record of the toolkit's rectangle: origin x, origin y, width, height, one double each.
//
// A rectangle that is not set holds +infinity, which a Boost text archive writes but cannot read
// back. The record therefore writes +infinity (and NaN) as the largest double and -infinity as the
// lowest, and reads those two numbers back as the infinities: a component that was never placed
// comes back not placed. A real coordinate never reaches ±1.8e308.

#include <cmath>
#include <limits>

#include <boost/serialization/level.hpp>
#include <boost/serialization/version.hpp>

#include "vardun/tavik/geometry/Rectangle.h"

namespace kel::gui::components::detail {

template <class Archive>
void archiveCoordinate(Archive& archive, double& value)
{
    constexpr double kLargest = std::numeric_limits<double>::max();
    if constexpr (Archive::is_saving::value) {
        double stored = value;
        if (std::isnan(stored) || stored == std::numeric_limits<double>::infinity())
            stored = kLargest;
        else if (stored == -std::numeric_limits<double>::infinity())
            stored = std::numeric_limits<double>::lowest();
        archive & stored;
    } else {
        archive & value;
        if (value == kLargest)
            value = std::numeric_limits<double>::infinity();
        else if (value == std::numeric_limits<double>::lowest())
            value = -std::numeric_limits<double>::infinity();
    }
}

}  // namespace kel::gui::components::detail

namespace boost::serialization {

template <class Archive>
void serialize(Archive& archive, vardun::tavik::Rectangle& rectangle, const unsigned int)
{
    double x = rectangle.getX();
    double y = rectangle.getY();
    double width = rectangle.getWidth();
    double height = rectangle.getHeight();
    kel::gui::components::detail::archiveCoordinate(archive, x);
    kel::gui::components::detail::archiveCoordinate(archive, y);
    kel::gui::components::detail::archiveCoordinate(archive, width);
    kel::gui::components::detail::archiveCoordinate(archive, height);
    if constexpr (Archive::is_loading::value)
        rectangle = vardun::tavik::Rectangle(x, y, width, height);
}

}  // namespace boost::serialization

BOOST_CLASS_VERSION(vardun::tavik::Rectangle, 0)
