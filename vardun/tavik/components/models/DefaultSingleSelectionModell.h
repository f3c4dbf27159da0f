/*
 * Holds one index and notifies listeners only when a call really changes it; clearing takes the
 * same path with -1.
 */
#pragma once
// A single selected index (-1: none) with a change event; the popup menu's selection model.

#include <memory>

#include "vardun/com/events/ChangedEvent.h"
#include "vardun/com/events/EventSender.h"

namespace vardun::tavik::components {

class DefaultSingleSelectionModell
    : public vardun::com::events::EventSender<vardun::com::events::ChangedEvent<DefaultSingleSelectionModell>> {
public:
    using ChangeEvent = vardun::com::events::ChangedEvent<DefaultSingleSelectionModell>;
    using ChangeSender = vardun::com::events::EventSender<ChangeEvent>;

    ~DefaultSingleSelectionModell() override = default;

    int getSelectedIndex() const { return m_selectedIndex; }
    bool isSelected() const { return m_selectedIndex != -1; }
    void setSelectedIndex(int index)
    {
        if (index == m_selectedIndex)
            return;
        // Stored before the event goes out, so a listener that asks for the index gets the new
        // one.
        m_selectedIndex = index;
        // The shared_ptr is built from an empty owner: it points at this model without owning it,
        // so it neither deletes the model nor keeps it alive.
        ChangeSender::fireEvent(static_cast<void*>(this),
                                ChangeEvent(std::shared_ptr<DefaultSingleSelectionModell>(std::shared_ptr<void>(), this)));
    }
    void clearSelection() { setSelectedIndex(-1); }

private:
    int m_selectedIndex = -1;
};

}  // namespace vardun::tavik::components
