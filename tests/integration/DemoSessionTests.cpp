// A user's first circuit end to end: tools/demo-session.txt, driven by corvane-session with real X
// input, builds the circuit in corvane-host's editor on a fresh copy of the install (settings and
// database empty); the saved circuit is then heard in new host processes, in process and with the EQ
// in the bridge, and opened again in a third one, which saves it once more. The EQ's editor, opened
// from its node, is the plug-in's own window in our frame; with the EQ in the bridge, the bridge's
// window in ours holds it.

#include <gtest/gtest.h>

#include "editor/Screen.h"
#include "support/PrivateXServer.h"
#include "support/ProgramRun.h"
#include "tools/host/AudioFiles.h"
#include "tools/session/SessionScript.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using corvane::test::runCommand;
using corvane::test::Picture;
using session::Box;
using session::Target;

const std::string kEq = "/usr/lib/vst/3BandEQ-vst.so";

/// The mean difference of the colour channels of two pictures of one size over `area` (0..255).
double difference(const Picture& one, const Picture& other, const Box& area)
{
    const int x0 = std::max(0, int(area.x));
    const int y0 = std::max(0, int(area.y));
    const int x1 = std::min(one.width(), int(area.x + area.width));
    const int y1 = std::min(one.height(), int(area.y + area.height));
    double sum = 0;
    long count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            for (int shift : {0, 8, 16}) {
                sum += std::abs(int((one.at(x, y) >> shift) & 0xff) - int((other.at(x, y) >> shift) & 0xff));
                ++count;
            }
    return count == 0 ? 0 : sum / double(count);
}

const std::string kIoLink = "KelConcreteConnection<kel::gui::components::connectionTypes::IO>";
const std::string kParameterLink = "KelConcreteConnection<kel::gui::components::connectionTypes::Parameter>";
const std::string kEqEditorButton = "<rect id='' class='.tavik .tavik-button-handle .editor-handle '/>";

Target component(const std::string& type, const std::string& name)
{
    Target target;
    target.kind = Target::Kind::Component;
    target.type = type;
    target.text = name;
    return target;
}

/// A port of a hosted plug-in: the EQ's and the script's share their names.
Target portOf(const std::string& name, const std::string& node)
{
    Target port = component("KelConcreteIO", name);
    port.near = std::make_shared<Target>(component("KelConcreteProcessor", node));
    return port;
}

/// The seven connections the user draws: the audio chain and the two knobs.
struct Link {
    std::string kind;
    Target from;
    Target to;
};
const std::vector<Link>& drawnLinks()
{
    static const std::vector<Link> links = {
        {kIoLink, component("KelConcreteIO", "in 1"), portOf("Plugin_input_1", "3 Band EQ")},
        {kIoLink, portOf("Plugin_output_1", "3 Band EQ"), portOf("Plugin_input_1", "gain")},
        {kIoLink, portOf("Plugin_output_1", "gain"), component("KelConcreteIO", "Volume_input_1")},
        {kIoLink, component("KelConcreteIO", "Volume_output_1"), component("KelConcreteIO", "Pan_input_1")},
        {kIoLink, component("KelConcreteIO", "Pan_output_1"), component("KelConcreteIO", "out 1")},
        {kParameterLink, component("KelConcreteParameter", "host par. 1"), component("KelConcreteParameter", "gain")},
        {kParameterLink, component("KelConcreteParameter", "host par. 2"), component("KelConcreteParameter", "Pan")},
    };
    return links;
}

/// The editor the trace shows has the connections `links` (the seven the user draws unless given),
/// each between its two ends where the trace put them, and no other connection of their kinds.
void expectDrawnLinks(const session::Trace& trace, const std::string& editor, const std::vector<Link>& links = drawnLinks())
{
    for (const std::string& kind : {kIoLink, kParameterLink}) {
        const auto lines = trace.components(kind);
        std::string names;
        for (const auto& line : lines)
            names += " " + line.name;
        const auto wanted = std::count_if(links.begin(), links.end(), [&](const Link& l) { return l.kind == kind; });
        EXPECT_EQ(lines.size(), std::size_t(wanted)) << editor << ": " << kind << ":" << names;
    }
    for (const auto& link : links) {
        const auto from = trace.find(link.from);
        const auto to = trace.find(link.to);
        if (!from || !to) {
            ADD_FAILURE() << editor << ": " << link.from.text << " or " << link.to.text << " was never drawn";
            continue;
        }
        // A connection's box spans its ends' centres, widened by the line's width.
        constexpr double kSlack = 6;
        const auto spans = [&](const Box& box) {
            return std::abs(box.x - std::min(from->centreX(), to->centreX())) <= kSlack &&
                   std::abs(box.x + box.width - std::max(from->centreX(), to->centreX())) <= kSlack &&
                   std::abs(box.y - std::min(from->centreY(), to->centreY())) <= kSlack &&
                   std::abs(box.y + box.height - std::max(from->centreY(), to->centreY())) <= kSlack;
        };
        const std::string forth = "\"" + link.from.text + "\" to \"" + link.to.text + "\"";
        const std::string back = "\"" + link.to.text + "\" to \"" + link.from.text + "\"";
        const auto lines = trace.components(link.kind);
        const auto between = std::count_if(lines.begin(), lines.end(), [&](const session::Trace::Component& line) {
            return (line.name == forth || line.name == back) && spans(line.box);
        });
        EXPECT_EQ(between, 1) << editor << ": no connection " << forth << " between its ends";
    }
}

/// A window of the X server and the windows inside it.
struct WindowTree {
    unsigned long id = 0;
    int width = 0;
    int height = 0;
    std::string windowClass;  // WM_CLASS's class name; empty without
    std::vector<WindowTree> children;

    std::string describe(const std::string& indent = "") const
    {
        std::ostringstream text;
        text << indent << "0x" << std::hex << id << std::dec << " " << width << "x" << height << " \"" << windowClass << "\"\n";
        for (const auto& child : children)
            text << child.describe(indent + "  ");
        return text.str();
    }
    /// Levels of windows, this one included.
    int depth() const
    {
        int below = 0;
        for (const auto& child : children)
            below = std::max(below, child.depth());
        return 1 + below;
    }
};

/// Watches the X server from a connection and a thread of its own while a session runs, for the
/// top-level window titled `title`: keeps the tree below it that had a child, the deepest seen (a
/// plug-in puts its window into ours a moment after ours opened) and of those the one that stayed
/// the same for the most looks in a row. A plug-in's windows pass through other shapes while it opens
/// and closes its editor (an inner window of 1 x 1 for a moment); what the user saw stayed.
class WindowWatch {
public:
    WindowWatch(const std::string& display, std::string title) : m_title(std::move(title))
    {
        m_thread = std::thread([this, display] { watch(display); });
    }
    ~WindowWatch() { finish(); }
    WindowWatch(const WindowWatch&) = delete;
    WindowWatch& operator=(const WindowWatch&) = delete;

    /// Ends the watch: the tree last seen with a child, if any.
    std::optional<WindowTree> finish()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_seen;
    }
    /// The bits of a window id that name the X client that made it.
    unsigned long clientOf(unsigned long window) const { return window & ~m_resourceMask; }

private:
    static int ignore(Display*, XErrorEvent*) { return 0; }  // windows come and go while we look

    void watch(const std::string& name)
    {
        Display* display = XOpenDisplay(name.c_str());
        if (display == nullptr)
            return;
        const auto previous = XSetErrorHandler(&ignore);
        // Every client's ids share the server's resource mask; the bits above it name the client.
        m_resourceMask = reinterpret_cast<_XPrivDisplay>(display)->private4;
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(10);
        std::string lastShape;
        int looks = 0, seenLooks = 0;
        while (!m_stop && std::chrono::steady_clock::now() < end) {
            for (const auto window : childrenOf(display, DefaultRootWindow(display))) {
                char* title = nullptr;
                const bool named = XFetchName(display, window, &title) != 0 && title != nullptr && m_title == title;
                if (title != nullptr)
                    XFree(title);
                if (!named)
                    continue;
                // Never a shallower tree over a deeper one: on closing, a bridged editor's window
                // goes a moment before the bridge's window that held it.
                auto tree = treeOf(display, window, 3);
                if (tree.children.empty())
                    continue;
                const auto shape = tree.describe();
                looks = shape == lastShape ? looks + 1 : 1;
                lastShape = shape;
                if (!m_seen || tree.depth() > m_seen->depth() || (tree.depth() == m_seen->depth() && looks >= seenLooks)) {
                    m_seen = std::move(tree);
                    seenLooks = looks;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        XSetErrorHandler(previous);
        XCloseDisplay(display);
    }

    static WindowTree treeOf(Display* display, ::Window window, int levels)
    {
        WindowTree tree;
        tree.id = window;
        const auto size = corvane::test::sizeOf(display, window);
        tree.width = size.width;
        tree.height = size.height;
        XClassHint hint{};
        if (XGetClassHint(display, window, &hint) != 0) {
            if (hint.res_class != nullptr)
                tree.windowClass = hint.res_class;
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
        if (levels > 1)
            for (const auto child : childrenOf(display, window))
                tree.children.push_back(treeOf(display, child, levels - 1));
        return tree;
    }

    static std::vector<::Window> childrenOf(Display* display, ::Window window)
    {
        return corvane::test::childrenOf(display, window);
    }

    std::string m_title;
    std::atomic<bool> m_stop{false};
    std::atomic<unsigned long> m_resourceMask{0};
    std::optional<WindowTree> m_seen;  // written by the watch's thread until it is joined
    std::thread m_thread;
};

/// The EQ's editor as the watch saw it and as the session photographed it: our frame holds the
/// plug-in's window (the window class names the plug-in), made by another client, directly or,
/// bridged, inside the bridge's window; the picture is the frame's, and the plug-in drew in it.
void expectEqEditorInOurFrame(const std::optional<WindowTree>& seen, const WindowWatch& watch, bool bridged,
                              const std::string& picture)
{
    ASSERT_TRUE(seen) << "the EQ's editor window never held a window";
    const WindowTree& frame = *seen;
    ASSERT_EQ(frame.children.size(), 1u) << frame.describe();
    const WindowTree& child = frame.children[0];
    EXPECT_NE(watch.clientOf(child.id), watch.clientOf(frame.id)) << "the frame's child is our own window\n" << frame.describe();
    EXPECT_EQ(child.width, frame.width) << frame.describe();
    EXPECT_EQ(child.height, frame.height) << frame.describe();
    const WindowTree* plugin = &child;
    if (bridged) {
        // The bridge's toolkit window, in which the plug-in opened its editor.
        EXPECT_EQ(child.windowClass.find("3 Band EQ"), std::string::npos) << "the EQ's window is in ours without the bridge's\n"
                                                                           << frame.describe();
        ASSERT_EQ(child.children.size(), 1u) << "the bridge's window holds no editor\n" << frame.describe();
        plugin = &child.children[0];
        EXPECT_NE(watch.clientOf(plugin->id), watch.clientOf(child.id)) << frame.describe();
        EXPECT_NE(watch.clientOf(plugin->id), watch.clientOf(frame.id)) << frame.describe();
    } else {
        EXPECT_TRUE(child.children.empty()) << "a window between ours and the EQ's\n" << frame.describe();
    }
    EXPECT_NE(plugin->windowClass.find("3 Band EQ"), std::string::npos) << "not the EQ's window\n" << frame.describe();

    const Picture shot(picture);
    ASSERT_TRUE(shot.ok()) << picture;
    EXPECT_EQ(shot.width(), frame.width) << picture;
    EXPECT_EQ(shot.height(), frame.height) << picture;
    EXPECT_GE(shot.colours(0, 0, shot.width(), shot.height()), 16) << picture << " is (nearly) uniform";
}

/// The right channel's and the left's peak over the second second of a render.
std::pair<double, double> lateLevels(const corvane::host::AudioBuffer& audio)
{
    double left = 0;
    double right = 0;
    for (std::size_t i = audio.frames() / 2; i < audio.frames(); ++i) {
        left = std::max(left, double(std::abs(audio.channels.at(0)[i])));
        right = std::max(right, double(std::abs(audio.channels.at(1)[i])));
    }
    return {right, left};
}

class DemoSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(kEq))
            GTEST_SKIP() << kEq << " is missing: dpf-plugins-vst is not installed";
        ASSERT_TRUE(m_server.ok()) << m_server.error();
        m_folder = fs::temp_directory_path() / ("corvane-demo-session-" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(home());
        // Files, not links: corvane.so finds its settings and database next to the file it was loaded
        // from. Those of the install itself stay behind: the session starts from none, and other
        // tests may be writing them meanwhile.
        for (const auto& entry : fs::directory_iterator(CORVANE_DIST_DIR)) {
            const std::string name = entry.path().filename().string();
            if (name == "corvane.conf" || name == "corvane.log" || name.rfind("corvane_plugin_db_dump", 0) == 0)
                continue;
            fs::copy(entry.path(), fs::path(home()) / name, fs::copy_options::recursive);
        }
    }
    void TearDown() override
    {
        if (m_folder.empty())
            return;
        // The pictures stay for whoever looks at the run.
        for (const char* picture :
             {"demo-editor.png", "demo-eq-editor.png", "demo-script.png", "demo-reloaded.png", "demo-bridged-eq-editor.png"})
            if (fs::exists(m_folder / picture))
                fs::copy_file(m_folder / picture, corvane::test::screenshotPath(picture), fs::copy_options::overwrite_existing);
        fs::remove_all(m_folder);
    }

    std::string home() const { return (m_folder / "home").string(); }
    std::string file(const std::string& name) const { return (m_folder / name).string(); }

    /// The editor before anything is added, photographed into empty.png: the background every
    /// element's place is compared with.
    void shootTheEmptyEditor()
    {
        std::ofstream(file("empty.txt")) << "wait window \"corvane-host 0\"\nwait component KelConcreteIO \"in 1\"\n"
                                            "shot \"corvane-host 0\" "
                                         << file("empty.png") << "\nclose \"corvane-host 0\"\n";
        const auto empty = session(file("empty.txt"), file("empty.trace"), "", 60);
        ASSERT_EQ(empty.status, 0) << empty.output;
    }

    /// Runs a steps file against corvane-host's editor of the copied install, at most `seconds`;
    /// `environment` (NAME=VALUE ...) is the host's too.
    corvane::test::ProgramRun session(const std::string& steps, const std::string& trace, const std::string& hostOptions,
                                      int seconds, const std::string& environment = {})
    {
        // The session answers the folder chooser with the keyboard: dialogs on, whatever the suite sets.
        // Under AddressSanitizer the host's leak check is off: the EQ's editor loads a GL driver that
        // is unloaded again before the exit, so what it keeps cannot be named or suppressed.
        return runCommand("env -u CORVANE_NO_DIALOGS ASAN_OPTIONS=detect_leaks=0 " + environment + " DISPLAY=" + m_server.name() +
                              " CORVANE_DEMO_HOME=" + home() +
                              " CORVANE_DEMO_PICTURES=" + m_folder.string() + " " + CORVANE_SESSION_PROGRAM + " --trace " +
                              trace + " " + steps + " -- " + CORVANE_HOST_PROGRAM + " editor " + home() +
                              "/corvane.so --signal sine:440 " + hostOptions,
                          seconds);
    }

    /// Renders 2 s of the 440 Hz sine through a saved circuit in a new host process, the knobs at
    /// 0.5 and 0.75 unless `knobs` says otherwise.
    corvane::host::AudioBuffer render(const std::string& out, const std::string& chunk = "circuit.bin",
                                      const std::string& environment = {},
                                      const std::string& knobs = "--param 0=0.5 --param 1=0.75")
    {
        const auto run = runCommand(environment + " " + std::string(CORVANE_HOST_PROGRAM) + " process " + home() +
                                        "/corvane.so --load " + file(chunk) + " " + knobs +
                                        " --signal sine:440 --seconds 2 --out " + file(out),
                                    120);
        EXPECT_EQ(run.status, 0) << run.output;
        return corvane::host::readAudioFile(file(out));
    }

    corvane::test::PrivateXServer m_server{"1280x1024x24"};
    fs::path m_folder;
};

TEST_F(DemoSession, aUserBuildsTheFirstCircuitHearsItAndOpensItAgain)
{
    ASSERT_NO_FATAL_FAILURE(shootTheEmptyEditor());

    WindowWatch eqEditor(m_server.name(), "3 Band EQ editor");
    const auto built = session(std::string(CORVANE_SOURCE_DIR) + "/tools/demo-session.txt", file("session.trace"),
                               "--save " + file("circuit.bin"), 400);
    const auto eqTree = eqEditor.finish();
    ASSERT_EQ(built.status, 0) << built.output;
    EXPECT_EQ(built.output.find(" not found"), std::string::npos) << built.output;
    ASSERT_GT(fs::file_size(file("circuit.bin")), 0u) << "the host saved no circuit at the close";

    // What the trace says was drawn: the six nodes, the two host knobs, the script's log.
    session::Trace trace(file("session.trace"));
    trace.readMore();
    EXPECT_TRUE(trace.sawText("*gain.lua loaded:*")) << "the script's log did not show its loading";
    const std::vector<Target> placed = {
        component("KelConcreteIO", "in 1"),
        component("KelConcreteProcessor", "3 Band EQ"),
        component("KelConcreteProcessor", "gain"),
        component("KelConcreteProcessor", "Volume"),
        component("KelConcreteProcessor", "Pan"),
        component("KelConcreteIO", "out 1"),
        component("KelConcreteParameter", "host par. 1"),
        component("KelConcreteParameter", "host par. 2"),
    };
    std::vector<Box> boxes;
    for (const auto& target : placed) {
        const auto box = trace.find(target);
        ASSERT_TRUE(box) << target.text << " was never drawn";
        boxes.push_back(*box);
        // Nothing was dragged: each added element stayed where the browser put it, whole in the
        // 800 x 600 window at (0, 0), on none of the others (the entry and exit are the editor's).
        if (target.type != "KelConcreteIO")
            EXPECT_TRUE(box->x >= 0 && box->y >= 0 && box->x + box->width <= 800 && box->y + box->height <= 600)
                << target.text << " lies outside the window: " << box->x << ", " << box->y << " " << box->width
                << " x " << box->height;
    }
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            const Box& a = boxes[i];
            const Box& b = boxes[j];
            const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
            EXPECT_TRUE(apart) << placed[i].text << " lies on " << placed[j].text;
        }

    expectDrawnLinks(trace, "the saved editor");
    expectEqEditorInOurFrame(eqTree, eqEditor, false, file("demo-eq-editor.png"));

    // Saved and reopened in another host process: the same circuit where it was. Closed, that host
    // saves it again, as a second run of the demo would after its session.
    const auto reopened = session(std::string(CORVANE_SOURCE_DIR) + "/tools/demo-reload.txt", file("reload.trace"),
                                  "--load " + file("circuit.bin") + " --save " + file("resaved.bin"), 120);
    ASSERT_EQ(reopened.status, 0) << reopened.output;
    session::Trace reloadTrace(file("reload.trace"));
    reloadTrace.readMore();
    expectDrawnLinks(reloadTrace, "the reloaded editor");

    const Picture background(file("empty.png"));
    const Picture editor(file("demo-editor.png"));
    const Picture reloaded(file("demo-reloaded.png"));
    ASSERT_TRUE(background.ok() && editor.ok() && reloaded.ok());
    for (const Picture* picture : {&editor, &reloaded}) {
        EXPECT_EQ(picture->width(), 800);
        EXPECT_EQ(picture->height(), 600);
    }
    ASSERT_EQ(background.width(), editor.width());
    ASSERT_EQ(background.height(), editor.height());
    // The host's window sits at (0, 0): root coordinates are the picture's. The entry and exit are
    // there from the start; every added element's place differs from the empty circuit.
    for (std::size_t i = 0; i < placed.size(); ++i) {
        if (placed[i].type != "KelConcreteIO") {
            EXPECT_GT(difference(editor, background, boxes[i]), 10.0) << placed[i].text << " is not drawn where the trace put it";
        }
        EXPECT_LT(difference(editor, reloaded, boxes[i]), 6.0) << placed[i].text << " looks otherwise after reopening";
    }
    {
        const Picture script(file("demo-script.png"));
        EXPECT_TRUE(script.ok());
        EXPECT_GT(script.width() * script.height(), 0);
    }

    // Heard: 0.5 x 1 (EQ at its defaults) x 0.5 (gain) x 1 (Volume) x 0.75 (Pan, right) = 0.1875, left 0.0625.
    const auto local = render("out.wav");
    ASSERT_EQ(local.channels.size(), 2u);
    const auto [right, left] = lateLevels(local);
    EXPECT_NEAR(right, 0.1875, 0.1875 * 0.01);
    ASSERT_GT(left, 0.0);
    EXPECT_NEAR(right / left, 3.0, 0.03);
    // The gain knob at 0.25: both channels at half their level.
    const auto quieter = render("quarter.wav", "circuit.bin", {}, "--param 0=0.25 --param 1=0.75");
    ASSERT_EQ(quieter.channels.size(), 2u);
    const auto [quieterRight, quieterLeft] = lateLevels(quieter);
    EXPECT_NEAR(quieterRight / right, 0.5, 0.005) << quieterRight;
    EXPECT_NEAR(quieterLeft / left, 0.5, 0.005) << quieterLeft;
    // Saved again by the host that reopened it and rendered by yet another: the same samples.
    ASSERT_GT(fs::file_size(file("resaved.bin")), 0u) << "the reopening host saved no circuit";
    const auto again = render("again.wav", "resaved.bin");
    EXPECT_EQ(again.channels, local.channels);
    // The EQ in the bridge program: the same sound.
    const auto bridged = render("bridged.wav", "circuit.bin", "env CORVANE_BRIDGE_MODULES=" + kEq);
    ASSERT_EQ(bridged.channels.size(), local.channels.size());
    ASSERT_EQ(bridged.frames(), local.frames());
    double worst = 0;
    for (std::size_t c = 0; c < local.channels.size(); ++c)
        for (std::size_t i = 0; i < local.frames(); ++i)
            worst = std::max(worst, double(std::abs(bridged.channels[c][i] - local.channels[c][i])));
    EXPECT_LE(worst, 1e-6) << "the bridged render departs from the local one";

    // The EQ's editor opened from its node with the EQ in the bridge: the bridge's window in ours.
    std::ofstream(file("bridged.txt")) << "wait window \"corvane-host 0\"\n"
                                          "wait component KelConcreteProcessor \"3 Band EQ\"\n"
                                          "click component Dummy \""
                                       << kEqEditorButton
                                       << "\" near component KelConcreteProcessor \"3 Band EQ\"\n"
                                          "wait window \"3 Band EQ editor\"\n"
                                          "sleep 1000\n"
                                          "shot \"3 Band EQ editor\" "
                                       << file("demo-bridged-eq-editor.png")
                                       << "\nclose \"3 Band EQ editor\"\ngone \"3 Band EQ editor\"\n"
                                          "close \"corvane-host 0\"\ngone \"corvane-host 0\"\n";
    WindowWatch bridgedEditor(m_server.name(), "3 Band EQ editor");
    const auto opened = session(file("bridged.txt"), file("bridged.trace"), "--load " + file("circuit.bin"), 120,
                                "CORVANE_BRIDGE_MODULES=" + kEq);
    const auto bridgedTree = bridgedEditor.finish();
    ASSERT_EQ(opened.status, 0) << opened.output;
    expectEqEditorInOurFrame(bridgedTree, bridgedEditor, true, file("demo-bridged-eq-editor.png"));
}

/// The largest sample of a render, over every channel.
double peakOf(const corvane::host::AudioBuffer& audio)
{
    double peak = 0;
    for (const auto& channel : audio.channels)
        for (const float sample : channel)
            peak = std::max(peak, double(std::abs(sample)));
    return peak;
}

// The first minutes of a new user, on a fresh copy of the install: a Volume added through the scene
// browser (whose root shows when it opens) lands inside the view, is wired between the entry and the
// exit with drags, and is removed again through its own menu (a right click on its core, "remove").
// The editor looks as it did before the Volume came; the saved circuit holds no Volume and no longer
// passes the input.
TEST_F(DemoSession, aVolumeAddedWiredAndRemovedThroughItsOwnMenuLeavesACircuitThatNoLongerPassesTheInput)
{
    ASSERT_NO_FATAL_FAILURE(shootTheEmptyEditor());

    // Every target must lie in the visible part of its window, or its step fails: "Main Scene" is
    // clicked as the browser opened, without scrolling.
    std::ofstream(file("remove.txt"))
        << "wait window \"corvane-host 0\"\n"
           "wait component KelConcreteIO \"in 1\"\n"
           "right-click empty KelCircuidView \"KelCircuidView\"\n"
           "click \"Modify Scene...\"\n"
           "wait window \"Scene Browser:\"\n"
           "wait \"Main Scene\"\n"
           "shot \"Scene Browser:\" " << file("remove-browser.png") << "\n"
           "click \"Main Scene\"\n"
           "click \"Plugins\"\n"
           "click \"Internal\"\n"
           "click \"Volume\"\n"
           "click \"add to scene\"\n"
           "wait component KelConcreteProcessor \"Volume\"\n"
           "click \"close\"\n"
           "gone \"Scene Browser:\"\n"
           "sleep 200\n"
           "shot \"corvane-host 0\" " << file("remove-added.png") << "\n"
           // A press on the empty canvas ends the selection the new Volume came in.
           "click empty KelCircuidView \"KelCircuidView\"\n"
           "drag component KelConcreteIO \"in 1\" to component KelConcreteIO \"Volume_input_1\"\n"
           "drag component KelConcreteIO \"Volume_output_1\" to component KelConcreteIO \"out 1\"\n"
           "click empty KelCircuidView \"KelCircuidView\"\n"
           "sleep 200\n"
           "shot \"corvane-host 0\" " << file("remove-wired.png") << "\n"
           "right-click component KelConcreteProcessor \"Volume\"\n"
           "wait \"remove\"\n"
           "sleep 200\n"
           "shot \"corvane-host 0\" " << file("remove-menu.png") << "\n"
           "click \"remove\"\n"
           "sleep 300\n"
           "shot \"corvane-host 0\" " << file("remove-removed.png") << "\n"
           "close \"corvane-host 0\"\n"
           "gone \"corvane-host 0\"\n";
    const auto removed = session(file("remove.txt"), file("remove.trace"), "--save " + file("removed.bin"), 180);
    for (const char* picture : {"remove-browser.png", "remove-added.png", "remove-wired.png", "remove-menu.png", "remove-removed.png"})
        if (fs::exists(file(picture)))
            fs::copy_file(file(picture), corvane::test::screenshotPath(picture), fs::copy_options::overwrite_existing);
    ASSERT_EQ(removed.status, 0) << removed.output;
    ASSERT_GT(fs::file_size(file("removed.bin")), 0u) << "the host saved no circuit at the close";

    session::Trace trace(file("remove.trace"));
    trace.readMore();
    const auto volume = trace.find(component("KelConcreteProcessor", "Volume"));
    const auto knob = trace.find(component("KelConcreteParameter", "Volume"));
    ASSERT_TRUE(volume && knob) << "the Volume or its knob was never drawn";
    // Where the browser put them, whole in the 800 x 600 window at (0, 0), clear of the entry and exit.
    for (const auto& [what, box] : {std::pair{"the Volume", *volume}, std::pair{"its knob", *knob}}) {
        EXPECT_TRUE(box.x >= 0 && box.y >= 0 && box.x + box.width <= 800 && box.y + box.height <= 600)
            << what << " lies outside the window: " << box.x << ", " << box.y << " " << box.width << " x " << box.height;
        for (const char* io : {"in 1", "out 1"}) {
            const auto port = trace.find(component("KelConcreteIO", io));
            ASSERT_TRUE(port);
            const Box common = session::intersection(box, *port);
            EXPECT_TRUE(common.width <= 0 || common.height <= 0) << what << " lies on " << io;
        }
    }
    // Both drags made their connection between their ends.
    const std::vector<Link> links = {
        {kIoLink, component("KelConcreteIO", "in 1"), component("KelConcreteIO", "Volume_input_1")},
        {kIoLink, component("KelConcreteIO", "Volume_output_1"), component("KelConcreteIO", "out 1")},
    };
    expectDrawnLinks(trace, "the wired editor", links);

    // The pictures: the Volume and its links drawn once wired, and after the removal the places of the
    // Volume, its knob and its links look as they did before anything was added.
    const Picture background(file("empty.png"));
    const Picture wired(file("remove-wired.png"));
    const Picture after(file("remove-removed.png"));
    ASSERT_TRUE(background.ok() && wired.ok() && after.ok());
    ASSERT_TRUE(background.width() == after.width() && background.height() == after.height() &&
                wired.width() == after.width() && wired.height() == after.height());
    // A straight line covers little of its box but passes through the box's middle.
    struct Place {
        std::string what;
        Box box;
        Box drawn;
    };
    std::vector<Place> places = {{"the Volume", *volume, *volume}, {"its knob", *knob, *knob}};
    for (const auto& line : trace.components(kIoLink))
        places.push_back({"the connection " + line.name, line.box,
                          Box{line.box.x + line.box.width / 2 - 4, line.box.y + line.box.height / 2 - 4, 9, 9}});
    for (const auto& [what, box, drawn] : places) {
        EXPECT_GT(difference(wired, background, drawn), 10.0) << what << " is not drawn where the trace put it";
        EXPECT_LT(difference(after, background, box), 2.0) << what << " still shows after the removal";
    }

    // The open menu is in its picture as the screen showed it: the dark text of "remove" on the
    // menu's light ground, where the trace says the entry was drawn.
    const auto entry = trace.find(Target{Target::Kind::Text, "", "remove"});
    ASSERT_TRUE(entry) << "the menu's \"remove\" was never drawn";
    const Picture menu(file("remove-menu.png"));
    ASSERT_TRUE(menu.ok());
    const auto [darkest, lightest] = menu.brightnessRange(int(entry->x), int(entry->y), int(entry->width), int(entry->height));
    EXPECT_LT(darkest, 100) << "no dark text in the menu's \"remove\" at " << entry->x << ", " << entry->y;
    EXPECT_GT(lightest, 200) << "no light ground under the menu's \"remove\" at " << entry->x << ", " << entry->y;

    // Opened again in another host process, the saved circuit shows no Volume, no knob, no connection.
    std::ofstream(file("reopen.txt")) << "wait window \"corvane-host 0\"\nwait component KelConcreteIO \"out 1\"\n"
                                         "sleep 300\nclose \"corvane-host 0\"\ngone \"corvane-host 0\"\n";
    const auto reopened = session(file("reopen.txt"), file("reopen.trace"), "--load " + file("removed.bin"), 60);
    ASSERT_EQ(reopened.status, 0) << reopened.output;
    session::Trace reopenedTrace(file("reopen.trace"));
    reopenedTrace.readMore();
    for (const std::string& kind : {std::string("KelConcreteProcessor"), std::string("KelConcreteParameter"), kIoLink})
        EXPECT_TRUE(reopenedTrace.components(kind).empty()) << "the reopened circuit still shows a " << kind;

    // Heard: the sine goes in, nothing comes out.
    const auto heard = render("removed.wav", "removed.bin");
    ASSERT_EQ(heard.channels.size(), 2u);
    EXPECT_EQ(peakOf(heard), 0.0) << "the circuit still passes the input";
}

}  // namespace

// A circuit made by corvane-demo-circuit has no view part: opened in the editor, its nodes, knobs and
// connections are all drawn, inside the window, wired as the graph is.
TEST_F(DemoSession, aCircuitMadeWithoutAViewOpensWithEveryNodeAndConnectionDrawn)
{
    const auto made = runCommand(std::string(CORVANE_DEMO_PROGRAM) + " " + file("demo.chunk"), 60);
    ASSERT_EQ(made.status, 0) << made.output;
    std::ofstream(file("open.txt")) << "wait window \"corvane-host 0\"\n"
                                       "wait component KelConcreteProcessor \"Volume\"\n"
                                       "wait component KelConcreteProcessor \"Pan\"\n"
                                       "shot \"corvane-host 0\" "
                                    << file("demo-circuit-opened.png") << "\nclose \"corvane-host 0\"\n";
    const auto opened = session(file("open.txt"), file("open.trace"), "--load " + file("demo.chunk"), 60);
    ASSERT_EQ(opened.status, 0) << opened.output;
    session::Trace trace(file("open.trace"));
    trace.readMore();
    const std::vector<Link> links = {
        {kIoLink, component("KelConcreteIO", "in 1"), component("KelConcreteIO", "Volume_input_1")},
        {kIoLink, component("KelConcreteIO", "Volume_output_1"), component("KelConcreteIO", "Pan_input_1")},
        {kIoLink, component("KelConcreteIO", "Pan_output_1"), component("KelConcreteIO", "out 1")},
    };
    expectDrawnLinks(trace, "the demo circuit", links);
    for (const auto& target : {component("KelConcreteProcessor", "Volume"), component("KelConcreteProcessor", "Pan"),
                               component("KelConcreteParameter", "Volume"), component("KelConcreteParameter", "Pan")}) {
        const auto box = trace.find(target);
        ASSERT_TRUE(box) << target.type << " " << target.text << " was never drawn";
        EXPECT_TRUE(box->x >= 0 && box->y >= 0 && box->x + box->width <= 800 && box->y + box->height <= 600)
            << target.text << " lies outside the window";
    }
    fs::copy_file(file("demo-circuit-opened.png"), corvane::test::screenshotPath("demo-circuit-opened.png"),
                  fs::copy_options::overwrite_existing);
}
