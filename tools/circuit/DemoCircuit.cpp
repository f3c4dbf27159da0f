/*
 * Builds a small circuit on a view through its controller and component factory and returns
 * handles to the parts. The order matters: entries and exits are found or created, the two
 * processors added, everything placed, then the links made and the knob values set. Positions are
 * offsets from the viewport's view position, so the circuit lands in the visible part however far
 * the view is scrolled. The knobs are not created here but found with defaultKnobOf, by following
 * connections that start at a processor node.
 */
#include "tools/circuit/DemoCircuit.h"

#include "gui/KelControl.h"
#include "gui/components/circuit/KelConcreteIO.h"
#include "gui/components/circuit/KelConnection.h"
#include "gui/components/circuit/KelSelection.h"
#include "gui/components/circuit/view/BgPane.h"
#include "gui/components/circuit/view/KelComponentFactory.h"
#include "tools/demo/DemoCircuit.h"
#include "vardun/tavik/components/models/DefaultBoundedRangeModel.h"
#include "vardun/tavik/components/scrolling/Viewport.h"

namespace corvane::tools {

namespace kc = kel::gui::components;

// The first match in child order wins. Connections from `node` to anything but a parameter fail
// the cast and are passed over, and so are those that merely end at its knob, such as the link
// from a host knob.
std::shared_ptr<kc::KelParameter> defaultKnobOf(const kc::KelCircuidView& view, const kc::KelProcessorNode::Ptr& node)
{
    for (const auto& child : view.getContentPanel()->getComponents()) {
        auto component = child.get();
        if (auto connection = std::dynamic_pointer_cast<kc::KelConnection>(component))
            if (connection->getSource() == node)
                if (auto knob = std::dynamic_pointer_cast<kc::KelParameter>(connection->getTarget()))
                    return knob;
    }
    return nullptr;
}

namespace {

// The ports are laid out again after the move, before any link is made to them.
void place(const kc::KelProcessorNode::Ptr& node, double x, double y)
{
    node->setLocation(vardun::tavik::Point2D(x, y));
    node->layoutPorts();
}

}  // namespace

DemoCircuit buildDemoCircuit(const kc::KelCircuidView::Ptr& view, bool wired)
{
    DemoCircuit demo;
    auto* control = kel::gui::getControlForComponent(view);
    auto& factory = kc::getComponentFactory(view);
    // An editor's view already shows the circuit's entries and exits: the demo moves those.
    for (const auto& child : view->getContentPanel()->getComponents()) {
        // Child order decides which entry and exit come first, and only the first of each is
        // linked below.
        if (auto entry = std::dynamic_pointer_cast<kc::KelEntry>(child.get()))
            demo.entries.push_back(entry);
        else if (auto exit = std::dynamic_pointer_cast<kc::KelExit>(child.get()))
            demo.exits.push_back(exit);
    }
    // The controller is asked only when both lists are empty; a view with just one kind keeps what
    // it has.
    if (demo.entries.empty() && demo.exits.empty()) {
        kel::gui::IKelControl::Components entries, exits;
        control->createIOComponents(view, entries, exits);
        for (const auto& entry : entries)
            demo.entries.push_back(std::dynamic_pointer_cast<kc::KelIO>(entry));
        for (const auto& exit : exits)
            demo.exits.push_back(std::dynamic_pointer_cast<kc::KelIO>(exit));
    }
    demo.volume = factory.getProcessorCreator("internal.Volume")(view);
    control->addNode(view, demo.volume);
    demo.pan = factory.getProcessorCreator("internal.Pan")(view);
    control->addNode(view, demo.pan);
    // A selection left from adding the nodes would keep its box at their old place, so it ends
    // before they move.
    view->getSelection()->clear();
    view->getSelection()->setVisible(false);

    // Content coordinates: the visible part starts at the viewport's view position.
    const auto origin = view->getViewport()->getViewPosition();
    // Entries form a column 60 apart: the second one lies at (40, 260) from the origin. The exits
    // do the same at x 680.
    for (std::size_t i = 0; i < demo.entries.size(); ++i)
        demo.entries[i]->setLocation(origin + vardun::tavik::Point2D(40, 200 + 60.0 * static_cast<double>(i)));
    for (std::size_t i = 0; i < demo.exits.size(); ++i)
        demo.exits[i]->setLocation(origin + vardun::tavik::Point2D(680, 200 + 60.0 * static_cast<double>(i)));
    place(demo.volume, origin.x + 250, origin.y + 200);
    place(demo.pan, origin.x + 470, origin.y + 200);
    demo.volumeKnob = defaultKnobOf(*view, demo.volume);
    demo.panKnob = defaultKnobOf(*view, demo.pan);
    // For a node 100 wide at (250, 200) the knob goes to (250 + 50 + 55, 200 - 15) = (355, 185). A
    // node without a knob is skipped.
    for (const auto& [node, knob] : {std::pair(demo.volume, demo.volumeKnob), std::pair(demo.pan, demo.panKnob)})
        if (knob)
            knob->setLocation(node->getLocation() + vardun::tavik::Point2D(node->getWidth() * 0.5 + 55, -15));

    using Node = std::shared_ptr<kc::KelNode>;
    // at(0) throws std::out_of_range when an entry or port is missing, which ends the build with
    // the nodes already added to the view. Node converts the different pointer types to their
    // common base.
    control->connect(view, Node(demo.entries.at(0)), Node(demo.volume->getInputPorts().at(0)));
    control->connect(view, Node(demo.volume->getOutputPorts().at(0)), Node(demo.pan->getInputPorts().at(0)));
    if (wired)
        control->connect(view, Node(demo.pan->getOutputPorts().at(0)), Node(demo.exits.at(0)));
    // The settings of the demo the plug-in loads, so that both demos sound alike.
    if (demo.volumeKnob)
        demo.volumeKnob->getRangeModel()->setValue(corvane::demo::kDemoVolume);
    if (demo.panKnob)
        demo.panKnob->getRangeModel()->setValue(corvane::demo::kDemoPan);
    // Either knob may be empty in the result, so test it before use.
    return demo;
}

}  // namespace corvane::tools
