// The scene browser on screen: its window and sections, adding through real clicks, value dragging,
// and the error box that keeps a failing entry from reaching the toolkit.

#include <algorithm>
#include <regex>

#include "browsers/BrowserSupport.h"
#include "processing/IParameter.h"
#include "processing/ModelController.h"
#include "processing/IProcessor.h"
#include "processing/ModelObject.h"
#include "processing/interprocess/RemoteChannelManager.h"
#include "processing/interprocess/ShmCom.h"

namespace browsers_test {

using corvane::test::ScriptedDialogs;

class SceneBrowser : public OpenSceneBrowserFixture {
protected:
    const gc::KelMainBrowserCtrl::Sections& sections() const { return controller->getSections(); }
    ScriptedDialogs::Scope dialogs;
};

TEST_F(SceneBrowser, aFreshWindowShowsTheSectionsWithAddDisabledAndCloseEnabled)
{
    EXPECT_EQ(browser->getTitle(), "Scene Browser:");
    EXPECT_FALSE(browser->getAddButton()->isEnabled());
    EXPECT_TRUE(browser->getCloseButton()->isEnabled());
    EXPECT_EQ(browser->getAddButton()->getText(), "add to scene");
    const auto root = browser->getColumnBrowser()->getRootNode();
    EXPECT_EQ(childNames(root), std::vector<std::string>{"Main Scene"});
    EXPECT_EQ(childNames(sections().mainScene),
              (std::vector<std::string>{"Plugins", "Parameter", "Remote Channel Receivers"}));
    EXPECT_EQ(childNames(sections().plugins), (std::vector<std::string>{"Add Plugin", "Internal", "History"}));
    EXPECT_EQ(childNames(sections().history), std::vector<std::string>{"Favourites"});
    EXPECT_EQ(childNames(sections().parameter), (std::vector<std::string>{"Add Parameter", "Parameter Connections"}));
    EXPECT_EQ(childNames(sections().addParameter), (std::vector<std::string>{"Free Parameter", "Host Parameter"}));
    const auto tree = browser->getColumnBrowser();
    for (const auto section : {sections().mainScene, sections().plugins, sections().parameter, sections().addParameter,
                               sections().parameterConnections, sections().addPlugin, sections().internal,
                               sections().history, sections().favourites, sections().remoteChannels})
        EXPECT_TRUE(tree->getNode(section).isFolder) << tree->getNode(section).name;

    const auto host = childNames(childNamed(sections().addParameter, "Host Parameter"));
    ASSERT_EQ(host.size(), 512u);
    EXPECT_EQ(host.front(), "Host Parameter: 0");
    EXPECT_EQ(host.back(), "Host Parameter: 511");

    // Display names of the sorted "internal." view kinds; the private tester kind has another group.
    const auto internal = childNames(sections().internal);
    // In the order of the type names (internal.ADSR, internal.FrqDetector, ...).
    EXPECT_EQ(internal, (std::vector<std::string>{"ADSR Trigger", "Frequency Detector", "Input Step", "Input Switch",
                                                  "Midi Receiver", "Output Step", "Output Switch", "Pan",
                                                  "Peak Tracker", "Volume"}));
}

TEST_F(SceneBrowser, realClicksAddAVolumeTwiceAndSectionsNeverArmTheButton)
{
    ASSERT_TRUE(clickEntry(0, "Main Scene"));
    EXPECT_FALSE(browser->getAddButton()->isEnabled());
    ASSERT_TRUE(clickEntry(1, "Plugins"));
    ASSERT_TRUE(clickEntry(2, "Internal"));
    EXPECT_FALSE(browser->getAddButton()->isEnabled());
    screenshot(browser, "scene-browser.png");
    ASSERT_TRUE(clickEntry(3, "Volume"));
    ASSERT_TRUE(pumpUntil([&] { return browser->getAddButton()->isEnabled(); })) << "selecting Volume armed nothing";

    clickButton(browser->getAddButton());
    ASSERT_TRUE(pumpUntil([&] { return circuit->calls.size() == 2; })) << "the add button added nothing";
    EXPECT_EQ(circuit->calls[0], "processor internal.Volume");
    EXPECT_EQ(circuit->calls[1], "addNode Volume");
    EXPECT_EQ(statusText(), "Volume added to scene.");
    clickButton(browser->getAddButton());
    ASSERT_TRUE(pumpUntil([&] { return circuit->calls.size() == 4; })) << "a second press added nothing";
    std::size_t nodes = 0;
    for (const auto& child : view->getContentPanel()->getComponents())
        nodes += std::dynamic_pointer_cast<gc::KelProcessorNode>(child.get()) ? 1 : 0;
    EXPECT_EQ(nodes, 2u);
    screenshot(browser, "scene-browser-added.png");
}

TEST_F(SceneBrowser, freeAndHostParameterEntriesAddKnobsOfTheirOwn)
{
    ASSERT_TRUE(clickEntry(0, "Main Scene"));
    ASSERT_TRUE(clickEntry(1, "Parameter"));
    ASSERT_TRUE(clickEntry(2, "Add Parameter"));
    ASSERT_TRUE(clickEntry(3, "Free Parameter"));
    clickButton(browser->getAddButton());
    ASSERT_TRUE(pumpUntil([&] { return circuit->calls.size() == 2; }));
    EXPECT_EQ(circuit->calls[0], "free knob");
    ASSERT_TRUE(clickEntry(3, "Host Parameter"));
    ASSERT_TRUE(clickEntry(4, "Host Parameter: 5"));
    clickButton(browser->getAddButton());
    ASSERT_TRUE(pumpUntil([&] { return circuit->calls.size() == 4; }));
    EXPECT_EQ(circuit->calls[2], "host knob 5");
    EXPECT_EQ(statusText(), "Host Parameter: 5 added to scene.");
}

TEST_F(SceneBrowser, aDragAcrossAHostParameterCellSetsItsValueAndShowsIt)
{
    ASSERT_TRUE(clickEntry(0, "Main Scene"));
    ASSERT_TRUE(clickEntry(1, "Parameter"));
    ASSERT_TRUE(clickEntry(2, "Add Parameter"));
    ASSERT_TRUE(clickEntry(3, "Host Parameter"));
    ASSERT_TRUE(pumpUntil([&] { return rowOf(4, "Host Parameter: 0") >= 0 && !scrolling(); }));
    const auto parameter = kel::processing::getModelControllerForComponent(view)->getHostParameter(0);
    ASSERT_TRUE(parameter);
    const auto list = browser->getColumnBrowser()->getColumnView()->getList(4);
    const double width = list->getWidth();
    const struct {
        double x;
        float value;
    } steps[] = {{width / 2, 0.5f}, {width + 40, 1.0f}, {-40, 0.0f}};
    moveTo(rowOnScreen(4, 0, 10));
    pumpFor(30);
    button(true);
    pumpFor(40);
    for (const auto& step : steps) {
        moveTo(rowOnScreen(4, 0, step.x));
        EXPECT_TRUE(pumpUntil([&] { return std::abs(parameter->getValue() - step.value) < 0.02f; }))
            << "x " << step.x << " gave " << parameter->getValue();
    }
    button(false);
    pumpFor(40);
    EXPECT_EQ(statusText(), parameter->getName() + ": " + parameter->getDisplay());
    moveTo(rowOnScreen(4, 0, width / 2));
    pumpFor(60);
    EXPECT_NEAR(parameter->getValue(), 0.0f, 0.02f) << "a move after the release still dragged";
}

TEST_F(SceneBrowser, valueChangesOnAnotherThreadOnlyMarkTheBrowserForOneRedraw)
{
    const auto parameter = kel::processing::getModelControllerForComponent(view)->getHostParameter(3);
    ASSERT_TRUE(parameter);
    pumpFor(150);
    controller->refreshIfDirty();
    std::thread other([&] {
        for (int i = 0; i < 100; ++i)
            parameter->setValue(float(i) / 100.0f);
    });
    other.join();
    EXPECT_TRUE(controller->refreshIfDirty()) << "a hundred changes asked for no redraw";
    EXPECT_FALSE(controller->refreshIfDirty()) << "the hundred changes asked for more than one";
}

TEST_F(SceneBrowser, aThrowingCreatorShowsOneErrorBoxAndTheBrowserRunsOn)
{
    circuit->throwText = "module exploded";
    ::processing::PluginInfo plugin;
    plugin.location = "/nowhere/broken.so";
    plugin.name = "broken";
    gc::KelMainBrowserCtrl::guarded([&] { controller->addPlugin(plugin); });
    const auto requests = dialogs->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].caption, "Error:");
    EXPECT_EQ(requests[0].text, "module exploded");
    circuit->throwText.reset();
    ASSERT_TRUE(clickEntry(0, "Main Scene"));
    ASSERT_TRUE(clickEntry(1, "Plugins"));
    EXPECT_TRUE(clickEntry(2, "Internal")) << "the browser stopped answering after the error";
}

TEST_F(SceneBrowser, closeClosesTheWindowAndAWindowWithoutControllerIgnoresItsSubject)
{
    auto bare = gc::KelProcessorBrowser::create(parent);
    windows.push_back(bare);
    bare->setSubject(view);
    EXPECT_EQ(bare->getController(), nullptr);
    EXPECT_EQ(bare->getAddButton(), bare->getAddButton());
    bare->pack();
    bare->open();
    ASSERT_TRUE(pumpUntil([&] { return bare->isOpen(); }));
    clickButton(bare->getAddButton());  // disabled, and no controller behind it: nothing happens
    clickButton(browser->getCloseButton());
    EXPECT_TRUE(pumpUntil([&] { return !browser->isOpen(); })) << "\"close\" left the browser open";
    parent->close();
    EXPECT_TRUE(pumpUntil([&] { return !bare->isOpen(); })) << "a details browser outlived its parent";
}

}  // namespace browsers_test

namespace browsers_test {

TEST_F(SceneBrowser, theSceneIsFollowedOnlyAfterMainSceneWasOpenedAndRemovedComponentsVanish)
{
    auto early = kel::gui::ViewFactory::instance().createView("kel.gui.internal.Pan");
    early->setName("Pan 1");
    view->addAtZOrder(early, 4.0f, true);
    EXPECT_EQ(childNames(sections().plugins), (std::vector<std::string>{"Add Plugin", "Internal", "History"}))
        << "the scene was followed before it was opened";

    ASSERT_TRUE(clickEntry(0, "Main Scene"));
    EXPECT_EQ(childNames(sections().plugins),
              (std::vector<std::string>{"Add Plugin", "Internal", "History", "Pan 1"}));

    const auto models = kel::processing::getModelControllerForComponent(view);
    auto model = models->createProcessor("kel.processing.internal.Volume", false);
    ASSERT_TRUE(model);
    auto volume = kel::gui::ViewFactory::instance().createView("kel.gui.internal.Volume");
    volume->setName("Volume 7");
    circuit->models[volume.get()] = std::dynamic_pointer_cast<kel::processing::ModelObject>(model);
    view->addAtZOrder(volume, 4.0f, true);
    const auto listed = childNames(sections().plugins);
    ASSERT_EQ(listed.back(), "Volume 7");
    const auto node = childNamed(sections().plugins, "Volume 7");
    EXPECT_FALSE(childNames(node).empty()) << "a built-in processor's parameters were not listed at once";

    view->remove(volume);
    EXPECT_EQ(childNames(sections().plugins),
              (std::vector<std::string>{"Add Plugin", "Internal", "History", "Pan 1"}));
    view->remove(early);
    EXPECT_EQ(childNames(sections().plugins), (std::vector<std::string>{"Add Plugin", "Internal", "History"}));
}

}  // namespace browsers_test

namespace browsers_test {

TEST_F(SceneBrowser, addingAfterTheViewIsGoneRaisesANamedErrorAndAddsNothing)
{
    auto other = gc::KelMainBrowser::create(parent);
    windows.push_back(other);
    auto ctrl = gc::KelMainBrowserCtrl::create();
    ctrl->setCircuit(circuit);
    other->setController(ctrl);
    auto gone = gc::KelCircuidView::create();
    other->setSubject(gone);
    gone.reset();
    const struct {
        std::function<void()> run;
        const char* word;
    } cases[] = {{[&] { ctrl->addProcessor("internal.Volume"); }, "processor"},
                 {[&] { ctrl->addKnob(); }, "knob"},
                 {[&] { ctrl->addHostKnob(5); }, "knob"},
                 {[&] { ctrl->addPlugin(::processing::PluginInfo{}); }, "plugin"}};
    for (const auto& c : cases) {
        try {
            c.run();
            ADD_FAILURE() << c.word << ": no error";
        } catch (const std::exception& error) {
            EXPECT_NE(std::string(error.what()).find(std::string("tried to add ") + c.word +
                                                     " with KelCircuidViewPtr == NULL"),
                      std::string::npos)
                << error.what();
        }
    }
    EXPECT_TRUE(circuit->calls.empty());
}

}  // namespace browsers_test

namespace browsers_test {

TEST_F(SceneBrowser, aChannelPublishedAfterTheSectionOpenedIsListedAndAddsItsReceiver)
{
    namespace ip = kel::processing::interprocess;
    ASSERT_TRUE(clickEntry(0, "Main Scene"));
    ASSERT_TRUE(clickEntry(1, "Remote Channel Receivers"));
    const std::string channel = ip::createUniqueName();
    const std::string label = "browser test " + channel;
    auto& channels = ip::RemoteChannelManager::instance();
    channels.publish(channel, "corvane-stream-none", label);
    struct Unpublish {
        ip::RemoteChannelManager& channels;
        std::string channel;
        ~Unpublish() { channels.unpublish(channel); }
    } unpublish{channels, channel};
    // The poll runs every 3 s.
    ASSERT_TRUE(pumpUntil([&] { return rowOf(2, label) >= 0; }, 4500)) << "the channel was not listed within 3 s";
    ASSERT_TRUE(clickEntry(2, label));
    ASSERT_TRUE(pumpUntil([&] { return browser->getAddButton()->isEnabled(); }));
    clickButton(browser->getAddButton());
    ASSERT_TRUE(pumpUntil([&] { return !circuit->calls.empty(); })) << "the channel's entry added nothing";
    EXPECT_EQ(circuit->calls.front(), "receiver " + channel);
}

}  // namespace browsers_test
