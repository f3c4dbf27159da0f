// Page "controls" of the widget gallery as the X server shows it (golden images: idle, button
// states, knob positions), and the gallery program itself: its printed lines, its screenshot and
// real X input (XTest) on an X server of the test's own.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <cairo.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "WidgetSupport.h"
#include "tools/gallery/ListsPage.h"
#include "tools/gallery/MenuPages.h"
#include "support/PrivateXServer.h"
#include "support/SuiteDisplay.h"

// Compares captured windows with stored images, then runs the gallery as a separate process and
// checks it from outside. The image tests drive widgets in this process with the fixture's
// synthetic mouse. The program tests use Child, which spawns the executable, connects its standard
// output to a pipe and reaps it. readLayout turns the first printed lines into a map of boxes, and
// the click test aims its pointer events at those boxes. Output is one stream, so the layout has
// to be read before the lines that clicks cause.
extern char** environ;

namespace {

using namespace widgets_test;

// ---- golden images ---------------------------------------------------------------------------

class ControlsOnScreen : public ControlsFixture {
protected:
    /// The window once two reads 60 ms apart agree (painting has settled).
    CairoImageSurface::Ptr settledCapture()
    {
        // The qualified name is needed because this member hides the free function of the same
        // name. The lambda runs the fixture's event pump between reads.
        return widgets_test::settledCapture(display, page.window, [this] { pumpFor(60); });
    }
    Point2D centre(const AComponent::Ptr& component) { return centreInWindow(component); }
};

TEST_F(ControlsOnScreen, idlePageMatchesItsGoldenImage)
{
    const auto image = settledCapture();
    ASSERT_TRUE(image);
    EXPECT_EQ(cairo_image_surface_get_width(image->getCairoSurface()), gallery::ControlsPage::kWidth);
    EXPECT_TRUE(drawing_test::matchesGolden(image, "controls_idle"));
}

TEST_F(ControlsOnScreen, buttonStatesMatchTheirGoldenImages)
{
    // The steps build on each other: the pointer moves onto OK, presses there without releasing
    // for the second image, and releases before going on to Bypass. The last image is taken with
    // the pointer still over Bypass.
    const Point2D ok = centre(page.ok);
    mouse->createMoveEvent(ok.x, ok.y);
    EXPECT_TRUE(drawing_test::matchesGolden(settledCapture(), "controls_ok_rollover"));
    mouse->createPressEvent(ok.x, ok.y, 1);
    EXPECT_TRUE(drawing_test::matchesGolden(settledCapture(), "controls_ok_pressed"));
    mouse->createReleaseEvent(ok.x, ok.y, 1);
    const Point2D bypass = centre(page.bypass);
    mouse->createMoveEvent(bypass.x, bypass.y);
    mouse->createPressEvent(bypass.x, bypass.y, 1);
    mouse->createReleaseEvent(bypass.x, bypass.y, 1);
    ASSERT_TRUE(page.bypass->isSelected());
    EXPECT_TRUE(drawing_test::matchesGolden(settledCapture(), "controls_bypass_selected"));
}

TEST_F(ControlsOnScreen, knobPositionsMatchTheirGoldenImages)
{
    for (double value : {0.0, 50.0, 100.0}) {
        page.knob->setValue(value);
        // The int cast keeps decimals out of the image name: 50.0 gives "controls_knob_50", while
        // to_string on the double would give "50.000000".
        EXPECT_TRUE(drawing_test::matchesGolden(settledCapture(), "controls_knob_" + std::to_string(int(value))))
            << value;
    }
}

// ---- the gallery program ---------------------------------------------------------------------

/// A child process whose standard output is read line by line, each read bounded.
class Child {
public:
    Child(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            // An inherited variable that the caller overrides is left out, so its name appears
            // once in the child's environment. With {"DISPLAY", ":7"} the parent's DISPLAY entry
            // is dropped and "DISPLAY=:7" is appended below.
            if (environment.count(entry.substr(0, entry.find('='))) == 0)
                env.push_back(entry);
        }
        for (const auto& [name, value] : environment)
            env.push_back(name + "=" + value);
        std::vector<char*> argv;
        // The loop takes references because argv keeps pointers into the caller's strings; a copy
        // would be gone after each round.
        for (const auto& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        // Pointers are taken only now that env is complete, since a push_back that reallocates
        // would move the strings and leave earlier pointers dangling.
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // posix_spawnp returns an error number and may leave the pid unspecified, so a failure
        // puts back -1, on which started() and the destructor rely.
        if (::posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
        // The parent then closes its copy of the write end; while that stayed open, reading the
        // pipe would never report the end of the output.
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        m_out = fds[0];
    }
    ~Child()
    {
        // The guard matters twice: kill with pid -1 would signal every process it may reach, and a
        // pid that was already reaped can belong to another process. Waiting after SIGTERM leaves
        // no zombie behind.
        if (m_pid > 0 && !m_reaped) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0)
            ::close(m_out);
    }
    bool started() const { return m_pid > 0; }

    /// The next line, or "" after `seconds` without one (or at the end of the output).
    std::string readLine(int seconds = 5)
    {
        // One deadline covers the whole call, so output that trickles in without a newline cannot
        // extend the wait.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (true) {
            // The buffer is searched before polling because one read can bring several lines, and
            // poll would not report those already taken from the pipe.
            const auto newline = m_buffer.find('\n');
            if (newline != std::string::npos) {
                std::string line = m_buffer.substr(0, newline);
                m_buffer.erase(0, newline + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return "";
            pollfd fd{m_out, POLLIN, 0};
            // A timeout and a poll error both end the call. At the end of the output poll still
            // returns a positive count, and the read below then yields 0.
            if (::poll(&fd, 1, int(left.count())) <= 0)
                return "";
            char chunk[512];
            const ssize_t got = ::read(m_out, chunk, sizeof chunk);
            if (got <= 0)
                return "";
            m_buffer.append(chunk, std::size_t(got));
        }
    }
    /// The exit status, waiting at most `seconds`; -1 when it did not end in time.
    int wait(int seconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            // WNOHANG makes this a check every 10 ms instead of a blocking wait. Nothing is read
            // from the pipe meanwhile, so a child that fills it would block and run into the
            // timeout.
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_reaped = true;
                // A child ended by a signal has no exit status and is reported as 128, unlike the
                // -1 of a timeout.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
            }
            ::usleep(10'000);
        }
        return -1;
    }
    int outputFd() const { return m_out; }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    bool m_reaped = false;
    std::string m_buffer;
};

struct Box {
    double x = 0, y = 0, w = 0, h = 0;
};

/// Reads the layout lines of the gallery (window first, then the nine widgets).
std::map<std::string, Box> readLayout(Child& gallery)
{
    std::map<std::string, Box> layout;
    // The first line that does not parse ends the loop, so a silent gallery costs one readLine
    // timeout rather than ten. Callers check for 10 entries, which also catches a repeated name,
    // as it would overwrite its earlier box.
    for (int i = 0; i < 10; ++i) {
        std::istringstream line(gallery.readLine());
        std::string word;
        std::string name;
        Box box;
        if (!(line >> word >> name >> box.x >> box.y >> box.w >> box.h) || word != "layout")
            break;
        layout[name] = box;
    }
    return layout;
}

TEST(GalleryProgram, screenshotRunPrintsTheLayoutAndWritesTheWindow)
{
    CORVANE_SKIP_WITHOUT_SUITE_DISPLAY("the gallery's screenshot run");
    // The process id keeps test processes running at the same time from writing to the same file.
    const std::string file = std::filesystem::temp_directory_path() / ("gallery-" + std::to_string(::getpid()) + ".png");
    Child gallery({CORVANE_GALLERY_PROGRAM, "--page", "controls", "--screenshot", file}, {});
    ASSERT_TRUE(gallery.started());
    const auto layout = readLayout(gallery);
    EXPECT_EQ(gallery.wait(10), 0);
    ASSERT_EQ(layout.size(), 10u);
    for (const char* name : {"window", "Controls", "OK", "Cancel", "Bypass", "up", "down", "Gain", "Level", "title"})
        EXPECT_EQ(layout.count(name), 1u) << name;
    EXPECT_EQ(layout.at("window").w, gallery::ControlsPage::kWidth);
    EXPECT_EQ(layout.at("up").w, 20);
    EXPECT_EQ(layout.at("Gain").w, 45);
    // Every widget lies inside the window.
    const Box window = layout.at("window");
    for (const auto& [name, box] : layout) {
        EXPECT_GE(box.x, window.x) << name;
        EXPECT_LE(box.x + box.w, window.x + window.w) << name;
    }
    // Cairo returns a surface object even when loading fails, so the status has to be checked, not
    // the pointer.
    cairo_surface_t* image = cairo_image_surface_create_from_png(file.c_str());
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(image), gallery::ControlsPage::kWidth);
    EXPECT_EQ(cairo_image_surface_get_height(image), gallery::ControlsPage::kHeight);
    cairo_surface_destroy(image);
    std::filesystem::remove(file);

    // An unknown page name must end the program with status 2.
    Child wrong({CORVANE_GALLERY_PROGRAM, "--page", "nothing"}, {});
    EXPECT_EQ(wrong.wait(10), 2);
}

TEST(GalleryProgram, everyPageWritesItsScreenshotAndEnds)
{
    const struct {
        const char* page;
        int width;
        int height;
    } pages[] = {
        {"lists", gallery::ListsPage::kWidth, gallery::ListsPage::kHeight},
        {"menus", gallery::MenusPage::kWidth, gallery::MenusPage::kHeight},
        {"svg", gallery::SvgPage::kWidth, gallery::SvgPage::kHeight},
    };
    // The image checks are non-fatal, so a mismatch still lets the file be removed and the next
    // page be tried.
    for (const auto& c : pages) {
        SCOPED_TRACE(c.page);
        const std::string file =
            std::filesystem::temp_directory_path() / ("gallery-" + std::string(c.page) + "-" + std::to_string(::getpid()) + ".png");
        Child gallery({CORVANE_GALLERY_PROGRAM, "--page", c.page, "--screenshot", file}, {});
        ASSERT_TRUE(gallery.started());
        EXPECT_EQ(gallery.wait(10), 0) << "the gallery did not end within 10 s";
        cairo_surface_t* image = cairo_image_surface_create_from_png(file.c_str());
        EXPECT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
        EXPECT_EQ(cairo_image_surface_get_width(image), c.width);
        EXPECT_EQ(cairo_image_surface_get_height(image), c.height);
        cairo_surface_destroy(image);
        std::filesystem::remove(file);
    }
}

TEST(GalleryProgram, realClicksAndTheWheelComeOutAsLines)
{
    corvane::test::PrivateXServer server;
    ASSERT_TRUE(server.ok()) << server.error();
    // The gallery is declared after the server and is therefore destroyed first, while its display
    // still exists.
    Child gallery({CORVANE_GALLERY_PROGRAM}, {{"DISPLAY", server.name()}});
    ASSERT_TRUE(gallery.started());
    const auto layout = readLayout(gallery);
    ASSERT_EQ(layout.size(), 10u) << "the gallery printed no layout";
    Display* display = XOpenDisplay(server.name().c_str());
    ASSERT_NE(display, nullptr);
    auto at = [&](const std::string& name) {
        const Box& box = layout.at(name);
        // The box centre is passed as a root window position, so the printed layout must be in
        // screen coordinates.
        XTestFakeMotionEvent(display, DefaultScreen(display), int(box.x + box.w / 2), int(box.y + box.h / 2), CurrentTime);
    };
    auto button = [&](unsigned int number) {
        XTestFakeButtonEvent(display, number, True, CurrentTime);
        XTestFakeButtonEvent(display, number, False, CurrentTime);
        // XSync sends the queued requests, including the motion from at(), and waits until the
        // server has processed them.
        XSync(display, False);
    };
    at("OK");
    button(1);
    EXPECT_EQ(gallery.readLine(), "action OK");
    at("Bypass");
    button(1);
    EXPECT_EQ(gallery.readLine(), "selected Bypass 1");
    EXPECT_EQ(gallery.readLine(), "action Bypass");
    // Silence is checked through the next read: if Cancel printed a line, that line would come
    // back in place of Gain's.
    at("Cancel");
    button(1);  // disabled: nothing
    at("Gain");
    button(5);  // one notch towards the user
    EXPECT_EQ(gallery.readLine(), "value Gain 49.9");
    XCloseDisplay(display);
}

}  // namespace
