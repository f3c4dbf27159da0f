#pragma once
// The cell renderer of the browsers' lists: one label, reused for every cell, prepared for an entry
// in the list's or its selection's colours, with the name of the scene component the node stands for
// while it lives (else the node's own name), the icon of the node's kind, the list's font and
// enabled state; then the node's draw callback may add a value bar.

#include <memory>

#include "gui/components/browsers/BrowserCellLabel.h"
#include "gui/components/browsers/BrowserNodeData.h"

namespace kel::gui::components {

template <class Entry>
class KelBrowserCellRenderer : public BrowserCellLabel {
public:
    using Ptr = std::shared_ptr<KelBrowserCellRenderer>;

    static Ptr create() { return createComponent<KelBrowserCellRenderer>(); }
    ~KelBrowserCellRenderer() override = default;

    template <class ListType>
    vardun::tavik::components::AComponent::Ptr getListCellRendererComponent(const std::shared_ptr<ListType>& list,
                                                                             const Entry& entry, int, bool isSelected,
                                                                             bool)
    {
        if (list) {
            setBackground(isSelected ? list->getSelectionBackground() : list->getBackground());
            setForeground(isSelected ? list->getSelectionForeground() : list->getForeground());
        }
        const BrowserNodeData& node = entry.data;
        if (const auto component = node.component.lock())
            setText(component->getName());
        else
            setText(node.name);
        if (auto image = getBrowserImage(node.kind))
            setIcon(image);
        if (list) {
            setEnabled(list->isEnabled());
            setFont(list->getFont());
        }
        getRangeModel().setValue(0.0);
        if (node.onDrawCell)
            node.onDrawCell(std::static_pointer_cast<BrowserCellLabel>(getPtr()));
        return getPtr();
    }

protected:
    friend class vardun::tavik::components::AComponent;
    KelBrowserCellRenderer() = default;
};

}  // namespace kel::gui::components
