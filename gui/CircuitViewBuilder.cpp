/*
 * Compares the graph with the view-model map and makes components for what the map lacks, in three
 * passes: processors, audio edges, parameter links. Shown is the snapshot of the map each pass
 * tests against; it is taken anew after the first pass, because the edges need the ports just
 * paired. Placer carries the next position from group to group, for nodes and loose knobs alike.
 * Each element has its own try block, so a standard exception is reported and the loop goes on. A
 * component must be paired with its model before KelControl prepares it, as preparation looks the
 * model up in the map.
 */
#include "gui/CircuitViewBuilder.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "gui/KelControl.h"
#include "gui/PlacementFinder.h"
#include "gui/ViewFactory.h"
#include "gui/ViewModelMap.h"
#include "gui/components/circuit/KelConcreteConnection.h"
#include "gui/components/circuit/KelIO.h"
#include "gui/components/circuit/KelParameter.h"
#include "gui/components/circuit/KelProcessorNode.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "gui/components/circuit/view/KelComponentFactory.h"
#include "processing/Plugin.h"
#include "processing/graph/Graph.h"
#include "processing/model/IPlugin.h"
#include "processing/model/ModelController.h"
#include "processing/model/ModelFactory.h"
#include "processing/model/NodeAdapter.h"
#include "processing/model/NodeConnection.h"
#include "processing/model/ParameterAdapter.h"
#include "processing/model/ParameterConnection.h"
#include "processing/model/PluginAdapter.h"
#include "processing/model/ProcessorAdapter.h"
#include "processing/parameter/Parameter.h"
#include "processing/parameter/ParameterConnection.h"

namespace kel::gui {

using namespace components;
using vardun::tavik::Point2D;
using vardun::tavik::Rectangle;

namespace {

// The same values as the constants of these names in KelControl.cpp; keep them equal, so that
// components added here stack like those a user adds.
constexpr float kKnobLayer = 3.0f;
constexpr float kNodeLayer = 4.0f;
constexpr float kConnectionLayer = 5.0f;

using ProcessingNode = ::processing::ProcessorNode;
using ProcessingParameter = ::processing::parameter::Parameter;

/// The text the view factory knows the node's kind by: for a hosted plug-in its address, otherwise
/// the first name the model factory filed for its class that the view factory also knows.
std::string viewTypeOf(const ::processing::ProcessAdapter& node)
{
    if (const auto* plugin = dynamic_cast<const processing::Plugin*>(&node))
        return pluginTypeText(plugin->getPluginInfo());
    std::vector<std::string> names;
    processing::ModelFactory::instance().getTypeNames(node, names);
    std::vector<std::string> views;
    ViewFactory::instance().getTypeNames(views);
    // The order of the node's names decides, not the order of the views: with names A, B, C and
    // views C, B the result is B.
    for (const auto& name : names)
        if (std::find(views.begin(), views.end(), name) != views.end())
            return name;
    if (dynamic_cast<const processing::IPlugin*>(&node) != nullptr)
        return "unknown-plugin.Plugin";
    // An empty text makes showMissing report the node and leave it out.
    return {};
}

std::shared_ptr<processing::IProcessor> modelFor(const std::shared_ptr<::processing::ProcessAdapter>& node)
{
    // The plug-in adapter is what later lets togglePluginEditor find an IPluginAdapter behind the
    // node; a plain processor adapter would not pass that cast.
    if (dynamic_cast<processing::IPlugin*>(node.get()) != nullptr) {
        auto adapter = processing::PluginAdapter::create();
        adapter->setProcessor(node);
        return adapter;
    }
    return processing::ProcessorAdapter::create(node);
}

/// What the view shows, by what of the graph each component stands for.
struct Shown {
    std::set<const ::processing::ProcessAdapter*> processors;
    std::vector<std::pair<KelProcessorNode::Ptr, std::shared_ptr<processing::ProcessorAdapter>>> nodes;
    std::map<const ProcessingNode*, std::pair<KelComponent::Ptr, std::shared_ptr<processing::NodeAdapter>>> ports;
    std::set<std::pair<const ProcessingNode*, const ProcessingNode*>> links;
    std::map<const ProcessingParameter*, KelComponent::Ptr> knobs;
    std::set<const ::processing::parameter::ParameterConnection*> parameterLinks;

    explicit Shown(ViewModelMap& map)
    {
        // Held until the constructor ends, so that no pair comes or goes while the list is walked.
        const auto hold = map.hold();
        for (const auto& pair : map.getPairs()) {
            const auto component = std::dynamic_pointer_cast<KelComponent>(pair.left);
            const auto& model = pair.right;
            if (!component || !model)
                continue;
            if (auto processor = std::dynamic_pointer_cast<processing::ProcessorAdapter>(model)) {
                // Entered even when the component is no KelProcessorNode: the processor then
                // counts as shown, but knobFor does not search its parameters.
                processors.insert(processor->getProcessor().get());
                if (auto node = std::dynamic_pointer_cast<KelProcessorNode>(component))
                    nodes.emplace_back(node, processor);
            } else if (auto port = std::dynamic_pointer_cast<processing::NodeAdapter>(model)) {
                ports[port->getNode().get()] = {component, port};
            } else if (auto link = std::dynamic_pointer_cast<processing::NodeConnection>(model)) {
                links.emplace(link->getSourceNode().get(), link->getDestinationNode().get());
            } else if (auto parameter = std::dynamic_pointer_cast<processing::ParameterAdapter>(model)) {
                knobs[parameter->getParameter().get()] = component;
            } else if (auto parameterLink = std::dynamic_pointer_cast<processing::ParameterConnection>(model)) {
                parameterLinks.insert(parameterLink->getConnection().get());
            }
        }
    }
};

/// Places groups: free places of the visible area while there are any, then rows below it.
class Placer {
public:
    Placer(KelCircuidView& view, const Rectangle& visible) : m_view(view), m_visible(visible) {}

    // Moves a group whose components are already in the view. A group without set bounds stays
    // where it is. `preferred` matters while the visible area still has room; the rows below
    // ignore it.
    void place(const PlacementFinder::Components& group, const Point2D& preferred = vardun::tavik::nullPoint2D)
    {
        const Rectangle bounds = PlacementFinder::groupBounds(m_view, group);
        if (!bounds.isSet())
            return;
        // No place can hold a group larger than the visible area (a node under a long reason): it
        // goes to the area's top left corner, so the node is seen, and it says nothing of the room left.
        if (bounds.getWidth() + 2 * PlacementFinder::kGap > m_visible.getWidth() ||
            bounds.getHeight() + 2 * PlacementFinder::kGap > m_visible.getHeight()) {
            PlacementFinder::moveGroup(m_view, group,
                                       PlacementFinder::findPlace(m_visible, bounds.getWidth(), bounds.getHeight(), {}, preferred));
            return;
        }
        // One group that finds no place ends the search for good: a smaller one that might still
        // fit goes to the rows too.
        if (!m_full) {
            const auto free = PlacementFinder::findFreePlace(m_visible, bounds.getWidth(), bounds.getHeight(),
                                                             PlacementFinder::obstacles(m_view, group), preferred);
            if (free) {
                PlacementFinder::moveGroup(m_view, group, *free);
                return;
            }
            // The visible area is full: the rest goes in rows below it, where nothing stands.
            m_full = true;
            m_cursor = Point2D(m_visible.getX() + PlacementFinder::kGap, m_visible.getFarCorner().y + PlacementFinder::kGap);
        }
        // Starts a new row when the group would cross the right edge. For an area from x 0 to 1000
        // and a gap of 20, groups 300 wide stand at 20, 340 and 660; the fourth would reach from
        // 980 to 1280, so it goes back to 20, one row lower. A group at the start of a row fits,
        // since wider ones returned above.
        if (m_cursor.x + bounds.getWidth() > m_visible.getFarCorner().x && m_cursor.x > m_visible.getX() + PlacementFinder::kGap) {
            m_cursor = Point2D(m_visible.getX() + PlacementFinder::kGap, m_cursor.y + m_rowHeight + PlacementFinder::kGap);
            m_rowHeight = 0;
        }
        PlacementFinder::moveGroup(m_view, group, m_cursor);
        m_cursor.x += bounds.getWidth() + PlacementFinder::kGap;
        m_rowHeight = std::max(m_rowHeight, double(bounds.getHeight()));
    }

private:
    KelCircuidView& m_view;
    Rectangle m_visible;
    bool m_full = false;
    // Top left corner of the next group in the rows; it has no meaning until m_full is set.
    Point2D m_cursor;
    // Height of the tallest group in the current row, which sets how far down the next row starts.
    double m_rowHeight = 0;
};

void report(const std::string& what, const std::string& why)
{
    std::fprintf(stderr, "circuit view: %s not shown: %s\n", what.c_str(), why.c_str());
}

}  // namespace

// A null view or a view without a graph gives a result of zeros. `connections` counts audio and
// parameter links together; `knobs` leaves out the default knobs that come with a new node. What
// is paired by the end of a run is found in the map by the next one and not made again.
CircuitViewBuilder::Result CircuitViewBuilder::showMissing(const std::shared_ptr<KelCircuidView>& view,
                                                           const Rectangle& visible)
{
    Result result;
    if (!view)
        return result;
    const auto maps = getControllerMap(view);
    const auto& graph = maps.modelController->getGraph();
    if (!graph)
        return result;
    auto* control = getControlForComponent(view);
    Shown shown(*maps.viewModelMap);
    Placer placer(*view, visible);

    // Processors, in the order the graph owns them.
    for (const auto& object : graph->getOwnedObjects()) {
        const auto node = std::dynamic_pointer_cast<::processing::ProcessAdapter>(object);
        if (!node || shown.processors.count(node.get()) > 0)
            continue;
        const std::string type = viewTypeOf(*node);
        try {
            if (type.empty())
                throw std::runtime_error("no view for its kind");
            const auto model = modelFor(node);
            const auto component = createProcessorView(view, type, model);
            if (!component)
                throw std::runtime_error("no view made for " + type);
            // The same steps as KelControl::addNode, but the group goes to the placer instead of
            // being placed and selected, so a run over many nodes does not select each in turn.
            view->addAtZOrder(component, kNodeLayer, false);
            component->layoutPorts();
            control->prepareComponent(view, component);
            PlacementFinder::Components group{component};
            // This call swallows its own failures, so a node whose default knobs cannot be made is
            // still placed and counted.
            addDefaultParameterComponents(view, group, component);
            for (const auto& port : component->getInputPorts())
                group.push_back(port);
            for (const auto& port : component->getOutputPorts())
                group.push_back(port);
            placer.place(group);
            ++result.nodes;
        } catch (const std::exception& error) {
            report(node->getName(), error.what());
        }
    }
    // The new nodes, their ports and their default knobs were paired after the first snapshot.
    // Without a second one, edges to new nodes would be skipped and knobFor would miss knobs that
    // already exist.
    shown = Shown(*maps.viewModelMap);

    // Audio connections between shown ports.
    const auto& nodeGraph = graph->getNodeGraph();
    // The graph must not change inside this loop, since that could invalidate the edge iterators.
    for (auto [edge, end] = boost::edges(nodeGraph); edge != end; ++edge) {
        const auto& from = boost::get(::processing::bgl::processor_node_t(), nodeGraph, boost::source(*edge, nodeGraph));
        const auto& to = boost::get(::processing::bgl::processor_node_t(), nodeGraph, boost::target(*edge, nodeGraph));
        const auto source = shown.ports.find(from.get());
        const auto target = shown.ports.find(to.get());
        // The key has a direction: a link from A to B does not hide one from B to A, while a
        // second edge from A to B is skipped. An edge with an unshown port is passed over without
        // a report.
        if (source == shown.ports.end() || target == shown.ports.end() || shown.links.count({from.get(), to.get()}) > 0)
            continue;
        try {
            // The edge is already in the graph, so a model object is made to describe it;
            // ModelController::connectNodes, which KelControl uses for a dragged link, is for
            // making a new one.
            auto model = processing::NodeConnection::create();
            model->setSource(source->second.second);
            model->setDestination(target->second.second);
            auto connection = KelConcreteConnection<connectionTypes::IO>::create();
            connection->setSource(source->second.first);
            connection->setTarget(target->second.first);
            // Pairing comes before prepareComponent, which finds the model through the map to
            // watch for its removal. On a refused pair the connection is not in the view yet and
            // can simply be dropped.
            if (!maps.viewModelMap->registerPair(connection, model))
                continue;
            view->addAtZOrder(connection, kConnectionLayer, false);
            control->prepareComponent(view, connection);
            shown.links.emplace(from.get(), to.get());
            ++result.connections;
        } catch (const std::exception& error) {
            report("a connection", error.what());
        }
    }

    // Parameter connections, each with a knob at both ends.
    const auto knobFor = [&](const std::shared_ptr<ProcessingParameter>& parameter) -> KelComponent::Ptr {
        // Looks for the parameter in a fixed order: knobs already shown, host parameters,
        // parameters of the shown processors, then parameters the graph itself owns. Null when
        // none of these gives a knob.
        if (const auto found = shown.knobs.find(parameter.get()); found != shown.knobs.end())
            return found->second;
        KelComponent::Ptr knob;
        for (std::size_t i = 0; i < graph->getNumHostParameters() && !knob; ++i)
            if (graph->getHostParameter(static_cast<unsigned>(i)) == parameter) {
                // The graph and the model controller are asked with the same index, so both must
                // keep the host parameters in the same order.
                knob = createParameterView(view, maps.modelController->getHostParameter(static_cast<std::uint32_t>(i)));
                if (knob) {
                    view->addAtZOrder(knob, kKnobLayer, false);
                    control->prepareComponent(view, knob);
                    placer.place({knob});
                }
            }
        for (const auto& [node, processor] : shown.nodes) {
            if (knob)
                break;
            processing::ModelObject::ParameterList parameters;
            processor->getParameters("*", parameters);
            for (const auto& candidate : parameters) {
                const auto adapter = std::dynamic_pointer_cast<processing::ParameterAdapter>(candidate);
                // Compares the parameter behind the adapter, because the link names the graph's
                // parameter and not a model object.
                if (!adapter || adapter->getParameter() != parameter)
                    continue;
                // Adds the knob to the view with its flag and its link to the node, pairs it and
                // prepares it, so unlike the other branches this one has just the place left to
                // set.
                knob = control->addParameterComponent(view, node, adapter);
                if (knob) {
                    // Beside the node, 40 to the right of its edge: a node at x 100 with a width
                    // of 80 puts the knob at x 220. The placer takes this as its preferred place.
                    knob->setLocation(node->getLocation() + Point2D(node->getWidth() + 40, 0));
                    placer.place({knob}, knob->getLocation());
                }
                break;
            }
        }
        if (!knob && graph->isOwned(parameter.get())) {
            knob = createParameterView(view, processing::ParameterAdapter::create(parameter));
            if (knob) {
                view->addAtZOrder(knob, kKnobLayer, false);
                control->prepareComponent(view, knob);
                placer.place({knob});
            }
        }
        if (knob) {
            // Remembered so that a parameter in several links gets one knob: links from P to Q and
            // from P to R make at most three knobs, not four.
            shown.knobs[parameter.get()] = knob;
            ++result.knobs;
        }
        return knob;
    };
    // Copied out first, so that knobs and connections are made after the walk over the graph's
    // list has ended.
    std::vector<std::shared_ptr<::processing::parameter::ParameterConnection>> parameterLinks;
    graph->getParameterConnections().forEach([&](const auto& link) { parameterLinks.push_back(link); });
    for (const auto& link : parameterLinks) {
        if (!link || shown.parameterLinks.count(link.get()) > 0)
            continue;
        try {
            const auto source = knobFor(link->getSource());
            const auto target = knobFor(link->getTarget());
            if (!source || !target)
                throw std::runtime_error("a parameter of it has no knob");
            // Wraps the link the graph already holds around the models of both knobs; a null
            // result means they do not fit the link, and it is reported below.
            const auto model = processing::ParameterConnection::wrap(
                link, std::dynamic_pointer_cast<processing::IParameter>(maps.viewModelMap->getModel(source)),
                std::dynamic_pointer_cast<processing::IParameter>(maps.viewModelMap->getModel(target)));
            if (!model)
                throw std::runtime_error("its knobs show other parameters");
            auto connection = KelConcreteConnection<connectionTypes::Parameter>::create();
            connection->setSource(source);
            connection->setTarget(target);
            if (!maps.viewModelMap->registerPair(connection, model))
                continue;
            view->addAtZOrder(connection, kConnectionLayer, false);
            control->prepareComponent(view, connection);
            shown.parameterLinks.insert(link.get());
            ++result.connections;
        } catch (const std::exception& error) {
            report("a parameter connection", error.what());
        }
    }
    // One redraw for the whole run, and none when nothing was added.
    if (result.nodes + result.connections + result.knobs > 0)
        view->redraw();
    return result;
}

}  // namespace kel::gui
