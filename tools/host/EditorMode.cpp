/*
 * Hosts plugin editors in plain X windows while an audio thread feeds every instance a looping
 * test signal at real-time pace. run() loads the instances, starts the audio, opens the editors
 * and then follows commands, a timer or the windows' close button, and finally takes everything
 * down in reverse. frame() is the heartbeat: whatever waits on the main thread does so by calling
 * it repeatedly, so editors keep being idled. The audio thread shares only atomics with the
 * command side: the peak ring, the automation ramp and the running flag. With --chunk-thread, a
 * second thread reads the commands and runs save and load itself.
 */
#include "tools/host/EditorMode.h"

#include <cairo.h>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <deque>
#include <mutex>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tools/host/AudioFiles.h"
#include "tools/host/HostedPlugin.h"

namespace corvane::host {

namespace {

namespace vst2 = platform::vst2;
using Clock = std::chrono::steady_clock;

constexpr const char* kUsage =
    "usage: corvane-host editor MODULE[,MODULE...] [--instances N] [--load F] [--save F] [--signal KIND]\n"
    "                           [--size-window yes|no] [--screenshot PNG --after MS] [--commands]\n"
    "                           [--chunk-thread]\n"
    "commands (with --commands, one a line): open I, close I, idle MS, shot FILE, peak I, save I F,\n"
    "  load I F, destroy-parent I, automate I P FROM TO MS, quit\n"
    "automate: the audio thread moves parameter P of instance I from FROM to TO over MS, one value\n"
    "  before each block, as a host plays back automation; done once the last value was set\n"
    "--screenshot PNG --after MS: after MS of editor idle, the part of the screen the editors' windows\n"
    "  cover goes to PNG and the host ends; without --after or --commands it runs until a window is closed\n"
    "--chunk-thread: commands are read on a second thread, which runs save and load itself while the\n"
    "  main thread idles the editors (also while a box is up); the other commands go to the main thread\n";

constexpr float kRate = 44100.0f;
// At 44100 frames a second a block lasts 512 / 44100 s, about 11.6 ms, so 87 blocks span about
// 1.01 s.
constexpr int kBlock = 512;
constexpr int kIdleHz = 60;
/// About one second of blocks: `peak` reports the largest sample of the last second.
constexpr std::size_t kPeakBlocks = 87;

struct Options {
    std::vector<std::string> modules;
    int instances = 1;
    std::string load;
    std::string save;
    std::string signal = "sine:440";
    bool sizeWindow = true;
    std::string screenshot;
    // Negative means not given; run() then does not take the timed path.
    int afterMs = -1;
    bool commands = false;
    bool chunkThread = false;
};

// Leaves through std::exit, so no destructor of a local object runs, and the status is 2, where
// runEditorMode returns 1 for an exception.
[[noreturn]] void fail(const std::string& message)
{
    std::cerr << "corvane-host: " << message << "\n";
    std::exit(2);
}

// Expects the module list in argv[2] and options from argv[3] on. Any bad input ends the process
// through fail(), so a returned Options has at least one module, 1 to 64 instances, and a delay
// whenever it has a screenshot file.
Options parse(int argc, char** argv)
{
    if (argc < 3)
        fail(std::string("editor needs a module\n") + kUsage);
    Options options;
    {
        // Empty names between commas are dropped: "a,,b" gives a and b.
        std::stringstream list(argv[2]);
        std::string module;
        while (std::getline(list, module, ','))
            if (!module.empty())
                options.modules.push_back(module);
    }
    if (options.modules.empty())
        fail(std::string("editor needs a module\n") + kUsage);
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        // Moves i on to the value it returns, so the loop does not take that value for an option.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                fail(arg + " needs a value");
            return argv[++i];
        };
        // std::stoi throws invalid_argument or out_of_range, and both are logic_error, so one
        // handler covers text such as "abc" and numbers too large for an int.
        try {
            if (arg == "--instances") options.instances = std::stoi(value());
            else if (arg == "--load") options.load = value();
            else if (arg == "--save") options.save = value();
            else if (arg == "--signal") options.signal = value();
            else if (arg == "--size-window") {
                const auto answer = value();
                if (answer != "yes" && answer != "no")
                    fail("--size-window takes yes or no");
                options.sizeWindow = answer == "yes";
            } else if (arg == "--screenshot") options.screenshot = value();
            else if (arg == "--after") options.afterMs = std::stoi(value());
            else if (arg == "--commands") options.commands = true;
            else if (arg == "--chunk-thread") options.chunkThread = true;
            else fail("unknown option " + arg + "\n" + kUsage);
        } catch (const std::logic_error&) {
            fail("bad value for " + arg);
        }
    }
    if (options.instances < 1 || options.instances > 64)
        fail("--instances takes 1 to 64");
    if (!options.screenshot.empty() && options.afterMs < 0)
        fail("--screenshot needs --after MS");
    return options;
}

// An empty file gives an empty vector; only a file that cannot be opened throws.
std::vector<std::uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

// Installed by run() because Xlib's default handler ends the process on an error. Xlib ignores the
// value returned here.
int ignoreXErrors(Display*, XErrorEvent* event)
{
    // A window destroyed under an editor (destroy-parent) makes its later requests fail: ours are
    // told on stderr, the run goes on as a DAW's does.
    char text[128] = {};
    XGetErrorText(event->display, event->error_code, text, sizeof text);
    std::fprintf(stderr, "corvane-host: X error: %s (request %d)\n", text, event->request_code);
    return 0;
}

/// One effect with its editor window and its audio.
struct Instance {
    std::size_t index = 0;
    std::unique_ptr<HostedPlugin> plugin;
    ::Window window = 0;
    // Set from the plugin's answer in openEditor; frame() idles only instances where it is true.
    bool editorOpen = false;
    // The place asked for when the window was created, which shotOfWindows uses. The size beside
    // it is refreshed by frame() and by the plugin's own resize requests.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // A ring with the largest sample of each of the latest blocks. The audio thread writes it and
    // `peak` reads it without a lock; relaxed atomics are enough because each slot stands on its
    // own.
    std::array<std::atomic<float>, kPeakBlocks> peaks{};
    // Counts every block since the start; the slot is this count modulo kPeakBlocks.
    std::atomic<std::size_t> peakIndex{0};
    /// An automation ramp (automate): written by the command while no ramp runs, then armed by
    /// storing the blocks left; the audio thread counts them down.
    struct Ramp {
        std::atomic<int> parameter{0};
        std::atomic<float> from{0.0f};
        std::atomic<float> to{0.0f};
        // The ramp's full length, which stays fixed while `left` counts down; the audio thread
        // needs both to work out how far along it is.
        std::atomic<int> blocks{0};
        std::atomic<int> left{0};
    } ramp;

    // The order of the slots does not matter for a maximum. Slots not written yet hold 0, so early
    // in the run the result covers just the blocks played so far.
    float lastSecondPeak() const
    {
        float peak = 0.0f;
        for (const auto& value : peaks)
            peak = std::max(peak, value.load(std::memory_order_relaxed));
        return peak;
    }
};

// Owns the display connection, the instances and the audio thread. m_instances is filled before
// that thread starts and keeps its size while the thread runs, which is why the thread walks it
// without a lock; adding or removing instances later would need one.
class EditorHost {
public:
    explicit EditorHost(Options options) : m_options(std::move(options)) {}
    // Matters when an exception leaves run(): destroying a std::thread that is still joinable
    // terminates the program, and the loop must end before the instances it uses are destroyed.
    ~EditorHost() { stopAudio(); }

    int run();

private:
    void loadInstances();
    void startAudio();
    void stopAudio();
    void audioLoop();
    void ensureWindow(std::size_t index);
    void openEditor(std::size_t index);
    void closeEditor(std::size_t index);
    void destroyParent(std::size_t index);
    /// Hands a ramp of one parameter to the audio thread and idles the editors until it was played.
    void automate(std::size_t index, int parameter, float from, float to, int milliseconds);
    void idleFor(int milliseconds);
    /// One 60 Hz frame: X events of our windows, then effEditIdle for every open editor.
    void frame();
    /// The screen's area (x, y, width, height) as a PNG: the whole screen when `width` is 0.
    void shot(const std::string& path, int x = 0, int y = 0, int width = 0, int height = 0);
    /// The part of the screen our editors' windows cover, as a PNG.
    void shotOfWindows(const std::string& path);
    bool command(const std::string& line);
    /// --chunk-thread: reads the commands on a second thread; save and load run there, the rest is
    /// handed to the main thread's loop.
    void runChunkThreadCommands();
    /// Whether `line` is a state command (save, load) that the chunk thread runs itself.
    static bool isChunkCommand(const std::string& line);
    std::size_t instanceIndex(const std::string& text) const;
    // With --chunk-thread two threads print, and the lock keeps their lines whole. std::endl
    // flushes, so a script reading through a pipe sees each answer at once.
    void say(const std::string& line)
    {
        const std::lock_guard lock(m_sayMutex);
        std::cout << line << std::endl;
    }

    Options m_options;
    Display* m_display = nullptr;
    Atom m_deleteWindow = 0;
    std::vector<std::unique_ptr<Instance>> m_instances;
    std::thread m_audio;
    std::atomic<bool> m_audioRunning{false};
    // Set by frame() when a window's close button is pressed; the loop in run() that has neither
    // commands nor a delay ends on it.
    bool m_closeRequested = false;
    std::mutex m_sayMutex;
};

// Creates the given number of instances of each module in turn: for "A,B" with two instances, 0
// and 1 are A, 2 and 3 are B. The host's abilities and the resize handler are set before open(),
// and a state file is applied to every instance before it is made active.
void EditorHost::loadInstances()
{
    for (const auto& module : m_options.modules) {
        for (int n = 0; n < m_options.instances; ++n) {
            auto instance = std::make_unique<Instance>();
            instance->plugin = HostedPlugin::load(module);
            auto& plugin = *instance->plugin;
            if (m_options.sizeWindow)
                plugin.setHostCanDo({"sizeWindow"});
            // Stays valid after the move into m_instances, because only the unique_ptr moves and
            // not the Instance it points to.
            Instance* self = instance.get();
            self->index = m_instances.size();
            // Answers a plugin's request to resize its window. It declines when the option is off,
            // the size is not positive, or no window exists, as before the first open or after
            // destroy-parent.
            plugin.setSizeWindowHandler([this, self](int width, int height) {
                if (!m_options.sizeWindow || width <= 0 || height <= 0 || self->window == 0)
                    return false;
                XResizeWindow(m_display, self->window, static_cast<unsigned>(width), static_cast<unsigned>(height));
                // Sends the request now instead of leaving it in Xlib's buffer until the next call
                // that flushes.
                XFlush(m_display);
                self->width = width;
                self->height = height;
                say("size-window " + std::to_string(self->index) + " " + std::to_string(width) + " " + std::to_string(height));
                return true;
            });
            plugin.open();
            plugin.setSampleRate(kRate);
            plugin.setBlockSize(kBlock);
            if (!m_options.load.empty())
                plugin.setChunk(readFile(m_options.load));
            plugin.setActive(true);
            m_instances.push_back(std::move(instance));
        }
    }
}

void EditorHost::startAudio()
{
    // Set before the thread exists; otherwise the loop could read false on its first check and end
    // at once.
    m_audioRunning = true;
    m_audio = std::thread([this] { audioLoop(); });
}

// Can be called more than once, or without a start: run() calls it and the destructor calls it
// again, when there is no longer a thread to join.
void EditorHost::stopAudio()
{
    m_audioRunning = false;
    if (m_audio.joinable())
        m_audio.join();
}

// Plays one block through each instance in turn, then sleeps until the next block is due. All
// instances share one set of buffers, sized for the one with the most channels and never for fewer
// than two. Negative channel counts are taken as 0 before the cast, which would turn them into
// huge sizes.
void EditorHost::audioLoop()
{
    // Buffers made before the first block: the loop itself allocates nothing.
    std::size_t channels = 2;
    for (const auto& instance : m_instances)
        channels = std::max<std::size_t>({channels, std::size_t(std::max(0, instance->plugin->numInputs())),
                                          std::size_t(std::max(0, instance->plugin->numOutputs()))});
    // One second of signal, played in a loop. A sine with a whole number of hertz completes its
    // last cycle exactly there, so the loop has no jump.
    const auto signal = generateSignal(m_options.signal, channels, static_cast<std::size_t>(kRate), kRate);
    std::vector<std::vector<float>> in(channels, std::vector<float>(kBlock));
    std::vector<std::vector<float>> out(channels, std::vector<float>(kBlock));
    std::vector<float*> inputs(channels);
    std::vector<float*> outputs(channels);
    // These pointers stay good for the whole loop because the vectors behind them are not resized
    // again.
    for (std::size_t c = 0; c < channels; ++c) {
        inputs[c] = in[c].data();
        outputs[c] = out[c].data();
    }
    const auto period = std::chrono::duration<double>(double(kBlock) / kRate);
    auto next = Clock::now();
    std::size_t position = 0;
    while (m_audioRunning.load()) {
        // Wraps inside a block when needed: from position 44032 the first 68 frames finish the
        // second, the other 444 come from its start, and the next position is 444.
        for (std::size_t c = 0; c < channels; ++c)
            for (int f = 0; f < kBlock; ++f)
                in[c][std::size_t(f)] = signal.channels[c][(position + std::size_t(f)) % signal.frames()];
        position = (position + kBlock) % signal.frames();
        for (auto& instance : m_instances) {
            auto& ramp = instance->ramp;
            // The acquire pairs with the release in automate(): once a positive count is seen, the
            // parameter, ends and length stored before it are visible too.
            if (const int left = ramp.left.load(std::memory_order_acquire); left > 0) {
                const int blocks = ramp.blocks.load(std::memory_order_relaxed);
                const float from = ramp.from.load(std::memory_order_relaxed);
                const float to = ramp.to.load(std::memory_order_relaxed);
                // Counts up to the exact end value: over 4 blocks from 0 to 1, `left` runs 4, 3,
                // 2, 1 and the values are 0.25, 0.5, 0.75 and 1.
                instance->plugin->setParameter(ramp.parameter.load(std::memory_order_relaxed),
                                               from + (to - from) * float(blocks - left + 1) / float(blocks));
                // Stored after setParameter, so when automate() sees 0 the last value has been
                // set.
                ramp.left.store(left - 1, std::memory_order_release);
            }
            // The buffers still hold the previous instance's output, which would count towards
            // this one's peak if the plugin left a channel untouched.
            for (auto& channel : out)
                std::fill(channel.begin(), channel.end(), 0.0f);
            instance->plugin->process(inputs.data(), outputs.data(), kBlock);
            float peak = 0.0f;
            for (int c = 0; c < std::max(0, instance->plugin->numOutputs()); ++c)
                for (float sample : out[std::size_t(c)])
                    peak = std::max(peak, std::fabs(sample));
            const auto slot = instance->peakIndex.fetch_add(1, std::memory_order_relaxed) % kPeakBlocks;
            instance->peaks[slot].store(peak, std::memory_order_relaxed);
        }
        // Advances from the previous deadline and not from the present time, so small delays do
        // not add up. After a late block the sleep returns at once until the loop has caught up.
        next += std::chrono::duration_cast<Clock::duration>(period);
        std::this_thread::sleep_until(next);
    }
}

// Asks the plugin for its editor's size and creates the window on first use. A window left from an
// earlier open is used again.
void EditorHost::ensureWindow(std::size_t index)
{
    auto& instance = *m_instances[index];
    vst2::ERect* rect = nullptr;
    instance.plugin->dispatch(vst2::effEditGetRect, 0, 0, &rect);
    // A plugin that gives no rectangle gets 400 by 300. The lower bound of 1 is there because X
    // refuses windows of zero width or height.
    instance.width = rect != nullptr ? std::max(1, rect->right - rect->left) : 400;
    instance.height = rect != nullptr ? std::max(1, rect->bottom - rect->top) : 300;
    if (instance.window != 0)
        return;
    // Side by side, so each window has its own part of the screen.
    int x = 0;
    // Adds up the widths of the instances before this one: after windows of 400 and 300, the third
    // starts at x = 700. An instance never opened has width 0 and counts as 1.
    for (std::size_t i = 0; i < index; ++i)
        x += std::max(m_instances[i]->width, 1);
    instance.x = x;
    instance.y = 0;
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(m_display, DefaultScreen(m_display));
    // Without this mask no ConfigureNotify arrives, and frame() could not follow size changes.
    attributes.event_mask = StructureNotifyMask;
    instance.window = XCreateWindow(m_display, DefaultRootWindow(m_display), instance.x, instance.y,
                                    static_cast<unsigned>(instance.width), static_cast<unsigned>(instance.height), 0,
                                    CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    // Makes the window manager announce a close with a ClientMessage, which frame() checks for,
    // instead of cutting the connection.
    XSetWMProtocols(m_display, instance.window, &m_deleteWindow, 1);
    const std::string title = "corvane-host " + std::to_string(index);
    XStoreName(m_display, instance.window, title.c_str());
    XMapWindow(m_display, instance.window);
    // Makes sure the server has created the window before its id goes to the plugin, which may
    // talk to the server over a connection of its own.
    XSync(m_display, False);
}

// Creates or reuses the window, hands its id to the plugin as the editor's parent, and prints
// where it is. An instance without an editor throws, which command() reports as an error line but
// which ends the run when it happens in run()'s opening loop.
void EditorHost::openEditor(std::size_t index)
{
    auto& instance = *m_instances[index];
    if (!instance.plugin->hasFlag(vst2::effFlagsHasEditor))
        throw std::runtime_error("instance " + std::to_string(index) + " has no editor");
    ensureWindow(index);
    const auto opened = instance.plugin->dispatch(vst2::effEditOpen, 0, 0,
                                                  reinterpret_cast<void*>(static_cast<std::uintptr_t>(instance.window)));
    // An answer of 0 counts as a refusal: the window stays, the line ends in "refused", and the
    // editor is not idled.
    instance.editorOpen = opened != 0;
    std::ostringstream line;
    line << "editor " << index << " window 0x" << std::hex << instance.window << std::dec << " at " << instance.x << " "
         << instance.y << " size " << instance.width << " " << instance.height;
    if (!instance.editorOpen)
        line << " refused";
    say(line.str());
}

// Closes the editor but keeps the window, so a later open uses it again; run() destroys it at the
// end.
void EditorHost::closeEditor(std::size_t index)
{
    auto& instance = *m_instances[index];
    instance.plugin->dispatch(vst2::effEditClose);
    instance.editorOpen = false;
}

// Destroys the window under an editor without telling the plugin. editorOpen is left as it was, so
// an open editor goes on being idled. Clearing the id makes the next open create a new window and
// keeps the old one out of screenshots and resizes.
void EditorHost::destroyParent(std::size_t index)
{
    auto& instance = *m_instances[index];
    if (instance.window != 0) {
        XDestroyWindow(m_display, instance.window);
        XSync(m_display, False);
        instance.window = 0;
    }
}

void EditorHost::automate(std::size_t index, int parameter, float from, float to, int milliseconds)
{
    auto& instance = *m_instances[index];
    // Checked here, on the calling thread, so the audio thread is handed only existing parameter
    // numbers.
    if (parameter < 0 || parameter >= instance.plugin->numParameters())
        throw std::invalid_argument("no parameter " + std::to_string(parameter));
    auto& ramp = instance.ramp;
    // Possible when an earlier call gave up waiting; overwriting the fields now would mix two
    // ramps.
    if (ramp.left.load(std::memory_order_acquire) > 0)
        throw std::runtime_error("a ramp is still playing");
    // Rounds down to whole blocks: 1000 ms is 86.13 blocks, so 86. At least one is played, so 0 ms
    // jumps straight to the end value.
    const int blocks = std::max(1, int(double(milliseconds) / 1000.0 * kRate / kBlock));
    ramp.parameter.store(parameter, std::memory_order_relaxed);
    ramp.from.store(from, std::memory_order_relaxed);
    ramp.to.store(to, std::memory_order_relaxed);
    ramp.blocks.store(blocks, std::memory_order_relaxed);
    // Has to be the last store. It arms the ramp, and its release publishes the four values above
    // to the audio thread.
    ramp.left.store(blocks, std::memory_order_release);
    // The audio thread plays a block every 11.6 ms; a second more is its bound.
    const auto end = Clock::now() + std::chrono::milliseconds(milliseconds + 1000);
    while (ramp.left.load(std::memory_order_acquire) > 0) {
        if (Clock::now() >= end)
            throw std::runtime_error("the audio thread did not play the ramp");
        idleFor(1000 / kIdleHz);
    }
    say("automated " + std::to_string(index) + " parameter " + std::to_string(parameter) + " in " +
        std::to_string(blocks) + " blocks");
}

// Empties the X queue first, so that sizes are current, then idles the open editors. It does not
// wait for events, so callers set the pace.
void EditorHost::frame()
{
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == m_deleteWindow)
            m_closeRequested = true;
        else if (event.type == ConfigureNotify)
            for (auto& instance : m_instances)
                if (instance->window == event.xconfigure.window) {
                    // Takes the size the server reports, which covers resizes by the user or
                    // window manager as well as the plugin's own requests.
                    instance->width = event.xconfigure.width;
                    instance->height = event.xconfigure.height;
                }
    }
    for (auto& instance : m_instances)
        if (instance->editorOpen)
            instance->plugin->dispatch(vst2::effEditIdle);
}

// Runs frames at a steady pace until the time is up. The check comes last, so 0 ms still gives one
// frame, and the final sleep is cut at `end` to avoid running over.
void EditorHost::idleFor(int milliseconds)
{
    const auto end = Clock::now() + std::chrono::milliseconds(milliseconds);
    const auto period = std::chrono::microseconds(1'000'000 / kIdleHz);
    auto next = Clock::now();
    do {
        frame();
        next += period;
        std::this_thread::sleep_until(std::min(next, end));
    } while (Clock::now() < end);
}

void EditorHost::shot(const std::string& path, int x, int y, int width, int height)
{
    XSync(m_display, False);
    const ::Window root = DefaultRootWindow(m_display);
    XWindowAttributes attributes{};
    XGetWindowAttributes(m_display, root, &attributes);
    // Only what lies on the screen can be read.
    if (width <= 0 || height <= 0) {
        x = y = 0;
        width = attributes.width;
        height = attributes.height;
    }
    // The corner is clamped first, because the size limit depends on it. On a screen 1920 wide, x
    // = 1800 with width 400 leaves 120. XGetImage fails if the area reaches outside the root
    // window.
    x = std::clamp(x, 0, attributes.width - 1);
    y = std::clamp(y, 0, attributes.height - 1);
    width = std::min(width, attributes.width - x);
    height = std::min(height, attributes.height - y);
    XImage* image = XGetImage(m_display, root, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (image == nullptr)
        throw std::runtime_error("could not read the screen");
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    // cairo asks for a flush before its pixels are written directly and for mark_dirty afterwards.
    cairo_surface_flush(surface);
    auto* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int row = 0; row < height; ++row) {
        // Rows are found by cairo's stride, which may be longer than the visible pixels. XGetPixel
        // deals with the image's own layout, and the mask clears the byte that RGB24 leaves
        // unused.
        auto* pixels = reinterpret_cast<std::uint32_t*>(data + row * stride);
        for (int column = 0; column < width; ++column)
            pixels[column] = static_cast<std::uint32_t>(XGetPixel(image, column, row)) & 0xffffffu;
    }
    cairo_surface_mark_dirty(surface);
    const auto status = cairo_surface_write_to_png(surface, path.c_str());
    // Both images are released before the status is looked at, so a failed write does not leak
    // them.
    cairo_surface_destroy(surface);
    XDestroyImage(image);
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("could not write " + path);
}

// Takes the smallest rectangle around all existing windows, gaps included: 400 by 300 at x = 0 and
// 300 by 500 at x = 400 give 700 by 500.
void EditorHost::shotOfWindows(const std::string& path)
{
    int left = 0, top = 0, right = 0, bottom = 0;
    bool any = false;
    for (const auto& instance : m_instances) {
        if (instance->window == 0)
            continue;
        // The first window sets the edges; starting from the zeros would pull the rectangle to the
        // screen's corner.
        left = any ? std::min(left, instance->x) : instance->x;
        top = any ? std::min(top, instance->y) : instance->y;
        right = any ? std::max(right, instance->x + instance->width) : instance->x + instance->width;
        bottom = any ? std::max(bottom, instance->y + instance->height) : instance->y + instance->height;
        any = true;
    }
    if (!any)
        throw std::runtime_error("no editor window to show");
    shot(path, left, top, right - left, bottom - top);
}

// The whole text must be a number, so "1x" is refused although std::stoul reads the 1. Empty text
// makes std::stoul throw, so a command with its index missing ends as an error line.
std::size_t EditorHost::instanceIndex(const std::string& text) const
{
    std::size_t used = 0;
    const unsigned long index = std::stoul(text, &used);
    if (used != text.size() || index >= m_instances.size())
        throw std::invalid_argument("no instance " + text);
    return index;
}

// Runs one command line and returns false only for quit. Every line with a verb is answered by
// "done" or "error", which a script can wait for; a failing command does not end the run, and
// blank lines get no answer.
bool EditorHost::command(const std::string& line)
{
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    if (verb.empty())
        return true;
    std::string first;
    std::string second;
    // Missing words leave these empty, and the checks or number conversions in the branches below
    // turn that into an error.
    words >> first >> second;
    try {
        if (verb == "quit") {
            say("done quit");
            return false;
        } else if (verb == "open") {
            openEditor(instanceIndex(first));
        } else if (verb == "close") {
            closeEditor(instanceIndex(first));
        } else if (verb == "idle") {
            idleFor(std::max(0, std::stoi(first)));
        } else if (verb == "shot") {
            if (first.empty())
                throw std::invalid_argument("shot needs a file");
            shot(first);
        } else if (verb == "peak") {
            const auto index = instanceIndex(first);
            char value[32];
            std::snprintf(value, sizeof value, "%.4f", m_instances[index]->lastSecondPeak());
            say("peak " + first + " " + value);
        } else if (verb == "save") {
            if (second.empty())
                throw std::invalid_argument("save needs a file");
            // The state is fetched before writeFile opens the file, so if getChunk throws, an
            // existing file keeps its content.
            writeFile(second, m_instances[instanceIndex(first)]->plugin->getChunk());
        } else if (verb == "load") {
            if (second.empty())
                throw std::invalid_argument("load needs a file");
            m_instances[instanceIndex(first)]->plugin->setChunk(readFile(second));
        } else if (verb == "destroy-parent") {
            destroyParent(instanceIndex(first));
        } else if (verb == "automate") {
            std::string from, to, milliseconds;
            words >> from >> to >> milliseconds;
            if (milliseconds.empty())
                throw std::invalid_argument("automate needs I P FROM TO MS");
            automate(instanceIndex(first), std::stoi(second), std::stof(from), std::stof(to),
                     std::max(0, std::stoi(milliseconds)));
        } else {
            say("error unknown command " + verb);
            return true;
        }
    } catch (const std::exception& error) {
        say("error " + verb + ": " + error.what());
        return true;
    }
    say("done " + line);
    return true;
}

// Looks at the first word only. A verb listed here runs on the reader thread, so its branch in
// command() must not touch the X connection or the main loop's state.
bool EditorHost::isChunkCommand(const std::string& line)
{
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    return verb == "save" || verb == "load";
}

// The reader thread splits standard input into lines, runs save and load at once and queues the
// rest; this thread alternates frames with the queued lines. The two sides are not ordered against
// each other: a save can be answered while an idle sent before it is still running.
void EditorHost::runChunkThreadCommands()
{
    std::mutex mutex;
    std::deque<std::string> forMain;
    std::atomic<bool> inputEnded{false};
    std::atomic<bool> quit{false};
    std::thread reader([&] {
        std::string pending;
        while (!quit.load()) {
            pollfd input{STDIN_FILENO, POLLIN, 0};
            // Wakes every 50 ms even without input, so that the thread notices `quit`.
            if (::poll(&input, 1, 50) <= 0)
                continue;
            char buffer[512];
            const auto n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0)
                break;
            // A read may end in the middle of a line; the rest waits here for its newline.
            pending.append(buffer, static_cast<std::size_t>(n));
            std::size_t end;
            while ((end = pending.find('\n')) != std::string::npos) {
                const auto line = pending.substr(0, end);
                pending.erase(0, end + 1);
                if (isChunkCommand(line)) {
                    command(line);  // on this thread, while the main thread idles the editors
                } else {
                    const std::lock_guard lock(mutex);
                    forMain.push_back(line);
                }
            }
        }
        // Set after the last line was queued, so when the main thread sees it, nothing more can
        // arrive.
        inputEnded.store(true);
    });
    bool running = true;
    while (running) {
        frame();
        std::deque<std::string> lines;
        {
            // Held just for the swap: commands can take seconds, and the reader must be able to
            // queue lines meanwhile.
            const std::lock_guard lock(mutex);
            lines.swap(forMain);
        }
        for (const auto& line : lines)
            if (running)
                running = command(line);
        // The end of input stops the loop only once the queue is empty. Lines that came in after
        // the swap above are still run in the next round.
        if (running && inputEnded.load()) {
            const std::lock_guard lock(mutex);
            running = !forMain.empty();
        }
        if (running)
            std::this_thread::sleep_for(std::chrono::microseconds(1'000'000 / kIdleHz));
    }
    // The reader uses this function's locals by reference, so it must be joined before returning.
    // A save or load it has begun is finished first.
    quit.store(true);
    reader.join();
}

// Chooses one of four ways to run: commands with a reader thread, commands on this thread, a fixed
// time, or until a window is closed. Commands win over a delay, so with both given the timed
// screenshot is not taken.
int EditorHost::run()
{
    m_display = XOpenDisplay(nullptr);
    if (m_display == nullptr)
        fail("no X display");
    XSetErrorHandler(&ignoreXErrors);
    m_deleteWindow = XInternAtom(m_display, "WM_DELETE_WINDOW", False);
    loadInstances();
    startAudio();
    for (std::size_t i = 0; i < m_instances.size(); ++i)
        openEditor(i);

    if (m_options.commands && m_options.chunkThread) {
        runChunkThreadCommands();
    } else if (m_options.commands) {
        std::string pending;
        bool running = true;
        while (running) {
            frame();
            pollfd input{STDIN_FILENO, POLLIN, 0};
            // The timeout of 16 ms also sets the frame rate while no input comes.
            if (::poll(&input, 1, 1000 / kIdleHz) > 0) {
                char buffer[512];
                const auto n = ::read(STDIN_FILENO, buffer, sizeof buffer);
                if (n <= 0)
                    break;  // our parent is gone or done: end as after quit
                pending.append(buffer, static_cast<std::size_t>(n));
                std::size_t end;
                // Stops at quit even if more complete lines are waiting.
                while (running && (end = pending.find('\n')) != std::string::npos) {
                    const auto line = pending.substr(0, end);
                    pending.erase(0, end + 1);
                    running = command(line);
                }
            }
        }
    } else if (m_options.afterMs >= 0) {
        idleFor(m_options.afterMs);
        if (!m_options.screenshot.empty())
            shotOfWindows(m_options.screenshot);
    } else {
        while (!m_closeRequested)
            idleFor(1000 / kIdleHz);
    }

    // Editors are closed while their windows still exist and before the audio stops.
    for (std::size_t i = 0; i < m_instances.size(); ++i)
        if (m_instances[i]->editorOpen)
            closeEditor(i);
    stopAudio();
    // Only the first instance's state is saved. The audio thread has ended by now, so nothing is
    // processed while the state is read.
    if (!m_options.save.empty() && !m_instances.empty())
        writeFile(m_options.save, m_instances.front()->plugin->getChunk());
    for (auto& instance : m_instances) {
        instance->plugin->setActive(false);
        // Copied because the plugin goes first and its parent window after it, so the plugin can
        // clean up inside a window that still exists.
        const ::Window window = instance->window;
        instance->plugin.reset();
        if (window != 0)
            XDestroyWindow(m_display, window);
    }
    XCloseDisplay(m_display);
    return 0;
}

}  // namespace

// Looks for a help request before parse(), which would reject it as an unknown option or take it
// for a module name.
int runEditorMode(int argc, char** argv)
{
    for (int i = 2; i < argc; ++i)
        if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
            std::cout << kUsage;
            return 0;
        }
    // The host's editors end with whoever started it.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    auto options = parse(argc, argv);
    try {
        // Built inside the try block, so its destructor has joined the audio thread before the
        // handler prints the error.
        EditorHost host(std::move(options));
        return host.run();
    } catch (const std::exception& error) {
        std::cerr << "corvane-host: " << error.what() << "\n";
        return 1;
    }
}

}  // namespace corvane::host
