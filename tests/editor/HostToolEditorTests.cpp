// The editors of the real modules in our own host tool, driven the way a DAW drives them: windows of
// their own on a private X server, editor idle at 60 Hz, audio on a second thread.

#include <gtest/gtest.h>

#include <X11/Xlib.h>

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
    const auto before = screenshotPath("two-instances.png");
    ASSERT_FALSE(host.command("shot " + before).empty()) << host.log();
    const auto peak = host.command("peak 1");
    ASSERT_FALSE(peak.empty()) << host.log();
    EXPECT_EQ(peak.front(), "peak 1 0.0000") << "an empty circuit is silent";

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
        // shows the same picture as before.
        EXPECT_GT(first.colours(0, 0, 800, 600), 4);
        EXPECT_GT(first.colours(800, 0, 800, 600), 4);
        EXPECT_TRUE(first.sameArea(second, 0, 0, 800, 600));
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
    // The two builds show the same default view: the same picture side by side.
    bool same = true;
    for (int y = 0; y < 600 && same; y += 7)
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
