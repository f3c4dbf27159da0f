/*
 * Drives a plug-in adapter against a fake plug-in node that records what reaches it. The first
 * tests call the adapter directly and compare its answers with the fake's state, with and without
 * an implementation behind it. The controller test takes the longer way, from an address through
 * the model factory into a graph. The editor test opens real windows and follows the position in
 * both directions, from window to parameters and back; it depends on pumping the window toolkit,
 * because window work happens on the thread that pumps.
 */
#include <gtest/gtest.h>

#include "processing/graph/Graph.h"
#include "processing/hosting/APluginImpl.h"
#include "processing/model/IPlugin.h"
#include "processing/model/ModelController.h"
#include "processing/model/ModelFactory.h"
#include "processing/model/PluginAdapter.h"
#include "processing/parameter/Parameter.h"
#include "support/FakeHostInfo.h"
#include "support/FakePluginImpl.h"
#include "vardun/tavik/geometry/Point2D.h"

namespace {

using namespace kel::processing;
using corvane::test::FakeHostInfo;
namespace pp = ::processing;

using FakeImpl = corvane::test::FakePluginImpl;

// A hosted plug-in node as the model layer sees it: a process adapter that is an IPlugin.
class FakePlugin : public pp::ProcessAdapter, public IPlugin {
public:
    // The default member initialisers create both position parameters before the body runs, so
    // they can be named here. These names are what the adapter's "editor" group shows.
    FakePlugin(const std::shared_ptr<IHostInfo>& host, std::shared_ptr<APluginImpl> impl)
        : ProcessAdapter(host, 1, 1), m_impl(std::move(impl))
    {
        m_x->setName("editor_X");
        m_y->setName("editor_Y");
    }
    void process(int) override {}

    std::string getName() const override { return "Fake Synth"; }
    int getNumPrograms() const override { return 3; }
    std::string getProgramName(int program) const override { return "program " + std::to_string(program); }
    void setProgram(int program) override { m_program = program; }
    std::string getStateText() const override { return m_state; }
    void setStateText(const std::string& state) override { m_state = state; }
    void setEditorWindow(WindowPtr) override {}
    // Counts openings, so a test can tell a call that reached the plug-in from one the adapter
    // held back.
    void openEditor(WindowPtr) override { ++m_opened; }
    void closeEditor(WindowPtr) override {}
    bool hasEditor() const override { return true; }
    void editorIdle() override {}
    // Readiness follows the implementation: a node built with a null one reports false.
    bool isReady() const override { return m_impl != nullptr; }
    bool isSynth() const override { return false; }
    int getProgram() const override { return m_program; }
    std::shared_ptr<pp::parameter::Parameter> getEditorX() const override { return m_x; }
    std::shared_ptr<pp::parameter::Parameter> getEditorY() const override { return m_y; }
    std::shared_ptr<APluginImpl> getImpl() const override { return m_impl; }

    /// What the hosted plug-in node does when its editor position parameters change: the stored
    /// pair first, then the notice.
    void announcePosition(float x, float y)
    {
        getEditorX()->setValue(x);
        getEditorY()->setValue(y);
        // The old value is a default point, not the former position, so a listener can rely on the
        // new value but cannot work out a distance from the pair.
        firePropertyChanged("editor-position", vardun::tavik::Point2D(), vardun::tavik::Point2D(x, y));
    }

    // Starts at a value that no test sets, so a program of 1 can only come from setProgram.
    int m_program = -1;
    int m_opened = 0;
    std::string m_state = "initial";

private:
    std::shared_ptr<APluginImpl> m_impl;
    std::shared_ptr<pp::parameter::Parameter> m_x = pp::parameter::Parameter::create(0);
    std::shared_ptr<pp::parameter::Parameter> m_y = pp::parameter::Parameter::create(1);
};

// Registration runs during static initialisation, before main starts the tests, so the controller
// can resolve the type without any setup. The key is the address without its "kel.processing."
// prefix.
const bool s_registered = [] {
    ModelFactory::instance().registerCreator("pluginTest.Plugin", ModelFactory::Creator([](std::shared_ptr<IHostInfo> host) {
        return ModelFactory::Product(pp::makeObject<FakePlugin>(host, std::make_shared<FakeImpl>(true)));
    }));
    return true;
}();

std::shared_ptr<PluginAdapter> adapterOf(const std::shared_ptr<FakePlugin>& plugin)
{
    auto adapter = PluginAdapter::create();
    adapter->setProcessor(plugin);
    return adapter;
}

TEST(PluginAdapter, answersFromThePluginAndItsImplementation)
{
    auto host = std::make_shared<FakeHostInfo>();
    // The false argument makes the implementation report that it is not bridged, so the name stays
    // without the " - bridged" suffix that the next test expects.
    auto plugin = pp::makeObject<FakePlugin>(host, std::make_shared<FakeImpl>(false));
    auto adapter = adapterOf(plugin);
    EXPECT_TRUE(adapter->isPlugin());
    EXPECT_EQ(adapter->getName(), "Fake Synth");
    EXPECT_EQ(adapter->getNumPrograms(), 3);
    EXPECT_EQ(adapter->getProgramName(2), "program 2");
    adapter->setProgram(1);
    EXPECT_EQ(plugin->m_program, 1);
    // A round trip through the adapter: serialize returns the state text "initial", and
    // deserialize hands "initial changed" back to the plug-in.
    adapter->deserialize(adapter->serialize() + " changed");
    EXPECT_EQ(plugin->m_state, "initial changed");
    EXPECT_EQ(adapter->getPluginLocation(), "/plugins/fake.so@7");
    EXPECT_EQ(adapter->sendMessage("hi"), "echo hi");
    EXPECT_FALSE(adapter->isBridged());
    EXPECT_TRUE(adapter->isReady());

    ModelObject::ParameterList editor;
    adapter->getParameters("editor", editor);
    // Must be fatal, because the next two lines index the list.
    ASSERT_EQ(editor.size(), 2u);
    EXPECT_EQ(editor[0]->getName(), "editor_X");
    EXPECT_EQ(editor[1]->getName(), "editor_Y");

    // Without a window nothing reaches the plug-in.
    adapter->openEditor(nullptr);
    EXPECT_EQ(plugin->m_opened, 0);
}

TEST(PluginAdapter, aBridgedPluginSaysSoInItsNameAndOneWithoutImplementationAnswersEmpty)
{
    auto host = std::make_shared<FakeHostInfo>();
    EXPECT_EQ(adapterOf(pp::makeObject<FakePlugin>(host, std::make_shared<FakeImpl>(true)))->getName(),
              "Fake Synth - bridged");
    // The node exists but has no implementation. Answers that come from the implementation then
    // fall back to an empty string or false, without a crash.
    auto unopened = adapterOf(pp::makeObject<FakePlugin>(host, nullptr));
    EXPECT_EQ(unopened->getPluginLocation(), "");
    EXPECT_EQ(unopened->sendMessage("hi"), "");
    EXPECT_FALSE(unopened->isBridged());
    EXPECT_FALSE(unopened->isScript());
    EXPECT_FALSE(unopened->isReady());
}

TEST(PluginAdapter, theControllerMakesPluginAdaptersForPluginAddressesOnly)
{
    auto host = std::make_shared<FakeHostInfo>();
    auto graph = pp::Graph::create(host, 1, 1);
    auto controller = ModelController::create();
    // The graph has to be set before anything is created, since the new node ends up owned by it.
    controller->setGraph(graph);
    auto plugin = std::dynamic_pointer_cast<PluginAdapter>(controller->createProcessor("kel.processing.pluginTest.Plugin", true));
    ASSERT_NE(plugin, nullptr);
    EXPECT_TRUE(graph->isOwned(plugin->getProcessor().get()));
    // Plug-ins are never connected to the main output here.
    EXPECT_EQ(boost::in_degree(1, graph->getNodeGraph()), 0u);
    // A lower-case type is no plug-in address: it goes the processor way and fails there.
    EXPECT_THROW(controller->createProcessor("kel.processing.pluginTest.plugin", false), std::runtime_error);
    // An address that makes no hosted plug-in gives nothing and leaves the graph alone.
    const auto owned = graph->getOwnedObjects().size();
    // Failure takes two forms: createPlugin returns null for such an address, while
    // createProcessor above throws for one it cannot resolve.
    EXPECT_EQ(controller->createPlugin("kel.processing.internal.Volume"), nullptr);
    EXPECT_EQ(graph->getOwnedObjects().size(), owned);
}

}  // namespace

#include <chrono>
#include <cstdlib>
#include <thread>

#include "vardun/tavik/components/windows/Window.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"

namespace {

namespace tc = vardun::tavik::components;

// Keeps handling window events until the span is over, on the calling thread. The steady clock
// keeps the span right if the system time changes, and the short sleep avoids a busy loop; the
// last round may overrun the span a little.
void pumpFor(std::chrono::milliseconds span)
{
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
        tc::WindowToolkit::getDefaultToolkit()->pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Bounds are set before opening, and the pumping afterwards lets the window system settle them.
// Callers read the bounds back because the real ones may differ from those requested.
tc::Window::Ptr openWindow()
{
    auto window = tc::Window::create(tc::Window::Ptr(), 0);
    window->setWindowBounds(vardun::tavik::Rectangle(100, 80, 400, 300));
    window->open();
    pumpFor(std::chrono::milliseconds(50));
    return window;
}

TEST(PluginAdapterEditor, theFirstPositionIsStoredAndAStoredOneIsRestored)
{
    // Checked before the toolkit is touched, so a machine without a display skips and does not
    // fail.
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display";
    auto host = std::make_shared<FakeHostInfo>();
    auto plugin = pp::makeObject<FakePlugin>(host, std::make_shared<FakeImpl>(false));
    auto adapter = adapterOf(plugin);
    // With X at -1 the coming openEditor stores the window's position in the parameters; later,
    // with 0.5 in place, the same call moves the window.
    plugin->getEditorX()->setValue(-1.0f);
    auto window = openWindow();
    const auto bounds = window->getWindowBounds();
    adapter->openEditor(window);
    EXPECT_EQ(plugin->m_opened, 1);
    pumpFor(std::chrono::milliseconds(200));
    const auto screen = tc::WindowToolkit::getDefaultToolkit()->getScreenSize();
    // The stored value is a fraction of the whole travel: 0 with the window just off the left or
    // top edge, 1 just off the right or bottom. On a 1920 by 1080 screen, a 400 by 300 window at
    // 100, 80 gives 500 / 2320 = 0.2155 and 380 / 1380 = 0.2754.
    EXPECT_NEAR(plugin->getEditorX()->getValue(),
                (bounds.getWidth() + bounds.getOrigin().x) / (bounds.getWidth() + screen.width), 1e-4);
    EXPECT_NEAR(plugin->getEditorY()->getValue(),
                (bounds.getHeight() + bounds.getOrigin().y) / (bounds.getHeight() + screen.height), 1e-4);
    window->close();

    // A stored position places the next editor window.
    plugin->getEditorX()->setValue(0.5f);
    plugin->getEditorY()->setValue(0.5f);
    auto second = openWindow();
    adapter->openEditor(second);
    pumpFor(std::chrono::milliseconds(250));
    const auto placed = second->getWindowBounds();
    // The inverse of the storing formula. For the same sizes 0.5 gives 0.5 * 2320 - 400 = 760 and
    // 0.5 * 1380 - 300 = 390, which centres the window. The tolerance of 1 allows for whole
    // pixels.
    EXPECT_NEAR(placed.getOrigin().x, 0.5 * (screen.width + placed.getWidth()) - placed.getWidth(), 1.0);
    EXPECT_NEAR(placed.getOrigin().y, 0.5 * (screen.height + placed.getHeight()) - placed.getHeight(), 1.0);

    // A position change announced on another thread moves the window only on the window thread.
    std::thread([&] { plugin->announcePosition(0.25f, 0.25f); }).join();
    // The announcing thread has finished, but this thread has not pumped since, so the window must
    // still be at its old place.
    EXPECT_NEAR(second->getWindowBounds().getOrigin().x, placed.getOrigin().x, 1.0);
    pumpFor(std::chrono::milliseconds(100));
    // Pumping has now applied the move: 0.25 * 2320 - 400 = 180 across and 0.25 * 1380 - 300 = 45
    // down for the sizes used above.
    EXPECT_NEAR(second->getWindowBounds().getOrigin().x, 0.25 * (screen.width + placed.getWidth()) - placed.getWidth(), 1.0);
    EXPECT_NEAR(second->getWindowBounds().getOrigin().y, 0.25 * (screen.height + placed.getHeight()) - placed.getHeight(), 1.0);
    second->close();
    // A last round of events after closing, while the host, plug-in and adapter are still in
    // scope.
    pumpFor(std::chrono::milliseconds(60));
}

}  // namespace
