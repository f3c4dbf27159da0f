#pragma once
// The default cell renderer of lists: one opaque label configured per cell (the item's text through
// stream insertion, the list's or its selection's colours, the list's font and enabled state). It
// is painted through the list's renderer pane, so it never revalidates or redraws itself.

#include <memory>
#include <sstream>

#include "vardun/tavik/components/controls/Label.h"

namespace vardun::tavik::components {

template <class T>
class DefaultListCellRenderer : public Label {
public:
    using Ptr = std::shared_ptr<DefaultListCellRenderer>;

    static Ptr create() { return createComponent<DefaultListCellRenderer>(); }
    ~DefaultListCellRenderer() override = default;

    void invalidate() override {}
    void validate() override {}
    void revalidate() override {}
    void redraw() override {}
    void redraw(const Rectangle&) override {}
    virtual AComponent::Ptr asRendererComponent(const AComponent::Ptr&) { return {}; }

    template <class ListType>
    AComponent::Ptr getListCellRendererComponent(const std::shared_ptr<ListType>& list, const T& value, int,
                                                 bool isSelected, bool)
    {
        if (list) {
            setBackground(isSelected ? list->getSelectionBackground() : list->getBackground());
            setForeground(isSelected ? list->getSelectionForeground() : list->getForeground());
            setEnabled(list->isEnabled());
            setFont(list->getFont());
        }
        std::ostringstream text;
        text << value;
        setText(text.str());
        return AComponent::getPtr();
    }

protected:
    friend class AComponent;
    DefaultListCellRenderer()
    {
        setName("DefaultListCellRenderer");
        setOpaque(true);
    }
};

}  // namespace vardun::tavik::components
