#pragma once
// Steps of tests that work in an open instance's editor: a plug-in's node put into the circuit as a
// user puts it there, wired from the host's first entry to its first exit, a parameter of a node
// found by its name, and a screenshot of a window once its drawing settled.

#include <gtest/gtest.h>

#include <cairo.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gui/KelControl.h"
#include "gui/ViewModelMap.h"
#include "gui/components/circuit/KelNode.h"
#include "gui/components/circuit/KelProcessorNode.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "gui/components/circuit/view/KelComponentFactory.h"
#include "gui/components/editors/KelPluginEditor.h"
#include "plugin/instance/CorvaneEditor.h"
#include "plugin/instance/CorvanePlug.h"
#include "processing/hosting/PluginInfo.h"
#include "processing/model/INode.h"
#include "processing/model/IParameter.h"
#include "processing/model/IProcessor.h"
#include "processing/model/ModelController.h"
#include "support/Pump.h"
#include "tools/capture/WindowCapture.h"
#include "vardun/tavik/components/windows/Window.h"

namespace corvane::test {

/// The node of `info`, placed at `offset` from the view's visible corner between the host's first
/// entry and first exit; null when it could not be made or wired.
inline kel::gui::components::KelProcessorNode::Ptr addPluginBetweenEntryAndExit(kel::processing::CorvanePlug& instance,
                                                                                kel::gui::components::CorvaneEditor& editor,
                                                                                const ::processing::PluginInfo& info,
                                                                                const vardun::tavik::Point2D& offset)
{
    namespace gc = kel::gui::components;
    const auto view = editor.getMainView();
    auto* control = kel::gui::getControlForComponent(view);
    auto node = gc::getComponentFactory(view).getPluginCreator()(view, info);
    if (!node)
        return nullptr;
    control->addNode(view, node);
    node->setLocation(view->getViewport()->getViewPosition() + offset);
    node->layoutPorts();
    const auto controller = instance.getModelController();
    const auto viewOf = [&](const std::shared_ptr<kel::processing::INode>& model) {
        return std::dynamic_pointer_cast<gc::KelNode>(
            instance.getViewModelMap()->getView(std::static_pointer_cast<kel::processing::ModelObject>(model)));
    };
    if (node->getInputPorts().empty() || node->getOutputPorts().empty() ||
        !control->connect(view, viewOf(controller->getEntry(0)), node->getInputPorts().front()) ||
        !control->connect(view, node->getOutputPorts().front(), viewOf(controller->getExit(0))))
        return nullptr;
    return node;
}

/// The parameter named `name` of the processor behind `node`; null when it has none.
inline std::shared_ptr<kel::processing::IParameter> parameterNamed(kel::processing::CorvanePlug& instance,
                                                                   const kel::gui::components::KelProcessorNode::Ptr& node,
                                                                   const std::string& name)
{
    auto model = std::dynamic_pointer_cast<kel::processing::IProcessor>(instance.getViewModelMap()->getModel(node));
    if (!model)
        return nullptr;
    kel::processing::ModelObject::ParameterList parameters;
    model->getParameters("*", parameters);
    for (const auto& parameter : parameters)
        if (parameter->getName() == name)
            return std::static_pointer_cast<kel::processing::IParameter>(parameter);
    return nullptr;
}

/// Closes every plug-in editor window still open, as a test ends (a copy of the list: closing one
/// takes it out of the open windows).
inline void closeOpenPluginEditors()
{
    const auto& open = vardun::tavik::components::Window::getOpenWindows();
    for (const auto& weak : std::vector<std::weak_ptr<vardun::tavik::components::Window>>(open.begin(), open.end()))
        if (auto window = weak.lock(); window && std::dynamic_pointer_cast<kel::gui::components::KelPluginEditor>(window))
            window->close();
}

/// What `display` shows of `window` once its drawing settled, written to `folder`/`name` (PNG).
inline void saveSettledScreenshot(_XDisplay* display, unsigned long window, const std::string& folder, const std::string& name)
{
    std::filesystem::create_directories(folder);
    bool settled = false;
    const auto image = capture::settledCapture(display, window, [] { pumpFor(60); }, settled);
    ASSERT_TRUE(image) << "no capture of " << name;
    const std::string file = folder + "/" + name;
    ASSERT_EQ(cairo_surface_write_to_png(image->getCairoSurface(), file.c_str()), CAIRO_STATUS_SUCCESS);
}

}  // namespace corvane::test
