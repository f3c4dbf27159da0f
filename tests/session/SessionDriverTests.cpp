// The session driver: what it reads of a steps file and of the editor's trace, and a whole session
// against corvane-host's editor on an X server of the test's own.

#include "support/PrivateXServer.h"
#include "support/ProgramRun.h"
#include "tools/session/SessionScript.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace {

using namespace session;
using corvane::test::runCommand;

// Checks the session driver from the bottom up. parseSteps turns the text of a steps file into
// Step values, each with a verb and what it acts on. Trace takes the editor's drawing lines and
// answers where a target is now; text and component lines come first, and the paint line after
// them names the window they belong to. The last tests run the driver with the host's editor on a
// private X server, then check its output and files and read the same trace back through Trace.
TEST(SessionSteps, readsEveryVerbAndTarget)
{
    const auto steps = parseSteps("# a comment\n"
                                  "wait window \"Corvane*\"\n"
                                  "\n"
                                  "click \"Open Setup Dialog...\"\n"
                                  "right-click empty KelCircuidView \"\"\n"
                                  "double-click component KelProcessorNode \"Vol \\\"1\\\"\"\n"
                                  "drag component KelConcreteIO \"in 1\" to component KelConcreteIO \"out 1\"\n"
                                  "type \"a b\\n\"\n"
                                  "key Return\n"
                                  "shot \"corvane-host 0\" out.png\n"
                                  "close \"corvane-host 0\"\n"
                                  "gone \"Scene Browser:\"\n"
                                  "sleep 250\n"
                                  "drag left component KelConcreteParameter \"host par. 1\" to component * \"gain\"\n"
                                  "drag component KelConcreteIO \"Plugin_output_1\" near component * \"3 Band EQ\" "
                                  "to component KelConcreteIO \"Plugin_input_1\" near component * \"gain\"\n"
                                  "hover component KelConcreteParameter \"host par. 1\"\n");
    // Sixteen lines less the comment and the blank one make fourteen steps; the long near drag is
    // one line split over two literals. Asserted, since the checks below index up to 13.
    ASSERT_EQ(steps.size(), 14u);
    EXPECT_EQ(steps[13].verb, Step::Verb::Hover);
    EXPECT_EQ(steps[0].verb, Step::Verb::Wait);
    EXPECT_EQ(steps[0].target.kind, Target::Kind::Window);
    EXPECT_EQ(steps[0].lineNumber, 2);
    EXPECT_EQ(steps[1].target.kind, Target::Kind::Text);
    EXPECT_EQ(steps[1].target.text, "Open Setup Dialog...");
    EXPECT_EQ(steps[2].target.kind, Target::Kind::EmptyIn);
    EXPECT_EQ(steps[2].target.type, "KelCircuidView");
    EXPECT_EQ(steps[3].target.text, "Vol \"1\"");
    EXPECT_EQ(steps[4].verb, Step::Verb::Drag);
    EXPECT_EQ(steps[4].to.text, "out 1");
    // The steps file holds a backslash and an n; reading turns them into one newline character.
    EXPECT_EQ(steps[5].text, "a b\n");
    EXPECT_EQ(steps[6].text, "Return");
    EXPECT_EQ(steps[7].text, "out.png");
    EXPECT_EQ(steps[7].target.text, "corvane-host 0");
    EXPECT_EQ(steps[9].verb, Step::Verb::Gone);
    EXPECT_EQ(steps[10].milliseconds, 250);
    EXPECT_EQ(steps[11].target.part, Target::Part::Left);
    EXPECT_EQ(steps[11].target.text, "host par. 1");
    // No side was named for the second end, so it falls back to the centre; left applies just to
    // the target it precedes.
    EXPECT_EQ(steps[11].to.part, Target::Part::Centre);
    EXPECT_EQ(steps[12].target.text, "Plugin_output_1");
    // near is a pointer and null when a step names none, so it is asserted before use. Each end of
    // a drag has one of its own.
    ASSERT_TRUE(steps[12].target.near);
    EXPECT_EQ(steps[12].target.near->text, "3 Band EQ");
    ASSERT_TRUE(steps[12].to.near);
    EXPECT_EQ(steps[12].to.near->text, "gain");
}

TEST(SessionSteps, namesTheLineOfAStepItCannotRead)
{
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {"wait\n", "a word is missing"},
        {"jump \"x\"\n", "unknown step"},
        {"click \"unclosed\n", "not closed"},
        {"click thing \"x\"\n", "unknown target"},
        {"drag \"a\" onto \"b\"\n", "needs \"to\""},
        {"sleep soon\n", "milliseconds"},
        {"sleep 99999999\n", "0 to 60000"},
        {"click \"a\" extra\n", "unexpected text"},
        {"click left \"a\"\n", "takes a component"},
        {"click component A \"a\" near\n", "a word is missing"},
        {"# fine\nclick \"a\"\nshot \"w\"\n", "line 3"},
    };
    for (const auto& c : cases) {
        try {
            parseSteps(c.text);
            ADD_FAILURE() << c.text << " was read";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << c.text << " gave " << e.what();
        }
    }
}

TEST(SessionSteps, putsVariablesInBeforeReadingAndKeepsTheLineAsWritten)
{
    // nullopt says that a name is not set, which parseSteps treats as an error and not as empty
    // text.
    const Variables variables = [](const std::string& name) -> std::optional<std::string> {
        if (name == "HOME_DIR")
            return std::string("/tmp/demo home");
        if (name == "OUT")
            return std::string("/tmp/out");
        return std::nullopt;
    };
    const auto steps = parseSteps("type \"${HOME_DIR}/scripts\\n\"\n"
                                  "shot \"corvane-host 0\" ${OUT}/x.png\n",
                                  variables);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].text, "/tmp/demo home/scripts\n");
    EXPECT_EQ(steps[0].line, "type \"${HOME_DIR}/scripts\\n\"");
    EXPECT_EQ(steps[1].text, "/tmp/out/x.png");

    for (const char* bad : {"type \"${NOT_SET}\"\n", "type \"${HOME_DIR\"\n"}) {
        try {
            parseSteps(bad, variables);
            ADD_FAILURE() << bad << " was read";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("line 1"), std::string::npos) << e.what();
        }
    }
}

TEST(SessionTrace, textPatternsMatchTheLatestDrawnText)
{
    // A pattern has to cover the whole text, and * takes any run of characters. So *gain.lua
    // loaded: fits the line that ends there but not the one that goes on with 2 ins.
    const struct {
        const char* wanted;
        const char* text;
        bool matches;
    } cases[] = {
        {"gain.lua loaded:", "gain.lua loaded:", true},
        {"gain.lua loaded:", " 11:02:03 [INFO] /x/gain.lua loaded:", false},
        {"*gain.lua loaded:", " 11:02:03 [INFO] /x/gain.lua loaded:", true},
        {"*gain.lua loaded:*", " 11:02:03 [INFO] /x/gain.lua loaded: 2 ins", true},
        {"*gain.lua loaded:", " 11:02:03 [INFO] /x/gain.lua loaded: 2 ins", false},
        {"Host Parameter: *", "Host Parameter: 1", true},
        {"Host Parameter: *", "Free Parameter", false},
        {"*", "*", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(textMatches(c.wanted, c.text), c.matches) << c.wanted << " / " << c.text;

    // Lines are handed in one by one with take, in place of a file. The numbers after the quoted
    // text are x, y, width and height.
    Trace trace("");
    trace.take("text \" 11:00:00 [INFO] /a/gain.lua loaded:\" 10 10 200 12");
    trace.take("text \" 11:00:01 [INFO] /b/gain.lua loaded:\" 10 30 200 12");
    ASSERT_TRUE(trace.sawText("*gain.lua loaded:"));
    EXPECT_FALSE(trace.sawText("gain.lua loaded:"));
    EXPECT_EQ(trace.find(Target{Target::Kind::Text, "", "*gain.lua loaded:"})->y, 30);
}

TEST(SessionTrace, whatAClosedWindowDrewIsNoLongerATarget)
{
    Trace trace("");
    // The windows that count as open. The check refers to this set and is asked when a target is
    // searched, so erasing an id below closes that window for the trace without a new line.
    std::set<unsigned long> open{0x400001, 0x600001};
    trace.setWindowCheck([&](unsigned long window) { return open.count(window) != 0; });
    trace.take("text \"OK\" 300 460 20 12");  // the setup window's button
    trace.take("component Button \"\" 290 450 40 24");
    // Gives the two lines before it to window 0x400001. The next text belongs to the paint line
    // that follows it, so the order of these calls decides which window owns what.
    trace.take("paint 0x400001 0 0 623 462");
    trace.take("text \"OK\" 380 300 20 12");  // a dialog over it, drawn later
    trace.take("paint 0x600001 200 200 400 200");
    const Target ok{Target::Kind::Text, "", "OK"};
    ASSERT_TRUE(trace.find(ok));
    EXPECT_EQ(trace.find(ok)->x, 380) << "the latest drawn of two open windows";

    open.erase(0x600001);
    ASSERT_TRUE(trace.find(ok));
    EXPECT_EQ(trace.find(ok)->x, 300) << "the dialog is closed: the window below it is meant";
    open.erase(0x400001);
    EXPECT_FALSE(trace.find(ok));
    EXPECT_FALSE(trace.find(Target{Target::Kind::Component, "Button", ""}));

    // Drawn but not yet followed by its window's paint line: found, whatever the check says.
    trace.take("text \"Scan complete.\" 10 10 80 12");
    EXPECT_TRUE(trace.sawText("Scan complete."));
}

TEST(SessionTrace, ofComponentsSharingANameNearPicksTheOneByItsNode)
{
    Trace trace("");
    trace.take("component KelConcreteProcessor<Plugin> \"3 Band EQ\" 100 300 60 60");
    trace.take("component KelConcreteIO<Input> \"Plugin_input_1\" 170 300 24 24");
    trace.take("component KelConcreteProcessor<Plugin> \"gain\" 500 300 60 60");
    trace.take("component KelConcreteIO<Input> \"Plugin_input_1\" 570 300 24 24");
    Target port{Target::Kind::Component, "KelConcreteIO", "Plugin_input_1"};
    EXPECT_EQ(trace.find(port)->x, 570) << "without near: the latest drawn";
    port.near = std::make_shared<Target>(Target{Target::Kind::Component, "*", "3 Band EQ"});
    // Both ports have the same name. Measured from the EQ at x 100, the port at 170 is 70 away and
    // the other 470, so the first is taken though it was drawn earlier.
    EXPECT_EQ(trace.find(port)->x, 170);
    port.near->text = "gain";
    EXPECT_EQ(trace.find(port)->x, 570);
    port.near->text = "no such node";
    // A near that isn't found makes the whole target not found; there is no falling back to the
    // latest port.
    EXPECT_FALSE(trace.find(port));

    // The EQ dragged away: its port drawn on the way, then both at their new place. What was drawn
    // on the way, before the node came to its place, no longer counts, however near it is.
    trace.take("paint 0x400001 0 0 800 600");
    trace.take("component KelConcreteIO<Input> \"Plugin_input_1\" 170 200 24 24");
    trace.take("paint 0x400001 0 0 800 600");
    trace.take("component KelConcreteProcessor<Plugin> \"3 Band EQ\" 100 100 60 60");
    trace.take("component KelConcreteIO<Input> \"Plugin_input_1\" 170 60 24 24");
    trace.take("paint 0x400001 0 0 800 600");
    port.near->text = "3 Band EQ";
    // The port has been drawn by the EQ at y 300, 200 and 60. The first two lines come before the
    // EQ's latest one, so 60 is left.
    EXPECT_EQ(trace.find(port)->y, 60);
}

// A plug-in is added in the middle of the view, next to the EQ, and then dragged away. Its port's
// drawing next to the EQ is gone from the screen: the EQ's own port, farther away, is meant.
TEST(SessionTrace, aComponentThatMovedCountsOnlyAtItsLatestPlace)
{
    // The @ value at the end of a line tells components of the same type and name apart, so a
    // later line with the same value replaces the earlier place instead of adding another.
    Trace trace("");
    trace.take("component KelConcreteProcessor<Plugin> \"3 Band EQ\" 100 300 60 60 @0x10");
    trace.take("component KelConcreteIO<Output> \"Plugin_output_1\" 200 300 24 24 @0x11");
    trace.take("component KelConcreteProcessor<Plugin> \"gain\" 170 300 60 60 @0x20");
    // At x 165 gain's port is closer to the EQ at 100 than the EQ's own at 200. Its later line at
    // 700, with the same @0x21, is what takes it out of the choice.
    trace.take("component KelConcreteIO<Output> \"Plugin_output_1\" 165 310 24 24 @0x21");
    trace.take("paint 0x400001 0 0 800 600");
    trace.take("component KelConcreteProcessor<Plugin> \"gain\" 600 300 60 60 @0x20");
    trace.take("component KelConcreteIO<Output> \"Plugin_output_1\" 700 300 24 24 @0x21");
    trace.take("paint 0x400001 0 0 800 600");

    Target port{Target::Kind::Component, "KelConcreteIO", "Plugin_output_1"};
    port.near = std::make_shared<Target>(Target{Target::Kind::Component, "*", "3 Band EQ"});
    ASSERT_TRUE(trace.find(port));
    EXPECT_EQ(trace.find(port)->x, 200);
    port.near->text = "gain";
    EXPECT_EQ(trace.find(port)->x, 700);
}

// The connections of a circuit listed from the trace: one entry per live component of the kind
// asked for, at its latest place (a line follows its ends), none of a window that is gone.
TEST(SessionTrace, listsEachComponentOfAKindOnceAtItsLatestPlace)
{
    Trace trace("");
    std::set<unsigned long> open{0x400001, 0x600001};
    trace.setWindowCheck([&](unsigned long window) { return open.count(window) != 0; });
    trace.take("component KelConcreteConnection<IO> \"\\\"in 1\\\" to \\\"a\\\"\" 10 10 100 50 @0x30");
    trace.take("component KelConcreteConnection<Parameter> \"\\\"k\\\" to \\\"gain\\\"\" 5 5 20 20 @0x31");
    trace.take("paint 0x400001 0 0 800 600");
    trace.take("component KelConcreteConnection<IO> \"\\\"in 1\\\" to \\\"a\\\"\" 10 10 300 50 @0x30");
    trace.take("component KelConcreteConnection<IO> \"\\\"a\\\" to \\\"out 1\\\"\" 300 10 20 400 @0x32");
    trace.take("paint 0x400001 0 0 800 600");
    trace.take("component KelConcreteConnection<IO> \"in a dialog\" 1 1 2 2 @0x40");
    trace.take("paint 0x600001 0 0 100 100");

    auto lines = trace.components("KelConcreteConnection<IO>");
    // Four lines name this type, but @0x30 is drawn twice and counts once: @0x30, @0x32 and @0x40
    // are left.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].name, "\"in 1\" to \"a\"");
    EXPECT_EQ(lines[0].box.width, 300) << "the latest place";
    EXPECT_EQ(lines[1].name, "\"a\" to \"out 1\"");
    // Without the argument the Parameter connection @0x31 joins in. It was not drawn again before
    // the second paint line and still counts, since its window is open.
    EXPECT_EQ(trace.components("KelConcreteConnection").size(), 4u) << "a template's name takes every kind";
    open.erase(0x600001);
    lines = trace.components("KelConcreteConnection<IO>");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].box.height, 400);
}

TEST(SessionTrace, takesTheLatestPlaceOfEachTextAndComponent)
{
    Trace trace("");
    trace.take("paint 0x400001 0 0 800 600");
    trace.take("component KelCircuidView \"KelCircuidView\" 0 0 800 600");
    trace.take("component KelConcreteIO<kel::gui::components::ioTypes::Entry> \"in 1\" 360 0 40 40");
    trace.take("text \"Ready\" 16 574 36 12");
    trace.take("text \"Ready\" 20 580 36 12");
    trace.take("text \"cut off");                        // a line a crash cut: skipped
    trace.take("component Label \"a \\\"b\\\"\" 1 2 3 4");  // quotes inside a name

    Target text;
    text.text = "Ready";
    ASSERT_TRUE(trace.find(text));
    EXPECT_EQ(trace.find(text)->x, 20);

    Target entry{Target::Kind::Component, "KelConcreteIO", "in 1"};
    ASSERT_TRUE(trace.find(entry));
    EXPECT_EQ(trace.find(entry)->centreX(), 380);
    // The type must be the full name up to the template argument; a mere beginning of it is not
    // enough, while * takes any type.
    EXPECT_FALSE(trace.find(Target{Target::Kind::Component, "KelConcrete", "in 1"}));
    EXPECT_TRUE(trace.find(Target{Target::Kind::Component, "*", "in 1"}));
    EXPECT_TRUE(trace.find(Target{Target::Kind::Component, "Label", "a \"b\""}));

    // A free spot in the view keeps clear of the entry drawn on top of it.
    Target empty{Target::Kind::EmptyIn, "KelCircuidView", "KelCircuidView"};
    const auto spot = trace.freeSpot(empty);
    ASSERT_TRUE(spot);
    // The entry covers x 360 to 400 and y 0 to 40. The range refused here adds 20 to the left,
    // right and bottom, so a spot just beside the entry fails too.
    EXPECT_FALSE(spot->first > 340 && spot->first < 420 && spot->second < 60);
    // A half of the view, the freest spot there: clear of what is drawn and of the edges.
    for (const auto part : {Target::Part::Left, Target::Part::Right}) {
        empty.part = part;
        const auto inHalf = trace.freeSpot(empty);
        ASSERT_TRUE(inHalf);
        // The view is 800 wide, so 400 divides the halves. Comparing the two booleans demands a
        // spot under 400 for Left and one at 400 or more for Right.
        EXPECT_EQ(inHalf->first < 400, part == Target::Part::Left) << inHalf->first;
        EXPECT_GT(inHalf->first, 100);
        EXPECT_LT(inHalf->first, 700);
        EXPECT_GT(inHalf->second, 150);
        EXPECT_LT(inHalf->second, 450);
    }
    EXPECT_TRUE(titleMatches("Corvane*", "Corvane 1.0"));
    EXPECT_FALSE(titleMatches("Corvane", "Corvane 1.0"));
}

// Runs whole sessions, each on an X server of its own and with a folder for the steps, trace,
// picture and saved circuit. googletest builds a new fixture for each test, so no window passes
// from one to the next.
class SessionOnEditor : public ::testing::Test {
protected:
    // The screen size has to be known when the server member is built, before SetUp, so a derived
    // fixture passes it through this constructor.
    explicit SessionOnEditor(const std::string& screen = "1024x768x24") : m_server(screen) {}
    void SetUp() override
    {
        // A fatal failure here makes googletest skip the test body, so no session is started
        // without a display.
        ASSERT_TRUE(m_server.ok()) << m_server.error();
        m_folder = std::filesystem::temp_directory_path() / ("corvane-session-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
    }
    // Takes the trace and the saved files with it, so they have to be checked inside the test
    // body.
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    // Writes the steps to a file and runs the driver on it. What stands before the lone -- is for
    // the driver, what follows is the program it starts: the host with its editor, saving to
    // circuit.bin. The result carries the exit status and the printed output that the tests
    // search.
    corvane::test::ProgramRun runSession(const std::string& steps)
    {
        const auto stepsFile = (m_folder / "steps.txt").string();
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the driver opens it.
        std::ofstream(stepsFile) << steps;
        return runCommand("env DISPLAY=" + m_server.name() + " " + CORVANE_SESSION_PROGRAM + " --trace " + file("trace") + " " +
                              stepsFile + " -- " + CORVANE_HOST_PROGRAM + " editor " + CORVANE_DIST_DIR + "/corvane.so --save " +
                              file("circuit.bin"),
                          90);
    }
    std::string file(const std::string& name) const { return (m_folder / name).string(); }

    corvane::test::PrivateXServer m_server;
    std::filesystem::path m_folder;
};

// A screen lower than the editor: the host's 800 x 600 window runs past its bottom edge.
class SessionOnALowScreen : public SessionOnEditor {
protected:
    SessionOnALowScreen() : SessionOnEditor("800x300x24") {}
};

TEST_F(SessionOnEditor, findsWhatTheEditorDrawsTakesItsPictureAndClosesIt)
{
    const auto run = runSession("wait window \"corvane-host 0\"\n"
                                "wait component KelConcreteIO \"in 1\"\n"
                                "wait \"Ready\"\n"
                                "click empty KelCircuidView \"KelCircuidView\"\n"
                                "shot \"corvane-host 0\" " +
                                file("editor.png") +
                                "\n"
                                "close \"corvane-host 0\"\n");
    EXPECT_EQ(run.status, 0) << run.output;
    for (int step = 1; step <= 6; ++step)
        EXPECT_NE(run.output.find("step " + std::to_string(step) + ": "), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("not found"), std::string::npos) << run.output;

    cairo_surface_t* picture = cairo_image_surface_create_from_png(file("editor.png").c_str());
    // cairo hands back a surface even when the file can't be read, so the status is what tells.
    // Asserted before the size is asked for.
    ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(picture), 800);
    EXPECT_EQ(cairo_image_surface_get_height(picture), 600);
    cairo_surface_destroy(picture);
    // The host saved at the close request.
    EXPECT_GT(std::filesystem::file_size(file("circuit.bin")), 0u);
    // The trace holds root coordinates: the entry sits at the top centre of the host's window at (0, 0).
    Trace trace(file("trace"));
    trace.readMore();
    const auto entry = trace.find(Target{Target::Kind::Component, "KelConcreteIO", "in 1"});
    ASSERT_TRUE(entry);
    // An entry 40 wide centred in a window of 800 starts at (800 - 40) / 2 = 360.
    EXPECT_EQ(entry->x, 360);
    EXPECT_NEAR(entry->y, 0, 1);
    EXPECT_EQ(entry->width, 40);
}

TEST_F(SessionOnEditor, aMissingTargetEndsTheSessionAndTheProgram)
{
    const auto run = runSession("wait window \"corvane-host 0\"\n"
                                "click \"No Such Button\"\n"
                                "close \"corvane-host 0\"\n");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("step 2: click \"No Such Button\" not found"), std::string::npos) << run.output;
    // No third step is reported: the session stops at the first failure instead of trying the
    // close.
    EXPECT_EQ(run.output.find("step 3"), std::string::npos) << run.output;
    // With the close step never reached, the host has to be ended some other way, and this line of
    // the output shows that it did exit.
    EXPECT_NE(run.output.find("the program exited with"), std::string::npos) << run.output;
}

TEST_F(SessionOnALowScreen, aTargetDrawnPastTheScreenIsNoTargetAndSaysWhy)
{
    // The entry at the top shows; the exit at the bottom of the circuit is drawn, but off the screen.
    const auto run = runSession("wait window \"corvane-host 0\"\n"
                                "click component KelConcreteIO \"in 1\"\n"
                                "click component KelConcreteIO \"out 1\"\n"
                                "close \"corvane-host 0\"\n");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("step 2: click component KelConcreteIO \"in 1\" ok"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("step 3: click component KelConcreteIO \"out 1\" not found: ("), std::string::npos)
        << run.output;
    // Of the 800 by 600 window at 0 0 only the upper 300 rows are on the screen, which gives the
    // 800x300.
    EXPECT_NE(run.output.find("lies outside the visible part 0 0 800x300 of its window"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("step 4"), std::string::npos) << run.output;
    // The trace has the exit all the same: the driver refused it for where it lies.
    Trace trace(file("trace"));
    trace.readMore();
    const auto exit = trace.find(Target{Target::Kind::Component, "KelConcreteIO", "out 1"});
    ASSERT_TRUE(exit);
    EXPECT_GT(exit->y, 300);
}

}  // namespace
