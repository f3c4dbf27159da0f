// corvane-session: drives a program's windows as a user would, from a file of steps that name what
// the user sees (a window by title, a drawn text, a drawn component), never a pixel position.
// Steps: wait|hover|click|right-click|double-click TARGET, drag TARGET to TARGET, type "TEXT", key NAME,
// shot "TITLE" FILE, close "TITLE", gone "TITLE", sleep MS. Targets: "drawn text" ('*' at either end
// matches a part), component TYPE "NAME" [near TARGET] (of several, the one nearest TARGET),
// left|right component ... (near that edge inside it), [left|right] empty
// TYPE "NAME" (a free spot inside it), window "TITLE" ('*' at the end: a prefix). ${NAME} in a line
// is the environment variable's value.
//
//   corvane-session [--trace FILE] STEPS [-- PROGRAM ARGS...]
//
// The program (when given) is started with CORVANE_UI_TRACE naming the trace file, which the
// editor fills with what it draws; the driver reads targets from it and from the X server, moves
// and clicks through XTest, and takes window pictures itself. Each step waits at most 10 s for its
// target and prints "step N: STEP ok" or "step N: STEP not found"; the first failing step ends the
// session. A target that lies outside the part of its window that shows (past the host's window
// or the screen) counts as not found, with the reason. At the end the driver waits for the program
// to exit (30 s). Exit status 0 only when
// every step passed and the program exited with 0.

#include "tools/capture/WindowCapture.h"
#include "tools/session/SessionScript.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <cairo.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace session;
using Clock = std::chrono::steady_clock;

constexpr auto kTargetWait = std::chrono::seconds(10);
constexpr auto kSettle = std::chrono::milliseconds(150);

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

struct TopWindow {
    ::Window id = 0;
    Box box;
};

class Driver {
public:
    Driver(Display* display, Trace& trace) : m_display(display), m_trace(trace) {}

    bool run(const Step& step)
    {
        switch (step.verb) {
        case Step::Verb::Sleep:
            sleepMs(step.milliseconds);
            return true;
        case Step::Verb::Type:
            typeText(step.text);
            return true;
        case Step::Verb::Key:
            return pressKey(XStringToKeysym(step.text.c_str()));
        case Step::Verb::Gone:
            return waitFor([&] { return !findWindow(step.target.text); });
        case Step::Verb::Close: {
            std::optional<TopWindow> window;
            if (!waitFor([&] { return bool(window = findWindow(step.target.text)); }))
                return false;
            closeWindow(window->id);
            return true;
        }
        case Step::Verb::Shot: {
            std::optional<TopWindow> window;
            if (!waitFor([&] { return bool(window = findWindow(step.target.text)); }))
                return false;
            return shoot(window->id, step.text);
        }
        default:
            break;
        }
        std::optional<std::pair<double, double>> at;
        if (!waitFor([&] { return bool(at = settledInView(step.target)); }))
            return false;
        switch (step.verb) {
        case Step::Verb::Wait:
            return true;
        case Step::Verb::Hover:
            moveTo(*at);
            sleepMs(400);
            return true;
        case Step::Verb::Click:
            click(*at, 1, 1);
            return true;
        case Step::Verb::RightClick:
            click(*at, 3, 1);
            return true;
        case Step::Verb::DoubleClick:
            click(*at, 1, 2);
            return true;
        case Step::Verb::Drag: {
            std::optional<std::pair<double, double>> to;
            if (!waitFor([&] { return bool(to = settledInView(step.to)); }))
                return false;
            drag(*at, *to);
            return true;
        }
        default:
            return false;
        }
    }

    /// Why the last step failed, when it is more than "not found".
    const std::string& why() const { return m_why; }

private:
    bool waitFor(const std::function<bool()>& found)
    {
        m_why.clear();
        const auto end = Clock::now() + kTargetWait;
        while (true) {
            m_trace.readMore();
            if (found())
                return true;
            if (Clock::now() >= end)
                return false;
            sleepMs(50);
        }
    }

    /// The target's place once it has stayed there a moment: a list still scrolling or a window
    /// still moving would take the click to where the target was.
    std::optional<std::pair<double, double>> settled(const Target& target)
    {
        const auto first = locate(target);
        if (!first)
            return std::nullopt;
        sleepMs(120);
        m_trace.readMore();
        const auto second = locate(target);
        return second == first ? second : std::nullopt;
    }

    /// The settled place of the target, when it lies inside the part of its window that shows: what
    /// a window drew beyond the host's window or the screen is no target, since no user could see
    /// or reach it there.
    std::optional<std::pair<double, double>> settledInView(const Target& target)
    {
        const auto at = settled(target);
        if (!at)
            m_why.clear();
        if (!at || target.kind == Target::Kind::Window)
            return at;
        const auto window = m_trace.windowOf(target);
        if (!window)
            return at;  // its window's paint line is not read yet: the next look decides
        const auto shown = visiblePart(::Window(*window));
        if (shown && shown->holds(at->first, at->second))
            return at;
        std::ostringstream why;
        why << "(" << std::lround(at->first) << ", " << std::lround(at->second) << ") lies outside ";
        if (shown)
            why << "the visible part " << std::lround(shown->x) << " " << std::lround(shown->y) << " "
                << std::lround(shown->width) << "x" << std::lround(shown->height) << " of its window";
        else
            why << "any window that shows";
        m_why = why.str();
        return std::nullopt;
    }

    /// The part of `window` on the screen, in root coordinates: its area cut by every ancestor's (a
    /// nested editor by the host's window) and by the root window's; nothing when it is not viewable.
    std::optional<Box> visiblePart(::Window window)
    {
        const ::Window rootWindow = DefaultRootWindow(m_display);
        std::optional<Box> shown;
        for (::Window at = window; at != 0;) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(m_display, at, &attributes) == 0)
                return std::nullopt;
            if (at != rootWindow && attributes.map_state != IsViewable)
                return std::nullopt;
            int x = 0;
            int y = 0;
            ::Window child = 0;
            XTranslateCoordinates(m_display, at, rootWindow, 0, 0, &x, &y, &child);
            const Box area{double(x), double(y), double(attributes.width), double(attributes.height)};
            shown = shown ? intersection(*shown, area) : area;
            if (at == rootWindow)
                break;
            ::Window root = 0;
            ::Window parent = 0;
            ::Window* children = nullptr;
            unsigned count = 0;
            if (XQueryTree(m_display, at, &root, &parent, &children, &count) == 0)
                return std::nullopt;
            if (children != nullptr)
                XFree(children);
            at = parent;
        }
        return shown;
    }

    std::optional<std::pair<double, double>> locate(const Target& target)
    {
        if (target.kind == Target::Kind::Window) {
            if (auto window = findWindow(target.text))
                return std::pair{window->box.centreX(), window->box.centreY()};
            return std::nullopt;
        }
        if (target.kind == Target::Kind::EmptyIn)
            return m_trace.freeSpot(target);
        if (auto box = m_trace.find(target))
            return std::pair{target.part == Target::Part::Left    ? box->x + box->width / 12
                             : target.part == Target::Part::Right ? box->x + box->width * 11 / 12
                                                                  : box->centreX(),
                             box->centreY()};
        return std::nullopt;
    }

    std::string titleOf(::Window window)
    {
        std::string title;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        const Atom netName = XInternAtom(m_display, "_NET_WM_NAME", False);
        if (XGetWindowProperty(m_display, window, netName, 0, 1024, False, AnyPropertyType, &type, &format, &count, &after,
                               &data) == Success &&
            data != nullptr) {
            title.assign(reinterpret_cast<char*>(data), count);
            XFree(data);
            return title;
        }
        char* name = nullptr;
        if (XFetchName(m_display, window, &name) != 0 && name != nullptr) {
            title = name;
            XFree(name);
        }
        return title;
    }

    std::optional<TopWindow> findWindow(const std::string& title)
    {
        std::optional<TopWindow> found;
        std::function<void(::Window)> walk = [&](::Window window) {
            ::Window root = 0;
            ::Window parent = 0;
            ::Window* children = nullptr;
            unsigned count = 0;
            if (XQueryTree(m_display, window, &root, &parent, &children, &count) == 0)
                return;
            std::vector<::Window> list(children, children + count);
            if (children != nullptr)
                XFree(children);
            for (auto it = list.rbegin(); it != list.rend() && !found; ++it) {
                XWindowAttributes attributes;
                if (XGetWindowAttributes(m_display, *it, &attributes) == 0 || attributes.map_state != IsViewable)
                    continue;
                if (titleMatches(title, titleOf(*it))) {
                    int x = 0;
                    int y = 0;
                    ::Window child = 0;
                    XTranslateCoordinates(m_display, *it, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
                    found = TopWindow{*it, Box{double(x), double(y), double(attributes.width), double(attributes.height)}};
                    return;
                }
                walk(*it);
            }
        };
        walk(DefaultRootWindow(m_display));
        return found;
    }

    void moveTo(const std::pair<double, double>& at)
    {
        XTestFakeMotionEvent(m_display, -1, int(std::lround(at.first)), int(std::lround(at.second)), CurrentTime);
        XSync(m_display, False);
    }

    void button(unsigned which, bool down)
    {
        XTestFakeButtonEvent(m_display, which, down ? True : False, CurrentTime);
        XSync(m_display, False);
    }

    void click(const std::pair<double, double>& at, unsigned which, int times)
    {
        moveTo(at);
        sleepMs(60);
        for (int i = 0; i < times; ++i) {
            button(which, true);
            sleepMs(30);
            button(which, false);
            sleepMs(60);
        }
    }

    void drag(const std::pair<double, double>& from, const std::pair<double, double>& to)
    {
        moveTo(from);
        // A node's ring takes presses only once it shows, and it fades in while the pointer rests.
        sleepMs(400);
        button(1, true);
        sleepMs(80);
        constexpr int kSteps = 16;
        for (int i = 1; i <= kSteps; ++i) {
            const double t = double(i) / kSteps;
            moveTo({from.first + (to.first - from.first) * t, from.second + (to.second - from.second) * t});
            sleepMs(20);
        }
        sleepMs(80);
        button(1, false);
    }

    bool pressKey(KeySym symbol)
    {
        if (symbol == NoSymbol)
            return false;
        const KeyCode code = XKeysymToKeycode(m_display, symbol);
        if (code == 0)
            return false;
        // A symbol on the key's shifted level needs Shift held.
        const bool shifted = XkbKeycodeToKeysymShim(code, 0) != symbol && XkbKeycodeToKeysymShim(code, 1) == symbol;
        const KeyCode shift = XKeysymToKeycode(m_display, XK_Shift_L);
        if (shifted)
            XTestFakeKeyEvent(m_display, shift, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        if (shifted)
            XTestFakeKeyEvent(m_display, shift, False, CurrentTime);
        XSync(m_display, False);
        sleepMs(15);
        return true;
    }

    KeySym XkbKeycodeToKeysymShim(KeyCode code, int level)
    {
        int perCode = 0;
        KeySym* symbols = XGetKeyboardMapping(m_display, code, 1, &perCode);
        KeySym symbol = NoSymbol;
        if (symbols != nullptr) {
            if (level < perCode)
                symbol = symbols[level];
            XFree(symbols);
        }
        return symbol;
    }

    void typeText(const std::string& text)
    {
        for (const char c : text) {
            if (c == '\n')
                pressKey(XK_Return);
            else
                pressKey(KeySym(static_cast<unsigned char>(c)));  // Latin-1 key symbols are the codes
        }
    }

    void closeWindow(::Window window)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_display, window, False, NoEventMask, &event);
        XSync(m_display, False);
    }

public:
    bool shoot(::Window window, const std::string& file)
    {
        bool settled = false;
        auto image = capture::settledCapture(m_display, window, [] { sleepMs(100); }, settled, 5);
        return image && cairo_surface_write_to_png(image->getCairoSurface(), file.c_str()) == CAIRO_STATUS_SUCCESS;
    }

private:
    Display* m_display;
    Trace& m_trace;
    std::string m_why;
};

int fail(const std::string& why)
{
    std::cerr << "corvane-session: " << why << "\n";
    return 2;
}

int waitForExit(pid_t child, int seconds)
{
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
        int status = 0;
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        sleepMs(50);
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string tracePath;
    std::string stepsPath;
    std::vector<char*> program;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") {
            program.assign(argv + i + 1, argv + argc);
            break;
        }
        if (arg == "--trace" && i + 1 < argc)
            tracePath = argv[++i];
        else if (stepsPath.empty())
            stepsPath = arg;
        else
            return fail("usage: corvane-session [--trace FILE] STEPS [-- PROGRAM ARGS...]");
    }
    if (stepsPath.empty())
        return fail("usage: corvane-session [--trace FILE] STEPS [-- PROGRAM ARGS...]");
    std::ifstream stepsFile(stepsPath);
    if (!stepsFile)
        return fail("cannot read " + stepsPath);
    std::stringstream text;
    text << stepsFile.rdbuf();
    std::vector<Step> steps;
    try {
        steps = parseSteps(text.str());
    } catch (const std::exception& e) {
        return fail(stepsPath + ": " + e.what());
    }
    if (tracePath.empty())
        tracePath = "/tmp/corvane-session-" + std::to_string(getpid()) + ".trace";

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return fail("no X display");
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor))
        return fail("the X server has no XTest extension");

    pid_t child = -1;
    if (!program.empty()) {
        std::ofstream(tracePath, std::ios::trunc).flush();
        program.push_back(nullptr);
        const pid_t parent = getpid();
        child = fork();
        if (child < 0)
            return fail("cannot start " + std::string(program[0]));
        if (child == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent)
                _exit(127);
            setenv("CORVANE_UI_TRACE", tracePath.c_str(), 1);
            execvp(program[0], program.data());
            std::perror("corvane-session: exec");
            _exit(127);
        }
    }

    // A window can go between finding it and asking about it: its errors are answers, not faults.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    Trace trace(tracePath);
    trace.setWindowCheck([display](unsigned long window) {
        XWindowAttributes attributes;
        return XGetWindowAttributes(display, ::Window(window), &attributes) != 0 && attributes.map_state == IsViewable;
    });
    Driver driver(display, trace);
    bool passed = true;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        bool ok = false;
        try {
            ok = driver.run(steps[i]);
        } catch (const std::exception& e) {
            std::cout << "step " << i + 1 << ": error " << e.what() << "\n";
        }
        std::cout << "step " << i + 1 << ": " << steps[i].line << (ok ? " ok" : " not found")
                  << (ok || driver.why().empty() ? "" : ": " + driver.why()) << std::endl;
        if (!ok) {
            // What the screen showed, for whoever reads the log.
            const std::string picture = tracePath + ".failed.png";
            if (driver.shoot(DefaultRootWindow(display), picture))
                std::cout << "the screen at that step: " << picture << std::endl;
            passed = false;
            break;
        }
        std::this_thread::sleep_for(kSettle);
    }

    int status = 0;
    if (child > 0) {
        if (!passed)
            kill(child, SIGTERM);
        status = waitForExit(child, passed ? 30 : 5);
        if (status < 0) {
            std::cout << "the program did not end: killed\n";
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            passed = false;
        } else {
            std::cout << "the program exited with " << status << "\n";
        }
    }
    XCloseDisplay(display);
    return passed && status == 0 ? 0 : 1;
}
