#pragma once
// The selection of a list: one selected flag per index (a bit vector that grows, never shrinks),
// the smallest and largest selected index, an anchor and a lead, and the three selection modes.
// Every changing operation sends at most one ListSelectionEvent (after the fields are updated)
// spanning the indices it touched; while adjusting, the touched ranges are also gathered into one
// event sent when adjusting ends. An index below 0 counts as "no index" (-1). Window thread only.

#include <vector>

#include "vardun/com/events/EventSender.h"
#include "vardun/tavik/components/events/ListSelectionEvent.h"

namespace vardun::tavik::components {

class DefaultListSelectionModel : public vardun::com::events::EventSender<events::ListSelectionEvent> {
public:
    using SelectionSender = vardun::com::events::EventSender<events::ListSelectionEvent>;
    static constexpr int MULTIPLE_INTERVAL_SELECTION = 0;
    static constexpr int SINGLE_INTERVAL_SELECTION = 1;
    static constexpr int SINGLE_SELECTION = 2;
    static constexpr int kUnsetMin = 2147483647;

    DefaultListSelectionModel() : m_value(32, false) {}

    bool isSelectionEmpty() const { return m_maxIndex < m_minIndex; }
    bool isSelectedIndex(int index) const { return m_minIndex <= index && index <= m_maxIndex && flag(index); }
    int getMinSelectionIndex() const { return isSelectionEmpty() ? -1 : m_minIndex; }
    int getMaxSelectionIndex() const { return isSelectionEmpty() ? -1 : m_maxIndex; }
    int getAnchorSelectionIndex() const { return m_anchorIndex; }
    int getLeadSelectionIndex() const { return m_leadIndex; }
    bool isLeadAnchorNotificationEnabled() const { return m_leadAnchorNotificationEnabled; }
    int getSelectionMode() const { return m_selectionMode; }
    bool getValueIsAdjusting() const { return m_isAdjusting; }
    /// How many flags the bit vector holds.
    std::size_t flagCount() const { return m_value.size(); }

    void setSelectionMode(int mode) { m_selectionMode = mode; }
    void setSelectionInterval(int index0, int index1);
    void addSelectionInterval(int index0, int index1);
    void removeSelectionInterval(int index0, int index1);
    void clearSelection();
    void insertIndexInterval(int index, int length, bool before);
    void removeIndexInterval(int index0, int index1);
    void setValueIsAdjusting(bool adjusting);
    void setAnchorSelectionIndex(int index);
    void moveLeadSelectionIndex(int index);
    void setLeadSelectionIndex(int index);

    boost::signals2::connection addListSelectionListener(SelectionSender::Listener listener)
    {
        return SelectionSender::addEventListener(std::move(listener));
    }

private:
    bool flag(int index) const
    {
        return index >= 0 && static_cast<std::size_t>(index) < m_value.size() && m_value[static_cast<std::size_t>(index)];
    }
    void markAsDirty(int index);
    void set(int index);
    void clear(int index);
    void setState(int index, bool selected);
    void changeSelection(int clearMin, int clearMax, int setMin, int setMax, bool clearFirst = true);
    void updateLeadAnchorIndices(int anchor, int lead);
    void fireValueChanged();
    void removeInterval(int index0, int index1, bool moveLeadAnchor);

    int m_selectionMode = MULTIPLE_INTERVAL_SELECTION;
    int m_minIndex = kUnsetMin;
    int m_maxIndex = -1;
    int m_anchorIndex = -1;
    int m_leadIndex = -1;
    int m_firstAdjustedIndex = kUnsetMin;
    int m_lastAdjustedIndex = -1;
    bool m_isAdjusting = false;
    int m_firstChangedIndex = kUnsetMin;
    int m_lastChangedIndex = -1;
    bool m_leadAnchorNotificationEnabled = true;
    std::vector<bool> m_value;
};

}  // namespace vardun::tavik::components
