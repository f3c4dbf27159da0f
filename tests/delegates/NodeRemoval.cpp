#include "NodeRemoval.h"

#include <algorithm>

#include <boost/graph/adjacency_list.hpp>
#include <gtest/gtest.h>

#include "gui/KelControl.h"
#include "gui/ViewModelMap.h"
#include "gui/components/circuit/KelConnection.h"
#include "gui/components/circuit/KelFlag.h"
#include "gui/components/circuit/KelParameter.h"
#include "gui/components/circuit/view/BgPane.h"
#include "plugin/instance/CorvanePlug.h"
#include "processing/model/IProcessor.h"
#include "processing/model/ProcessorAdapter.h"
#include "processing/node/ProcessAdapter.h"
#include "processing/node/ProcessAdapterNode.h"

namespace corvane::test {

namespace kc = kel::gui::components;

namespace {

template <class T>
std::vector<std::shared_ptr<T>> inView(const kc::KelCircuidView& view)
{
    std::vector<std::shared_ptr<T>> found;
    for (const auto& child : view.getContentPanel()->getComponents())
        if (auto typed = std::dynamic_pointer_cast<T>(child.get()))
            found.push_back(typed);
    return found;
}

std::shared_ptr<kel::gui::ViewObject> viewObject(const std::shared_ptr<kc::KelComponent>& component)
{
    return std::static_pointer_cast<kel::gui::ViewObject>(component);
}

}  // namespace

bool inGraph(const ::processing::NodeGraph& graph, const std::shared_ptr<::processing::ProcessorNode>& node)
{
    for (auto [it, end] = boost::vertices(graph); it != end; ++it)
        if (boost::get(::processing::bgl::processor_node_t(), graph, *it) == node)
            return true;
    return false;
}

NodeRemoval::NodeRemoval(const kc::KelCircuidView::Ptr& view, kel::processing::CorvanePlug& plug,
                         const std::shared_ptr<kc::KelProcessorNode>& node)
    : m_view(view), m_plug(plug)
{
    m_parts.push_back(node);
    for (const auto& port : node->getInputPorts())
        m_parts.push_back(port);
    for (const auto& port : node->getOutputPorts())
        m_parts.push_back(port);
    auto isPart = [this](const Part& component) {
        return std::find(m_parts.begin(), m_parts.end(), component) != m_parts.end();
    };
    // Knobs hang on the node by their owner link; links to the rest of the circuit end on a port.
    for (const auto& link : inView<kc::KelConnection>(*view))
        if (link->getSource() == node)
            if (auto knob = std::dynamic_pointer_cast<kc::KelParameter>(link->getTarget()))
                m_parts.push_back(knob);
    for (const auto& link : inView<kc::KelConnection>(*view))
        if (isPart(link->getSource()) || isPart(link->getTarget()))
            m_links.push_back(link);
    for (const auto& flag : inView<kc::KelFlag>(*view))
        if (isPart(flag->getTarget()))
            m_flags.push_back(flag);
    const auto maps = kel::gui::getControllerMap(view);
    for (const auto* group : {&m_parts, &m_links})
        for (const auto& part : *group)
            if (auto model = maps.viewModelMap->getModel(viewObject(part)))
                m_models.push_back(model);
    const auto adapter = std::dynamic_pointer_cast<kel::processing::ProcessorAdapter>(
        kel::gui::getModelObject<kel::processing::IProcessor>(view, node));
    if (!adapter) {
        ADD_FAILURE() << node->getName() << " is not paired with a processor";
        return;
    }
    m_processor = adapter->getProcessor();
    m_graphNodes.push_back(m_processor->getAdapterNode());
    for (const auto& input : m_processor->getInputNodes())
        m_graphNodes.push_back(input);
    for (const auto& output : m_processor->getOutputNodes())
        m_graphNodes.push_back(output);
    const auto& graph = plug.getGraph()->getNodeGraph();
    for (const auto& graphNode : m_graphNodes)
        EXPECT_TRUE(inGraph(graph, graphNode)) << "the processor was never in the graph";
    EXPECT_FALSE(m_links.empty()) << "nothing links the node";
    m_vertices = boost::num_vertices(graph);
    m_edges = boost::num_edges(graph);
    for (auto [it, end] = boost::edges(graph); it != end; ++it) {
        const auto& from = boost::get(::processing::bgl::processor_node_t(), graph, boost::source(*it, graph));
        const auto& to = boost::get(::processing::bgl::processor_node_t(), graph, boost::target(*it, graph));
        m_ownEdges += std::find(m_graphNodes.begin(), m_graphNodes.end(), from) != m_graphNodes.end() ||
                      std::find(m_graphNodes.begin(), m_graphNodes.end(), to) != m_graphNodes.end();
    }
}

void NodeRemoval::expectAllGone() const
{
    const auto panel = std::static_pointer_cast<vardun::tavik::components::AContainer>(m_view->getContentPanel());
    const auto maps = kel::gui::getControllerMap(m_view);
    for (const auto* group : {&m_parts, &m_links, &m_flags})
        for (const auto& part : *group) {
            EXPECT_NE(part->getParent(), panel) << part->getName() << " stayed in the view";
            EXPECT_EQ(maps.viewModelMap->getModel(viewObject(part)), nullptr) << part->getName() << " kept its model";
        }
    for (const auto& model : m_models)
        EXPECT_EQ(maps.viewModelMap->getView(model), nullptr) << "a model kept its view";
    const auto& graph = m_plug.getGraph()->getNodeGraph();
    for (const auto& graphNode : m_graphNodes)
        EXPECT_FALSE(inGraph(graph, graphNode)) << "a node of the processor stayed in the graph";
    EXPECT_EQ(boost::num_vertices(graph), m_vertices - m_graphNodes.size());
    EXPECT_EQ(boost::num_edges(graph), m_edges - m_ownEdges);
    if (m_processor) {
        EXPECT_FALSE(m_plug.getGraph()->isOwned(m_processor.get())) << "the graph still owns the processor";
    }
}

}  // namespace corvane::test
