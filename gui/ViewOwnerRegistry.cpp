/*
 * Finds the owner of a component in a small vector, searched front to back under one mutex; the
 * free functions at the end ask that owner for its controller or map. Entries share ownership of
 * the component but hold the owner as a bare pointer, so an owner must be removed before it is
 * destroyed.
 */
#include "gui/ViewOwnerRegistry.h"

#include <algorithm>

#include "gui/IViewOwner.h"

namespace kel::gui {

namespace {

// The kept entries move forward in their order, then erase cuts off the leftover tail.
template <class Entries, class Predicate>
void eraseIf(Entries& entries, Predicate predicate)
{
    entries.erase(std::remove_if(entries.begin(), entries.end(), predicate), entries.end());
}

}  // namespace

ViewOwnerRegistry& ViewOwnerRegistry::instance()
{
    static ViewOwnerRegistry registry;
    return registry;
}

void ViewOwnerRegistry::enter(const Component& component, IViewOwner* owner)
{
    std::lock_guard lock(m_mutex);
    // Dropping the owner's old entry first keeps one per owner: X under c1, then entered for c2,
    // leaves only c2-X.
    eraseIf(m_entries, [owner](const auto& entry) { return entry.second == owner; });
    m_entries.emplace_back(component, owner);
}

void ViewOwnerRegistry::removeComponent(const Component& component)
{
    std::lock_guard lock(m_mutex);
    eraseIf(m_entries, [&component](const auto& entry) { return entry.first == component; });
}

void ViewOwnerRegistry::removeOwner(const IViewOwner* owner)
{
    std::lock_guard lock(m_mutex);
    eraseIf(m_entries, [owner](const auto& entry) { return entry.second == owner; });
}

IViewOwner* ViewOwnerRegistry::find(const Component& component)
{
    std::lock_guard lock(m_mutex);
    // If several owners were entered for one component, the earliest remaining entry wins.
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [&component](const auto& entry) { return entry.first == component; });
    return it != m_entries.end() ? it->second : nullptr;
}

std::shared_ptr<processing::ModelController> getModelControllerForComponent(const ViewOwnerRegistry::Component& component)
{
    auto* owner = ViewOwnerRegistry::instance().find(component);
    return owner != nullptr ? owner->getModelController() : nullptr;
}

std::shared_ptr<ViewModelMap> getViewModelMapForComponent(const ViewOwnerRegistry::Component& component)
{
    auto* owner = ViewOwnerRegistry::instance().find(component);
    return owner != nullptr ? owner->getViewModelMap() : nullptr;
}

}  // namespace kel::gui
