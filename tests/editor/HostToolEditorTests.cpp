// The editors of the real modules in our own host tool, driven the way a DAW drives them: windows of
// their own on a private X server, editor idle at 60 Hz, audio on a second thread.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "editor/HostSession.h"
#include "editor/Screen.h"
#include "support/PrivateXServer.h"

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
    ASSERT_FALSE(host.command("idle 800").empty()) << host.log();
    // The entry (360, 0) and the exit (360, 500), radius 20: a line drawn from one to the other
    // connects the first instance's graph, and its signal reaches the output.
    drag(380, 20, 380, 520);
    // Away from the nodes, so no hover mark is left in the pictures.
    XTestFakeMotionEvent(display, -1, 700, 300, CurrentTime);
    XFlush(display);
    ASSERT_FALSE(host.command("idle 1200").empty()) << host.log();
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

}  // namespace
