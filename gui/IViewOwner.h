#pragma once
// What the editor's components need of the plug-in object a circuit view belongs to: its model
// controller and its view-model map. The plug-in object implements it and enters its circuit view
// in the ViewOwnerRegistry, so the editor finds them without knowing the plug-in object.

#include <memory>

namespace kel::processing {
class ModelController;
}

namespace kel::gui {

class ViewModelMap;

class IViewOwner {
public:
    virtual ~IViewOwner() = default;

    /// The model controller bound to the owner's graph; empty before the owner's first open.
    virtual const std::shared_ptr<processing::ModelController>& getModelController() const noexcept = 0;
    /// The owner's view-model map; empty before its first open.
    virtual const std::shared_ptr<ViewModelMap>& getViewModelMap() const noexcept = 0;
};

}  // namespace kel::gui
