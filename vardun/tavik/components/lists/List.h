#pragma once
// The plain list over items of type T (text for List<std::string>): default models, the default
// cell renderer, and the delegate filed for exactly this class.

#include <memory>
#include <string>

#include "vardun/tavik/components/lists/AList.h"
#include "vardun/tavik/components/lists/DefaultListCellRenderer.h"
#include "vardun/tavik/components/models/DefaultListModel.h"
#include "vardun/tavik/components/models/DefaultListSelectionModel.h"

namespace vardun::tavik::components {

template <class T>
class List : public AList<T, DefaultListCellRenderer, DefaultListModel, DefaultListSelectionModel> {
public:
    using Ptr = std::shared_ptr<List>;

    static Ptr create() { return AComponent::createComponent<List>(); }
    ~List() override = default;

    AComponent::UIPtr createUI(const AComponent::LookAndFeelPtr& lookAndFeel) override
    {
        return lookAndFeel ? lookAndFeel->template createComponentUI<List>() : AComponent::UIPtr();
    }
    void setBounds(const Rectangle& bounds) override { AComponent::setBounds(bounds); }
    using AComponent::setBounds;

protected:
    friend class AComponent;
    List() { this->setName("List"); }
};

}  // namespace vardun::tavik::components
