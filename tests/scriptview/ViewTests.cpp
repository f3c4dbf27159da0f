// The script view working on a real circuit: adding, connecting, finding, selecting, removing,
// listening, the visible part, and the window-thread rule.

#include <fstream>
#include <thread>

#include "ScriptViewRig.h"
#include "gui/components/circuit/KelProcessorNode.h"
#include "gui/components/circuit/KelSelection.h"
#include "processing/model/ModelController.h"
#include "support/ProgramRun.h"
#include "vardun/tavik/components/scrolling/Viewport.h"

namespace corvane::test {
namespace {

using ScriptView = ScriptViewRig;

std::size_t countOf(const kel::gui::components::KelCircuidView& view, const std::string& typeName)
{
    std::size_t count = 0;
    const auto content = view.getContentPanel();
    for (int i = 0; i < content->getComponentCount(); ++i) {
        auto component = std::dynamic_pointer_cast<kel::gui::components::KelComponent>(content->getComponent(i));
        if (component && component->getTypeName() == typeName)
            ++count;
    }
    return count;
}

TEST_F(ScriptView, AScriptBuildsEntryVolumeExitAndFindsItAgain)
{
    // The listener is in place before the first add, so events[1] is the Volume's arrival. The
    // globals volume, a and b stay in the Lua state for the checks below.
    run("events = {}\n"
        "function onView(name, object) events[#events + 1] = name .. ':' .. (object and object:getTypeId() or 'nil') end\n"
        "kel.view:addViewListener('onView')\n"
        "kel.view:addViewListener('onView')\n"  // once per event all the same
        "volume = kel.view:add('internal.Volume')\n"
        "a = kel.view:connect(kel.view:getEntry(), volume:getInputs()[1])\n"
        "b = kel.view:connect(volume:getOutputs()[1], kel.view:getExit())\n"
        "volume:getParameters()[1]:setValue(0.5)");
    EXPECT_EQ(countOf(*view, "kel.gui.internal.Volume"), 1u);
    EXPECT_EQ(eval("a ~= nil and b ~= nil"), "true");
    EXPECT_EQ(eval("select(2, a:getObjects()) == volume:getInputs()[1]"), "true");
    // select(1, ...) passes on both ends of the connection, but an operand of == keeps just the
    // first, here the source.
    EXPECT_EQ(eval("select(1, b:getObjects()) == volume:getOutputs()[1]"), "true");
    EXPECT_EQ(eval("events[1]"), "object added:internal.Volume");
    EXPECT_EQ(eval("volume:getParameters()[1]:getValue()"), "0.5");
    EXPECT_EQ(plug.getModelController()->getNumEntries(), 1u);

    // Found again by type: built-in processors are "internal.*"; a bare type finds nothing.
    EXPECT_EQ(eval("#kel.view:getByType('internal.*')"), "1");
    EXPECT_EQ(eval("kel.view:getByType('internal.*')[1] == volume"), "true");
    EXPECT_EQ(eval("#kel.view:getByType('Volume')"), "0");
    EXPECT_EQ(eval("#kel.view:getByType('io.*')"), "4");  // entry, exit, the Volume's two ports
    // Read as a Lua pattern, the brackets would be a capture and the Volume would match; the count
    // of 0 shows they are compared as plain characters.
    EXPECT_EQ(eval("#kel.view:getByType('internal.(Volume)')"), "0") << "pattern characters are literal";
    EXPECT_EQ(eval("#kel.view:getByType('*') == #kel.view:getObjects()"), "true");
    run("volume:setName('main gain')");
    EXPECT_EQ(eval("kel.view:getByName('main gain') == volume"), "true");
    EXPECT_EQ(eval("kel.view:getByName('none')"), "nil");

    // Entries and exits by label; an empty label finds nothing.
    EXPECT_EQ(eval("kel.view:getEntry('1') == kel.view:getEntry()"), "true");
    // The label may be a number as well as a string. One that no entry carries gives nil, not an
    // error.
    EXPECT_EQ(eval("kel.view:getEntry(2)"), "nil");
    EXPECT_EQ(eval("kel.view:getExit('')"), "nil");
    EXPECT_EQ(eval("kel.view:getExit():getTypeId()"), "io.Exit");

    // A listener removed is called no more.
    run("kel.view:removeViewListener('onView'); kel.view:removeViewListener('none')\n"
        "count = #events; kel.view:add('internal.Pan')");
    // count was taken after the removal and before the Pan was added, so an event for the Pan
    // would make the list longer. Removing the unknown name 'none' raised nothing, or run() would
    // have thrown.
    EXPECT_EQ(eval("#events == count"), "true");
}

TEST_F(ScriptView, TheCircuitAScriptBuiltRendersThroughOurHost)
{
    run("volume = kel.view:add('internal.Volume')\n"
        "kel.view:connect(kel.view:getEntry(), volume:getInputs()[1])\n"
        "kel.view:connect(volume:getOutputs()[1], kel.view:getExit())\n"
        "volume:getParameters()[1]:setValue(0.5)");
    void* data = nullptr;
    const auto size = plug.getChunk(&data);
    ASSERT_GT(size, 0);
    const std::string chunk = "scriptview-volume.chunk";
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before the host program opens it.
    std::ofstream(chunk, std::ios::binary).write(static_cast<const char*>(data), size);
    const auto rendered = runProgram(CORVANE_HOST_PROGRAM, "process " + std::string(CORVANE_DIST_DIR) +
                                                               "/corvane.so --load " + chunk +
                                                               " --signal sine:440 --seconds 1 --out scriptview-volume.wav", 60);
    ASSERT_EQ(rendered.status, 0) << rendered.output;
    // The test tone peaks at 0.5 and the Volume is set to 0.5: 0.5 x 0.5 = 0.25. The peak shows
    // that the chunk carried the connections as well as the parameter's value.
    EXPECT_NE(rendered.output.find("(peak 0.25)"), std::string::npos) << rendered.output;
}

TEST_F(ScriptView, ProxiesCompareByObjectAndFailOnceItIsGone)
{
    // copy is a plain table that shares nothing with the proxy but its UID.
    run("volume = kel.view:add('internal.Volume')\n"
        "again = kel.view:getByType('internal.*')[1]\n"
        "copy = {__vardun_UID = volume.__vardun_UID}");
    EXPECT_EQ(eval("volume == again"), "true");
    EXPECT_EQ(eval("volume == kel.view:getEntry()"), "false");
    // A table without a UID compares as unequal and raises no error.
    EXPECT_EQ(eval("volume == {}"), "false");
    run("kel.view:clearSelection(); kel.view:addToSelection(copy)");
    EXPECT_EQ(eval("kel.view:getSelectedObjects()[1] == volume"), "true") << "a copy of the table finds the proxy";
    EXPECT_EQ(eval("volume:getParameters()[1].__related == volume.__vardun_UID"), "true");
    EXPECT_EQ(eval("volume:getNumParameters() == #volume:getParameters()"), "true");
    // The two counts are joined as text: one input and one output give "11".
    EXPECT_EQ(eval("volume:getNumInputs() .. volume:getNumOutputs()"), "11");
    EXPECT_EQ(eval("volume:getPluginLocation() == '' and volume:sendMessage('x') == ''"), "true");
    EXPECT_EQ(eval("volume:serialize()"), "nil");
    EXPECT_EQ(eval("tostring(volume) == volume:getName()"), "true");
    EXPECT_EQ(eval("volume:getParameters()[1]:getName() ~= ''"), "true") << "a parameter without knob has its own name";

    run("kel.view:remove(volume)");
    EXPECT_EQ(countOf(*view, "kel.gui.internal.Volume"), 0u);
    // The Lua table outlives the component, so the call reaches the proxy and fails there. getName
    // puts a sentence in front of the reason, getViewId gives the reason alone; scripts may see
    // either form.
    EXPECT_EQ(message("volume:getName()"), "view object is not available: get: model object == NULL");
    EXPECT_EQ(message("volume:getViewId()"), "get: model object == NULL");
    EXPECT_EQ(failure("kel.view:remove(volume); kel.view:remove(5)"), "") << "removing what is gone raises nothing";
    EXPECT_EQ(message("kel.view:addToSelection({})"), "missing uuid");
    EXPECT_EQ(message("kel.view:connect(1, 2)"), "connecting failed: argument is no valid object");
    EXPECT_EQ(message("kel.view:add({})"), "unknown table type");
    // The error names the type with the prefix kel.lua, which getTypeId leaves out.
    EXPECT_EQ(message("kel.view:add(kel.view:getEntry())"), "cannot add kel.lua.io.Entry");
    // Only the type's name is looked for, so the rest of the wording may change.
    EXPECT_EQ(message("kel.view:add('internal.Nothing')").find("internal.Nothing") != std::string::npos, true);
    // Both arguments are valid objects here, so the refusal is a nil result, unlike the error for
    // connect(1, 2).
    EXPECT_EQ(eval("kel.view:connect(kel.view:getEntry(), kel.view:getEntry())"), "nil");
}

TEST_F(ScriptView, KnobsOfAProcessorJoinItAndSelectionsPack)
{
    // The parameter has no knob at first. Adding its proxy gives it one and returns a proxy equal
    // to the one passed in.
    run("volume = kel.view:add('internal.Volume')\n"
        "knob = volume:getParameters()[1]\n"
        "same = kel.view:add(knob)");
    EXPECT_EQ(eval("same == knob"), "true");
    // A knob from addKnob belongs to no processor, so add has nothing to join it to.
    EXPECT_EQ(message("kel.view:add(kel.view:addKnob())"), "no related object found");

    run("kel.view:clearSelection()\n"
        "kel.view:addToSelection(volume)\n"
        "kel.view:addToSelection(kel.view:getExit())");
    EXPECT_EQ(eval("#kel.view:getSelectedObjects()"), "2");
    EXPECT_EQ(eval("kel.view:getSelectedObjects()[1] == volume"), "true");
    // Taken before packing, which empties and hides the selection.
    const auto area = view->getSelection()->getBounds();
    run("kel.view:packSelection('pair')");
    EXPECT_EQ(eval("#kel.view:getSelectedObjects()"), "0");
    EXPECT_FALSE(view->getSelection()->isVisible());
    const auto content = view->getContentPanel();
    std::shared_ptr<kel::gui::components::KelComponent> packet;
    // Scripts can't find a packet, so the search goes through the components by name.
    for (int i = 0; i < content->getComponentCount(); ++i) {
        auto component = std::dynamic_pointer_cast<kel::gui::components::KelComponent>(content->getComponent(i));
        if (component && component->getName() == "pair")
            packet = component;
    }
    ASSERT_TRUE(packet) << "no packet named pair";
    const auto centre = packet->getBounds();
    // Despite its name, centre holds the packet's whole bounds. The packet need not be as large as
    // the selection was, so the middles are compared, with one unit of tolerance.
    EXPECT_NEAR(centre.getX() + centre.getWidth() / 2, area.getX() + area.getWidth() / 2, 1.0);
    EXPECT_NEAR(centre.getY() + centre.getHeight() / 2, area.getY() + area.getHeight() / 2, 1.0);
    EXPECT_EQ(eval("kel.view:getByName('pair')"), "nil") << "packets have no script kind";
}

TEST_F(ScriptView, TheVisiblePartAndTheWindowSize)
{
    // The location is the point of the circuit's content shown at the top left of the viewport,
    // not a place on the screen.
    run("kel.view:setLocation(5100, 5050)");
    EXPECT_EQ(view->getViewport()->getViewPosition(), vardun::tavik::Point2D(5100, 5050));
    EXPECT_EQ(eval("select(1, kel.view:getLocation()) .. ',' .. select(2, kel.view:getLocation())"), "5100,5050");
    // This is the window size the rig sets in SetUp.
    EXPECT_EQ(eval("select(1, kel.view:getSize()) .. 'x' .. select(2, kel.view:getSize())"), "800x600");
}

TEST_F(ScriptView, MethodsThatTouchComponentsRefuseOtherThreads)
{
    // Everything the rows use is made here on the window thread; the rows reach it through Lua
    // globals.
    run("volume = kel.view:add('internal.Volume'); knob = volume:getParameters()[1]\n"
        "w = kel.view:createListWindow()");
    const std::string kMainThread = "this function need to be called from main thread";
    struct Row {
        const char* code;
        bool refused;
    };
    // Refused calls read or change components. Accepted ones keep to parameter values and
    // processor data, or post their work as w:add does. tostring(volume) is refused because it
    // yields the component's name. A new script method that touches components belongs here with
    // true.
    const Row rows[] = {
        {"kel.view:getObjects()", true},      {"kel.view:getLocation()", true},
        {"volume:getName()", true},           {"volume:setLocation(1, 2)", true},
        {"w:setTitle('x')", true},            {"w:getNumElements()", true},
        {"kel.view:createListWindow()", true}, {"knob:setValue(0.3)", false},
        {"x = knob:getValue()", false},       {"x = volume:getNumParameters()", false},
        {"x = volume:getTypeId()", false},    {"x = volume:serialize()", false},
        {"x = volume:getNumInputs()", false}, {"w:add('posted')", false},
        {"x = tostring(volume)", true},
    };
    for (const auto& row : rows) {
        std::string failed;
        std::thread other([&] { failed = failure(row.code); });
        // The window thread waits here without pumping, so an accepted call that waited for it
        // would hang the test. After the join, failed can be read without a race.
        other.join();
        if (row.refused)
            EXPECT_EQ(withoutPlace(failed).find(kMainThread), 0u) << row.code << " -> " << failed;
        else
            EXPECT_EQ(failed, "") << row.code;
    }
}

TEST_F(ScriptView, WithoutAViewTheMethodsSaySo)
{
    // Only the editor's reference goes. The rig's own view member keeps the component alive, so it
    // can be put back further down.
    editor.view.reset();
    EXPECT_EQ(message("kel.view:getEntry()"), "view is not available: get: view == NULL");
    EXPECT_EQ(message("kel.view:getObjects()"), "get: view == NULL");
    EXPECT_EQ(message("kel.view:clearSelection()"), "view is not available: get: view == NULL");

    // A view no plug-in instance registered has no circuit behind it: no entries, no objects.
    editor.view = view;
    kel::processing::CorvanePlug::unregisterView(view);
    // A view without a circuit gives empty results, where a missing view raises an error.
    EXPECT_EQ(eval("kel.view:getEntry()"), "nil");
    EXPECT_EQ(eval("#kel.view:getObjects()"), "0");
}

}  // namespace
}  // namespace corvane::test
