#pragma once
// One step of a scene graph's process list, the flat list of drawing steps that the scene graph
// performs on a draw context. Steps keep the context's saves and restores paired also when their
// element is hidden (skip).

#include "vardun/tavik/drawing/IDrawable.h"

#include <memory>
#include <string>

namespace vardun::tavik::svg::graphicElements {

struct IProcessListObject {
    using Ptr = std::shared_ptr<IProcessListObject>;

    virtual void perform(const IDrawContext::Ptr& context) = 0;
    /// What the step does instead of perform when its element is hidden.
    virtual void skip(const IDrawContext::Ptr& context) = 0;
    virtual std::string toString() = 0;
    virtual ~IProcessListObject() = default;
    /// The step's element; empty for steps without one.
    virtual IDrawable::Ptr getDrawable() { return {}; }
};

}  // namespace vardun::tavik::svg::graphicElements
