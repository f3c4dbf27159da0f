#pragma once
// Base of the looks and feels: one UI creator per component class, filed under the class's run-time
// type and ordered by the platform's type order. A component asks for the delegate filed under its
// own exact class in createUI (no search through base classes); a class that does not override
// createUI inherits its ancestor's choice. Window thread only: the map is not guarded.

#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>

#include "vardun/tavik/components/ui/AComponentUI.h"

namespace vardun::tavik::components::ui {

/// The type's name as a person reads it ("vardun::tavik::components::Label").
std::string demangledTypeName(const std::type_info& type);

/// Makes the delegates of one delegate class.
class IUICreator {
public:
    virtual ~IUICreator() = default;
    /// A new delegate, not shared with anyone.
    virtual AComponentUI::Ptr createUI() = 0;
    /// The run-time type name of the delegate class.
    virtual std::string getUITypeName() = 0;
};

/// A delegate that keeps a weak pointer to itself gets it here, before anyone else sees it.
template <class UIClass>
concept SelfTrackingUI = requires(UIClass& ui, const std::shared_ptr<UIClass>& self) { ui.setSelf(self); };

template <class UIClass>
class UICreator : public IUICreator {
public:
    AComponentUI::Ptr createUI() override
    {
        auto ui = std::make_shared<UIClass>();
        if constexpr (SelfTrackingUI<UIClass>)
            ui->setSelf(ui);
        return ui;
    }
    std::string getUITypeName() override { return demangledTypeName(typeid(UIClass)); }
};

class ALookAndFeel {
public:
    using Ptr = std::shared_ptr<ALookAndFeel>;
    using CreatorPtr = std::shared_ptr<IUICreator>;

    ALookAndFeel() = default;
    ALookAndFeel(const ALookAndFeel&) = delete;
    ALookAndFeel& operator=(const ALookAndFeel&) = delete;

    /// Files the look and feel's UI defaults and its creators; called once by whoever creates it,
    /// before it is handed to the UI manager.
    virtual void install() = 0;
    virtual ~ALookAndFeel() = default;
    /// One line per creator in map order: "<component class> => <delegate class>\n".
    virtual std::string toString() const;

    /// Files a creator of UIClass for ComponentClass, replacing an earlier one for that class.
    template <class ComponentClass, class UIClass>
    void registerComponentUI()
    {
        m_creators[std::type_index(typeid(ComponentClass))] = std::make_shared<UICreator<UIClass>>();
    }

    /// A new delegate from the creator filed for exactly ComponentClass; empty when none is filed.
    template <class ComponentClass>
    AComponentUI::Ptr createComponentUI() const
    {
        return createComponentUI(std::type_index(typeid(ComponentClass)));
    }
    AComponentUI::Ptr createComponentUI(std::type_index componentClass) const;

    /// The creator filed for the class; empty when none.
    CreatorPtr getCreator(std::type_index componentClass) const;
    std::size_t countCreators() const { return m_creators.size(); }

private:
    // std::type_index orders by std::type_info::before.
    std::map<std::type_index, CreatorPtr> m_creators;
};

}  // namespace vardun::tavik::components::ui
