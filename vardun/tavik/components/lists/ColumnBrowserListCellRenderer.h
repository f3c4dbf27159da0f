#pragma once
// The cell renderer of the text column browser's lists: one opaque label per cell showing the
// entry's text, in square brackets when its node has children, in the list's or its selection's
// colours. Painted through the list's renderer pane, so it never revalidates or redraws itself.

#include <memory>
#include <sstream>

#include "vardun/tavik/components/controls/Label.h"

namespace vardun::tavik::components {

template <class Entry>
class ColumnBrowserListCellRenderer : public Label {
public:
    using Ptr = std::shared_ptr<ColumnBrowserListCellRenderer>;

    static Ptr create() { return createComponent<ColumnBrowserListCellRenderer>(); }
    ~ColumnBrowserListCellRenderer() override = default;

    void invalidate() override {}
    void validate() override {}
    void revalidate() override {}
    void redraw() override {}
    void redraw(const Rectangle&) override {}

    template <class ListType>
    AComponent::Ptr getListCellRendererComponent(const std::shared_ptr<ListType>& list, const Entry& entry, int,
                                                 bool isSelected, bool)
    {
        if (list) {
            setBackground(isSelected ? list->getSelectionBackground() : list->getBackground());
            setForeground(isSelected ? list->getSelectionForeground() : list->getForeground());
        }
        if (!entry.browser)
            return AComponent::getPtr();
        std::ostringstream text;
        text << entry.data;
        setText(entry.browser->getNumChildren(entry.node) > 0 ? "[" + text.str() + "]" : text.str());
        if (list) {
            setEnabled(list->isEnabled());
            setFont(list->getFont());
        }
        return AComponent::getPtr();
    }

protected:
    friend class AComponent;
    ColumnBrowserListCellRenderer()
    {
        setName("ColumnBrowserListCellRenderer");
        setOpaque(true);
    }
};

}  // namespace vardun::tavik::components
