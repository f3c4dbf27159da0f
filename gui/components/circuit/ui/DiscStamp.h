#pragma once
// Filled discs painted from a ready picture: a disc filled by cairo costs some 10 us (its scan
// converter walks every row of the circle), the copy of a picture of it a tenth of that, and every
// node without an image is the same disc. The picture is made on first use for each radius, colour
// and place of the centre within a pixel (on a corner or in the middle of one; anywhere else the
// disc is filled as before), so it is the filled disc to the pixel. The pictures are shared by every
// window, behind a lock.

#include "vardun/tavik/drawing/ColorRGBA.h"
#include "vardun/tavik/drawing/IDrawContext.h"

namespace kel::gui::components::ui {

class DiscStamp {
public:
    /// Fills the disc of `radius` around `centre` (in the user space of `context`) with `colour`,
    /// as arc and fill would, and leaves `colour` as the fill colour of `context`.
    static void fill(const vardun::tavik::IDrawContext::Ptr& context, const vardun::tavik::Point2D& centre,
                     double radius, const vardun::tavik::ColorRGBA& colour);

    /// How many pictures are kept at most; another one replaces the oldest.
    static constexpr int kMaxPictures = 8;
};

}  // namespace kel::gui::components::ui
