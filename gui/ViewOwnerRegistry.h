#pragma once
// The process-wide registry through which editor components find the owner of their circuit view:
// entries (component, owner), at most one per owner. The editor uses it from the window thread, but
// an owner may be destroyed on another host thread: a plain mutex keeps the two apart for the few
// lines each takes.

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace vardun::tavik::components {
class AComponent;
}

namespace kel::processing {
class ModelController;
}

namespace kel::gui {

class IViewOwner;
class ViewModelMap;

class ViewOwnerRegistry {
public:
    using Component = std::shared_ptr<vardun::tavik::components::AComponent>;

    static ViewOwnerRegistry& instance();

    /// Makes `component` the one entry of `owner`.
    void enter(const Component& component, IViewOwner* owner);
    /// Removes the entries of `component`.
    void removeComponent(const Component& component);
    /// Removes the entry of `owner` (at its end).
    void removeOwner(const IViewOwner* owner);
    /// The owner entered for `component`, or null.
    IViewOwner* find(const Component& component);

private:
    std::mutex m_mutex;
    std::vector<std::pair<Component, IViewOwner*>> m_entries;
};

/// The model controller of the owner registered for `component`; empty when none is.
std::shared_ptr<processing::ModelController> getModelControllerForComponent(const ViewOwnerRegistry::Component& component);
/// The view-model map of the owner registered for `component`; empty when none is.
std::shared_ptr<ViewModelMap> getViewModelMapForComponent(const ViewOwnerRegistry::Component& component);

}  // namespace kel::gui
