#pragma once
// The colour stops of a linear or radial gradient.

#include "vardun/tavik/drawing/ColorRGBA.h"

#include <climits>
#include <vector>

namespace vardun::tavik {

class IGradient {
public:
    /// A colour at an offset (0..1) along the gradient.
    struct ColorStop {
        ColorRGBA color;
        double offset = 0.0;
    };
    using ColorStops = std::vector<ColorStop>;

    /// Up to the last stop, as the end of getColorStops.
    static constexpr int ALL_STOPS = INT_MAX;

    /// Appends the stops start..end-1 (end ALL_STOPS: up to the last) to out; nothing when end < start.
    /// A range outside the stops raises std::out_of_range.
    virtual void getColorStops(ColorStops& out, int start, int end) = 0;
    virtual void addColorStops(const ColorStops& stops) = 0;
    /// Appends a stop with the colour as given: the paint's current opacity is not applied to it
    /// until the opacity changes again.
    virtual void addColorStop(const ColorRGBA& color, double offset) = 0;
    virtual void addColorStop(const ColorStop& stop) = 0;
    virtual int getNumberOfColorStops() = 0;
    /// The stop as painted (alpha with the opacity applied); std::out_of_range for a bad index.
    virtual ColorStop getColorStop(int index) = 0;

protected:
    ~IGradient() = default;
};

}  // namespace vardun::tavik
