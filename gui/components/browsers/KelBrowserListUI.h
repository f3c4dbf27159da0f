#pragma once
// The delegate of the browsers' column lists: the basic list behaviour, selection colours from the
// style "KelBrowserList.selectedEntryStyle" (fill = background, stroke = text), and value dragging:
// a drag that began with a press on an entry hands the node's drag callback the pointer's x as a
// share of the list's width, clamped to 0..1. A drag whose pressed entry is gone (the list was
// refilled in between) is ignored. Window thread only.

#include <memory>

#include "gui/components/browsers/KelBrowser.h"
#include "vardun/tavik/components/events/MouseEvent.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/components/basicLookAndFeel/BasicListUI.h"
#include "vardun/tavik/svg/style/Style.h"

namespace kel::gui::components::ui {

class KelBrowserListUI : public vardun::tavik::components::ui::basic::BasicListUI<KelBrowser::ListType> {
public:
    using ListType = KelBrowser::ListType;
    using Base = vardun::tavik::components::ui::basic::BasicListUI<ListType>;
    static constexpr const char* kSelectedEntryStyleKey = "KelBrowserList.selectedEntryStyle";

    void setSelf(const std::shared_ptr<KelBrowserListUI>& self)
    {
        Base::setSelf(self);
        m_weakSelf = self;
    }

    void installUI(vardun::tavik::components::AComponent& component) override
    {
        Base::installUI(component);
        installSelectedEntryStyle(component);
        installMouseListener(component);
    }

    int getPressedIndex() const { return m_pressedIndex; }
    const vardun::tavik::svg::Style& getSelectedEntryStyle() const { return m_selectedEntryStyle; }

    /// The drag share for x across a cell of `width`: 0 at or left of 0, 1 at or beyond the width.
    static float dragShare(double x, double width)
    {
        const double share = x / width;
        if (!(share > 0.0))
            return 0.0f;
        if (!(share < 1.0))
            return 1.0f;
        return static_cast<float>(share);
    }

private:
    void installSelectedEntryStyle(vardun::tavik::components::AComponent& component)
    {
        vardun::tavik::components::ui::UIManager::instance().getProperty(kSelectedEntryStyleKey, m_selectedEntryStyle);
        auto* list = dynamic_cast<ListType*>(&component);
        if (!list)
            return;
        if (m_selectedEntryStyle.getFillPattern())
            list->setSelectionBackground(m_selectedEntryStyle.getFillPattern());
        if (m_selectedEntryStyle.getStrokePattern())
            list->setSelectionForeground(m_selectedEntryStyle.getStrokePattern());
    }

    void installMouseListener(vardun::tavik::components::AComponent& component)
    {
        namespace ev = vardun::tavik::components::events;
        m_mouseConnection = component.AComponent::MouseSender::addTrackedEventListener(
            [this](void*, const ev::MouseEvent& event) { onMouse(event); }, std::weak_ptr<void>(m_weakSelf));
    }

    void onMouse(const vardun::tavik::components::events::MouseEvent& event)
    {
        namespace ev = vardun::tavik::components::events;
        if (event.getType() == ev::TAVIK_MOUSE_PRESSED) {
            const auto list = getList();
            m_pressedIndex = list ? locationToIndex(list, event.getLocation()) : -1;
            if (m_pressedIndex >= 0 && m_pressedIndex < list->ListType::Model::getSize()) {
                const auto& pressed = list->getElementAt(m_pressedIndex);
                m_pressedEntry = PressedEntry{pressed.browser, pressed.node};
            } else {
                m_pressedIndex = -1;
            }
        } else if (event.getType() == ev::TAVIK_MOUSE_RELEASED) {
            m_pressedIndex = -1;
        } else if (event.getType() == ev::TAVIK_MOUSE_DRAGGED) {
            if (m_pressedIndex < 0)
                return;
            const auto source = event.getSource();
            if (!source || !(source->getWidth() > 0))
                return;
            const float value = dragShare(event.getLocation().x, source->getWidth());
            const auto list = std::dynamic_pointer_cast<ListType>(source);
            if (!list || m_pressedIndex >= list->ListType::Model::getSize())
                return;
            // The row alone is no proof: a refilled list may show another entry there.
            const auto& entry = list->getElementAt(m_pressedIndex);
            if (entry.browser != m_pressedEntry.browser || entry.node != m_pressedEntry.node)
                return;
            // Copied: the callback may refill the list the entry lives in.
            const auto drag = entry.data.onDragValue;
            if (drag)
                drag(value);
        }
    }

    // A tree node keeps its index for the tree's life (removal only detaches it), so browser and
    // node name the pressed entry even after its list was refilled.
    struct PressedEntry {
        const void* browser = nullptr;
        KelBrowser::NodeIndex node = 0;
    };

    std::weak_ptr<KelBrowserListUI> m_weakSelf;
    vardun::tavik::svg::Style m_selectedEntryStyle;
    boost::signals2::scoped_connection m_mouseConnection;
    int m_pressedIndex = -1;
    PressedEntry m_pressedEntry;
};

}  // namespace kel::gui::components::ui
