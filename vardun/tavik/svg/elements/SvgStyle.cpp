/*
 * Applies the stored sheet text at initialisation, or does nothing without a scene graph.
 */
#include "vardun/tavik/svg/elements/SvgStyle.h"

#include "vardun/tavik/svg/StyleSheet.h"

namespace vardun::tavik::svg {

void SvgStyle::init()
{
    if (m_sheetGraph)
        applyStyleSheet(m_styleText, *m_sheetGraph);
}

}  // namespace vardun::tavik::svg
