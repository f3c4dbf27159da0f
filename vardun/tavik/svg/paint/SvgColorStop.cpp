/*
 * Feeds a stop's colour from the values that the reader delivers through its tagged setters.
 */
#include "vardun/tavik/svg/paint/SvgColorStop.h"

#include "vardun/tavik/svg/SvgReader.h"

namespace vardun::tavik::svg {

void SvgColorStop::set(const ColorRGBA& value, Color_tag)
{
    // Index 3 is not written, so stop-opacity and stop-color may arrive in either order.
    m_color[0] = value[0];
    m_color[1] = value[1];
    m_color[2] = value[2];
}

void SvgColorStop::registerAttributes(SvgReader& reader)
{
    reader.registerAttribute<double, Offset_tag, SvgColorStop>("offset");
    reader.registerAttribute<ColorRGBA, Color_tag, SvgColorStop>("stop-color");
    reader.registerAttribute<double, Opacity_tag, SvgColorStop>("stop-opacity");
}

}  // namespace vardun::tavik::svg
