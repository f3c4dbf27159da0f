#pragma once
// The list of one column browser column: a plain AList over the browser's entries whose delegate
// is looked up for exactly this class, so a look and feel can style browser columns on their own.

#include <memory>

#include "vardun/tavik/components/lists/AList.h"

namespace vardun::tavik::components {

template <class Entry, template <class> class CellRenderer, template <class> class ListModel, class SelectionModel>
class ColumnBrowserList : public AList<Entry, CellRenderer, ListModel, SelectionModel> {
public:
    using Ptr = std::shared_ptr<ColumnBrowserList>;

    static Ptr create() { return AComponent::createComponent<ColumnBrowserList>(); }
    ~ColumnBrowserList() override = default;

    AComponent::UIPtr createUI(const AComponent::LookAndFeelPtr& lookAndFeel) override
    {
        return lookAndFeel ? lookAndFeel->template createComponentUI<ColumnBrowserList>() : AComponent::UIPtr();
    }
    void setBounds(const Rectangle& bounds) override { AComponent::setBounds(bounds); }
    using AComponent::setBounds;

protected:
    friend class AComponent;
    ColumnBrowserList() = default;
};

}  // namespace vardun::tavik::components
