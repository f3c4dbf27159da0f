#include "gui/KelControl.h"

#include <array>
#include <functional>
#include <map>
#include <set>
#include <thread>
#include <typeindex>

#include "gui/KelUpdaters.h"
#include "gui/KelWindows.h"
#include "gui/PlacementFinder.h"
#include "gui/ViewModelMap.h"
#include "gui/ViewOwnerRegistry.h"
#include "gui/components/circuit/KelConcreteConnection.h"
#include "gui/components/circuit/KelConcreteIO.h"
#include "gui/components/circuit/KelConcreteParameter.h"
#include "gui/components/circuit/KelConcreteProcessor.h"
#include "gui/components/circuit/KelFlag.h"
#include "gui/components/circuit/KelHover.h"
#include "gui/components/circuit/KelSelection.h"
#include "gui/components/circuit/NodeKinds.h"
#include "gui/components/circuit/ProcessorLooks.h"
#include "gui/components/circuit/view/BgPane.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "gui/components/editors/KelPluginEditor.h"
#include "gui/components/editors/KelPluginEditorCtrl.h"
#include "gui/components/setup/SetupCtrl.h"
#include "gui/components/setup/SetupWindow.h"
#include "processing/concreteAdapter/BuiltinKind.h"
#include "processing/model/IConnection.h"
#include "processing/model/INode.h"
#include "processing/model/IParameter.h"
#include "processing/model/IParameterConnection.h"
#include "processing/model/IPluginAdapter.h"
#include "processing/model/IProcessor.h"
#include "processing/model/ModelController.h"
#include "processing/model/ParameterAdapter.h"
#include "processing/parameter/Parameter.h"
#include "vardun/com/SingletonHolder.h"
#include "vardun/com/events/PropertyChanged.h"
#include "vardun/com/threads/TimedLock.h"
#include "vardun/tavik/components/RootPane.h"
#include "vardun/tavik/components/events/MouseEvent.h"
#include "vardun/tavik/components/menus/MenuSelectionManager.h"
#include "vardun/tavik/components/menus/PopupMenu.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"
#include "vardun/tavik/geometry/Point2D.h"

namespace kel::gui {

using namespace components;
using vardun::com::exceptions::IllegalStateException;
using AComponent = vardun::tavik::components::AComponent;

namespace {

constexpr float kKnobLayer = 3.0f;
constexpr float kNodeLayer = 4.0f;
constexpr float kIOLayer = 4.5f;
constexpr float kConnectionLayer = 5.0f;
constexpr float kOverlayLayer = 1.0f;

std::shared_ptr<ViewObject> viewObjectOf(const KelComponent::Ptr& component)
{
    return component;
}

/// Holds a batch of graph edits for the outermost controller operation of this thread, so that a
/// removal with its nested connection removals reorders the graph once.
class BatchScope {
public:
    explicit BatchScope(const std::shared_ptr<processing::ModelController>& controller)
    {
        if (s_depth++ == 0 && controller)
            m_batch = controller->beginBatch();
    }
    ~BatchScope() { --s_depth; }
    BatchScope(const BatchScope&) = delete;
    BatchScope& operator=(const BatchScope&) = delete;

private:
    static thread_local int s_depth;
    std::shared_ptr<void> m_batch;
};
thread_local int BatchScope::s_depth = 0;

/// Error boxes of the controller's operations, shown once the outermost operation of this thread has
/// let go of its tree lock and its batch: a modal box inside them would hold the window's components
/// and the graph for as long as the user reads it. Nested operations (the connection removals of a
/// removal) leave their boxes to the outermost one, which shows them in the order they failed.
/// Declare it before the lock and the batch, so that it ends after them.
class ErrorsAfterwards {
public:
    ErrorsAfterwards() : m_nested(s_outermost != nullptr)
    {
        if (!m_nested)
            s_outermost = this;
    }
    ~ErrorsAfterwards()
    {
        if (m_nested)
            return;
        s_outermost = nullptr;
        for (const auto& text : m_pending) {
            try {
                KelCircuidView::showError(text);
            } catch (...) {
                // A box that cannot be shown leaves nothing else to tell.
            }
        }
    }
    ErrorsAfterwards(const ErrorsAfterwards&) = delete;
    ErrorsAfterwards& operator=(const ErrorsAfterwards&) = delete;

    void report(std::string text) { s_outermost->m_pending.push_back(std::move(text)); }

private:
    bool m_nested;
    std::vector<std::string> m_pending;
    static thread_local ErrorsAfterwards* s_outermost;
};
thread_local ErrorsAfterwards* ErrorsAfterwards::s_outermost = nullptr;

/// Takes out of the view what a failing operation had added to it. Best effort: the failure being
/// undone is what the caller hears of.
void takeOut(const IKelControl::ViewPtr& view, const AComponent::Ptr& component) noexcept
{
    if (!component || !component->getParent())
        return;
    try {
        view->remove(component);
    } catch (...) {
    }
}

/// Drops a pair a failing operation had made; best effort as takeOut.
void unpair(ViewModelMap& map, const std::shared_ptr<ViewObject>& view,
            const std::shared_ptr<processing::ModelObject>& model) noexcept
{
    try {
        map.unregisterPair(view, model);
    } catch (...) {
    }
}

std::unique_lock<AComponent::TreeLock> lockTree(const AComponent& root)
{
    return VARDUN_TIMED_LOCK(root.getTreeLock(), vardun::com::kLockWaitDefault);
}

/// Moves a new group to a free place of the visible part of the view, then makes it the selection
/// where it stands (the selection's formatter would line the group up in a row from the view's
/// corner, ports away from their node, half of it out of sight). What was selected before is no
/// longer: selections of one addition after another would grow over the whole circuit, and a ring
/// dragged inside one would move it all. Later additions through the formatter continue right of
/// the group.
void placeAndSelect(const IKelControl::ViewPtr& view, const IKelControl::Components& group,
                    const vardun::tavik::Point2D& preferred = vardun::tavik::nullPoint2D)
{
    const auto bounds = PlacementFinder::placeInView(*view, group, preferred);
    auto selection = view->getSelection();
    selection->add(nullptr, vardun::tavik::nullPoint2D);  // ends a replace the rubber band left pending
    selection->clear();
    auto& members = selection->getMembers();
    for (const auto& component : group)
        if (component)
            members.push_back(component);
    selection->updateBounds();
    selection->setVisible(true);
    if (const auto& formatter = selection->getFormatter(); formatter && bounds.isSet())
        formatter->setLocation({bounds.getFarCorner().x + PlacementFinder::kGap, bounds.getY()});
}

// ---- listeners ------------------------------------------------------------------------------

/// The view follows a removal the graph agreed to: the pair and the component go.
void onModelObjectRemoved(const std::shared_ptr<processing::ModelObject>& model,
                          const std::weak_ptr<KelCircuidView>& weakView)
{
    auto view = weakView.lock();
    if (!view || !model)
        return;
    auto map = gui::getViewModelMapForComponent(view);
    if (!map || map->isLocked())
        return;
    auto viewObject = map->getView(model);
    auto component = std::dynamic_pointer_cast<KelComponent>(viewObject);
    if (!component)
        return;
    map->unregisterPair(viewObject, model);
    view->remove(component);
    view->redraw();
}

void watchRemoval(const std::shared_ptr<processing::ModelObject>& model, const IKelControl::ViewPtr& view)
{
    if (!model)
        return;
    std::weak_ptr<KelCircuidView> weakView = view;
    model->addRemovedListener(
        [weakView](std::shared_ptr<processing::ModelObject> removed) { onModelObjectRemoved(removed, weakView); });
}

/// The components one user removal has asked the graph about, so that a component whose removal
/// failed is not asked again when the removal of something it hangs on reaches it (a connection
/// whose node went after the connection's own removal failed): one attempt, one error box.
class RemovalScope {
public:
    RemovalScope() : m_outer(s_current == nullptr)
    {
        if (m_outer)
            s_current = this;
    }
    ~RemovalScope()
    {
        if (m_outer)
            s_current = nullptr;
    }
    RemovalScope(const RemovalScope&) = delete;
    RemovalScope& operator=(const RemovalScope&) = delete;

    /// False when this removal has already asked about `component`.
    bool firstAttempt(const KelComponent* component) { return s_current->m_attempted.insert(component).second; }

private:
    bool m_outer;
    std::set<const KelComponent*> m_attempted;
    static thread_local RemovalScope* s_current;
};
thread_local RemovalScope* RemovalScope::s_current = nullptr;

/// A link, a flag, a component left unpaired, or a knob of a parameter the graph does not own (a
/// processor's or an operator's own, which stays with its owner): "remove" only takes it off the view.
bool onlyShown(const KelComponent::Ptr& component, const std::shared_ptr<processing::ModelObject>& model)
{
    if (!model)
        return true;
    if (!std::dynamic_pointer_cast<KelParameter>(component))
        return false;
    const auto adapter = std::dynamic_pointer_cast<processing::ParameterAdapter>(model);
    return adapter && !adapter->isHostParameter() && adapter->getParameter() && !adapter->getParameter()->isOwned();
}

/// The paired connections in the view that end on `component` or on one of its ports. They leave the
/// graph before the component does: the graph's own removal of a processor drops its edges without
/// the bookkeeping an edge's removal does for its source.
std::vector<KelConnection::Ptr> pairedConnectionsOf(const IKelControl::ViewPtr& view, const KelComponent::Ptr& component,
                                                    ViewModelMap& map)
{
    std::set<const KelComponent*> ends{component.get()};
    if (auto node = std::dynamic_pointer_cast<KelProcessorNode>(component)) {
        for (const auto& port : node->getInputPorts())
            ends.insert(port.get());
        for (const auto& port : node->getOutputPorts())
            ends.insert(port.get());
    }
    std::vector<KelConnection::Ptr> found;
    for (const auto& reference : view->getContentPanel()->getComponents()) {
        auto connection = std::dynamic_pointer_cast<KelConnection>(reference.get());
        if (!connection || (!ends.count(connection->getSource().get()) && !ends.count(connection->getTarget().get())))
            continue;
        if (map.getModel(viewObjectOf(connection)))
            found.push_back(std::move(connection));
    }
    return found;
}

/// Shows a processor's status text under its node. The text may come from any thread (a bridge
/// that lost its program, a remote channel's sender): off the window thread it is queued for it.
void showStatusText(const std::weak_ptr<KelProcessorNode>& weakNode, std::string text, std::thread::id windowThread)
{
    const auto apply = [weakNode, text] {
        if (auto component = weakNode.lock())
            component->setLowerFlagText(text);
    };
    if (std::this_thread::get_id() == windowThread)
        apply();
    else
        vardun::tavik::components::WindowToolkit::getDefaultToolkit()->invokeLater(apply, 0);
}

void onKnobValueChanged(const std::weak_ptr<processing::IParameter>& weakParameter,
                        const std::weak_ptr<KelParameter>& weakKnob)
{
    auto knob = weakKnob.lock();
    if (!knob)
        return;
    bool editing = false;
    if (knob->getClientProperty(kCtrlEditKey, editing) && editing)
        return;
    auto parameter = weakParameter.lock();
    if (!parameter || !knob->getRangeModel())
        return;
    // A list of steps (a program list) gets its steps' own values, never one between two.
    parameter->setValue(static_cast<float>(nearestStep(knob->getRangeModel()->getValue(), parameter->getSteps())));
    // A parameter that refused the value (read-only, or one its plug-in holds elsewhere) puts the
    // knob back where the parameter is.
    updateParameterView({weakParameter, weakKnob});
}

}  // namespace

// ---- reaching the controller ----------------------------------------------------------------

KelControl::KelControl() = default;
KelControl::~KelControl() = default;

KelControl* getControlForComponent(const IKelControl::ComponentPtr&)
{
    return &vardun::com::SingletonHolder<KelControl>::instance();
}

ControllerMap getControllerMap(const IKelControl::ComponentPtr& view)
{
    auto controller = gui::getModelControllerForComponent(view);
    if (!controller)
        VARDUN_THROW(ControllerMapEx, "IModelController == NULL");
    auto map = gui::getViewModelMapForComponent(view);
    if (!map)
        VARDUN_THROW(ControllerMapEx, "IViewModelMap == NULL");
    return {std::move(controller), std::move(map)};
}

template <class T>
std::shared_ptr<T> getModelObject(const IKelControl::ComponentPtr& view, const KelComponent::Ptr& component)
{
    auto map = gui::getViewModelMapForComponent(view);
    if (!map)
        VARDUN_THROW(IllegalStateException, "access to IViewModelMap failed");
    auto model = map->getModel(viewObjectOf(component));
    if (!model)
        VARDUN_THROW(IllegalStateException, "related modelobject == NULL");
    auto typed = std::dynamic_pointer_cast<T>(model);
    if (!typed)
        VARDUN_THROW(IllegalStateException, "accessing to model object failed.");
    return typed;
}

template std::shared_ptr<processing::IProcessor> getModelObject<processing::IProcessor>(const IKelControl::ComponentPtr&,
                                                                                       const KelComponent::Ptr&);
template std::shared_ptr<processing::IParameter> getModelObject<processing::IParameter>(const IKelControl::ComponentPtr&,
                                                                                       const KelComponent::Ptr&);

// ---- placing --------------------------------------------------------------------------------

void KelControl::prepareComponent(ViewPtr view, ComponentPtr component)
{
    if (!view)
        return;
    if (auto knob = std::dynamic_pointer_cast<KelParameter>(component))
        prepareParameterComponent(view, knob);
    else if (auto node = std::dynamic_pointer_cast<KelProcessorNode>(component))
        prepareProcessorNode(view, node);
    else if (auto connection = std::dynamic_pointer_cast<KelConnection>(component))
        if (const auto map = gui::getViewModelMapForComponent(view))
            watchRemoval(map->getModel(viewObjectOf(connection)), view);
}

void KelControl::placeComponent(ViewPtr view, ComponentPtr component)
{
    if (!view || !component)
        return;
    prepareComponent(view, component);
    view->addAtZOrder(component, kKnobLayer, false);
    placeAndSelect(view, {component});
}

void KelControl::prepareParameterComponent(const ViewPtr& view, const std::shared_ptr<KelParameter>& knob)
{
    auto parameter = getModelObject<processing::IParameter>(view, knob);
    const auto& range = knob->getRangeModel();
    if (range)
        range->setValue(parameter->getValue());
    // A knob read back from a stored view shows the value its parameter has now, not the one saved.
    knob->setLowerFlagText(parameter->getDisplay());
    std::weak_ptr<processing::IParameter> weakParameter = parameter;
    std::weak_ptr<KelParameter> weakKnob = knob;
    if (range)
        range->addChangeListener([weakParameter, weakKnob](void*, const auto&) {
            onKnobValueChanged(weakParameter, weakKnob);
        });

    // The slot is made here, on the window thread, so a producer on another thread only marks it.
    auto slot = std::make_shared<KnobSlot>(weakParameter, weakKnob);
    KnobUpdater::instance().update(slot);
    std::weak_ptr<KnobSlot> weakSlot = slot;
    // Preparation runs on the window thread; a change on it updates the knob at once. The listener
    // is not tracked: tracking a std::weak_ptr makes the signal allocate on every call.
    const auto windowThread = std::this_thread::get_id();
    if (auto* sender = parameter->getValueChangedSender())
        slot->hold(sender->addValueChangedListener([weakParameter, weakKnob, windowThread, weakSlot](void*, const float& value) {
            if (std::this_thread::get_id() == windowThread) {
                if (auto live = weakSlot.lock())
                    live->showNow();
                else
                    updateParameterView({weakParameter, weakKnob});
            } else if (auto live = weakSlot.lock()) {
                live->post(value);  // off the window thread only the slot is marked: no lock, no allocation
            }
        }));
    watchRemoval(parameter, view);
}

void KelControl::prepareProcessorNode(const ViewPtr& view, const ProcessorNodePtr& node)
{
    auto processor = getModelObject<processing::IProcessor>(view, node);
    watchRemoval(processor, view);
    const int inputs = std::min<int>(processor->getNumInputs(), static_cast<int>(node->getInputPorts().size()));
    for (int i = 0; i < inputs; ++i)
        watchRemoval(processor->getInput(i), view);
    const int outputs = std::min<int>(processor->getNumOutputs(), static_cast<int>(node->getOutputPorts().size()));
    for (int i = 0; i < outputs; ++i)
        watchRemoval(processor->getOutput(i), view);

    auto slot = std::make_shared<SwitchSlot>(node);
    SwitchUpdater::instance().update(slot);
    std::weak_ptr<KelProcessorNode> weakNode = node;
    std::weak_ptr<SwitchSlot> weakSlot = slot;
    const auto windowThread = std::this_thread::get_id();
    slot->hold(processor->addPropertyChangedListener(
        [weakNode, weakSlot, windowThread](void*, const vardun::com::events::PropertyChanged& event) {
            if (event.getName() == "switch state") {
                std::pair<SwitchSlot::Position, SwitchSlot::Position> values;
                auto live = weakSlot.lock();
                if (live && event.getValues(values))
                    live->post(values.second);
            } else if (event.getName() == "status message") {
                std::pair<std::string, std::string> values;
                event.getValues(values);
                showStatusText(weakNode, values.second, windowThread);
            }
        }));
    // A hosted plug-in's flag text is its status: one that loads again after a failure loses the
    // old "could not load" text a stored view brought back. Other kinds keep theirs unless they
    // have something to say.
    const std::string status = processor->getStatusText();
    if (!status.empty() || processor->isPlugin())
        node->setLowerFlagText(status);
}

void KelControl::setComponentName(ComponentPtr, std::string)
{
}

// ---- adding and removing --------------------------------------------------------------------

namespace {

using KnobAction = std::function<void(const IKelControl::ViewPtr&, IKelControl::Components&, const KelProcessorNode::Ptr&)>;

std::shared_ptr<processing::ModelObject> modelOf(const IKelControl::ViewPtr& view, const KelComponent::Ptr& component)
{
    auto map = gui::getViewModelMapForComponent(view);
    return map ? map->getModel(viewObjectOf(component)) : nullptr;
}

void addKnobAt(const IKelControl::ViewPtr& view, IKelControl::Components& list, const KelProcessorNode::Ptr& node,
               const std::shared_ptr<processing::IParameter>& parameter, vardun::tavik::Point2D where)
{
    auto knob = getControlForComponent(node)->addParameterComponent(view, node, parameter);
    if (!knob)
        return;
    knob->setLocation(where);
    list.push_back(knob);
}

/// The node's model parameters filed under `group`; none when the node has no model object.
processing::ModelObject::ParameterList parametersOf(const IKelControl::ViewPtr& view, const KelProcessorNode::Ptr& node,
                                                    const std::string& group)
{
    processing::ModelObject::ParameterList parameters;
    if (auto model = modelOf(view, node))
        model->getParameters(group, parameters);
    return parameters;
}

KnobAction outputKnobs()
{
    return [](const auto& view, auto& list, const auto& node) {
        const auto parameters = parametersOf(view, node, "output parameter");
        for (const auto& parameter : parameters)
            addKnobAt(view, list, node, parameter,
                      {node->getX() + node->getWidth() * 0.5 + 15, node->getY() - 15});
    };
}

/// How far apart a node's default knobs stand, side by side: a knob's name and value tags go up and
/// to its right, so the next knob stands right of its tags (a column put each tag beside the knob
/// above its own).
constexpr double kKnobRowStep = 110.0;

KnobAction knobsByIndex(std::vector<int> indices)
{
    return [indices](const auto& view, auto& list, const auto& node) {
        const auto parameters = parametersOf(view, node, "*");
        for (std::size_t k = 0; k < indices.size(); ++k)
            if (indices[k] < static_cast<int>(parameters.size()))
                addKnobAt(view, list, node, parameters[static_cast<std::size_t>(indices[k])],
                          {node->getX() + node->getWidth() * 0.5 + 55 + kKnobRowStep * static_cast<double>(k),
                           node->getY() - 15});
    };
}

/// A hosted plug-in's first parameters that a user may set: hidden and read-only ones (a plug-in's
/// sample rate, its meters) are left out.
KnobAction leadingKnobs(std::size_t count)
{
    return [count](const auto& view, auto& list, const auto& node) {
        const auto parameters = parametersOf(view, node, ".");
        std::size_t placed = 0;
        for (const auto& parameter : parameters) {
            if (placed == count)
                break;
            if (!parameter || parameter->isHidden() || parameter->isReadOnly())
                continue;
            addKnobAt(view, list, node, parameter,
                      {node->getX() + node->getWidth() * 0.5 + 35 + kKnobRowStep * static_cast<double>(placed),
                       node->getY() + 40});
            ++placed;
        }
    };
}

/// A built-in's default knobs as its engine row names them; a hosted plug-in's first three.
KnobAction defaultKnobsOf(const components::ProcessorLook& look)
{
    using Pick = ::processing::DefaultKnobs::Pick;
    if (!look.builtin)
        return std::type_index(typeid(KelConcreteProcessor<processorTypes::Plugin>)) == look.component ? leadingKnobs(3)
                                                                                                      : KnobAction();
    switch (look.builtin->knobs.pick) {
    case Pick::outputParameters: return outputKnobs();
    case Pick::byIndex: return knobsByIndex(look.builtin->knobs.indices);
    case Pick::none: break;
    }
    return KnobAction();
}

}  // namespace

void addDefaultParameterComponents(const IKelControl::ViewPtr& view, IKelControl::Components& list,
                                   const KelProcessorNode::Ptr& node)
{
    try {
        const auto& object = *node;
        const components::ProcessorLook* look = components::findProcessorLook(std::type_index(typeid(object)));
        if (!look)
            return;
        if (const KnobAction knobs = defaultKnobsOf(*look))
            knobs(view, list, node);
    } catch (...) {
        // A node without its default knobs is still a usable node.
    }
}

void KelControl::addNode(ViewPtr view, ProcessorNodePtr node)
{
    if (!view || !node)
        return;
    auto root = view->getRootPane();
    if (!root)
        return;
    auto treeLock = lockTree(*root);
    auto controller = gui::getModelControllerForComponent(view);
    BatchScope batch(controller);
    view->addAtZOrder(node, kNodeLayer, false);
    node->layoutPorts();
    prepareComponent(view, node);
    Components selected{node};
    addDefaultParameterComponents(view, selected, node);
    for (const auto& port : node->getInputPorts())
        selected.push_back(port);
    for (const auto& port : node->getOutputPorts())
        selected.push_back(port);
    placeAndSelect(view, selected);
}

void KelControl::removeComponent(ViewPtr view, KelComponentPtr component)
{
    if (std::dynamic_pointer_cast<KelIO>(component))
        return;
    if (!view || !component)
        return;
    auto root = view->getRootPane();
    if (!root)
        return;
    ErrorsAfterwards errors;
    RemovalScope scope;
    if (!scope.firstAttempt(component.get()))
        return;
    auto treeLock = lockTree(*root);
    auto maps = getControllerMap(view);
    auto model = maps.viewModelMap->getModel(viewObjectOf(component));
    BatchScope batch(maps.modelController);
    try {
        if (onlyShown(component, model)) {
            // Nothing the graph could let go stands behind it: the view alone lets it go.
            maps.viewModelMap->unregisterPair(viewObjectOf(component), model);
            view->remove(component);
            view->redraw();
            return;
        }
        for (const auto& connection : pairedConnectionsOf(view, component, *maps.viewModelMap))
            removeComponent(view, connection);
        // The graph decides; the view follows its removed event (watchRemoval) for the component
        // and for what goes with it. A refused removal leaves all of it shown.
        model->remove(maps.modelController);
    } catch (const std::exception& e) {
        errors.report("removing of " + component->getName() + " failed: " + e.what());
    } catch (...) {
        errors.report("removing of " + component->getName() + " failed: unkown error");
    }
}

void KelControl::createIOComponents(ViewPtr view, Components& entries, Components& exits)
{
    if (!view)
        return;
    auto maps = getControllerMap(view);
    auto& controller = *maps.modelController;
    auto add = [&](auto create, int count, auto fetch, Components& list) {
        for (int i = 0; i < count; ++i) {
            auto component = create();
            view->addAtZOrder(component, kIOLayer, false);
            if (auto model = fetch(static_cast<std::uint32_t>(i)))
                maps.viewModelMap->registerPair(viewObjectOf(component), model);
            if (count > 1)
                component->setDisplayText(std::to_string(i + 1));
            list.push_back(component);
        }
    };
    add(&KelConcreteIO<ioTypes::Entry>::create, controller.getNumEntries(),
        [&](std::uint32_t i) { return controller.getEntry(i); }, entries);
    add(&KelConcreteIO<ioTypes::Exit>::create, controller.getNumExits(),
        [&](std::uint32_t i) { return controller.getExit(i); }, exits);
}

// ---- ports ----------------------------------------------------------------------------------

KelControl::KelComponentPtr KelControl::addInputPort(ViewPtr view, ComponentPtr node, bool showHover)
{
    return addPort(view, node, showHover, true);
}

KelControl::KelComponentPtr KelControl::addOutputPort(ViewPtr view, ComponentPtr node, bool showHover)
{
    return addPort(view, node, showHover, false);
}

KelControl::KelComponentPtr KelControl::addPort(const ViewPtr& view, const ComponentPtr& component, bool showHover,
                                                bool input)
{
    auto node = std::dynamic_pointer_cast<KelProcessorNode>(component);
    if (!view || !node)
        return nullptr;
    auto maps = getControllerMap(view);
    auto processor = std::dynamic_pointer_cast<processing::IProcessor>(maps.viewModelMap->getModel(viewObjectOf(node)));
    if (!processor || !(input ? processor->hasVariableInputs() : processor->hasVariableOutputs()))
        return nullptr;
    // A processor's new input or output cannot be taken back, so whatever can fail (the map's lock,
    // the view's) comes before it: the port and its hover are shown first and go again when the
    // model refuses; after the model's change only the pairing runs, under the map's lock held here.
    const auto mapHold = maps.viewModelMap->hold();
    KelIO::Ptr port = input ? KelIO::Ptr(KelConcreteIO<ioTypes::Input>::create())
                            : KelIO::Ptr(KelConcreteIO<ioTypes::Output>::create());
    KelHover::Ptr hover;
    const auto takeBack = [&] {
        takeOut(view, hover);
        takeOut(view, port);  // its link to the node goes with it
        node->dropPort(port);
    };
    std::shared_ptr<processing::INode> modelNode;
    try {
        if (input)
            node->addInputPort(view, port);
        else
            node->addOutputPort(view, port);
        if (showHover) {
            hover = KelHover::create();
            view->addAtZOrder(hover, kOverlayLayer, false);
        }
        modelNode = input ? maps.modelController->addInput(processor) : maps.modelController->addOutput(processor);
    } catch (...) {
        takeBack();
        throw;
    }
    if (!modelNode) {
        takeBack();
        return nullptr;
    }
    maps.viewModelMap->registerPair(viewObjectOf(port), modelNode);
    const auto count = input ? node->getInputPorts().size() : node->getOutputPorts().size();
    port->setDisplayText(std::to_string(count));
    watchRemoval(modelNode, view);
    if (hover) {
        hover->add(port, vardun::tavik::nullPoint2D);
        hover->setVisible(true);
    }
    return port;
}

// ---- connecting -----------------------------------------------------------------------------

namespace {

template <class Model, class Connection>
KelConnection::Ptr connectComponents(const IKelControl::ViewPtr& view, const KelComponent::Ptr& source,
                                     const KelComponent::Ptr& target)
{
    auto maps = getControllerMap(view);
    auto sourceModel = std::dynamic_pointer_cast<Model>(maps.viewModelMap->getModel(viewObjectOf(source)));
    auto targetModel = std::dynamic_pointer_cast<Model>(maps.viewModelMap->getModel(viewObjectOf(target)));
    if (!sourceModel || !targetModel)
        VARDUN_THROW(IllegalStateException, "tried to connect NULL object(s).");
    BatchScope batch(maps.modelController);
    std::shared_ptr<processing::IConnection> edge;
    if constexpr (std::is_same_v<Model, processing::INode>)
        edge = maps.modelController->connectNodes(sourceModel, targetModel);
    else
        edge = maps.modelController->connectParameters(sourceModel, targetModel);
    if (!edge)
        return nullptr;
    typename Connection::Ptr connection;
    bool paired = false;
    try {
        connection = Connection::create();
        connection->setSource(source);
        connection->setTarget(target);
        paired = maps.viewModelMap->registerPair(viewObjectOf(connection), edge);
        watchRemoval(edge, view);
        view->addAtZOrder(connection, kConnectionLayer, false);
        return connection;
    } catch (...) {
        // The view shows no connection, so the model keeps none either.
        takeOut(view, connection);
        if (paired)
            unpair(*maps.viewModelMap, viewObjectOf(connection), edge);
        maps.modelController->removeConnection(edge);
        throw;
    }
}

}  // namespace

KelControl::ConnectionPtr KelControl::connect(ViewPtr view, NodePtr a, NodePtr b)
{
    try {
        if (!a || !b)
            return nullptr;
        const NodeKind first = nodeKindOf(*a);
        const NodeKind second = nodeKindOf(*b);
        if (first == NodeKind::Knob && second == NodeKind::Knob)
            return connectComponents<processing::IParameter, KelConcreteConnection<connectionTypes::Parameter>>(view, a, b);
        if (isSignalSource(first) && isSignalTarget(second))
            return connectComponents<processing::INode, KelConcreteConnection<connectionTypes::IO>>(view, a, b);
        if (isSignalTarget(first) && isSignalSource(second))
            return connectComponents<processing::INode, KelConcreteConnection<connectionTypes::IO>>(view, b, a);
    } catch (...) {
        // Dragging onto something that cannot take the link simply makes none.
    }
    return nullptr;
}

// ---- knobs ----------------------------------------------------------------------------------

KelControl::KelComponentPtr KelControl::addParameterComponent(const ViewPtr& view, const KelComponentPtr& owner,
                                                              const std::shared_ptr<processing::IParameter>& parameter)
{
    if (!view)
        return nullptr;
    auto maps = getControllerMap(view);
    KelConnection::Ptr link;
    if (std::dynamic_pointer_cast<KelProcessorNode>(owner))
        link = KelConcreteConnection<connectionTypes::ProcessorParameter>::create();
    else if (std::dynamic_pointer_cast<KelConnection>(owner))
        link = KelConcreteConnection<connectionTypes::ParameterOP>::create();
    if (!link || !parameter)
        return nullptr;
    auto knob = KelConcreteParameter<contollerTypes::StdKnob>::create();
    knob->setUpperFlagText(parameter->getName());
    knob->setLowerFlagText(parameter->getDisplay());
    knob->setName(parameter->getName());
    // Paired before the flag exists: a parameter already shown gets no second knob, and nothing is
    // left in the view.
    if (!maps.viewModelMap->registerPair(viewObjectOf(knob), parameter))
        return nullptr;
    KelFlag::Ptr flag;
    try {
        flag = KelFlag::attach(*view, knob);
        link->setSource(owner);
        link->setTarget(knob);
        view->addAtZOrder(link, kConnectionLayer, false);
        view->addAtZOrder(knob, kKnobLayer, false);
        prepareComponent(view, knob);
    } catch (...) {
        // No half-shown knob: its link, flag and pair go before the failure passes on.
        takeOut(view, link);
        takeOut(view, flag);
        takeOut(view, knob);
        unpair(*maps.viewModelMap, viewObjectOf(knob), parameter);
        throw;
    }
    return knob;
}

KelControl::KelComponentPtr KelControl::createParameterComponent(ViewPtr view, KelComponentPtr owner,
                                                                 std::shared_ptr<processing::IParameter> parameter)
{
    if (!view)
        return nullptr;
    auto knob = addParameterComponent(view, owner, parameter);
    if (knob) {
        // Beside its owner where there is room.
        const vardun::tavik::Point2D beside = owner ? owner->getLocation() + vardun::tavik::Point2D(owner->getWidth() + 40, 0)
                                                    : vardun::tavik::nullPoint2D;
        knob->setLocation(beside.isSet() ? beside : knob->getLocation());
        placeAndSelect(view, {knob}, beside);
    } else
        view->getSelection()->setVisible(true);
    return knob;
}

// ---- operators ------------------------------------------------------------------------------

void KelControl::getOperatorNames(ComponentPtr component, std::vector<std::string>& names)
{
    if (auto controller = gui::getModelControllerForComponent(component))
        controller->getOperatorNames(names);
}

void KelControl::getConnectionOperators(ViewPtr view, ConnectionPtr connection,
                                        std::vector<std::pair<unsigned, std::string>>& operators)
{
    if (!view)
        return;
    auto maps = getControllerMap(view);
    auto model = std::dynamic_pointer_cast<processing::IParameterConnection>(
        maps.viewModelMap->getModel(viewObjectOf(connection)));
    if (!model)
        return;
    for (int i = 0; i < model->getNumOperators(); ++i)
        operators.emplace_back(static_cast<unsigned>(i), model->getOperatorName(i));
}

void KelControl::removeConnectionOperator(ViewPtr view, ConnectionPtr connection, unsigned index)
{
    if (!view)
        return;
    auto maps = getControllerMap(view);
    auto model = std::dynamic_pointer_cast<processing::IParameterConnection>(
        maps.viewModelMap->getModel(viewObjectOf(connection)));
    if (model && index < static_cast<unsigned>(model->getNumOperators()))
        model->removeOperatorAt(static_cast<int>(index));
}

void KelControl::addConnectionOperator(ViewPtr view, ConnectionPtr connection, std::string name)
{
    if (!view)
        return;
    auto maps = getControllerMap(view);
    auto model = std::dynamic_pointer_cast<processing::IConnection>(maps.viewModelMap->getModel(viewObjectOf(connection)));
    if (!model)
        return;
    maps.modelController->addOperator(model, name);
    view->fireViewEvent(2, connection);
}

// ---- menus and actions ----------------------------------------------------------------------

void KelControl::handleMouseEvent(vardun::tavik::components::events::MouseEvent& event)
{
    if (event.getButtons() != 2) {
        if (m_currentPopup)
            m_currentPopup->hide();
        return;
    }
    auto source = event.getSource();
    if (!source)
        return;
    auto view = std::dynamic_pointer_cast<KelCircuidView>(source);
    if (!view)
        view = source->template getFirstContainer<KelCircuidView>();
    if (!view)
        return;
    auto owner = std::dynamic_pointer_cast<KelComponent>(source);
    if (!owner)
        owner = source->template getFirstContainer<KelComponent>();
    auto popup = view->requestContextMenu(source);
    if (popup) {
        if (owner)
            view->putClientProperty("popupcontext", std::weak_ptr<KelComponent>(owner));
    } else {
        if (view->getComponentPopupMenu())
            return;
        popup = createMainMenu(view);
        if (!popup)
            return;
        view->setComponentPopupMenu(popup);
    }
    if (!popup->isPopupVisible()) {
        // A warning or hint about another element (or about this one, which the menu now speaks
        // for) would read as the menu's own text while it is open.
        view->clearStatus();
        auto& manager = vardun::tavik::components::MenuSelectionManager::defaultManager();
        manager.clearSelectedPath();
        manager.setSelectedPath(vardun::tavik::components::MenuPath{popup});
        popup->setInvoker(source);
        popup->show(event.getLocationOnScreen());
    }
    m_currentPopup = popup;
}

KelControl::PopupPtr KelControl::createMainMenu(ViewPtr view)
{
    MenuEntries entries;
    fillMainMenu(view, entries);
    return buildMenu(view, entries);
}

KelControl::Action KelControl::createAction(std::weak_ptr<KelCircuidView> view, std::weak_ptr<KelComponent> component,
                                            Operation operation)
{
    return [view, component, operation]() {
        try {
            operation(view.lock(), component.lock());
        } catch (const std::exception& e) {
            KelCircuidView::showError(std::string("operation failed: ") + e.what());
        } catch (...) {
            KelCircuidView::showError("operation failed: unkown error.");
        }
    };
}

// ---- windows --------------------------------------------------------------------------------

void KelControl::showSceneBrowser(ViewPtr view, std::string path)
{
    openSceneBrowserAt(view, path);
}

void KelControl::showSetupWindow(ViewPtr view)
{
    if (!view)
        return;  // a menu or script outliving its view opens nothing
    try {
        const auto parent = view->getFirstContainer<vardun::tavik::components::Window>();
        auto window = components::SetupWindow::create(parent);
        window->setName("KelControl.extraWindow");
        auto controller = std::make_shared<components::SetupCtrl>();
        if (const auto model = gui::getModelControllerForComponent(view)) {
            controller->setHostInfo(model->getHostInfo());
            controller->setCircuitView(view);
        }
        window->setController(controller);
        window->validate();
        window->centerTo({});
        window->open();  // the toolkit holds the open window
    } catch (const std::exception& error) {
        components::KelCircuidView::showError(std::string("opening setup window failed: ") + error.what());
    } catch (...) {
        components::KelCircuidView::showError("opening setup window failed: unknown error.");
    }
}

void KelControl::showAboutWindow(ViewPtr view)
{
    createAboutWindow(view, {});
}

void KelControl::showProcessorDetails(ViewPtr view, ProcessorNodePtr node)
{
    openDetailsWindow(view, node, true);
}

void KelControl::showConnectionDetails(ViewPtr view, ConnectionPtr connection)
{
    openDetailsWindow(view, connection, false);
}

void KelControl::togglePluginEditor(ViewPtr view, ComponentPtr component)
{
    auto node = std::dynamic_pointer_cast<KelComponent>(component);
    if (!view || !node)
        return;
    auto maps = getControllerMap(view);
    const auto model = maps.viewModelMap->getModel(viewObjectOf(node));
    auto plugin = std::dynamic_pointer_cast<processing::IPluginAdapter>(model);
    if (!plugin)
        return;
    if (!plugin->hasEditor()) {
        // A plug-in that failed to load has no editor: the button says why instead.
        const auto processor = std::dynamic_pointer_cast<processing::IProcessor>(model);
        if (const auto status = processor ? processor->getStatusText() : std::string(); !status.empty())
            view->showWarning(status);
        return;
    }
    using vardun::tavik::components::Window;
    std::weak_ptr<Window> open;
    node->getClientProperty(kPluginEditorKey, open);
    if (auto window = open.lock()) {
        node->putClientProperty(kPluginEditorKey, std::weak_ptr<Window>());
        window->close();
        return;
    }
    const auto parent = outermostWindow(view);
    KelPluginEditor::Ptr window;
    if (auto remote = plugin->getBridgeWindow())
        window = KelPluginEditor::create(remote, parent);
    else
        window = KelPluginEditor::create(parent, !plugin->isScript());
    window->setTitle(node->getName() + " editor");
    node->putClientProperty(kPluginEditorKey, std::weak_ptr<Window>(window));
    bindWindowToView(window, view, node);
    auto editorCtrl = KelPluginEditorCtrl::create();
    editorCtrl->setPlugin(std::shared_ptr<processing::IPluginAdapter>(plugin));
    window->setEditorCtrl(editorCtrl);
    window->centerTo({});
    plugin->setEditorWindow(window);
    window->open();
}

}  // namespace kel::gui
