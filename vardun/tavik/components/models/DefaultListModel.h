#pragma once
// The items of a list: an ordered sequence of values that the model owns. Every change sends one
// ListDataEvent before returning; the selection is not touched. An index outside the items (for
// add: outside -1 .. size) raises IllegalArgumentException and changes nothing: scripts reach these.
// Window thread only.

#include <string>
#include <utility>
#include <vector>

#include "vardun/com/events/EventSender.h"
#include "vardun/com/exceptions/Exception.h"
#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/tavik/components/events/ListDataEvent.h"

namespace vardun::tavik::components {

template <class T>
class DefaultListModel : public vardun::com::events::EventSender<events::ListDataEvent> {
public:
    using DataSender = vardun::com::events::EventSender<events::ListDataEvent>;

    int getSize() const { return static_cast<int>(m_items.size()); }
    T& getElementAt(int index)
    {
        check(index, getSize());
        return m_items[static_cast<std::size_t>(index)];
    }
    const T& getElementAt(int index) const
    {
        check(index, getSize());
        return m_items[static_cast<std::size_t>(index)];
    }
    /// -1 appends; any other index inserts before that position.
    void add(T value, int index = -1)
    {
        if (index != -1)
            check(index, getSize() + 1);
        if (index == -1)
            index = getSize();
        m_items.insert(m_items.begin() + index, std::move(value));
        fireIntervalAdded(index, index);
    }
    /// Replaces the item at `index`; answers the value it held.
    T set(int index, T value)
    {
        check(index, getSize());
        T old = std::exchange(m_items[static_cast<std::size_t>(index)], std::move(value));
        fireContentsChanged(index, index);
        return old;
    }
    T remove(int index)
    {
        check(index, getSize());
        T old = std::move(m_items[static_cast<std::size_t>(index)]);
        m_items.erase(m_items.begin() + index);
        fireIntervalRemoved(index, index);
        return old;
    }
    /// Also an empty model sends INTERVAL_REMOVED (0, -1).
    void clear()
    {
        const int size = getSize();
        m_items.clear();
        fireIntervalRemoved(0, size - 1);
    }
    void fireContentsChanged(int index0, int index1) { fire(events::ListDataEvent::CONTENTS_CHANGED, index0, index1); }
    void fireIntervalAdded(int index0, int index1) { fire(events::ListDataEvent::INTERVAL_ADDED, index0, index1); }
    void fireIntervalRemoved(int index0, int index1) { fire(events::ListDataEvent::INTERVAL_REMOVED, index0, index1); }

    boost::signals2::connection addListDataListener(DataSender::Listener listener)
    {
        return DataSender::addEventListener(std::move(listener));
    }

private:
    static void check(int index, int end)
    {
        if (index < 0 || index >= end)
            VARDUN_THROW(vardun::com::exceptions::IllegalArgumentException,
                         "list index " + std::to_string(index) + " out of range");
    }
    void fire(int type, int index0, int index1)
    {
        DataSender::fireEvent(static_cast<void*>(this), events::ListDataEvent{type, index0, index1});
    }

    std::vector<T> m_items;
};

}  // namespace vardun::tavik::components
