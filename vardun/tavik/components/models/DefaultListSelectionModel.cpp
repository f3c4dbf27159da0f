/*
 * Turns selection requests on a list into flag changes and one index range for listeners.
 * Operations move the anchor and lead through updateLeadAnchorIndices and reach set and clear by
 * way of changeSelection or setState. These helpers widen a shared dirty range, which
 * fireValueChanged sends and resets, so an operation has to do its marking before that call. An
 * empty selection is held as a minimum of kUnsetMin and a maximum of -1, which lets std::min and
 * std::max take in the first index without a special case.
 */
#include "vardun/tavik/components/models/DefaultListSelectionModel.h"

#include <algorithm>

namespace vardun::tavik::components {

namespace {

/// Every index below 0 means "no index".
int normalised(int index)
{
    return index < 0 ? -1 : index;
}

}  // namespace

void DefaultListSelectionModel::markAsDirty(int index)
{
    // The range has just two ends, so it may cover indexes that did not change: marking 2 and 9
    // yields 2 to 9.
    m_firstAdjustedIndex = std::min(m_firstAdjustedIndex, index);
    m_lastAdjustedIndex = std::max(m_lastAdjustedIndex, index);
}

void DefaultListSelectionModel::set(int index)
{
    if (index < 0)
        return;
    // New flags start as false; index 40 on the initial 32 flags grows the vector to 41.
    if (static_cast<std::size_t>(index) >= m_value.size())
        m_value.resize(static_cast<std::size_t>(index) + 1, false);
    // An index that is already selected returns unmarked, so selecting it again causes no event by
    // itself.
    if (m_value[static_cast<std::size_t>(index)])
        return;
    m_value[static_cast<std::size_t>(index)] = true;
    markAsDirty(index);
    m_minIndex = std::min(m_minIndex, index);
    m_maxIndex = std::max(m_maxIndex, index);
}

void DefaultListSelectionModel::clear(int index)
{
    // flag is also false outside the vector, so clearing an index beyond its end neither grows it
    // nor marks anything.
    if (!flag(index))
        return;
    m_value[static_cast<std::size_t>(index)] = false;
    markAsDirty(index);
    // When an end of the selection is cleared, the next selected index is searched inwards. With 3
    // and 7 selected, clearing 3 moves the minimum past 4, 5 and 6 to 7.
    if (index == m_minIndex)
        for (m_minIndex = index + 1; m_minIndex <= m_maxIndex && !flag(m_minIndex); ++m_minIndex) {
        }
    if (index == m_maxIndex)
        for (m_maxIndex = index - 1; m_maxIndex >= m_minIndex && !flag(m_maxIndex); --m_maxIndex) {
        }
    // Clearing the last selected index makes the ends cross: a lone 4 leaves minimum 5 and maximum
    // 3. Both go back to their empty values, which later min and max calls rely on.
    if (m_maxIndex < m_minIndex) {
        m_minIndex = kUnsetMin;
        m_maxIndex = -1;
    }
}

void DefaultListSelectionModel::setState(int index, bool selected)
{
    if (selected)
        set(index);
    else
        clear(index);
}

// Walks the span of both ranges once. An empty range is passed as kUnsetMin and -1, so it contains
// no index and does not widen the span.
void DefaultListSelectionModel::changeSelection(int clearMin, int clearMax, int setMin, int setMax, bool clearFirst)
{
    const int from = std::min(clearMin, setMin);
    const int to = std::max(clearMax, setMax);
    for (int i = from; i <= to && i >= from; ++i) {
        const bool inClear = clearMin <= i && i <= clearMax;
        const bool inSet = setMin <= i && i <= setMax;
        bool doClear = inClear, doSet = inSet;
        // An index in both ranges gets one action, so an unchanged flag is not marked. Replacing 2
        // to 5 by 4 to 7 with clearFirst clears 2 and 3, leaves 4 and 5 alone and sets 6 and 7.
        if (inClear && inSet) {
            doClear = !clearFirst;
            doSet = clearFirst;
        }
        if (doSet)
            set(i);
        if (doClear)
            clear(i);
        // Leaves before ++i, which would overflow if the range ended at the largest int.
        if (i == to)
            break;
    }
    fireValueChanged();
}

void DefaultListSelectionModel::updateLeadAnchorIndices(int anchor, int lead)
{
    // The old position is marked as well as the new one, since both look different afterwards. The
    // fields are written last because the comparisons need the old values.
    if (m_leadAnchorNotificationEnabled) {
        if (m_anchorIndex != anchor) {
            if (m_anchorIndex != -1)
                markAsDirty(m_anchorIndex);
            markAsDirty(anchor);
        }
        if (m_leadIndex != lead) {
            if (m_leadIndex != -1)
                markAsDirty(m_leadIndex);
            markAsDirty(lead);
        }
    }
    m_anchorIndex = anchor;
    m_leadIndex = lead;
}

void DefaultListSelectionModel::fireValueChanged()
{
    if (m_lastAdjustedIndex == -1)
        return;
    if (m_isAdjusting) {
        m_firstChangedIndex = std::min(m_firstChangedIndex, m_firstAdjustedIndex);
        m_lastChangedIndex = std::max(m_lastChangedIndex, m_lastAdjustedIndex);
    }
    // The range is copied and reset before sending, so a listener that changes the selection again
    // starts a fresh range.
    const int first = m_firstAdjustedIndex;
    const int last = m_lastAdjustedIndex;
    m_firstAdjustedIndex = kUnsetMin;
    m_lastAdjustedIndex = -1;
    SelectionSender::fireEvent(static_cast<void*>(this), events::ListSelectionEvent{first, last, m_isAdjusting});
}

void DefaultListSelectionModel::setSelectionInterval(int index0, int index1)
{
    if (index0 < 0 || index1 < 0)
        return;
    // The second index wins: a request for 2 to 6 selects just 6 and puts anchor and lead there.
    if (m_selectionMode == SINGLE_SELECTION)
        index0 = index1;
    updateLeadAnchorIndices(index0, index1);
    // The old ends are passed by value, so they stay fixed while clear and set move the fields.
    changeSelection(m_minIndex, m_maxIndex, std::min(index0, index1), std::max(index0, index1));
}

void DefaultListSelectionModel::addSelectionInterval(int index0, int index1)
{
    if (index0 < 0 || index1 < 0)
        return;
    if (m_selectionMode == SINGLE_SELECTION) {
        setSelectionInterval(index0, index1);
        return;
    }
    updateLeadAnchorIndices(index0, index1);
    const int setMin = std::min(index0, index1);
    const int setMax = std::max(index0, index1);
    // A range may extend the present one if it overlaps or touches it. With 3 to 5 selected,
    // adding 6 to 8 gives 3 to 8, while 7 to 8 would leave a gap and replaces the selection.
    if (m_selectionMode == SINGLE_INTERVAL_SELECTION &&
        (static_cast<long long>(setMax) < static_cast<long long>(m_minIndex) - 1 ||
         static_cast<long long>(setMin) > static_cast<long long>(m_maxIndex) + 1)) {
        setSelectionInterval(index0, index1);
        return;
    }
    changeSelection(kUnsetMin, -1, setMin, setMax);
}

void DefaultListSelectionModel::removeInterval(int index0, int index1, bool moveLeadAnchor)
{
    if (moveLeadAnchor)
        updateLeadAnchorIndices(index0, index1);
    const int clearMin = std::min(index0, index1);
    // With 2 to 9 selected as one interval, removing 4 to 5 therefore clears 4 to 9.
    int clearMax = std::max(index0, index1);
    // One interval may not be split: the removal cuts off its tail.
    if (m_selectionMode != MULTIPLE_INTERVAL_SELECTION && clearMin > m_minIndex && clearMax < m_maxIndex)
        clearMax = m_maxIndex;
    changeSelection(clearMin, clearMax, kUnsetMin, -1);
}

void DefaultListSelectionModel::removeSelectionInterval(int index0, int index1)
{
    if (index0 < 0 || index1 < 0)
        return;
    removeInterval(index0, index1, true);
}

void DefaultListSelectionModel::clearSelection()
{
    if (isSelectionEmpty())
        return;
    removeInterval(m_minIndex, m_maxIndex, false);
}

void DefaultListSelectionModel::insertIndexInterval(int index, int length, bool before)
{
    if (index < 0 || length <= 0)
        return;
    const int insMin = before ? index : index + 1;
    const int insMax = insMin + length - 1;
    // Works from the top down so that each flag is read before it is overwritten. With a maximum
    // of 6, inserting 2 before index 3 copies 6 to 8, 5 to 7, 4 to 6 and 3 to 5.
    for (int i = m_maxIndex; i >= insMin; --i)
        setState(i + length, flag(i));
    // The shift has not touched the flag at index. New entries copy it, which keeps a selected run
    // whole; in single selection they stay unselected, so no second index is added.
    const bool newFlag = m_selectionMode == SINGLE_SELECTION ? false : flag(index);
    for (int i = insMin; i <= insMax; ++i)
        setState(i, newFlag);
    int lead = m_leadIndex, anchor = m_anchorIndex;
    // Lead and anchor follow their entries: inserting 2 before 3 moves a lead of 3 to 5, but
    // inserting after 3 leaves it.
    if (lead > index || (before && lead == index))
        lead = m_leadIndex + length;
    if (anchor > index || (before && anchor == index))
        anchor = m_anchorIndex + length;
    if (lead != m_leadIndex || anchor != m_anchorIndex)
        updateLeadAnchorIndices(anchor, lead);
    fireValueChanged();
}

void DefaultListSelectionModel::removeIndexInterval(int index0, int index1)
{
    if (index0 < 0 || index1 < 0)
        return;
    const int rmMin = std::min(index0, index1);
    const int rmMax = std::max(index0, index1);
    const int gap = rmMax - rmMin + 1;
    // Works upwards, as each flag comes from gap places higher. With 2 and 5 selected, removing
    // index 3 sets 4 from 5 and then clears 5.
    for (int i = rmMin; i <= m_maxIndex; ++i)
        setState(i, flag(i + gap));
    // For a removal of 3 to 5, a mark at 7 goes to 4, one at 4 goes to 2 and one at 1 stays. A
    // mark at 0 stays there when the removal begins at 0.
    const auto moved = [&](int mark) {
        if (mark == 0 && rmMin == 0)
            return mark;
        if (mark > rmMax)
            return mark - gap;
        if (mark >= rmMin)
            return rmMin - 1;
        return mark;
    };
    const int lead = moved(m_leadIndex), anchor = moved(m_anchorIndex);
    if (lead != m_leadIndex || anchor != m_anchorIndex)
        updateLeadAnchorIndices(anchor, lead);
    fireValueChanged();
}

void DefaultListSelectionModel::setValueIsAdjusting(bool adjusting)
{
    if (adjusting == m_isAdjusting)
        return;
    m_isAdjusting = adjusting;
    // Turning adjusting on finds nothing gathered, so it sends no event.
    if (m_lastChangedIndex == -1)
        return;
    const int first = m_firstChangedIndex;
    const int last = m_lastChangedIndex;
    m_firstChangedIndex = kUnsetMin;
    m_lastChangedIndex = -1;
    SelectionSender::fireEvent(static_cast<void*>(this), events::ListSelectionEvent{first, last, adjusting});
}

void DefaultListSelectionModel::setAnchorSelectionIndex(int index)
{
    updateLeadAnchorIndices(normalised(index), m_leadIndex);
    fireValueChanged();
}

void DefaultListSelectionModel::moveLeadSelectionIndex(int index)
{
    index = normalised(index);
    // The lead cannot be unset while there is an anchor. No flag changes in this method.
    if (index == -1 && m_anchorIndex != -1)
        return;
    updateLeadAnchorIndices(m_anchorIndex, index);
    fireValueChanged();
}

void DefaultListSelectionModel::setLeadSelectionIndex(int index)
{
    index = normalised(index);
    const int anchor = m_anchorIndex;
    if (index == -1) {
        if (anchor == -1) {
            updateLeadAnchorIndices(-1, -1);
            fireValueChanged();
        }
        return;
    }
    if (anchor == -1)
        return;
    // Without an earlier lead, the old range is taken to run from the anchor to index.
    if (m_leadIndex == -1)
        m_leadIndex = index;
    bool shouldSelect = flag(anchor);
    int newAnchor = anchor;
    if (m_selectionMode == SINGLE_SELECTION) {
        newAnchor = index;
        shouldSelect = true;
    }
    const int oldMin = std::min(m_anchorIndex, m_leadIndex);
    const int oldMax = std::max(m_anchorIndex, m_leadIndex);
    const int newMin = std::min(newAnchor, index);
    const int newMax = std::max(newAnchor, index);
    updateLeadAnchorIndices(newAnchor, index);
    // Take anchor 3, lead 6 and new lead 4 outside single selection. If 3 is selected, 3 and 4 end
    // up selected and 5 and 6 cleared; if not, 3 and 4 are cleared and 5 and 6 selected.
    if (shouldSelect)
        changeSelection(oldMin, oldMax, newMin, newMax, true);
    else
        changeSelection(newMin, newMax, oldMin, oldMax, false);
}

}  // namespace vardun::tavik::components
