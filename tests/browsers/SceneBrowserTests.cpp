// The scene browser on screen: its window and sections, adding through real clicks, value dragging,
// and the error box that keeps a failing entry from reaching the toolkit.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <regex>
#include <set>

#include "browsers/BrowserSupport.h"
#include "gui/KelControl.h"
#include "gui/components/browsers/BrowserCellLabel.h"
#include "gui/components/circuit/KelConnection.h"
#include "gui/components/circuit/KelParameter.h"
#include "processing/concreteAdapter/Volume.h"
#include "processing/interprocess/RemoteChannelManager.h"
#include "processing/interprocess/ShmCom.h"
#include "processing/model/IParameter.h"
#include "processing/model/IProcessor.h"
#include "processing/model/ModelController.h"
#include "processing/model/ModelObject.h"
#include "vardun/com/threads/Stopwatch.h"

namespace browsers_test {

using corvane::test::ScriptedDialogs;

// Fixture for tests that drive an open scene browser with real pointer events. Clicks open the
// tree column by column. The controller then creates things through circuit, which records each
// call as text, and the tests compare those records, the view's contents, the tree's child names
// and the status line. Screen work is asynchronous, so results of clicks are awaited with
// pumpUntil, while direct calls on the view or controller are mostly checked at once.
class SceneBrowser : public OpenSceneBrowserFixture {
protected:
    const gc::KelMainBrowserCtrl::Sections& sections() const { return controller->getSections(); }
    /// Real clicks down to the host parameters, listed in column 4; host parameter `n`, or empty.
    std::shared_ptr<kel::processing::IParameter> openHostParameter(int n)
    {
        // The chain stops at the first failed click, since each column is filled only by the entry
        // selected in the one before it. The final wait also covers scrolling, because callers
        // turn rows of column 4 into screen positions and a moving list would make those stale.
        const bool shown = clickEntry(0, "Main Scene") && clickEntry(1, "Parameter") &&
                           clickEntry(2, "Add Parameter") && clickEntry(3, "Host Parameter") &&
                           pumpUntil([&] { return rowOf(4, "Host Parameter: " + std::to_string(n)) >= 0 && !scrolling(); });
        EXPECT_TRUE(shown) << "the host parameters were not listed";
        // The parameter comes from the view's model controller rather than from the clicked row,
        // so a test can compare what the browser did with the model itself. A failed click yields
        // null, which callers must assert on before use.
        return shown ? kel::gui::getModelControllerForComponent(view)->getHostParameter(std::uint32_t(n)) : nullptr;
    }
    // A member rather than a local, so it is in place before SetUp runs and stays until after
    // TearDown. Error boxes raised at any point of a test land in dialogs->requests().
    ScriptedDialogs::Scope dialogs;
};

// Reads the tree without a single click, so it pins down what is there before the scene is opened.
// The name lists are compared as whole vectors: a changed order or an additional entry fails as
// surely as a missing one.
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
    // childNames tells nothing about the kind of an entry, so the folder flag is checked for each
    // section here, with the section's name as the failure text.
    for (const auto section : {sections().mainScene, sections().plugins, sections().parameter, sections().addParameter,
                               sections().parameterConnections, sections().addPlugin, sections().internal,
                               sections().history, sections().favourites, sections().remoteChannels})
        EXPECT_TRUE(tree->getNode(section).isFolder) << tree->getNode(section).name;

    // The entries count from 0, so 512 of them end at 511. The size is asserted before front() and
    // back() are read, as both are undefined on an empty vector.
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

// Walks the whole path from click to audio graph. The button has to stay disabled on the folders
// along the way and become enabled only at Volume, the first entry here that can be added.
TEST_F(SceneBrowser, realClicksAddAVolumeToGraphAndViewTwiceAndSectionsNeverArmTheButton)
{
    // The checks below need a node with a model, a Volume processor and a place in the graph, so
    // the recorder is given the real circuit before anything is added.
    circuit->real = kel::gui::getBrowserCircuit();
    ASSERT_TRUE(clickEntry(0, "Main Scene"));
    EXPECT_FALSE(browser->getAddButton()->isEnabled());
    ASSERT_TRUE(clickEntry(1, "Plugins"));
    ASSERT_TRUE(clickEntry(2, "Internal"));
    EXPECT_FALSE(browser->getAddButton()->isEnabled());
    screenshot(browser, "scene-browser.png");
    ASSERT_TRUE(clickEntry(3, "Volume"));
    ASSERT_TRUE(pumpUntil([&] { return browser->getAddButton()->isEnabled(); })) << "selecting Volume armed nothing";

    clickButton(browser->getAddButton());
    // One press leaves two records, the creation and then the addNode, so the count is 2 after the
    // first press and 4 after the second.
    ASSERT_TRUE(pumpUntil([&] { return circuit->calls.size() == 2; })) << "the add button added nothing";
    auto shown = shownProcessors();
    ASSERT_EQ(shown.size(), 1u) << "not one node in the view";
    ASSERT_TRUE(shown[0].model) << "the node has no model";
    EXPECT_TRUE(std::dynamic_pointer_cast<::processing::Volume>(shown[0].model->getProcessor()))
        << "the node's processor is no Volume";
    EXPECT_TRUE(shown[0].inGraph) << "the Volume is not in the graph";
    EXPECT_EQ(circuit->calls[0], "processor internal.Volume");
    EXPECT_EQ(circuit->calls[1], "addNode " + shown[0].node->getName());
    // The expected text is built from the node's own name, so the test does not depend on how
    // nodes are numbered or named.
    EXPECT_EQ(statusText(), shown[0].node->getName() + " added to scene.");

    clickButton(browser->getAddButton());
    ASSERT_TRUE(pumpUntil([&] { return circuit->calls.size() == 4; })) << "a second press added nothing";
    shown = shownProcessors();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[1].inGraph);
    ASSERT_TRUE(shown[0].model && shown[1].model);
    // The processors are compared by pointer. Two nodes sharing one Volume would pass the size
    // check above and fail only here.
    EXPECT_NE(shown[0].model->getProcessor(), shown[1].model->getProcessor()) << "the second press reused the first Volume";
    screenshot(browser, "scene-browser-added.png");
}

TEST_F(SceneBrowser, freeAndHostParameterEntriesAddKnobsOfTheirOwn)
{
    ASSERT_TRUE(clickEntry(0, "Main Scene"));
    ASSERT_TRUE(clickEntry(1, "Parameter"));
    ASSERT_TRUE(clickEntry(2, "Add Parameter"));
    ASSERT_TRUE(clickEntry(3, "Free Parameter"));
    clickButton(browser->getAddButton());
    // A knob also takes two records. The free knob's creation is therefore calls[0], and the host
    // knob's, made by the second press, is calls[2].
    ASSERT_TRUE(pumpUntil([&] { return circuit->calls.size() == 2; }));
    EXPECT_EQ(circuit->calls[0], "free knob");
    ASSERT_TRUE(clickEntry(3, "Host Parameter"));
    ASSERT_TRUE(clickEntry(4, "Host Parameter: 5"));
    clickButton(browser->getAddButton());
    ASSERT_TRUE(pumpUntil([&] { return circuit->calls.size() == 4; }));
    EXPECT_EQ(circuit->calls[2], "host knob 5");
    EXPECT_EQ(statusText(), "Host Parameter: 5 added to scene.");
}

// The pointer's x within the cell sets the value as a share of the cell's width. The middle gives
// 0.5, and positions beyond either edge are held at the ends of the range.
TEST_F(SceneBrowser, aDragAcrossAHostParameterCellSetsItsValueAndShowsIt)
{
    const auto parameter = openHostParameter(0);
    ASSERT_TRUE(parameter);
    const auto list = browser->getColumnBrowser()->getColumnView()->getList(4);
    const double width = list->getWidth();
    // For a list 200 wide the three positions are 100, 240 and -40, which must give 0.5, 1.0 and
    // 0.0. The last two lie outside the cell, so the drag has to go on after the pointer has left
    // it.
    const struct {
        double x;
        float value;
    } steps[] = {{width / 2, 0.5f}, {width + 40, 1.0f}, {-40, 0.0f}};
    // The pointer is moved and the events are pumped before the press, so that the press lands on
    // row 0. The pump after it lets the drag begin before the first step moves the pointer.
    moveTo(rowOnScreen(4, 0, 10));
    pumpFor(30);
    button(true);
    pumpFor(40);
    for (const auto& step : steps) {
        moveTo(rowOnScreen(4, 0, step.x));
        // The move is handled some time after it is sent, so the value is polled. The tolerance of
        // 0.02 leaves room for positions that fall on whole pixels.
        EXPECT_TRUE(pumpUntil([&] { return std::abs(parameter->getValue() - step.value) < 0.02f; }))
            << "x " << step.x << " gave " << parameter->getValue();
    }
    button(false);
    pumpFor(40);
    EXPECT_EQ(statusText(), parameter->getName() + ": " + parameter->getDisplay());
    // The last step left the value near 0, and the middle of the cell would give 0.5 if the drag
    // were still active. A value still near 0 thus shows that the release ended it.
    moveTo(rowOnScreen(4, 0, width / 2));
    pumpFor(60);
    EXPECT_NEAR(parameter->getValue(), 0.0f, 0.02f) << "a move after the release still dragged";
}

TEST_F(SceneBrowser, valueChangesOnAnotherThreadOnlyMarkTheBrowserForOneRedraw)
{
    const auto parameter = kel::gui::getModelControllerForComponent(view)->getHostParameter(3);
    ASSERT_TRUE(parameter);
    pumpFor(150);
    // Clears a mark left over from opening the window. Otherwise the first check below could be
    // met by that instead of by the parameter changes.
    controller->refreshIfDirty();
    // Values run from 0.00 to 0.99 and each differs from the one before, so the loop makes a long
    // run of real changes and not repeats of one value.
    std::thread other([&] {
        for (int i = 0; i < 100; ++i)
            parameter->setValue(float(i) / 100.0f);
    });
    // The thread must be finished before the checks, or a late change could set the mark again
    // between the two calls. Nothing is pumped in between either, so the controller's own timer
    // gets no chance to take the mark first.
    other.join();
    EXPECT_TRUE(controller->refreshIfDirty()) << "a hundred changes asked for no redraw";
    EXPECT_FALSE(controller->refreshIfDirty()) << "the hundred changes asked for more than one";
}

// Provokes two failures in two different event handlers and expects one box for each. The browser
// then has to work normally again once the fault is switched off.
TEST_F(SceneBrowser, aThrowingLookupOrCreatorShowsOneErrorBoxFromItsHandlerAndTheBrowserRunsOn)
{
    // The selection handler: opening "Main Scene" lists the view's nodes, and the lookup raises.
    auto pan = kel::gui::ViewFactory::instance().createView("kel.gui.internal.Pan");
    pan->setName("Pan 1");
    // The view needs a component before the scene is opened; with an empty view there would be
    // nothing to look up and so no failure.
    view->addAtZOrder(pan, 4.0f, true);
    circuit->findModelThrows = "lookup failed";
    ASSERT_TRUE(clickEntry(0, "Main Scene"));
    ASSERT_TRUE(pumpUntil([&] { return !dialogs->requests().empty(); })) << "the selection's failure showed nothing";
    ASSERT_EQ(dialogs->requests().size(), 1u);
    EXPECT_EQ(dialogs->requests()[0].caption, "Error:");
    EXPECT_EQ(dialogs->requests()[0].text, "lookup failed");
    // Switched off before the next clicks, so that later lookups cannot add boxes and spoil the
    // exact count of two below.
    circuit->findModelThrows.reset();

    // The button's handler: the processor creator raises.
    ASSERT_TRUE(clickEntry(1, "Plugins"));
    ASSERT_TRUE(clickEntry(2, "Internal"));
    ASSERT_TRUE(clickEntry(3, "Volume"));
    ASSERT_TRUE(pumpUntil([&] { return browser->getAddButton()->isEnabled(); }));
    circuit->throwText = "module exploded";
    clickButton(browser->getAddButton());
    ASSERT_TRUE(pumpUntil([&] { return dialogs->requests().size() >= 2; })) << "the press's failure showed nothing";
    // The wait above ends as soon as the second box appears. Pumping on for 100 ms gives a surplus
    // box time to show before the count is compared exactly.
    pumpFor(100);
    ASSERT_EQ(dialogs->requests().size(), 2u) << "one failure, more than one box";
    EXPECT_EQ(dialogs->requests()[1].caption, "Error:");
    EXPECT_EQ(dialogs->requests()[1].text, "module exploded");
    // The one node counted here is the Pan added at the start. The press after the reset brings
    // the count to 2.
    EXPECT_EQ(shownProcessors().size(), 1u) << "the failed press added a node";

    // The toolkit's dispatch ran on: the next press adds.
    circuit->throwText.reset();
    clickButton(browser->getAddButton());
    EXPECT_TRUE(pumpUntil([&] { return shownProcessors().size() == 2; })) << "the browser stopped answering after the error";
    EXPECT_EQ(statusText(), "Volume added to scene.");
    EXPECT_EQ(dialogs->requests().size(), 2u);
}

TEST_F(SceneBrowser, closeClosesTheWindowAndAWindowWithoutControllerIgnoresItsSubject)
{
    auto bare = gc::KelProcessorBrowser::create(parent);
    windows.push_back(bare);
    bare->setSubject(view);
    EXPECT_EQ(bare->getController(), nullptr);
    // Asking twice must give the same button; a getter that made a new one at each call would hand
    // out buttons that are not in the window.
    EXPECT_EQ(bare->getAddButton(), bare->getAddButton());
    bare->pack();
    bare->open();
    ASSERT_TRUE(pumpUntil([&] { return bare->isOpen(); }));
    clickButton(bare->getAddButton());  // disabled, and no controller behind it: nothing happens
    clickButton(browser->getCloseButton());
    EXPECT_TRUE(pumpUntil([&] { return !browser->isOpen(); })) << "\"close\" left the browser open";
    // The details browser was created with parent as its owner window, so closing the parent has
    // to be enough; nobody closes it directly.
    parent->close();
    EXPECT_TRUE(pumpUntil([&] { return !bare->isOpen(); })) << "a details browser outlived its parent";
}

}  // namespace browsers_test

namespace browsers_test {

// Before "Main Scene" is opened, changes to the view leave the tree alone. Opening it lists what
// is already there, and from then on additions and removals show up at once, so the checks after
// them need no pumping.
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

    const auto models = kel::gui::getModelControllerForComponent(view);
    auto model = models->createProcessor("kel.processing.internal.Volume", false);
    ASSERT_TRUE(model);
    auto volume = kel::gui::ViewFactory::instance().createView("kel.gui.internal.Volume");
    volume->setName("Volume 7");
    // The model has to be registered before the view gets the component, because the component is
    // listed during the add and its parameters are looked up then. The key is the raw pointer, so
    // volume must stay alive while the entry is used.
    circuit->models[volume.get()] = std::dynamic_pointer_cast<kel::processing::ModelObject>(model);
    view->addAtZOrder(volume, 4.0f, true);
    const auto listed = childNames(sections().plugins);
    ASSERT_EQ(listed.back(), "Volume 7");
    const auto node = childNamed(sections().plugins, "Volume 7");
    EXPECT_FALSE(childNames(node).empty()) << "a built-in processor's parameters were not listed at once";

    // Removed one at a time, the later one first: "Pan 1" must survive the removal of "Volume 7",
    // which shows that only the matching entry goes.
    view->remove(volume);
    EXPECT_EQ(childNames(sections().plugins),
              (std::vector<std::string>{"Add Plugin", "Internal", "History", "Pan 1"}));
    view->remove(early);
    EXPECT_EQ(childNames(sections().plugins), (std::vector<std::string>{"Add Plugin", "Internal", "History"}));
}

}  // namespace browsers_test

namespace browsers_test {

// Every way of adding must check that the view still exists and raise an error that says what was
// to be added, before it reaches the circuit.
TEST_F(SceneBrowser, addingAfterTheViewIsGoneRaisesANamedErrorAndAddsNothing)
{
    auto other = gc::KelMainBrowser::create(parent);
    windows.push_back(other);
    auto ctrl = gc::KelMainBrowserCtrl::create();
    ctrl->setCircuit(circuit);
    other->setController(ctrl);
    auto gone = gc::KelCircuidView::create();
    other->setSubject(gone);
    // Drops the test's own reference to the view. The errors below come only if neither the
    // browser nor its controller keeps the view alive.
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
            // The controller is called directly and not through the button, so the exception
            // arrives here instead of being turned into an error box.
            c.run();
            ADD_FAILURE() << c.word << ": no error";
        } catch (const std::exception& error) {
            // For the knob cases the text searched for is "tried to add knob with
            // KelCircuidViewPtr == NULL". Finding it anywhere in the message is enough, so text
            // around it may change.
            EXPECT_NE(std::string(error.what()).find(std::string("tried to add ") + c.word +
                                                     " with KelCircuidViewPtr == NULL"),
                      std::string::npos)
                << error.what();
        }
    }
    // The recorder notes what reaches the circuit, so an empty list shows that all four calls
    // stopped before it.
    EXPECT_TRUE(circuit->calls.empty());
}

}  // namespace browsers_test

namespace browsers_test {

// The channel is published in this process, but only after the section was opened. The listing
// made at the opening cannot contain it, so a later poll has to bring it in.
TEST_F(SceneBrowser, aChannelPublishedAfterTheSectionOpenedIsListedAndAddsItsReceiver)
{
    namespace ip = kel::processing::interprocess;
    ASSERT_TRUE(clickEntry(0, "Main Scene"));
    ASSERT_TRUE(clickEntry(1, "Remote Channel Receivers"));
    // A unique name keeps this channel's row and record apart from those of other tests that use
    // the channel table at the same time.
    const std::string channel = ip::createUniqueName();
    const std::string label = "browser test " + channel;
    auto& channels = ip::RemoteChannelManager::instance();
    channels.publish(channel, "corvane-stream-none", label);
    // A failed ASSERT returns from the test at once. The destructor still runs then, so the
    // channel does not stay published after a failure.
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
    // The wait ends with the first record, which is the creation of the receiver. A second record
    // may not be there yet, so only front() is looked at.
    ASSERT_TRUE(pumpUntil([&] { return !circuit->calls.empty(); })) << "the channel's entry added nothing";
    EXPECT_EQ(circuit->calls.front(), "receiver " + channel);
}

}  // namespace browsers_test

namespace browsers_test {

namespace {

/// The parameter a knob of the view stands for.
std::shared_ptr<kel::processing::IParameter> parameterOf(const gc::KelCircuidView::Ptr& view,
                                                         const vtc::AComponent::Ptr& knob)
{
    // Asks the real circuit and not the recorder. The result is null when the component's model is
    // no parameter, so callers assert on it before reading a value.
    return std::dynamic_pointer_cast<kel::processing::IParameter>(
        kel::gui::getBrowserCircuit()->findModel(view, std::dynamic_pointer_cast<gc::KelComponent>(knob)));
}

// Keeps the order of the content panel's children and skips what is not a KelParameter. The tests
// rely on that order: the knob added last is the last element.
std::vector<std::shared_ptr<gc::KelParameter>> knobsIn(const gc::KelCircuidView::Ptr& view)
{
    std::vector<std::shared_ptr<gc::KelParameter>> knobs;
    for (const auto& child : view->getContentPanel()->getComponents())
        if (const auto knob = std::dynamic_pointer_cast<gc::KelParameter>(child.get()))
            knobs.push_back(knob);
    return knobs;
}

}  // namespace

// A drag belongs to the entry that was pressed, not to the row it was on. The list goes from knobs
// 1 and 2 to knobs 2 and 3, so knob 2 moves under the held pointer and must not take over the
// drag.
TEST_F(SceneBrowser, aDragWhosePressedEntryLeftTheRefilledListIsIgnored)
{
    circuit->real = kel::gui::getBrowserCircuit();
    ASSERT_TRUE(clickEntry(0, "Main Scene"));
    ASSERT_TRUE(clickEntry(1, "Parameter"));
    controller->addKnob();
    controller->addKnob();
    const auto knobs = knobsIn(view);
    ASSERT_EQ(knobs.size(), 2u);
    // Both rows must be listed and at rest, since the row number and the screen positions taken
    // next are used for the rest of the test.
    ASSERT_TRUE(pumpUntil([&] { return rowFor(2, knobs[0]) >= 0 && rowFor(2, knobs[1]) >= 0 && !scrolling(); }))
        << "the knobs were not listed under \"Parameter\"";
    const int row = rowFor(2, knobs[0]);
    const auto list = browser->getColumnBrowser()->getColumnView()->getList(2);
    const double width = list->getWidth();

    moveTo(rowOnScreen(2, row, 10));
    pumpFor(30);
    button(true);
    pumpFor(40);
    // While the button is down the first knob goes and a third comes: the list is refilled with as
    // many rows, and the second knob's entry now sits where the pressed one was.
    kel::gui::getControlForComponent(view)->removeComponent(view, knobs[0]);
    controller->addKnob();
    const auto now = knobsIn(view);
    ASSERT_EQ(now.size(), 2u);
    ASSERT_TRUE(pumpUntil([&] { return rowFor(2, now[1]) >= 0; })) << "the third knob was not listed";
    // The precondition of the whole test: if another entry did not sit on the pressed row now, the
    // unchanged values below would prove nothing.
    ASSERT_EQ(rowFor(2, knobs[1]), row) << "the refill put no other entry under the pointer";
    const auto second = parameterOf(view, knobs[1]);
    const auto third = parameterOf(view, now[1]);
    ASSERT_TRUE(second && third);
    const float secondBefore = second->getValue(), thirdBefore = third->getValue();
    // On a live drag these positions would give 0.5, 1 and 0. Whatever value a knob starts with,
    // at least two of them would change it, so the test cannot pass by coincidence.
    for (const double x : {width / 2, width + 40, -40.0}) {
        moveTo(rowOnScreen(2, row, x));
        pumpFor(60);
        EXPECT_FLOAT_EQ(second->getValue(), secondBefore)
            << "at x " << x << " the drag went to the entry that took the pressed one's row";
        EXPECT_FLOAT_EQ(third->getValue(), thirdBefore) << "at x " << x;
    }
    button(false);
    pumpFor(40);

    // A press on the entry that is there now drags it.
    moveTo(rowOnScreen(2, row, 10));
    pumpFor(30);
    button(true);
    pumpFor(40);
    // The same row and position that had no effect before must now give 0.5, so the stale drag is
    // ignored without blocking the row for later ones.
    moveTo(rowOnScreen(2, row, width / 2));
    EXPECT_TRUE(pumpUntil([&] { return std::abs(second->getValue() - 0.5f) < 0.02f; }))
        << "a fresh press did not drag: " << second->getValue();
    button(false);
    pumpFor(40);
}

TEST_F(SceneBrowser, knobsAndParameterConnectionsOfTheSceneAreListedAndVanishOnRemoval)
{
    circuit->real = kel::gui::getBrowserCircuit();
    auto* control = kel::gui::getControlForComponent(view);
    controller->addKnob();
    EXPECT_EQ(childNames(sections().parameter), (std::vector<std::string>{"Add Parameter", "Parameter Connections"}))
        << "the scene was followed before \"Main Scene\" was opened";

    ASSERT_TRUE(clickEntry(0, "Main Scene"));
    controller->addHostKnob(5);
    const auto knobs = knobsIn(view);
    ASSERT_EQ(knobs.size(), 2u);
    const auto first = parameterOf(view, knobs[0]), host = parameterOf(view, knobs[1]);
    ASSERT_TRUE(first && host);
    // Compared as pointers: the host knob has to stand for the controller's own parameter 5, not
    // for a copy with the same name.
    EXPECT_EQ(host, kel::gui::getModelControllerForComponent(view)->getHostParameter(5));
    // The knob there before the opening and the one added after, both under "Parameter".
    EXPECT_EQ(childNames(sections().parameter),
              (std::vector<std::string>{"Add Parameter", "Parameter Connections", first->getName(), host->getName()}));
    // Indices 2 and 3 follow the two fixed folders "Add Parameter" and "Parameter Connections".
    // Comparing components ties each entry to its knob, which names alone could not do.
    const auto underParameter = componentsUnder(sections().parameter);
    EXPECT_EQ(underParameter[2], knobs[0]);
    EXPECT_EQ(underParameter[3], knobs[1]);

    const auto connection = control->connect(view, knobs[0], knobs[1]);
    ASSERT_TRUE(connection) << "the knobs did not connect";
    EXPECT_EQ(componentsUnder(sections().parameterConnections), std::vector<vtc::AComponent::Ptr>{connection});
    // An operator added to it lists it anew, still once.
    std::vector<std::string> operators;
    control->getOperatorNames(view, operators);
    ASSERT_FALSE(operators.empty());
    // Expected again is a list of exactly one element, so an entry added without dropping the old
    // one would fail here.
    control->addConnectionOperator(view, connection, operators.front());
    EXPECT_EQ(componentsUnder(sections().parameterConnections), std::vector<vtc::AComponent::Ptr>{connection});

    // The connection is removed while both its knobs still exist, so its entry must vanish because
    // of its own removal and not as a result of a knob going.
    control->removeComponent(view, connection);
    EXPECT_TRUE(childNames(sections().parameterConnections).empty()) << "a removed connection stayed listed";
    control->removeComponent(view, knobs[1]);
    EXPECT_EQ(childNames(sections().parameter),
              (std::vector<std::string>{"Add Parameter", "Parameter Connections", first->getName()}));
}

// A new input port changes the parameters of a processor that is already listed. The expected
// names are worked out from the model each time, so the test does not fix the sequencer's
// parameter names.
TEST_F(SceneBrowser, anIOChangeOfAListedProcessorRebuildsItsParameterGroups)
{
    circuit->real = kel::gui::getBrowserCircuit();
    ASSERT_TRUE(clickEntry(0, "Main Scene"));
    controller->addProcessor("internal.InputStep");
    const auto shown = shownProcessors();
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_TRUE(shown[0].model);
    // This handle is taken once and read again after the port was added, so the rebuild has to
    // replace the children under the node and keep the node itself.
    const auto node = childFor(sections().plugins, shown[0].node);
    // What the node must list: the model's "." parameters, then one folder per other group.
    const auto expected = [&] {
        // The set gives the groups in sorted order, which is the order expected in the tree. With
        // the groups "." holding p and q, and "A", the names are p, q, A.
        std::set<std::string> groups;
        shown[0].model->getParameterGroups(groups);
        std::vector<std::string> names;
        for (const auto& group : groups) {
            if (group != ".") {
                names.push_back(group);
                continue;
            }
            kel::processing::ModelObject::ParameterList parameters;
            shown[0].model->getParameters(group, parameters);
            for (const auto& parameter : parameters)
                names.push_back(parameter->getName());
        }
        return names;
    };
    const auto before = expected();
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(childNames(node), before);

    ASSERT_TRUE(kel::gui::getControlForComponent(view)->addInputPort(view, shown[0].node, false))
        << "the step sequencer took no further input";
    const auto after = expected();
    // Guards the last check: if the new port changed no name, a node that was never rebuilt would
    // match as well.
    EXPECT_NE(after, before) << "the new input brought no parameter";
    EXPECT_EQ(childNames(node), after) << "the node was not rebuilt after the IO change";
}

namespace {

// The time the toolkit sees while the test clock is set. It sits at namespace scope because the
// clock is handed over as a plain function pointer, which cannot carry captured state.
std::atomic<std::int64_t> g_steppedNow{0};
std::int64_t steppedNow()
{
    return g_steppedNow.load();
}

}  // namespace

// Steps the toolkit's clock by hand, so that "within one period" and "at the next tick" are exact
// and do not depend on the machine's speed.
TEST_F(SceneBrowser, aHundredValueChangesWithinOneTimerPeriodGiveOneRedrawAtItsNextTick)
{
    const auto parameter = openHostParameter(3);
    ASSERT_TRUE(parameter);

    // Every paint of the row runs its node's draw callback: counted on the way.
    const auto tree = browser->getColumnBrowser();
    const auto row = childNamed(childNamed(sections().addParameter, "Host Parameter"), "Host Parameter: 3");
    auto data = tree->getNode(row);
    const auto paints = std::make_shared<std::atomic<int>>(0);
    // The old callback is copied into the lambda before the node's field is overwritten, so the
    // row still draws as before. The counter is shared because the tree may hold this callback
    // longer than the test's locals live.
    data.onDrawCell = [paints, draw = data.onDrawCell](const std::shared_ptr<gc::BrowserCellLabel>& renderer) {
        ++*paints;
        if (draw)
            draw(renderer);
    };
    // data is a separate object, so the wrapped callback takes effect only when written back; the
    // lists are then updated to use it.
    tree->setNode(row, data);
    tree->updateLists();

    // From here the toolkit's timers and redraws run on a clock that moves only when stepped.
    g_steppedNow = vardun::com::Stopwatch::now();
    vardun::com::Stopwatch::setTestClock(&steppedNow);
    // Puts the normal clock back on every way out, including a failed ASSERT. Later tests in the
    // process would otherwise run with their time standing still.
    struct RestoreClock {
        ~RestoreClock() { vardun::com::Stopwatch::setTestClock(nullptr); }
    } restore;
    // Pumps 25 times with 2 ms of real sleep each, at least 50 ms in all, so that pending events
    // and paints are done while the stepped clock stands still.
    const auto settle = [] {
        for (int i = 0; i < 25; ++i) {
            toolkit()->pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };
    const auto step = [&](int milliseconds) {
        // The clock counts in nanoseconds: a step of 1 ms adds 1,000,000.
        g_steppedNow += std::int64_t(milliseconds) * 1'000'000;
        settle();
    };
    for (int i = 0; i < 5; ++i)
        step(gc::KelMainBrowserCtrl::kRefreshMs);
    // Proves that the counting callback is really reached. Without this, the zeros expected below
    // would also come from a callback that never runs.
    ASSERT_GT(paints->load(), 0) << "the counted row was never drawn";
    paints->store(0);
    for (int i = 0; i < 3; ++i)
        step(gc::KelMainBrowserCtrl::kRefreshMs);
    // The row must be quiet when nothing changes, or the single paint counted later could not be
    // put down to the parameter.
    ASSERT_EQ(paints->load(), 0) << "the row is drawn without a change";

    // A hundred changes on another thread while the clock stands: nothing is drawn yet.
    std::thread other([&] {
        for (int i = 0; i < 100; ++i)
            parameter->setValue(float(i) / 100.0f);
    });
    other.join();
    // Gives a wrong immediate redraw the time to happen; since the clock has not moved, no timer
    // can be the cause of a paint here.
    settle();
    EXPECT_EQ(paints->load(), 0) << "a change drew at once instead of at the timer's tick";
    step(gc::KelMainBrowserCtrl::kRefreshMs);
    EXPECT_EQ(paints->load(), 1) << "the tick after the changes did not draw the row exactly once";
    // Three more periods without a change: a redraw queued once per change instead of once per
    // tick would show up as further paints.
    for (int i = 0; i < 3; ++i)
        step(gc::KelMainBrowserCtrl::kRefreshMs);
    EXPECT_EQ(paints->load(), 1) << "the hundred changes drew more than once";
}

}  // namespace browsers_test
