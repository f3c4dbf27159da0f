#pragma once
// A straight line stroked by hand into the pixels of an image surface, for the strokes where cairo
// is slow: cairo's scan converter and pixman's per-row compositing cost some 180 ns a row, so a
// long slanted line of a few pixels' width takes 100 us and more, where its few thousand pixels
// need a tenth of that. The pixels get the exact area of each pixel the stroke covers (cairo
// samples it on a grid), composited over as pixman composites a solid colour through a coverage
// mask, so the picture equals cairo's within antialiasing.
//
// Only what cairo would draw as one filled rectangle is taken: a path of one move and one line, a
// butt cap, no dash, a solid source, the OVER operator, antialiasing on, a transformation that only
// moves and scales alike in both directions, a target that is an ARGB32 or RGB24 image at device
// scale 1, and a clip made of whole-pixel rectangles, or of rectangles that hold the whole stroke or
// none of it. Anything else is left to cairo.

typedef struct _cairo cairo_t;

namespace vardun::tavik {

class ImageLineStroke {
public:
    /// A rectangle in cairo's device space (the user space through the transformation).
    struct Box {
        double x0, y0, x1, y1;
    };

    /// Strokes and consumes the current path of `cr` when it is a line of the kind above; false, with
    /// nothing drawn and the path kept, when it is not (the caller strokes it with cairo).
    /// `oneBox`, when given, is the clip as the caller knows it to be: one rectangle along the
    /// device's axes, which cairo does not list when its sides lie between pixels.
    static bool tryStroke(cairo_t* cr, const Box* oneBox = nullptr);
};

}  // namespace vardun::tavik
