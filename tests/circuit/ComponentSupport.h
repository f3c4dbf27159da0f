#pragma once
// What the circuit component tests share: a circuit view on the build's settings folder, a look up of
// the content panel's children by class, and a log of property changes.

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "gui/components/circuit/view/KelCircuidView.h"
#include "vardun/com/events/PropertyChanged.h"
#include "vardun/tavik/components/AComponent.h"

namespace corvane::test {

/// A new circuit view; the first call makes the build's dist folder the settings folder.
std::shared_ptr<kel::gui::components::KelCircuidView> makeCircuitView();

/// The children of the view's content panel that are of class T, in child order.
template <class T>
std::vector<std::shared_ptr<T>> contentOf(const kel::gui::components::KelCircuidView& view);

/// Property changes of one component with values of type V, as (name, old, new).
template <class V>
class PropertyLog {
public:
    using Event = std::tuple<std::string, V, V>;

    explicit PropertyLog(const std::shared_ptr<vardun::tavik::components::AComponent>& component)
    {
        m_connection = component->addPropertyChangeListener(
            [this](void*, const vardun::com::events::PropertyChanged& event) {
                std::pair<V, V> values;
                if (event.getValues(values))
                    m_events.emplace_back(event.getName(), values.first, values.second);
                m_names.push_back(event.getName());
            });
    }
    ~PropertyLog() { m_connection.disconnect(); }

    /// Events of `name` whose values had type V.
    std::vector<Event> named(const std::string& name) const
    {
        std::vector<Event> result;
        for (const auto& event : m_events)
            if (std::get<0>(event) == name)
                result.push_back(event);
        return result;
    }
    /// Every event's name, whatever its values.
    const std::vector<std::string>& names() const { return m_names; }

private:
    boost::signals2::connection m_connection;
    std::vector<Event> m_events;
    std::vector<std::string> m_names;
};

}  // namespace corvane::test

#include "gui/components/circuit/view/BgPane.h"

template <class T>
std::vector<std::shared_ptr<T>> corvane::test::contentOf(const kel::gui::components::KelCircuidView& view)
{
    std::vector<std::shared_ptr<T>> result;
    for (const auto& child : view.getContentPanel()->getComponents())
        if (auto typed = std::dynamic_pointer_cast<T>(child.get()))
            result.push_back(typed);
    return result;
}
