#pragma once
// The circuit controller: the one object through which the editor turns user actions on a circuit
// view into changes of the processing model and of the view (placing, adding, connecting and
// removing components, ports, knobs, operator chains, context menus, extra windows).
//
// It keeps almost no state: every operation finds the model controller and the view-model map of
// the plug-in instance that owns the view it is given (getControllerMap), so one controller serves
// every plug-in instance and every editor of the process. Reach it with getControlForComponent.
//
// An operation given an empty view returns at once (an empty result where it has one): a menu or a
// script may outlive its view. A step that fails after the operation changed the model or paired a
// component (a connection, a port, a knob) takes those changes out again before its failure passes
// on, so the circuit never holds a part the view does not show.
//
// Threads: window thread only. Values that change on other threads (host parameters, a processor's
// switch state) reach the components through the updaters in gui/KelUpdaters.h.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vardun/com/exceptions/Exceptions.h"

namespace vardun::tavik::components {
class AComponent;
class PopupMenu;
namespace events {
class MouseEvent;
}
}  // namespace vardun::tavik::components

namespace kel::processing {
class IModelController;
class IParameter;
class ModelController;
}  // namespace kel::processing

namespace kel::gui {

class ViewModelMap;

namespace components {
class KelCircuidView;
class KelComponent;
class KelConnection;
class KelNode;
class KelParameter;
class KelProcessorNode;
}  // namespace components

/// Raised when the plug-in instance of a view has no model controller or no view-model map.
class ControllerMapEx : public vardun::com::exceptions::IllegalStateException {
public:
    using IllegalStateException::IllegalStateException;
};

/// The per-instance objects an operation works on; both are set in every value getControllerMap answers.
struct ControllerMap {
    std::shared_ptr<processing::ModelController> modelController;
    std::shared_ptr<ViewModelMap> viewModelMap;
};

class IKelControl {
public:
    using ComponentPtr = std::shared_ptr<vardun::tavik::components::AComponent>;
    using ViewPtr = std::shared_ptr<components::KelCircuidView>;
    using KelComponentPtr = std::shared_ptr<components::KelComponent>;
    using NodePtr = std::shared_ptr<components::KelNode>;
    using ConnectionPtr = std::shared_ptr<components::KelConnection>;
    using ProcessorNodePtr = std::shared_ptr<components::KelProcessorNode>;
    using PopupPtr = std::shared_ptr<vardun::tavik::components::PopupMenu>;
    using Components = std::vector<ComponentPtr>;
    using Operation = std::function<void(const ViewPtr&, const KelComponentPtr&)>;
    using Action = std::function<void()>;

    /// Per-kind wiring of a component being placed (knob and processor node listeners); every paired
    /// component shown (node, port, knob, connection) leaves the view when its model's removal is done.
    virtual void prepareComponent(ViewPtr view, ComponentPtr component) = 0;
    /// Has no effect.
    virtual void setComponentName(ComponentPtr component, std::string name) = 0;
    /// Adds a processor node with its ports and default knobs at z 4.0 under the window's tree lock,
    /// moves them as one group to a free place of the visible part of the view (PlacementFinder)
    /// and selects node, knobs, inputs, outputs in that order where they stand. Does nothing
    /// outside a window.
    virtual void addNode(ViewPtr view, ProcessorNodePtr node) = 0;
    /// prepareComponent, then the component at z 3.0 in a free place of the visible part of the
    /// view, selected.
    virtual void placeComponent(ViewPtr view, ComponentPtr component) = 0;
    /// One Entry per graph entry and one Exit per graph exit, paired, at z 4.5; not placed.
    virtual void createIOComponents(ViewPtr view, Components& entries, Components& exits) = 0;
    /// The circuit view's own popup menu (main menu).
    virtual PopupPtr createMainMenu(ViewPtr view) = 0;
    /// Connects two components by their kinds; empty on any failure, never throws.
    virtual ConnectionPtr connect(ViewPtr view, NodePtr a, NodePtr b) = 0;
    /// Right button: shows the clicked component's menu; anything else hides the last one shown.
    virtual void handleMouseEvent(vardun::tavik::components::events::MouseEvent& event) = 0;
    /// A model parameter as a knob next to its owner (the nearest free place of the visible area),
    /// with flag and connection, selected. Empty when the parameter is already shown.
    virtual KelComponentPtr createParameterComponent(ViewPtr view, KelComponentPtr owner,
                                                     std::shared_ptr<processing::IParameter> parameter) = 0;
    /// A further input or output of a processor with variable ports; empty when refused.
    virtual KelComponentPtr addInputPort(ViewPtr view, ComponentPtr node, bool showHover) = 0;
    virtual KelComponentPtr addOutputPort(ViewPtr view, ComponentPtr node, bool showHover) = 0;
    /// Wraps an operation: run later on the locked pointers, failures shown in an "Error:" box.
    virtual Action createAction(std::weak_ptr<components::KelCircuidView> view,
                                std::weak_ptr<components::KelComponent> component, Operation operation) = 0;
    /// Appends the type names of the connection operators.
    virtual void getOperatorNames(ComponentPtr component, std::vector<std::string>& names) = 0;
    /// Appends (index, name) of each operator of a parameter connection's chain.
    virtual void getConnectionOperators(ViewPtr view, ConnectionPtr connection,
                                        std::vector<std::pair<unsigned, std::string>>& operators) = 0;
    virtual void removeConnectionOperator(ViewPtr view, ConnectionPtr connection, unsigned index) = 0;
    /// Window operations; their windows come with the editor.
    virtual void showSceneBrowser(ViewPtr view, std::string path) = 0;
    virtual void showSetupWindow(ViewPtr view) = 0;
    virtual void showAboutWindow(ViewPtr view) = 0;
    /// Takes a component out of model, map and view (with its connections) in one graph change: the
    /// connections ending on it or its ports first, then the component; each leaves map and view
    /// once the graph has let its model go, and one the graph keeps stays shown. A component without
    /// a model leaves the view alone. Failures show "removing of NAME failed: ..." once the tree lock
    /// and the graph change are over. IO components are never removed.
    virtual void removeComponent(ViewPtr view, KelComponentPtr component) = 0;
    virtual void showProcessorDetails(ViewPtr view, ProcessorNodePtr node) = 0;
    virtual void showConnectionDetails(ViewPtr view, ConnectionPtr connection) = 0;
    virtual void togglePluginEditor(ViewPtr view, ComponentPtr component) = 0;
    /// Appends an operator and fires view event 2 for the connection; an unknown name throws.
    virtual void addConnectionOperator(ViewPtr view, ConnectionPtr connection, std::string name) = 0;

protected:
    IKelControl() = default;
    ~IKelControl() = default;
};

class KelControl : public IKelControl {
public:
    KelControl();
    virtual ~KelControl();

    void prepareComponent(ViewPtr view, ComponentPtr component) override;
    void setComponentName(ComponentPtr component, std::string name) override;
    void addNode(ViewPtr view, ProcessorNodePtr node) override;
    void placeComponent(ViewPtr view, ComponentPtr component) override;
    void createIOComponents(ViewPtr view, Components& entries, Components& exits) override;
    PopupPtr createMainMenu(ViewPtr view) override;
    ConnectionPtr connect(ViewPtr view, NodePtr a, NodePtr b) override;
    void handleMouseEvent(vardun::tavik::components::events::MouseEvent& event) override;
    KelComponentPtr createParameterComponent(ViewPtr view, KelComponentPtr owner,
                                             std::shared_ptr<processing::IParameter> parameter) override;
    KelComponentPtr addInputPort(ViewPtr view, ComponentPtr node, bool showHover) override;
    KelComponentPtr addOutputPort(ViewPtr view, ComponentPtr node, bool showHover) override;
    Action createAction(std::weak_ptr<components::KelCircuidView> view,
                        std::weak_ptr<components::KelComponent> component, Operation operation) override;
    void getOperatorNames(ComponentPtr component, std::vector<std::string>& names) override;
    void getConnectionOperators(ViewPtr view, ConnectionPtr connection,
                                std::vector<std::pair<unsigned, std::string>>& operators) override;
    void removeConnectionOperator(ViewPtr view, ConnectionPtr connection, unsigned index) override;
    void showSceneBrowser(ViewPtr view, std::string path) override;
    void showSetupWindow(ViewPtr view) override;
    void showAboutWindow(ViewPtr view) override;
    void removeComponent(ViewPtr view, KelComponentPtr component) override;
    void showProcessorDetails(ViewPtr view, ProcessorNodePtr node) override;
    void showConnectionDetails(ViewPtr view, ConnectionPtr connection) override;
    void togglePluginEditor(ViewPtr view, ComponentPtr component) override;
    void addConnectionOperator(ViewPtr view, ConnectionPtr connection, std::string name) override;

    /// The knob's wiring: value both ways, removal with its parameter.
    void prepareParameterComponent(const ViewPtr& view, const std::shared_ptr<components::KelParameter>& knob);
    /// The node's wiring: removal of its ports, status message, switch state.
    void prepareProcessorNode(const ViewPtr& view, const ProcessorNodePtr& node);

    /// A knob for `parameter` beside `owner` (a processor node or a connection) with its flag and
    /// owner link, prepared, not selected; empty when the parameter is already shown or the owner
    /// has no kind.
    KelComponentPtr addParameterComponent(const ViewPtr& view, const KelComponentPtr& owner,
                                          const std::shared_ptr<processing::IParameter>& parameter);

    /// The popup menu handleMouseEvent showed last (process-wide).
    const PopupPtr& getCurrentPopup() const { return m_currentPopup; }

private:
    KelComponentPtr addPort(const ViewPtr& view, const ComponentPtr& node, bool showHover, bool input);

    PopupPtr m_currentPopup;
};

/// The process-wide controller; the argument is not consulted. "Dead Reference Detected" (a
/// std::logic_error) once after module shut-down.
KelControl* getControlForComponent(const IKelControl::ComponentPtr& component);

/// The default knobs of the node's kind, appended to `list`; failures are dropped.
void addDefaultParameterComponents(const IKelControl::ViewPtr& view, IKelControl::Components& list,
                                   const std::shared_ptr<components::KelProcessorNode>& node);

/// Model controller and view-model map of the instance that registered `view` (the circuit view
/// itself, not a component inside it); ControllerMapEx when either is missing.
ControllerMap getControllerMap(const IKelControl::ComponentPtr& view);

/// The model object paired with `component`, as T; IllegalStateException when there is no map,
/// no pair or another kind of object.
template <class T>
std::shared_ptr<T> getModelObject(const IKelControl::ComponentPtr& view,
                                  const std::shared_ptr<components::KelComponent>& component);

}  // namespace kel::gui
