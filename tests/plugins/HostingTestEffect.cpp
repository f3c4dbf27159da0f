// Test effects for the hosting tests, one source built in several kinds (HT_KIND) and output counts
// (HT_OUTPUTS):
//   0 hostingTest: gain (parameter 0 = gain / 2) on every channel, a second parameter, three programs
//     that report no names, a chunk "p0=..;p1=..", MIDI in (the last note into parameter 1) and an
//     X11 editor of 200 x 100 that opens a child window in the host's window. Commands through
//     effVendorSpecific (index = command) make it call the host on demand, see Command below. With
//     CORVANE_TEST_EDITOR_RESIZE=W:H:N its open editor makes itself W x H at its Nth idle call and
//     asks the host for that size (audioMasterSizeWindow), as an editor does that the user zooms.
//     Commands 12 and 13 report an edit as some real editors do: on a scale of their own, or before
//     the plug-in has taken the value. With CORVANE_TEST_NOTE_EDITS=own (or =early) a note-on n
//     received makes the same edit of the gain to n / 128, the way commands 12 (or 13) report it, so
//     that a plug-in in another process can be made to edit itself.
//   1 hostingShell: a shell module listing (1234 "Alpha"), (99 ""), (5678 "Beta"); loaded with an id
//     (asked through audioMasterCurrentId in its entry) it becomes that plug-in, uniqueID = the id.
//   2 hostingNoMagic: the entry returns a record without the VST magic.
//   3 hostingThrowing: the entry throws.
//   4 hostingCrash: kind 0 that dies of SIGSEGV in its 50th block (for the bridge); with
//     CORVANE_TEST_CRASH_IN=editor it dies when its editor opens instead.
//   5 hostingHang: kind 0 that sleeps 3 s in every block (for the bridge); with
//     CORVANE_TEST_SLOW_BLOCK=N:P only its block N (counted from 0 in each process) sleeps, P block
//     periods at the sample rate it was given, or for ever when P is negative.
//   6 hostingLogger: kind 0 that appends the set-up calls it gets (open, close, sample rate, block
//     size, suspend/resume, chunk) to the file CORVANE_TEST_OPCODE_LOG names, one line each, and
//     aborts the process on a sample rate or block size of 0, as some real plug-ins do. With
//     CORVANE_TEST_HANG_IN=entry its entry, with =open its effOpen, logs and never returns.
//   7 hostingPrograms: kind 0 whose three programs are named "Soft", "Half" and "Loud" and set the
//     gain parameter to 0.1, 0.25 and 0.5.
//   8 hostingChunkless: kind 0 without a chunk, as many real plug-ins are: its settings travel only
//     as its parameters' values.
// Every kind: with CORVANE_TEST_HANG_SET=PATH, setParameter does not return while the file PATH
// exists (for a minute at most), as a plug-in that hangs when a value is set.

#include <X11/Xlib.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/vst2/AudioEffectX.h"

#ifndef HT_KIND
#define HT_KIND 0
#endif
#ifndef HT_OUTPUTS
#define HT_OUTPUTS 2
#endif

namespace {

namespace vst2 = platform::vst2;

#if HT_KIND == 4
bool crashesInEditor()
{
    const char* where = std::getenv("CORVANE_TEST_CRASH_IN");
    return where != nullptr && std::strcmp(where, "editor") == 0;
}

// Dies of SIGSEGV as a faulting plug-in does, also where a sanitizer catches the fault.
[[noreturn]] void crash()
{
    std::signal(SIGSEGV, SIG_DFL);
    std::raise(SIGSEGV);
    std::abort();
}
#endif

#if HT_KIND == 6
void logLine(const std::string& line)
{
    const char* path = std::getenv("CORVANE_TEST_OPCODE_LOG");
    if (path == nullptr)
        return;
    if (FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

// Logs `where`, then never returns when CORVANE_TEST_HANG_IN names it.
void logAndMaybeHang(const char* where)
{
    logLine(where);
    const char* hang = std::getenv("CORVANE_TEST_HANG_IN");
    if (hang != nullptr && std::strcmp(hang, where) == 0)
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
}

void logSetUpCall(vst2::VstInt32 opcode, vst2::VstIntPtr value, float opt)
{
    switch (opcode) {
    case vst2::effOpen: logAndMaybeHang("open"); break;
    case vst2::effClose: logLine("close"); break;
    case vst2::effSetSampleRate:
        logLine("rate " + std::to_string(static_cast<long>(opt)));
        if (!(opt > 0.0f))
            std::abort();  // a plug-in that divides by the rate
        break;
    case vst2::effSetBlockSize:
        logLine("block " + std::to_string(static_cast<long>(value)));
        if (value <= 0)
            std::abort();  // a plug-in that allocates per block
        break;
    case vst2::effMainsChanged: logLine(value != 0 ? "resume" : "suspend"); break;
    case vst2::effSetChunk: logLine("chunk"); break;
    default: break;
    }
}
#endif

enum Command : vst2::VstInt32 {
    kAutomate = 1,          // value: parameter index, opt: value
    kSizeWindow = 2,        // value: width, opt: height
    kSetLatency = 3,        // value: samples; then tells the host (audioMasterIOChanged)
    kSendNote = 4,          // value: note; sent to the host as a note-on (audioMasterProcessEvents)
    kAskProduct = 5,        // ptr: 256-byte buffer for audioMasterGetProductString; returns the answer
    kAskCanDo = 6,          // ptr: text; returns the host's audioMasterCanDo answer
    kCurrentIdAtEntry = 7,  // returns what audioMasterCurrentId answered in the entry
    kSetParameterCount = 8, // value: index; returns how often setParameter reached it
    kEditorWindow = 9,      // returns the X11 id of the editor's window (0 when closed)
    kLastNote = 10,         // returns the last note-on received, -1 before any
    kIdleCount = 11,        // returns how many editor idle calls arrived while the editor was open
    // As an editor of some real plug-ins does: takes value opt for parameter `value` and reports it
    // (audioMasterAutomate) as its gain on a scale of its own (opt x 4), not the 0..1 its
    // getParameter answers.
    kAutomateOwnScale = 12,
    // As other editors do: reports parameter `value` first (with the value opt), takes it after.
    kAutomateBeforeTaking = 13,
};

class X11Editor : public vst2::AEffEditor {
public:
    bool getRect(vst2::ERect** rect) override
    {
        m_rect = {0, 0, static_cast<vst2::VstInt16>(m_height), static_cast<vst2::VstInt16>(m_width)};
        *rect = &m_rect;
        return true;
    }
    bool open(void* parent) override
    {
#if HT_KIND == 4
        if (crashesInEditor())
            crash();
#endif
        m_display = XOpenDisplay(nullptr);
        if (m_display == nullptr)
            return false;
        m_window = XCreateSimpleWindow(m_display, reinterpret_cast<Window>(parent), 0, 0, unsigned(m_width),
                                       unsigned(m_height), 0, 0, 0);
        XMapWindow(m_display, m_window);
        XSync(m_display, False);
        return true;
    }
    void idle() override
    {
        if (m_display == nullptr)
            return;
        if (++m_idleCount == m_resizeAt && m_resized) {
            m_width = m_resizeTo[0];
            m_height = m_resizeTo[1];
            XResizeWindow(m_display, m_window, unsigned(m_width), unsigned(m_height));
            XSync(m_display, False);
            m_resized(m_resizeTo[0], m_resizeTo[1]);
        }
    }
    /// At the `at`th idle call of an open editor: its window becomes `width` x `height` and `resized` asks the host.
    void resizeAt(long at, int width, int height, std::function<void(int, int)> resized)
    {
        m_resizeAt = at;
        m_resizeTo[0] = width;
        m_resizeTo[1] = height;
        m_resized = std::move(resized);
    }
    long idleCount() const { return m_idleCount; }
    void close() override
    {
        if (m_display == nullptr)
            return;
        // CORVANE_TEST_SLOW_EDITOR_CLOSE=MS: the editor takes that long to close, as one tearing down
        // its drawing context on a loaded machine does.
        if (const char* slow = std::getenv("CORVANE_TEST_SLOW_EDITOR_CLOSE"))
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(slow)));
        XDestroyWindow(m_display, m_window);
        XCloseDisplay(m_display);
        m_display = nullptr;
        m_window = 0;
    }
    ~X11Editor() override { close(); }
    unsigned long window() const { return m_window; }

private:
    vst2::ERect m_rect{};
    Display* m_display = nullptr;
    Window m_window = 0;
    long m_idleCount = 0;
    int m_width = 200, m_height = 100;
    long m_resizeAt = -1;
    int m_resizeTo[2] = {0, 0};
    std::function<void(int, int)> m_resized;
};

class HostingTestEffect : public vst2::AudioEffectX {
public:
    HostingTestEffect(vst2::HostCallback host, vst2::VstInt32 id) : AudioEffectX(host, 3, 2)
    {
        setUniqueID(id);
        setNumInputs(2);
        setNumOutputs(HT_OUTPUTS);
        canProcessReplacing(true);
        programsAreChunks(HT_KIND != 8);
        setEditor(m_editor = new X11Editor());
        if (const char* resize = std::getenv("CORVANE_TEST_EDITOR_RESIZE")) {
            int width = 0, height = 0;
            long at = 0;
            if (std::sscanf(resize, "%d:%d:%ld", &width, &height, &at) == 3 && width > 0 && height > 0 && at > 0)
                m_editor->resizeAt(at, width, height, [this](int w, int h) { this->host(vst2::audioMasterSizeWindow, w, h, nullptr, 0.0f); });
        }
#if HT_KIND == 5
        if (const char* only = std::getenv("CORVANE_TEST_SLOW_BLOCK"))
            if (std::sscanf(only, "%d:%d", &m_slowBlock, &m_slowPeriods) != 2)
                m_slowBlock = -1;
#endif
    }

#if HT_KIND == 5
    void slowBlock(vst2::VstInt32 frames)
    {
        ++m_block;
        if (m_slowBlock < 0) {
            std::this_thread::sleep_for(std::chrono::seconds(3));
            return;
        }
        if (m_block != m_slowBlock)
            return;
        if (m_slowPeriods < 0)
            for (;;)
                std::this_thread::sleep_for(std::chrono::seconds(1));
        std::this_thread::sleep_for(std::chrono::duration<double>(double(m_slowPeriods) * frames / m_sampleRate));
    }
    // Read when the effect is made: CORVANE_TEST_SLOW_BLOCK=N:P, else every block is slow (-1).
    int m_slowBlock = -1, m_slowPeriods = 0, m_block = -1;
#endif
    void processReplacing(float** inputs, float** outputs, vst2::VstInt32 frames) override
    {
#if HT_KIND == 4
        static int blocks = 0;
        if (++blocks == 50 && !crashesInEditor())
            crash();
#elif HT_KIND == 5
        slowBlock(frames);
#endif
        const float gain = 2.0f * m_values[0];
        for (int c = 0; c < HT_OUTPUTS; ++c)
            for (vst2::VstInt32 i = 0; i < frames; ++i)
                outputs[c][i] = inputs[c % 2][i] * gain;
    }
    vst2::VstInt32 processEvents(vst2::VstEvents* events) override
    {
        for (vst2::VstInt32 i = 0; i < events->numEvents; ++i) {
            const auto* event = events->events[i];
            if (event->type != vst2::kVstMidiType)
                continue;
            const auto* midi = reinterpret_cast<const vst2::VstMidiEvent*>(event);
            if ((static_cast<unsigned char>(midi->midiData[0]) & 0xf0) == 0x90 && midi->midiData[2] != 0) {
                m_lastNote = midi->midiData[1];
                if (const char* edits = std::getenv("CORVANE_TEST_NOTE_EDITS"))
                    command(std::strcmp(edits, "early") == 0 ? kAutomateBeforeTaking : kAutomateOwnScale, 0, nullptr,
                            static_cast<float>(m_lastNote) / 128.0f);
            }
        }
        return 1;
    }
    void setParameter(vst2::VstInt32 index, float value) override
    {
        if (const char* hang = std::getenv("CORVANE_TEST_HANG_SET"))
            for (int i = 0; i < 6000 && ::access(hang, F_OK) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (index < 0 || index >= 2)
            return;
        m_values[index] = value;
        ++m_setCount[index];
    }
    float getParameter(vst2::VstInt32 index) override { return index >= 0 && index < 2 ? m_values[index] : 0.0f; }
    void getParameterName(vst2::VstInt32 index, char* text) override { std::strcpy(text, index == 0 ? "Gain" : "Other"); }
    void getParameterLabel(vst2::VstInt32, char* text) override { std::strcpy(text, "x"); }
    void getParameterDisplay(vst2::VstInt32 index, char* text) override
    {
        std::snprintf(text, 16, "%.3f", index >= 0 && index < 2 ? m_values[index] : 0.0f);
    }
#if HT_KIND == 7
    void setProgram(vst2::VstInt32 program) override
    {
        if (program < 0 || program >= 3)
            return;
        AudioEffectX::setProgram(program);
        setParameter(0, kProgramGains[program]);
    }
    void getProgramName(char* name) override { std::strcpy(name, kProgramNames[getProgram()]); }
    bool getProgramNameIndexed(vst2::VstInt32, vst2::VstInt32 index, char* text) override
    {
        if (index < 0 || index >= 3)
            return false;
        std::strcpy(text, kProgramNames[index]);
        return true;
    }
    static constexpr const char* kProgramNames[3] = {"Soft", "Half", "Loud"};
    static constexpr float kProgramGains[3] = {0.1f, 0.25f, 0.5f};
#else
    // Three programs without names: hosts show their own.
    void getProgramName(char* name) override { *name = 0; }
#endif
    vst2::VstInt32 getChunk(void** data, bool) override
    {
        if (HT_KIND == 8)
            return 0;
        char text[64];
        std::snprintf(text, sizeof text, "p0=%g;p1=%g", m_values[0], m_values[1]);
        m_chunk = text;
        *data = m_chunk.data();
        return static_cast<vst2::VstInt32>(m_chunk.size());
    }
    vst2::VstInt32 setChunk(void* data, vst2::VstInt32 size, bool) override
    {
        const std::string text(static_cast<const char*>(data), static_cast<std::size_t>(size));
        float a = 0, b = 0;
        if (std::sscanf(text.c_str(), "p0=%g;p1=%g", &a, &b) != 2)
            return 0;
        m_values[0] = a;
        m_values[1] = b;
        return 1;
    }
    bool getEffectName(char* name) override
    {
        std::strcpy(name, HT_OUTPUTS == 2 ? "Hosting Test" : "Hosting Test 4");
        return true;
    }
    bool getVendorString(char* text) override
    {
        std::strcpy(text, "Corvane Tests");
        return true;
    }
    vst2::VstInt32 canDo(char* text) override { return std::strcmp(text, "receiveVstMidiEvent") == 0 ? 1 : -1; }

    // Asks its host who it is, as many plug-ins do when they open: inside Corvane the request must
    // reach the real host as Corvane's own.
    void open() override
    {
        char product[256] = {};
        host(vst2::audioMasterGetProductString, 0, 0, product, 0.0f);
    }

    vst2::VstIntPtr dispatcher(vst2::VstInt32 opcode, vst2::VstInt32 index, vst2::VstIntPtr value, void* ptr,
                               float opt) override
    {
#if HT_KIND == 6
        logSetUpCall(opcode, value, opt);
#endif
        if (opcode == vst2::effVendorSpecific)
            return command(index, value, ptr, opt);
        return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
    }

    vst2::VstInt32 m_currentIdAtEntry = 0;

private:
    vst2::VstIntPtr host(vst2::VstInt32 opcode, vst2::VstInt32 index, vst2::VstIntPtr value, void* ptr, float opt)
    {
        return getAudioMaster() != nullptr ? getAudioMaster()(getAeffect(), opcode, index, value, ptr, opt) : 0;
    }

    vst2::VstIntPtr command(vst2::VstInt32 index, vst2::VstIntPtr value, void* ptr, float opt)
    {
        switch (index) {
        case kAutomate:
            setParameterAutomated(static_cast<vst2::VstInt32>(value), opt);
            return 1;
        case kAutomateOwnScale:
            setParameter(static_cast<vst2::VstInt32>(value), opt);
            host(vst2::audioMasterAutomate, static_cast<vst2::VstInt32>(value), 0, nullptr, opt * 4.0f);
            return 1;
        case kAutomateBeforeTaking:
            host(vst2::audioMasterAutomate, static_cast<vst2::VstInt32>(value), 0, nullptr, opt);
            setParameter(static_cast<vst2::VstInt32>(value), opt);
            return 1;
        case kSizeWindow:
            return host(vst2::audioMasterSizeWindow, static_cast<vst2::VstInt32>(value), static_cast<vst2::VstIntPtr>(opt),
                        nullptr, 0.0f);
        case kSetLatency:
            setInitialDelay(static_cast<vst2::VstInt32>(value));
            return host(vst2::audioMasterIOChanged, 0, 0, nullptr, 0.0f);
        case kSendNote: {
            vst2::VstMidiEvent note{};
            note.type = vst2::kVstMidiType;
            note.byteSize = sizeof note;
            note.midiData[0] = static_cast<char>(0x90);
            note.midiData[1] = static_cast<char>(value);
            note.midiData[2] = 100;
            vst2::VstEvents events{};
            events.numEvents = 1;
            events.events[0] = reinterpret_cast<vst2::VstEvent*>(&note);
            return host(vst2::audioMasterProcessEvents, 0, 0, &events, 0.0f);
        }
        case kAskProduct:
            return host(vst2::audioMasterGetProductString, 0, 0, ptr, 0.0f);
        case kAskCanDo:
            return host(vst2::audioMasterCanDo, 0, 0, ptr, 0.0f);
        case kCurrentIdAtEntry:
            return m_currentIdAtEntry;
        case kSetParameterCount:
            return value >= 0 && value < 2 ? m_setCount[value] : -1;
        case kEditorWindow:
            return static_cast<vst2::VstIntPtr>(m_editor->window());
        case kLastNote:
            return m_lastNote;
        case kIdleCount:
            return static_cast<vst2::VstIntPtr>(m_editor->idleCount());
        default:
            return 0;
        }
    }

    float m_values[2] = {0.5f, 0.25f};
    int m_setCount[2] = {0, 0};
    int m_lastNote = -1;
    std::string m_chunk;
    X11Editor* m_editor = nullptr;
};

// A shell module before an id was chosen: lists its plug-ins and does nothing else.
class ShellEffect : public vst2::AudioEffectX {
public:
    explicit ShellEffect(vst2::HostCallback host) : AudioEffectX(host, 0, 0) { setUniqueID(0x5368656c); }
    void processReplacing(float**, float**, vst2::VstInt32) override {}
    vst2::VstPlugCategory getPlugCategory() override { return vst2::kPlugCategShell; }
    vst2::VstIntPtr dispatcher(vst2::VstInt32 opcode, vst2::VstInt32 index, vst2::VstIntPtr value, void* ptr,
                               float opt) override
    {
        if (opcode != vst2::effShellGetNextPlugin)
            return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
        static const struct {
            vst2::VstInt32 id;
            const char* name;
        } list[] = {{1234, "Alpha"}, {99, ""}, {5678, "Beta"}};
        if (m_next >= 3)
            return 0;
        const auto& entry = list[m_next++];
        std::strcpy(static_cast<char*>(ptr), entry.name);
        return entry.id;
    }

private:
    int m_next = 0;
};

vst2::AEffect* createEffect(vst2::HostCallback host)
{
    const auto currentId = host != nullptr
                               ? static_cast<vst2::VstInt32>(host(nullptr, vst2::audioMasterCurrentId, 0, 0, nullptr, 0.0f))
                               : 0;
#if HT_KIND == 1
    if (currentId == 0)
        return (new ShellEffect(host))->getAeffect();
    auto* effect = new HostingTestEffect(host, currentId);
#elif HT_KIND == 2
    // No host can close a record without the magic: the module keeps it and frees it at unload.
    static std::unique_ptr<HostingTestEffect> s_unclosable;
    s_unclosable = std::make_unique<HostingTestEffect>(host, 0x48546e6d);
    auto* effect = s_unclosable.get();
    effect->getAeffect()->magic = 0;
#elif HT_KIND == 3
    (void)currentId;
    throw std::runtime_error("this entry always fails");
#else
#if HT_KIND == 6
    if (std::getenv("CORVANE_TEST_OPCODE_LOG") != nullptr)
        logAndMaybeHang("entry");
#endif
    // A request from inside the entry, before the host knows the record: the host answers it for
    // whatever loads this module.
    if (host != nullptr) {
        char vendor[256] = {};
        host(nullptr, vst2::audioMasterGetVendorString, 0, 0, vendor, 0.0f);
    }
    auto* effect = new HostingTestEffect(host, 0x48547374);
#endif
#if HT_KIND != 3
    effect->m_currentIdAtEntry = currentId;
    return effect->getAeffect();
#endif
}

}  // namespace

extern "C" __attribute__((visibility("default"))) vst2::AEffect* VSTPluginMain(vst2::HostCallback host)
{
    return createEffect(host);
}
