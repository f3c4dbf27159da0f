/*
 * Creates path objects and hands the instructions read from d to the path element.
 */
#include "vardun/tavik/svg/elements/SvgPath.h"

#include "vardun/tavik/svg/SvgReader.h"

namespace vardun::tavik::svg {

std::shared_ptr<SvgPath> SvgPath::create(SvgRoot* root)
{
    return createJoined(std::shared_ptr<SvgPath>(new SvgPath()), root);
}

void SvgPath::set(const PathInstructions& value, D_tag)
{
    // A caller may pass the very list the path returned; there is then nothing to store.
    if (&value != &m_path->getPathInstructions())
        m_path->setPathInstructions(value);
}

void SvgPath::registerAttributes(SvgReader& reader)
{
    reader.registerAttribute<PathInstructions, D_tag, SvgPath>("d");
}

}  // namespace vardun::tavik::svg
