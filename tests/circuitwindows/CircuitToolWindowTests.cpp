// corvane-circuit-view --window on an X server of the test's own: the scene browser's widget lines
// lead real XTest clicks through Main Scene, Plugins, Internal and Volume to "add to scene", and the
// Volume comes back as layout lines of the view (its ports included); --window details names the
// processor's details tree.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/PrivateXServer.h"

namespace {

/// The tool running with --hold; its output read line by line, ended with SIGTERM.
class HeldTool {
public:
    // Starts the tool with its standard output on a pipe that readUntil reads. When the pipe can't
    // be made, both m_pid and m_out stay -1, so readUntil answers false and the destructor has
    // nothing to do.
    HeldTool(const std::string& display, const std::vector<std::string>& arguments)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::dup2(fds[1], STDOUT_FILENO);
            ::close(fds[0]);
            ::setenv("DISPLAY", display.c_str(), 1);
            // execv wants mutable pointers and a closing null pointer. The strings still belong to
            // `arguments`, which the child's copy of the process keeps until the new program takes
            // over.
            std::vector<char*> argv{const_cast<char*>(CORVANE_CIRCUIT_VIEW_PROGRAM)};
            for (const auto& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        // With the write end closed here, the child holds the one left, so the tool's exit reaches
        // readUntil as end of file rather than as a wait until the deadline.
        m_out = fds[0];
    }
    ~HeldTool()
    {
        // After a failed fork m_pid is -1, and kill(-1) would signal every process the test may
        // signal.
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            // Up to 300 waits of 10 ms, about 3 s, for the tool to end by itself. Once waitpid has
            // reaped it, the next call returns -1 and not 0, so the SIGKILL branch is skipped.
            for (int i = 0; i < 300 && ::waitpid(m_pid, &status, WNOHANG) == 0; ++i)
                ::usleep(10000);
            if (::waitpid(m_pid, &status, WNOHANG) == 0) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, &status, 0);
            }
        }
        if (m_out >= 0)
            ::close(m_out);
    }

    /// Reads lines until one satisfies `done` (true) or `milliseconds` pass (false).
    template <class Done>
    bool readUntil(Done done, int milliseconds = 5000)
    {
        // One deadline for the whole call: output that keeps coming without a match doesn't extend
        // it.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        for (;;) {
            std::size_t newline;
            // Lines already buffered are served before any waiting. After a match the rest stays
            // in m_buffer for the next call, and half a line waits there for its newline.
            while ((newline = m_buffer.find('\n')) != std::string::npos) {
                lines.push_back(m_buffer.substr(0, newline));
                m_buffer.erase(0, newline + 1);
                if (done(lines.back()))
                    return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || m_out < 0)
                return false;
            pollfd poll{m_out, POLLIN, 0};
            // A timeout and a poll error both end the call with false.
            if (::poll(&poll, 1, int(left.count())) <= 0)
                return false;
            char chunk[4096];
            const auto n = ::read(m_out, chunk, sizeof chunk);
            // Zero means the tool closed its output. Text left without a newline is not handed to
            // `done`.
            if (n <= 0)
                return false;
            m_buffer.append(chunk, std::size_t(n));
        }
    }

    // Every complete line read so far, matched or not, oldest first, so tests can look back at
    // lines an earlier wait passed over.
    std::vector<std::string> lines;

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_buffer;
};

struct Widget {
    int x = 0, y = 0, w = 0, h = 0;
    std::string text;
};

// Takes "widget X Y W H TEXT" and refuses anything else. TEXT ends at the first blank, which is
// why tests ask for "Main_Scene". From "widget 10 20 100 16 Main_Scene", click() aims at 10 + 50 =
// 60 and 20 + 8 = 28, read as screen coordinates.
std::optional<Widget> widgetOf(const std::string& line)
{
    std::istringstream in(line);
    std::string word;
    Widget widget;
    if (!(in >> word) || word != "widget" || !(in >> widget.x >> widget.y >> widget.w >> widget.h >> widget.text))
        return std::nullopt;
    return widget;
}

class CircuitToolWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.ok()) << server.error();
        display = XOpenDisplay(server.name().c_str());
        ASSERT_NE(display, nullptr);
    }
    void TearDown() override
    {
        // TearDown runs even when an assertion in SetUp failed, and then display may still be
        // null.
        if (display)
            XCloseDisplay(display);
    }
    void click(const Widget& widget)
    {
        XTestFakeMotionEvent(display, DefaultScreen(display), widget.x + widget.w / 2, widget.y + widget.h / 2, CurrentTime);
        XSync(display, False);
        ::usleep(50000);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XSync(display, False);
    }
    /// Clicks the newest widget line naming `text`, waiting for one when none came yet. Lines come
    /// whenever the windows change, so the window settles first (the columns slide).
    bool clickWidget(HeldTool& tool, const std::string& text)
    {
        const auto named = [&](const std::string& line) {
            const auto widget = widgetOf(line);
            return widget && widget->text == text && widget->w > 0;
        };
        // The predicate refuses every line, so this collects output for the full 700 ms, or less
        // if the output ends.
        tool.readUntil([](const std::string&) { return false; }, 700);
        if (std::none_of(tool.lines.begin(), tool.lines.end(), named) && !tool.readUntil(named))
            return false;
        // Searched from the back, because an older line for the same text may give a place the
        // widget has since left.
        const auto newest = std::find_if(tool.lines.rbegin(), tool.lines.rend(), named);
        click(*widgetOf(*newest));
        return true;
    }

    corvane::test::PrivateXServer server{"1024x768x24"};
    Display* display = nullptr;
};

TEST_F(CircuitToolWindow, theSceneBrowsersWidgetLinesLeadRealClicksThatAddAVolume)
{
    HeldTool tool(server.name(), {"--window", "scene", "--hold"});
    ASSERT_TRUE(tool.readUntil([](const std::string& line) { return line == "ready"; })) << "the tool never got ready";
    // The order matters: each click brings up the column or button whose widget line the next step
    // looks for.
    for (const std::string step : {"Main_Scene", "Plugins", "Internal", "Volume", "add_to_scene"})
        ASSERT_TRUE(clickWidget(tool, step)) << "no widget line for " << step;
    // rfind with position 0 tests for a prefix. The blank at its end keeps longer class names from
    // matching.
    const bool added = tool.readUntil([](const std::string& line) { return line.rfind("layout kel.gui.internal.Volume ", 0) == 0; });
    ASSERT_TRUE(added) << "no layout line for the added Volume";
    // readUntil sees new lines alone, so a port line printed before the Volume's is found by the
    // search through tool.lines, after the wait has run out.
    EXPECT_TRUE(tool.readUntil([](const std::string& line) { return line.rfind("layout kel.gui.io.Input ", 0) == 0; }) ||
                std::any_of(tool.lines.begin(), tool.lines.end(),
                            [](const std::string& line) { return line.rfind("layout kel.gui.io.Input ", 0) == 0; }))
        << "the Volume's input port has no layout line";
}

TEST_F(CircuitToolWindow, theDetailsWindowListsTheProcessorsParameters)
{
    HeldTool tool(server.name(), {"--window", "details", "--hold"});
    EXPECT_TRUE(tool.readUntil([](const std::string& line) {
        const auto widget = widgetOf(line);
        return widget && widget->text == "Volume_parameters";
    })) << "no row of the details tree";
    // These are looked up among the lines read up to the matching row, with no further wait, so
    // the buttons' lines must come before it.
    for (const std::string button : {"add_to_scene", "close"})
        EXPECT_NE(std::find_if(tool.lines.begin(), tool.lines.end(),
                               [&](const std::string& line) {
                                   const auto widget = widgetOf(line);
                                   return widget && widget->text == button;
                               }),
                  tool.lines.end())
            << "no widget line for " << button;
}

}  // namespace
