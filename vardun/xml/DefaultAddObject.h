#pragma once
// Add-object policy of XML2Object: a child joins its parent through the parent's addChild.

#include <memory>

namespace vardun::xml {

template <class BaseType>
struct DefaultAddObject {
    void addObject(const std::shared_ptr<BaseType>& parent, const std::shared_ptr<BaseType>& child)
    {
        parent->addChild(child);
    }
};

}  // namespace vardun::xml
