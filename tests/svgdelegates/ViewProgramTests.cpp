// corvane-circuit-view as a person uses it: the unwired demo held open on an X server of the test's
// own, Pan's output port dragged onto the exit and the Volume knob dragged 50 px to the right with
// real input (XTest), the window closed; the state it saves renders at the new peak in corvane-host.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "editor/HostSession.h"
#include "support/PrivateXServer.h"
#include "support/ProgramRun.h"
#include "tools/capture/WindowCapture.h"
#include "widgets/XGeometrySupport.h"

// Last: Xlib defines names (None, Status) that other headers use.
#include <X11/Xlib.h>

extern char** environ;

namespace {

using corvane::test::DisplayOverride;
using corvane::test::PrivateXServer;

/// The program with its output on a pipe; killed and reaped when the object goes.
class ViewProgram {
public:
    explicit ViewProgram(const std::string& arguments)
    {
        int out[2];
        if (::pipe(out) != 0)
            return;
        std::vector<std::string> words = {CORVANE_CIRCUIT_VIEW_PROGRAM};
        std::istringstream split(arguments);
        for (std::string word; split >> word;)
            words.push_back(word);
        std::vector<char*> argv;
        for (auto& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        if (::posix_spawn(&m_pid, CORVANE_CIRCUIT_VIEW_PROGRAM, &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        m_from = out[0];
    }
    ~ViewProgram()
    {
        if (m_pid > 0 && !m_reaped) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_from >= 0)
            ::close(m_from);
    }
    ViewProgram(const ViewProgram&) = delete;
    ViewProgram& operator=(const ViewProgram&) = delete;

    /// Lines up to "ready"; empty when it did not come within `seconds`.
    std::vector<std::string> readUntilReady(int seconds)
    {
        std::string buffer;
        return corvane::test::readLinesUntil(m_from, buffer, seconds, [](const std::string& line) { return line == "ready"; });
    }
    /// SIGTERM, then the exit status once it ended within `seconds`; -1 otherwise.
    int terminate(int seconds)
    {
        ::kill(m_pid, SIGTERM);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_reaped = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
    bool started() const { return m_pid > 0; }

private:
    pid_t m_pid = -1;
    int m_from = -1;
    bool m_reaped = false;
};

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    int cx() const { return x + w / 2; }
    int cy() const { return y + h / 2; }
};

/// "layout TYPENAME NAME x y w h" lines by "TYPENAME NAME".
std::map<std::string, Box> layoutOf(const std::vector<std::string>& lines)
{
    std::map<std::string, Box> boxes;
    for (const auto& line : lines) {
        std::istringstream in(line);
        std::string word, type, name;
        Box box;
        if (in >> word >> type >> name >> box.x >> box.y >> box.w >> box.h && word == "layout")
            boxes[type + " " + name] = box;
    }
    return boxes;
}

void settle()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

void drag(Display* display, int x0, int y0, int x1, int y1)
{
    widgets_test::movePointer(display, x0, y0);
    settle();
    widgets_test::pointerButton(display, 1, true);
    settle();
    for (int i = 1; i <= 10; ++i) {
        widgets_test::movePointer(display, x0 + (x1 - x0) * i / 10, y0 + (y1 - y0) * i / 10);
        settle();
    }
    widgets_test::pointerButton(display, 1, false);
    settle();
}

TEST(ViewProgram, theHeldDemoWiredAndTurnedByHandSavesAStateThatPeaksHigher)
{
    PrivateXServer server{"1024x768x24"};
    ASSERT_TRUE(server.ok()) << server.error();
    const std::string chunk = "svg-held-demo.chunk";
    std::remove(chunk.c_str());
    DisplayOverride useServer(server.name());
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    {
        ViewProgram program("--demo --unwired --hold --save " + chunk);
        ASSERT_TRUE(program.started());
        const auto lines = program.readUntilReady(60);
        ASSERT_FALSE(lines.empty()) << "the program never got ready";
        const auto boxes = layoutOf(lines);
        ASSERT_TRUE(boxes.count("kel.gui.io.Output Pan_output_1"));
        ASSERT_TRUE(boxes.count("kel.gui.io.Exit out_1"));
        ASSERT_TRUE(boxes.count("kel.gui.parameter.StdKnob Volume"));
        const Box port = boxes.at("kel.gui.io.Output Pan_output_1");
        const Box exit = boxes.at("kel.gui.io.Exit out_1");
        const Box knob = boxes.at("kel.gui.parameter.StdKnob Volume");
        // The input goes to what the server shows: the program's window under the port.
        unsigned long window = 0;
        const auto shownBy = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while ((window = widgets_test::movePointer(display, port.cx(), port.cy())) == 0 ||
               !widgets_test::serverWindowViewable(display, window)) {
            ASSERT_LT(std::chrono::steady_clock::now(), shownBy)
                << "no shown window under the port at (" << port.cx() << ", " << port.cy() << ") after 10 s";
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const auto before = capture::captureScreenArea(display, window);
        ASSERT_TRUE(before) << "the screen could not be read";
        drag(display, port.cx(), port.cy(), exit.cx(), exit.cy());
        drag(display, knob.cx(), knob.cy(), knob.cx() + 50, knob.cy());
        XSync(display, False);
        // The program has taken the drags in once the screen shows their outcome and has settled.
        bool settled = false;
        auto after = before;
        const auto changedBy = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do {
            after = capture::settledScreenCapture(
                display, window, [] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }, settled);
        } while ((!settled || capture::sameImage(after, before)) && std::chrono::steady_clock::now() < changedBy);
        ASSERT_TRUE(settled) << "the screen did not settle within 10 s of the drags";
        ASSERT_FALSE(capture::sameImage(after, before)) << "the screen still showed the view as before the drags";
        EXPECT_EQ(program.terminate(30), 0) << "the program did not save and end";
    }
    XCloseDisplay(display);

    const auto rendered = corvane::test::runProgram(
        CORVANE_HOST_PROGRAM, "process " + std::string(CORVANE_DIST_DIR) + "/corvane.so --load " + chunk +
                                  " --signal sine:440 --seconds 1 --out svg-held-demo.wav 2>&1",
        60);
    ASSERT_EQ(rendered.status, 0) << rendered.output;
    const auto at = rendered.output.find("(peak ");
    ASSERT_NE(at, std::string::npos) << rendered.output;
    EXPECT_NEAR(std::stod(rendered.output.substr(at + 6)), 0.319, 5e-4) << rendered.output;
}

}  // namespace
