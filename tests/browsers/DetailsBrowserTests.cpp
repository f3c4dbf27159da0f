// The details browser of one processor: one top entry with the processor's parameters under it, whose
// add button connects a knob to the chosen parameter; later changes to the circuit leave it as it was.

#include "browsers/BrowserSupport.h"
#include "gui/components/browsers/KelConnectionBrowserCtrl.h"
#include "gui/components/browsers/KelProcessorBrowserCtrl.h"
#include "processing/model/IParameter.h"
#include "processing/model/IProcessor.h"
#include "processing/model/ModelController.h"
#include "processing/model/ParameterAdapter.h"

namespace browsers_test {

// Builds its own node and model and pairs them by hand in the recording circuit, so the parameters
// shown come from a known processor.
class DetailsBrowser : public BrowserFixture {
protected:
    void SetUp() override
    {
        BrowserFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Opens the circuit window alone; `browser` stays empty until the details window takes
        // that place below.
        openCircuit();
        if (HasFatalFailure())
            return;
        const auto models = kel::gui::getModelControllerForComponent(view);
        ASSERT_TRUE(models);
        model = models->createProcessor("kel.processing.internal.Volume", false);
        ASSERT_TRUE(model);
        node = kel::gui::ViewFactory::instance().createView("kel.gui.internal.Volume");
        node->setName("Volume 1");
        // Paired before the controller gets the node, since `circuit` is what it is handed for
        // lookups. The key is the node's address, which stays valid because the `node` member
        // holds it.
        circuit->models[node.get()] = std::dynamic_pointer_cast<kel::processing::ModelObject>(model);
        view->addAtZOrder(node, 4.0f, true);

        details = gc::KelProcessorBrowser::create(parent);
        details->pack();
        details->setWindowSize(vardun::tavik::Dimension(800, 400));  // on screen, three columns wide
        details->centerTo({});
        details->open();
        windows.push_back(details);
        details->setTitle(node->getName() + " details");
        auto ctrl = gc::KelProcessorBrowserCtrl::create();
        ctrl->setCircuit(circuit);
        // Circuit and processor are in place before the controller goes to the window, and the
        // subject comes last, so the controller is complete when the tree is filled.
        ctrl->setProcessor(node);
        details->setController(ctrl);
        details->setSubject(view);
        ASSERT_TRUE(pumpUntil([&] { return details->isOpen(); }));
        browser = details;  // the fixture's helpers now act on the details window
        const Point2D inside = details->getColumnBrowser()->convertPointToScreen(Point2D(10, 10));
        // The details window opens over the circuit window; clicks reach it once the server
        // reports it under the pointer.
        ASSERT_TRUE(pumpUntil([&] { return windowUnder(inside) == capture::nativeWindowId(details); }));
        pumpFor(60);
    }

    std::shared_ptr<kel::processing::IProcessor> model;
    std::shared_ptr<gc::KelProcessorNode> node;
    gc::KelProcessorBrowser::Ptr details;
};

TEST_F(DetailsBrowser, showsOneTopEntryWithTheProcessorsParametersAndAddsAConnectedKnob)
{
    const auto root = details->getColumnBrowser()->getRootNode();
    // The top entry is the node's name followed by " parameters".
    ASSERT_EQ(childNames(root), std::vector<std::string>{"Volume 1 parameters"});
    const auto top = childNamed(root, "Volume 1 parameters");
    kel::processing::ModelObject::ParameterList parameters;
    std::dynamic_pointer_cast<kel::processing::ModelObject>(model)->getParameters("*", parameters);
    ASSERT_FALSE(parameters.empty());
    std::vector<std::string> listed;
    for (const auto& name : childNames(top))
        listed.push_back(name);
    // Taken from the model itself, so the test does not depend on how the processor names its
    // parameters. It asks for one of them to be listed, not for a full or ordered list.
    const std::string first = parameters.front()->getName();
    EXPECT_NE(std::find(listed.begin(), listed.end(), first), listed.end()) << testing::PrintToString(listed);

    ASSERT_TRUE(clickEntry(0, "Volume 1 parameters"));
    // The button is enabled for the top entry as well, so the click below does reach it and the
    // empty log shows that the entry itself does nothing.
    ASSERT_TRUE(pumpUntil([&] { return details->getAddButton()->isEnabled(); }))
        << "path " << details->getColumnBrowser()->getSelectionPathString('/');
    clickButton(details->getAddButton());  // the top entry has no action
    EXPECT_TRUE(circuit->calls.empty());

    ASSERT_TRUE(clickEntry(1, first));
    // The log entry carries the node's name and not the parameter's; the status text checked after
    // it shows which parameter was taken.
    clickButton(details->getAddButton());
    ASSERT_TRUE(pumpUntil([&] { return !circuit->calls.empty(); })) << "the parameter's add did nothing";
    EXPECT_EQ(circuit->calls.back(), "connect Volume 1");
    EXPECT_EQ(statusText(), first + " added to scene.");
    screenshot(details, "details-browser.png");

    // The circuit changes; the open details browser does not.
    view->addAtZOrder(kel::gui::ViewFactory::instance().createView("kel.gui.internal.Pan"), 4.0f, true);
    // Gives the browser time to react to the new node. Without the pump the tree would be
    // unchanged simply because no event had been handled.
    pumpFor(60);
    EXPECT_EQ(childNames(root), std::vector<std::string>{"Volume 1 parameters"});
}

// The window is not opened: setting the subject is enough to fill the tree, which is read directly
// without any clicks.
TEST_F(DetailsBrowser, aConnectionControllerWithoutModelListsOnlyTheTopEntry)
{
    auto window = gc::KelConnectionBrowser::create(parent);
    windows.push_back(window);
    auto ctrl = gc::KelConnectionBrowserCtrl::create();
    ctrl->setCircuit(circuit);
    // This node has no entry in `circuit->models`, so findModel gives null for it and no
    // parameters can be listed.
    auto unpaired = kel::gui::ViewFactory::instance().createView("kel.gui.internal.Pan");
    unpaired->setName("Pan 1");
    ctrl->setConnection(unpaired);
    window->setController(ctrl);
    window->setSubject(view);
    const auto tree = window->getColumnBrowser();
    std::vector<unsigned int> children;
    tree->getChildren(tree->getRootNode(), children);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(tree->getNode(children[0]).name, "Pan 1 parameters");
    EXPECT_EQ(tree->getNumChildren(children[0]), 0);
}

}  // namespace browsers_test
