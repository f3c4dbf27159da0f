#pragma once
// What the controller tests share: an opened plug-in instance whose circuit view sits in a window
// (the controller's node operations need the window's tree lock) and is registered for the
// instance, so that the controller finds its model controller and view-model map.

#include <memory>
#include <string>

#include <boost/graph/adjacency_list.hpp>

#include "../circuit/ComponentSupport.h"
#include "gui/KelControl.h"
#include "gui/ViewModelMap.h"
#include "gui/components/circuit/KelFlag.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "plugin/instance/CorvanePlug.h"
#include "processing/graph/Graph.h"
#include "processing/model/ModelController.h"
#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/windows/FramedWindow.h"
#include "vst2/FakeHost.h"
#include "vst2/ProbePlug.h"

namespace corvane::test {

/// `Plug` is the plug-in object: the bare instance, or one on the VST 2 wrapper (HostedPlug) where a
/// test runs the host's blocks.
template <class Plug>
class BasicControllerFixture {
public:
    BasicControllerFixture()
    {
        plug.open();
        view = makeCircuitView();
        window = vardun::tavik::components::FramedWindow::create(nullptr);
        window->getContentPane()->add(view);
        plug.registerView(view);
    }
    ~BasicControllerFixture() { kel::processing::CorvanePlug::unregisterView(view); }

    kel::gui::KelControl& control() { return *kel::gui::getControlForComponent(view); }
    kel::gui::ViewModelMap& map() { return *plug.getViewModelMap(); }
    kel::processing::ModelController& model() { return *plug.getModelController(); }
    std::size_t graphNodes() const { return boost::num_vertices(plug.getGraph()->getNodeGraph()); }
    std::size_t graphEdges() const { return boost::num_edges(plug.getGraph()->getNodeGraph()); }
    /// True when the graph has an edge from `from` to `to`.
    bool hasEdge(const std::shared_ptr<::processing::ProcessorNode>& from,
                 const std::shared_ptr<::processing::ProcessorNode>& to) const
    {
        const auto& g = plug.getGraph()->getNodeGraph();
        for (auto [it, end] = boost::edges(g); it != end; ++it)
            if (boost::get(::processing::bgl::processor_node_t(), g, boost::source(*it, g)) == from &&
                boost::get(::processing::bgl::processor_node_t(), g, boost::target(*it, g)) == to)
                return true;
        return false;
    }
    /// The flags in `in` (the fixture's view when empty) whose target is `target`.
    std::size_t flagsOn(const std::shared_ptr<kel::gui::components::KelComponent>& target,
                        const std::shared_ptr<kel::gui::components::KelCircuidView>& in = nullptr) const
    {
        std::size_t count = 0;
        for (const auto& flag : contentOf<kel::gui::components::KelFlag>(in ? *in : *view))
            count += flag->getTarget() == target ? 1 : 0;
        return count;
    }

    Plug plug;
    std::shared_ptr<kel::gui::components::KelCircuidView> view;
    std::shared_ptr<vardun::tavik::components::FramedWindow> window;
};

using ControllerFixture = BasicControllerFixture<kel::processing::CorvanePlug>;

/// A plug-in instance on the VST 2 wrapper with 44.1 kHz blocks of 256, so that a test can run the
/// host's audio calls through it.
class HostedPlug : public ProbeWrapper<2, 0, 0x5F6B6343, kel::processing::CorvanePlug> {
public:
    using Wrapper = ProbeWrapper<2, 0, 0x5F6B6343, kel::processing::CorvanePlug>;
    static constexpr int kBlock = 256;
    HostedPlug() : Wrapper(FakeHost::callback())
    {
        setSampleRate(44100.0f);
        setBlockSize(kBlock);
    }
};

}  // namespace corvane::test
