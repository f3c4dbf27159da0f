#include "vardun/tavik/components/ScratchGraphics.h"

namespace vardun::tavik::components {

ScratchGraphics::ScratchGraphics(IDrawContext::Ptr context) : Graphics(std::move(context))
{
    getWrappedContext()->save();
}

ScratchGraphics::~ScratchGraphics()
{
    try {
        getWrappedContext()->restore();
    } catch (...) {
    }
}

}  // namespace vardun::tavik::components
