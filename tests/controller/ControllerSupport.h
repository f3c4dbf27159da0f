#pragma once
// What the controller tests share: an opened plug-in instance whose circuit view sits in a window
// (the controller's node operations need the window's tree lock) and is registered for the
// instance, so that the controller finds its model controller and view-model map.

#include <memory>
#include <string>

#include <boost/graph/adjacency_list.hpp>

#include "gui/KelControl.h"
#include "gui/ViewModelMap.h"
#include "gui/components/KelCircuidView.h"
#include "processing/CorvanePlug.h"
#include "processing/Graph.h"
#include "processing/ModelController.h"
#include "vardun/tavik/components/FramedWindow.h"
#include "vardun/tavik/components/Panel.h"

namespace corvane::test {

/// A new circuit view on the build's settings folder (tests/circuit/ComponentSupport.cpp).
std::shared_ptr<kel::gui::components::KelCircuidView> makeCircuitView();

class ControllerFixture {
public:
    ControllerFixture()
    {
        plug.open();
        view = makeCircuitView();
        window = vardun::tavik::components::FramedWindow::create(nullptr);
        window->getContentPane()->add(view);
        plug.registerView(view);
    }
    ~ControllerFixture() { kel::processing::CorvanePlug::unregisterView(view); }

    kel::gui::KelControl& control() { return *kel::gui::getControlForComponent(view); }
    kel::gui::ViewModelMap& map() { return *plug.getViewModelMap(); }
    kel::processing::ModelController& model() { return *plug.getModelController(); }
    std::size_t graphNodes() const { return boost::num_vertices(plug.getGraph()->getNodeGraph()); }
    std::size_t graphEdges() const { return boost::num_edges(plug.getGraph()->getNodeGraph()); }

    kel::processing::CorvanePlug plug;
    std::shared_ptr<kel::gui::components::KelCircuidView> view;
    std::shared_ptr<vardun::tavik::components::FramedWindow> window;
};

}  // namespace corvane::test
