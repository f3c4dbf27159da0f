#pragma once
// A Graphics that saves the wrapped context's state when made and restores it when destroyed, so
// clip, paints and transformation set through it last only as long as the object.

#include "vardun/tavik/components/Graphics.h"

namespace vardun::tavik::components {

class ScratchGraphics : public Graphics {
public:
    /// Saves the wrapped context's state (raises what save raises).
    explicit ScratchGraphics(IDrawContext::Ptr context);
    /// Restores the state saved at construction; a failing restore is swallowed here, since a
    /// destructor must not throw, and shows at the context's next checked operation.
    ~ScratchGraphics() override;
};

}  // namespace vardun::tavik::components
