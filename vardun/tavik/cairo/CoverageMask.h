#pragma once
// A shape's coverage kept as an 8-bit mask on the device's pixel grid, for shapes drawn again and
// again where they are (a port's rings at every step of a sequencer, a knob's core while its
// handle turns): cairo works a small circle out for some 5 us to fill it and 10 us to stroke it,
// and lays a colour through a kept mask of it in about 1.5 us.
//
// The mask is the shape filled or stroked alone into an A8 image under the same transformation
// (moved by whole pixels only), tolerance, antialiasing and line, so it covers what cairo covers
// drawing the shape itself; it is laid through the context's own source and clip with the OVER
// operator. A shape goes through its mask from its first drawing under a state on, so that it
// looks the same at every drawing: cairo's own fill rounds a blend of an opaque colour once where
// a mask rounds twice, and cuts the outline by a clip between pixels where a mask is weighed by
// it, a level or a few apart at such pixels.
//
// Only taken for the OVER operator, an image target at device scale 1, a transformation that only
// moves and scales (a turning knob handle would be a new mask at every turn), an undashed stroke,
// and a shape of at most kMaxPixels on the device; anything else is left to cairo, always, so that
// one shape under one state is drawn the same way at every drawing.

#include "vardun/tavik/drawing/ShapeCoverage.h"

typedef struct _cairo cairo_t;

namespace vardun::tavik {

class CoverageMask {
public:
    enum class Operation { FILL, STROKE };

    /// The largest mask kept, in pixels (a byte each).
    static constexpr int kMaxPixels = 96 * 96;

    /// Fills or strokes the current path of `cr` with its source through the mask kept in
    /// `coverage`, when it was made under the drawing state of now; makes and keeps one first when
    /// the shape's last drawing was under the same state. False, with nothing drawn, otherwise (the
    /// caller draws with cairo). The path is left as it was.
    static bool tryDraw(cairo_t* cr, ShapeCoverage& coverage, Operation operation);
};

}  // namespace vardun::tavik
