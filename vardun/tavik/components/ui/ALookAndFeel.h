#pragma once
// Base of the looks and feels: a map from component class to the creator of its UI delegate.
// Components ask it for the delegate filed under their own class in createUI.

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>

#include "vardun/tavik/components/ui/AComponentUI.h"

namespace vardun::tavik::components::ui {

class ALookAndFeel {
public:
    using Ptr = std::shared_ptr<ALookAndFeel>;
    using UICreator = std::function<AComponentUI::Ptr()>;

    virtual ~ALookAndFeel() = default;

    /// Files the defaults of the look and feel and its UI creators.
    virtual void install() {}

    /// A new delegate from the creator filed under `componentClass`; empty when none is filed.
    AComponentUI::Ptr getUI(std::type_index componentClass) const;
    template <class Component>
    AComponentUI::Ptr getUI() const
    {
        return getUI(std::type_index(typeid(Component)));
    }

    /// Files `creator` for `componentClass`, replacing an earlier one.
    void registerUI(std::type_index componentClass, UICreator creator);

private:
    std::unordered_map<std::type_index, UICreator> m_creators;
};

}  // namespace vardun::tavik::components::ui
