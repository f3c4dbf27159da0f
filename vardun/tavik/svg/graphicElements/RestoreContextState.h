#pragma once
// The step that closes a group: it restores the state the group's step saved, whether the group's
// elements were drawn or skipped.

#include "vardun/tavik/svg/graphicElements/IProcessListObject.h"

namespace vardun::tavik::svg::graphicElements {

struct RestoreContextState : IProcessListObject {
    static Ptr create() { return std::make_shared<RestoreContextState>(); }

    void perform(const IDrawContext::Ptr& context) override { context->restore(); }
    void skip(const IDrawContext::Ptr& context) override { context->restore(); }
    std::string toString() override { return "RestoreContextState"; }
};

}  // namespace vardun::tavik::svg::graphicElements
