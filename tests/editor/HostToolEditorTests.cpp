// The editors of the real modules in our own host tool, driven the way a DAW drives them: windows of
// their own on a private X server, editor idle at 60 Hz, audio on a second thread.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "editor/HostSession.h"
#include "editor/Screen.h"
#include "support/ModuleFolder.h"
#include "support/PrivateXServer.h"
#include "support/ProgramRun.h"

namespace {

using namespace corvane::test;

const std::string kDist = CORVANE_DIST_DIR;

struct Opened {
    int index = -1;
    ::Window window = 0;
    int x = 0, y = 0, width = 0, height = 0;
};

/// The "editor I window 0xID at X Y size W H" lines among `lines`.
std::vector<Opened> openedIn(const std::vector<std::string>& lines)
{
    static const std::regex pattern(R"(editor (\d+) window 0x([0-9a-f]+) at (-?\d+) (-?\d+) size (\d+) (\d+))");
    std::vector<Opened> found;
    for (const auto& line : lines) {
        std::smatch match;
        if (std::regex_match(line, match, pattern))
            found.push_back({std::stoi(match[1]), ::Window(std::stoul(match[2], nullptr, 16)), std::stoi(match[3]),
                             std::stoi(match[4]), std::stoi(match[5]), std::stoi(match[6])});
    }
    return found;
}

/// The number in a "peak I V" answer; -1 when there is none.
double peakIn(const std::vector<std::string>& lines)
{
    static const std::regex pattern(R"(peak \d+ ([0-9.]+))");
    for (const auto& line : lines) {
        std::smatch match;
        if (std::regex_match(line, match, pattern))
            return std::stod(match[1]);
    }
    return -1.0;
}

class HostToolEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!server.ok())
            GTEST_SKIP() << "no private X server: " << server.error();
        display = XOpenDisplay(server.name().c_str());
        ASSERT_NE(display, nullptr);
    }
    void TearDown() override
    {
        if (display != nullptr)
            XCloseDisplay(display);
    }

    /// Starts the host and reads its opening lines, one per instance.
    std::vector<Opened> start(HostSession& host, std::size_t instances)
    {
        std::vector<Opened> opened;
        for (std::size_t i = 0; i < instances; ++i) {
            const auto lines = host.readUntil("editor ");
            const auto found = openedIn(lines);
            if (found.empty())
                break;
            opened.push_back(found.front());
        }
        return opened;
    }

    /// A left-button drag on the screen, in steps a person's hand would take; the host pumps its
    /// editors at 60 Hz meanwhile.
    void drag(int fromX, int fromY, int toX, int toY)
    {
        const auto moveTo = [this](int x, int y) {
            XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
            XFlush(display);
            ::usleep(40'000);
        };
        moveTo(fromX, fromY);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XFlush(display);
        ::usleep(40'000);
        constexpr int kSteps = 8;
        for (int i = 1; i <= kSteps; ++i)
            moveTo(fromX + (toX - fromX) * i / kSteps, fromY + (toY - fromY) * i / kSteps);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XFlush(display);
        ::usleep(40'000);
    }

    /// Connects the first editor's entry (360, 0) and exit (360, 500), radius 20, by hand, then moves
    /// the pointer away so that no hover mark is left in the pictures.
    void connectEntryToExit(HostSession& host)
    {
        ASSERT_FALSE(host.command("idle 800").empty()) << host.log();
        drag(380, 20, 380, 520);
        XTestFakeMotionEvent(display, -1, 700, 300, CurrentTime);
        XFlush(display);
        ASSERT_FALSE(host.command("idle 1200").empty()) << host.log();
    }

    PrivateXServer server{"1600x600x24"};
    DisplayOverride override{server.name()};
    Display* display = nullptr;
};

TEST_F(HostToolEditor, twoInstancesOfTheEffectEachShowTheirCircuitInTheHostsWindowAndSurviveALostParent)
{
    HostSession host(kDist + "/corvane.so --instances 2 --signal sine:440");
    ASSERT_TRUE(host.started());
    const auto opened = start(host, 2);
    ASSERT_EQ(opened.size(), 2u) << host.log();
    for (const auto& editor : opened) {
        SCOPED_TRACE(editor.index);
        EXPECT_EQ(editor.width, 800);
        EXPECT_EQ(editor.height, 600);
        // The host window's only child is ours, of the size getRect gave.
        const auto children = childrenOf(display, editor.window);
        ASSERT_EQ(children.size(), 1u);
        const auto size = sizeOf(display, children[0]);
        EXPECT_EQ(size.width, 800);
        EXPECT_EQ(size.height, 600);
    }
    // A line drawn from the entry to the exit connects the first instance's graph, and its signal
    // reaches the output.
    connectEntryToExit(host);
    if (HasFatalFailure())
        return;
    EXPECT_NEAR(peakIn(host.command("peak 0")), 0.5, 0.02) << host.log();
    const auto peak = host.command("peak 1");
    ASSERT_FALSE(peak.empty()) << host.log();
    EXPECT_EQ(peak.front(), "peak 1 0.0000") << "an empty circuit is silent";
    const auto before = screenshotPath("two-instances.png");
    ASSERT_FALSE(host.command("shot " + before).empty()) << host.log();
    {
        // The connection is drawn between the rows; the second instance has none.
        Picture picture(before);
        ASSERT_TRUE(picture.ok());
        bool differs = false;
        for (int x = 370; x < 420 && !differs; ++x)
            differs = picture.at(x, 200) != picture.at(x + 800, 200);
        EXPECT_TRUE(differs) << "no connection drawn";
    }

    ASSERT_FALSE(host.command("close 0").empty()) << host.log();
    EXPECT_TRUE(childrenOf(display, opened[0].window).empty()) << "close leaves a child behind";
    const auto reopened = openedIn(host.command("open 0"));
    ASSERT_EQ(reopened.size(), 1u) << host.log();
    EXPECT_EQ(reopened[0].window, opened[0].window);
    EXPECT_EQ(childrenOf(display, opened[0].window).size(), 1u);
    ASSERT_FALSE(host.command("idle 800").empty());
    const auto after = screenshotPath("two-instances-reopened.png");
    ASSERT_FALSE(host.command("shot " + after).empty());
    {
        Picture first(before);
        Picture second(after);
        ASSERT_TRUE(first.ok() && second.ok());
        // Both circuits are drawn (the background grid, the status bar), and the reopened editor
        // shows the same circuit as before (its status line says "Ready" again).
        EXPECT_GT(first.colours(0, 0, 800, 600), 4);
        EXPECT_GT(first.colours(800, 0, 800, 600), 4);
        EXPECT_TRUE(first.sameArea(second, 0, 0, 800, 550));
    }

    ASSERT_FALSE(host.command("destroy-parent 1").empty()) << host.log();
    ASSERT_FALSE(host.command("close 1").empty()) << host.log();
    ASSERT_FALSE(host.command("quit").empty()) << host.log();
    EXPECT_EQ(host.waitExit(), 0) << host.log();
}

TEST_F(HostToolEditor, theEffectAndAnInstrumentBuildOpenAtOnceAndBothAreDrawn)
{
    HostSession host(kDist + "/corvane.so," + kDist + "/corvaneInstrument_2Out.so");
    ASSERT_TRUE(host.started());
    const auto opened = start(host, 2);
    ASSERT_EQ(opened.size(), 2u) << host.log();
    EXPECT_EQ(opened[1].x, 800);
    ASSERT_FALSE(host.command("idle 800").empty());
    const auto shot = screenshotPath("effect-and-instrument.png");
    ASSERT_FALSE(host.command("shot " + shot).empty());
    Picture picture(shot);
    ASSERT_TRUE(picture.ok());
    EXPECT_GT(picture.colours(0, 0, 800, 600), 4);
    EXPECT_GT(picture.colours(800, 0, 800, 600), 4);
    // The two builds show the same default view above the exits' row (the instrument's second
    // output pair has an exit of its own): the same picture side by side.
    bool same = true;
    for (int y = 0; y < 450 && same; y += 7)
        for (int x = 0; x < 800 && same; x += 7)
            same = picture.at(x, y) == picture.at(x + 800, y);
    EXPECT_TRUE(same);
    ASSERT_FALSE(host.command("quit").empty());
    EXPECT_EQ(host.waitExit(), 0) << host.log();
}

TEST_F(HostToolEditor, aStateSavedAndLoadedThroughTheCommandsKeepsTheEditorOpen)
{
    HostSession host(kDist + "/corvane.so");
    ASSERT_TRUE(host.started());
    ASSERT_EQ(start(host, 1).size(), 1u) << host.log();
    const std::string chunk = screenshotPath("editor-state.chunk");
    std::remove(chunk.c_str());
    ASSERT_FALSE(host.command("save 0 " + chunk).empty()) << host.log();
    ASSERT_FALSE(host.command("load 0 " + chunk).empty()) << host.log();
    EXPECT_FALSE(host.command("idle 100").empty());
    EXPECT_TRUE(host.command("load 0 /nonexistent/chunk").empty()) << "a missing file must be an error";
    EXPECT_NE(host.log().find("error load"), std::string::npos);
    ASSERT_FALSE(host.command("quit").empty());
    EXPECT_EQ(host.waitExit(), 0) << host.log();
    std::remove(chunk.c_str());
}

TEST_F(HostToolEditor, aScreenshotAfterSomeIdleShowsTheEditorsWindowAndTheHostEnds)
{
    const auto shot = screenshotPath("screenshot-after.png");
    std::remove(shot.c_str());
    const auto run = runProgram(CORVANE_HOST_PROGRAM, "editor " + kDist + "/corvane.so --screenshot " + shot +
                                                          " --after 1000", 60);
    ASSERT_EQ(run.status, 0) << run.output;
    const auto opened = openedIn(linesOf(run.output));
    ASSERT_EQ(opened.size(), 1u) << run.output;
    // The window's part of the screen (the screen is twice as wide), drawn: grid, entry, status bar.
    Picture picture(shot);
    ASSERT_TRUE(picture.ok()) << shot;
    EXPECT_EQ(picture.width(), opened[0].width);
    EXPECT_EQ(picture.height(), opened[0].height);
    EXPECT_GT(picture.colours(0, 0, picture.width(), picture.height()), 4) << "the editor drew nothing";
}

TEST_F(HostToolEditor, withoutCommandsTheHostRunsUntilItsWindowIsAskedToCloseAndThenEndsCleanly)
{
    HostSession host(kDist + "/corvane.so", false);
    ASSERT_TRUE(host.started());
    const auto opened = openedIn(host.readUntil("editor 0 window"));
    ASSERT_EQ(opened.size(), 1u) << host.log();
    EXPECT_EQ(host.waitExit(2), -1) << "the host ended before anything asked it to\n" << host.log();

    // What a window manager sends when a person closes the window.
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = opened[0].window;
    request.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    request.xclient.format = 32;
    request.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    request.xclient.data.l[1] = CurrentTime;
    ASSERT_NE(XSendEvent(display, opened[0].window, False, NoEventMask, &request), 0);
    XFlush(display);
    EXPECT_EQ(host.waitExit(10), 0) << "the host did not end on the close request\n" << host.log();
}

TEST_F(HostToolEditor, aSizeRequestGoesToTheHostThatCanTakeItElseOurWindowAndTheHostsWindowTakeIt)
{
    // The start-up script asks for the new size once the circuit is shown, as a person's script does.
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("corvane-size-window-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    const auto module = makeModuleFolder(folder, kDist);
    std::ofstream(folder / "scripts" / "corvane-init.lua") << "kel.view:setSize(640, 480)\n";

    for (const bool hostCan : {true, false}) {
        SCOPED_TRACE(hostCan ? "--size-window yes" : "--size-window no");
        HostSession host(module.string() + " --size-window " + (hostCan ? "yes" : "no"));
        ASSERT_TRUE(host.started());
        const auto opened = openedIn(host.readUntil("editor 0 window"));
        ASSERT_EQ(opened.size(), 1u) << host.log();
        EXPECT_EQ(opened[0].width, 800);
        if (hostCan) {
            // The host got the size and resized its window itself.
            const auto answer = host.readUntil("size-window ");
            ASSERT_FALSE(answer.empty()) << "the host was not asked\n" << host.log();
            EXPECT_EQ(answer.back(), "size-window 0 640 480");
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        const auto resized = [&] {
            const auto children = childrenOf(display, opened[0].window);
            const auto parent = sizeOf(display, opened[0].window);
            return children.size() == 1 && parent.width == 640 && parent.height == 480 &&
                   sizeOf(display, children[0]).width == 640 && sizeOf(display, children[0]).height == 480;
        };
        while (!resized() && std::chrono::steady_clock::now() < end)
            host.command("idle 50");
        EXPECT_TRUE(resized()) << "the host's window and ours did not take 640 x 480\n" << host.log();
        if (!hostCan) {
            EXPECT_EQ(host.log().find("size-window "), std::string::npos) << "a host that cannot was asked";
        }
        ASSERT_FALSE(host.command("quit").empty()) << host.log();
        EXPECT_EQ(host.waitExit(), 0) << host.log();
    }
    std::error_code error;
    fs::remove_all(folder, error);
}

TEST_F(HostToolEditor, aStateSavedAtTheEndOfOneRunIsShownByTheNextRunThatLoadsIt)
{
    const std::string chunk = screenshotPath("editor-save-load.chunk");
    const std::string drawn = screenshotPath("editor-save.png");
    const std::string loaded = screenshotPath("editor-load.png");
    std::remove(chunk.c_str());
    {
        HostSession host(kDist + "/corvane.so --save " + chunk);
        ASSERT_TRUE(host.started());
        ASSERT_EQ(start(host, 1).size(), 1u) << host.log();
        connectEntryToExit(host);
        if (HasFatalFailure())
            return;
        ASSERT_FALSE(host.command("shot " + drawn).empty()) << host.log();
        ASSERT_FALSE(host.command("quit").empty()) << host.log();
        ASSERT_EQ(host.waitExit(), 0) << host.log();
    }
    {
        HostSession host(kDist + "/corvane.so --load " + chunk);
        ASSERT_TRUE(host.started());
        ASSERT_EQ(start(host, 1).size(), 1u) << host.log();
        ASSERT_FALSE(host.command("idle 1500").empty()) << host.log();
        // The circuit sounds as saved, and the editor shows the connection drawn in the first run.
        EXPECT_NEAR(peakIn(host.command("peak 0")), 0.5, 0.02) << host.log();
        ASSERT_FALSE(host.command("shot " + loaded).empty()) << host.log();
        ASSERT_FALSE(host.command("quit").empty()) << host.log();
        EXPECT_EQ(host.waitExit(), 0) << host.log();
    }
    Picture before(drawn);
    Picture after(loaded);
    ASSERT_TRUE(before.ok() && after.ok());
    EXPECT_TRUE(before.sameArea(after, 0, 0, 800, 550)) << "the loaded editor shows another circuit";
    std::remove(chunk.c_str());
}

}  // namespace
