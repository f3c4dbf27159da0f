// corvane-host: loads a VST 2 module as a host does, shows what a host sees of it and runs audio,
// parameters, state chunks and MIDI through it. Run without arguments for the usage.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/vst2/OpcodeNames.h"
#include "tools/host/AudioFiles.h"
#include "tools/host/EditorMode.h"
#include "tools/host/HostedPlugin.h"
#include "tools/host/Renderer.h"

namespace {

namespace vst2 = platform::vst2;
using corvane::host::HostedPlugin;

// Printed for help and appended to errors about missing arguments, unknown options and unknown
// commands. The defaults quoted here are set separately in Options, so a change to one needs the
// same change in the other.
constexpr const char* kUsage = R"(usage: corvane-host COMMAND MODULE [options]

commands:
  info      what a host sees: identifier, channels, flags, vendor, product, canDo answers, pins, parameters
  params    every parameter's name, value, display text and label
  process   runs a signal or a sound file through the effect into a WAV file
  chunk     gets the state chunk into a file (--save) or sets it from a file (--load)
  editor    shows the editors of MODULE[,MODULE...] in windows of their own ("editor --help" for its options)

options:
  --rate HZ            sample rate (44100)
  --block N            block size (512)
  --tempo BPM          the tempo the host reports (120)
  --param I=V          sets parameter I to V after the chunk is loaded (repeatable)
  --load FILE          sets the state chunk from FILE before processing
  --load-first         sets that chunk right after open, before the rate and block size (some DAWs do)
  --realtime           process: one block per block period, as a real-time engine (reports process level 2)
  --process-level N    what audioMasterGetCurrentProcessLevel answers (0 unknown, as many hosts; 4 offline)
  --save FILE          writes the state chunk to FILE at the end
  --signal KIND        process: sine:FREQ, noise, impulse or silence (sine:440)
  --in FILE            process: a sound file as input instead of a signal
  --seconds S          process: length of a generated signal (1)
  --out FILE           process: the WAV file to write (required)
  --midi HEX@FRAME     process: MIDI bytes such as 90,3c,64 at FRAME of the run, in any block (repeatable)
  --cando TEXT         info: asks canDo for TEXT too (repeatable)
  --all-params         info: lists every parameter, not only the first eight
  --calls              prints every call the effect made to the host
  --help               prints this text
)";

// The parsed command line. A member keeps its initial value unless its option is given; an empty
// load, save, in or out means that the option was absent.
struct Options {
    std::string command;
    std::string module;
    float rate = 44100.0f;
    int block = 512;
    double tempo = 120.0;
    std::vector<std::pair<int, float>> params;
    std::string load;
    bool loadFirst = false;
    bool realTime = false;
    int processLevel = -1;  // -1: 2 with --realtime, else 0
    std::string save;
    std::string signal = "sine:440";
    std::string in;
    double seconds = 1.0;
    std::string out;
    corvane::host::MidiSchedule midi;
    // The questions info asks by default; --cando appends to this list, so added texts are
    // answered last.
    std::vector<std::string> canDo = {"receiveVstEvents", "receiveVstMidiEvent", "sendVstEvents", "sendVstMidiEvent",
                                      "receiveVstTimeInfo", "offline", "bypass", "midiProgramNames"};
    bool allParams = false;
    bool calls = false;
};

// Ends the program with status 2, while exceptions caught in main give 1. std::exit does not
// unwind the stack, so nothing after a call runs and local objects of the callers are not
// destroyed. The noreturn mark lets functions with a result call it on their error paths.
[[noreturn]] void fail(const std::string& message)
{
    std::cerr << "corvane-host: " << message << "\n";
    std::exit(2);
}

// Splits at the first '@': comma-separated hex bytes before it, a decimal frame after it.
// 90,3c,64@1000 gives the bytes 0x90, 0x3c and 0x64 at frame 1000.
corvane::host::MidiMessage parseMidi(const std::string& text)
{
    const auto at = text.find('@');
    if (at == std::string::npos)
        fail("--midi needs HEX@FRAME, got " + text);
    corvane::host::MidiMessage message;
    std::stringstream bytes(text.substr(0, at));
    std::string byte;
    try {
        // An empty piece, as in 90,,64, makes stoul throw and so ends in the handler below. The
        // mask keeps the low eight bits of a larger number.
        while (std::getline(bytes, byte, ','))
            message.bytes.push_back(static_cast<std::uint8_t>(std::stoul(byte, nullptr, 16) & 0xff));
        message.frame = std::stoi(text.substr(at + 1));
    } catch (const std::exception&) {
        fail("bad --midi " + text);
    }
    // Text such as @5 gets this far without an exception, because an empty stream yields no pieces
    // and leaves the byte list empty.
    if (message.bytes.empty() || message.frame < 0)
        fail("bad --midi " + text);
    return message;
}

// The command and the module are taken by position and the options start at the third argument.
// Whether the command exists is not checked here but in run.
Options parse(int argc, char** argv)
{
    if (argc < 3)
        fail(std::string("missing command or module\n") + kUsage);
    Options options;
    options.command = argv[1];
    options.module = argv[2];
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        // Moves the shared index i on to the value it returns, so the loop does not then read that
        // value as an option. It must be called once per option that takes a value.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                fail(arg + " needs a value");
            return argv[++i];
        };
        // The number conversions throw invalid_argument or out_of_range, both of them logic_error,
        // so one handler covers all the options. Calls to fail in here exit directly and never
        // reach it.
        try {
            if (arg == "--rate") options.rate = std::stof(value());
            else if (arg == "--block") options.block = std::stoi(value());
            else if (arg == "--tempo") options.tempo = std::stod(value());
            else if (arg == "--param") {
                const auto text = value();
                const auto eq = text.find('=');
                if (eq == std::string::npos)
                    fail("--param needs I=V, got " + text);
                // 3=0.5 becomes the pair (3, 0.5). The index cannot be checked yet, since the
                // parameter count is known only once the module is loaded; run does that.
                options.params.emplace_back(std::stoi(text.substr(0, eq)), std::stof(text.substr(eq + 1)));
            } else if (arg == "--load") options.load = value();
            else if (arg == "--load-first") options.loadFirst = true;
            else if (arg == "--realtime") options.realTime = true;
            else if (arg == "--process-level") options.processLevel = std::stoi(value());
            else if (arg == "--save") options.save = value();
            else if (arg == "--signal") options.signal = value();
            else if (arg == "--in") options.in = value();
            else if (arg == "--seconds") options.seconds = std::stod(value());
            else if (arg == "--out") options.out = value();
            else if (arg == "--midi") options.midi.push_back(parseMidi(value()));
            else if (arg == "--cando") options.canDo.push_back(value());
            else if (arg == "--all-params") options.allParams = true;
            else if (arg == "--calls") options.calls = true;
            else fail("unknown option " + arg + "\n" + kUsage);
        } catch (const std::logic_error&) {
            fail("bad value for " + arg);
        }
    }
    // The tempo test is a negated range so that NaN, which fails every comparison, is refused too.
    // Zero seconds is accepted and asks for a signal of no frames.
    if (options.rate <= 0 || options.block < 1 || options.seconds < 0 || !(options.tempo > 0 && options.tempo <= 999))
        fail("rate, block, seconds and tempo (up to 999) must be positive");
    return options;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// Writes the identifier as eight hex digits and again as four characters, highest byte first:
// 0x41424344 gives 0x41424344 'ABCD'. Bytes outside printable ASCII appear as dots, which keeps
// control characters off the terminal.
std::string idText(std::int32_t id)
{
    std::ostringstream out;
    out << "0x" << std::hex << std::uppercase << std::setw(8) << std::setfill('0') << static_cast<std::uint32_t>(id) << " '";
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((id >> shift) & 0xff);
        out << (c >= 32 && c < 127 ? c : '.');
    }
    out << "'";
    return out.str();
}

// Lists the names of the known bits after the raw hex value, so a bit missing from the table can
// still be seen in the number.
std::string flagsText(std::int32_t flags)
{
    static constexpr std::pair<std::int32_t, const char*> kNames[] = {
        {vst2::effFlagsHasEditor, "editor"}, {vst2::effFlagsCanReplacing, "replacing"},
        {vst2::effFlagsProgramChunks, "chunks"}, {vst2::effFlagsIsSynth, "instrument"},
        {vst2::effFlagsNoSoundInStop, "noTail"}, {vst2::effFlagsCanDoubleReplacing, "doubleReplacing"},
    };
    std::ostringstream out;
    out << "0x" << std::hex << flags << std::dec;
    for (const auto& [bit, name] : kNames)
        if ((flags & bit) != 0)
            out << " " << name;
    return out.str();
}

std::string pinText(const std::optional<vst2::VstPinProperties>& pin)
{
    if (!pin)
        return "none";
    // Works on a copy because the label is about to be changed and the argument is const.
    vst2::VstPinProperties props = *pin;
    // An effect may fill the whole array without a terminating zero; ending it here keeps the
    // conversion to a string inside the array.
    props.label[sizeof(props.label) - 1] = 0;
    return "flags " + std::to_string(props.flags) + " label " + quoted(props.label);
}

void info(HostedPlugin& plugin, const Options& options)
{
    std::cout << "module: " << plugin.path() << "\n"
              << "uniqueId: " << idText(plugin.uniqueId()) << "\n"
              << "inputs: " << plugin.numInputs() << "\n"
              << "outputs: " << plugin.numOutputs() << "\n"
              << "flags: " << flagsText(plugin.flags()) << "\n"
              << "instrument: " << (plugin.hasFlag(vst2::effFlagsIsSynth) ? "yes" : "no") << "\n"
              << "replacing: " << (plugin.hasFlag(vst2::effFlagsCanReplacing) ? "yes" : "no") << "\n"
              << "programsAreChunks: " << (plugin.hasFlag(vst2::effFlagsProgramChunks) ? "yes" : "no") << "\n"
              << "programs: " << plugin.numPrograms() << "\n"
              << "parameters: " << plugin.numParameters() << "\n"
              << "initialDelay: " << plugin.initialDelay() << "\n"
              << "category: " << plugin.category() << "\n"
              << "vendor: " << quoted(plugin.vendor()) << "\n"
              << "product: " << quoted(plugin.product()) << "\n"
              << "effectName: " << quoted(plugin.effectName()) << "\n"
              << "vendorVersion: " << plugin.vendorVersion() << "\n"
              << "vstVersion: " << plugin.vstVersion() << "\n";
    for (const auto& text : options.canDo)
        std::cout << "canDo " << quoted(text) << ": " << plugin.canDo(text) << "\n";
    // The bound is inclusive on purpose of the listing: an effect with 2 inputs is asked about
    // pins 0, 1 and 2, so the last line shows its answer for an index past its pins. The outputs
    // are listed the same way.
    for (int i = 0; i <= plugin.numInputs(); ++i)
        std::cout << "input " << i << ": " << pinText(plugin.inputProperties(i)) << "\n";
    for (int i = 0; i <= plugin.numOutputs(); ++i)
        std::cout << "output " << i << ": " << pinText(plugin.outputProperties(i)) << "\n";
    // With 20 parameters and no --all-params, 8 are listed and the closing line reports 12 more.
    const int shown = options.allParams ? plugin.numParameters() : std::min(plugin.numParameters(), 8);
    for (int i = 0; i < shown; ++i)
        std::cout << "parameter " << i << ": name " << quoted(plugin.parameterName(i)) << "\n";
    if (shown < plugin.numParameters())
        std::cout << "(" << plugin.numParameters() - shown << " more parameters; --all-params lists them)\n";
}

void params(HostedPlugin& plugin)
{
    for (int i = 0; i < plugin.numParameters(); ++i)
        std::cout << "parameter " << i << ": name " << quoted(plugin.parameterName(i)) << " value " << plugin.getParameter(i)
                  << " display " << quoted(plugin.parameterDisplay(i)) << " label " << quoted(plugin.parameterLabel(i)) << "\n";
}

std::vector<std::uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        fail("cannot read " + path);
    // Stream buffer iterators copy raw bytes, whereas formatted istream iterators would skip
    // whitespace and damage a binary chunk. An empty file gives an empty vector.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // One test after the write covers a failed open too, since writing to a stream that did not
    // open leaves it in a failed state.
    if (!out)
        fail("cannot write " + path);
}

// Gets the input from a file or a generator, renders it, writes the WAV file and then reports
// levels. The report reads the buffer in memory, not the written file.
void process(HostedPlugin& plugin, const Options& options)
{
    if (options.out.empty())
        fail("process needs --out FILE");
    corvane::host::AudioBuffer input;
    if (!options.in.empty()) {
        input = corvane::host::readAudioFile(options.in);
        if (input.sampleRate != options.rate)
            std::cerr << "corvane-host: note: " << options.in << " is at " << input.sampleRate << " Hz, the effect runs at "
                      << options.rate << " Hz\n";
        // Changes the label and leaves the samples alone: nothing is resampled, so a 48000 Hz file
        // run at 44100 Hz becomes longer and lower in pitch. render copies this rate into its
        // result.
        input.sampleRate = options.rate;
    } else {
        const auto frames = static_cast<std::size_t>(options.seconds * options.rate);
        // render takes the length of the run from its input, so an effect without inputs still
        // gets one channel here to carry the frame count.
        input = corvane::host::generateSignal(options.signal, static_cast<std::size_t>(std::max(plugin.numInputs(), 1)), frames,
                                              options.rate);
    }
    const auto output = corvane::host::render(plugin, input, options.block, options.midi, options.realTime);
    corvane::host::writeWavFile(options.out, output);
    double peak = 0;
    for (const auto& channel : output.channels)
        for (float sample : channel)
            peak = std::max(peak, static_cast<double>(std::abs(sample)));
    std::cout << "processed " << output.frames() << " frames in blocks of " << options.block << " into "
              << output.channels.size() << " channels of " << options.out << " (peak " << peak << ")\n";
    // A new instance of ours starts with nothing between its input and its output: the silence
    // it writes then is no fault of the signal or of the file.
    if (peak == 0 && options.load.empty() && plugin.product() == "Corvane")
        std::cout << "the circuit is empty: a new Corvane instance joins nothing between its input and its output,"
                     " so it writes silence (load a circuit with --load FILE)\n";
    // Per channel, and once any start-up transient has passed: what tells the channels apart.
    for (std::size_t c = 0; c < output.channels.size(); ++c) {
        const auto& channel = output.channels[c];
        double whole = 0;
        double late = 0;
        // Tracks the peak of the whole channel and that of the part from index size / 2 on. A
        // second value far below the first points to a sound that has died away, while a steady
        // signal gives similar values.
        for (std::size_t i = 0; i < channel.size(); ++i) {
            const double level = std::abs(static_cast<double>(channel[i]));
            whole = std::max(whole, level);
            if (i >= channel.size() / 2)
                late = std::max(late, level);
        }
        std::cout << "channel " << c << ": peak " << whole << ", second half " << late << "\n";
    }
}

// Prints the calls in the order in which the plug-in object returns them; the text part is left
// out when a call carried none.
void printCalls(const HostedPlugin& plugin)
{
    for (const auto& call : plugin.calls()) {
        std::cout << "host call: " << vst2::hostOpcodeName(call.opcode) << " index " << call.index << " value " << call.value
                  << " opt " << call.opt;
        if (!call.text.empty())
            std::cout << " text " << quoted(call.text);
        std::cout << "\n";
    }
}

// Takes the plug-in through its life in a fixed order: load, host answers, open, rate and block
// size, state, parameters, activation, command, saving, deactivation. Changing the order changes
// what the effect sees at each stage.
int run(const Options& options)
{
    auto plugin = HostedPlugin::load(options.module);
    // Tempo and process level are set before open, so an effect that asks for them while opening
    // already gets the requested values.
    plugin->timeInfo().tempo = options.tempo;
    // An explicit level wins, even 0: --realtime alone gives 2, but --realtime --process-level 0
    // gives 0.
    plugin->setProcessLevel(options.processLevel >= 0 ? options.processLevel : options.realTime ? 2 : 0);
    plugin->open();
    // Shared by the two possible moments for loading; their conditions exclude each other, so the
    // chunk is set at most once.
    auto loadChunk = [&] {
        const auto bytes = readFile(options.load);
        const auto answer = plugin->setChunk(bytes);
        std::cout << "set chunk of " << bytes.size() << " bytes from " << options.load << ": answer " << answer << "\n";
    };
    if (!options.load.empty() && options.loadFirst)
        loadChunk();
    plugin->setSampleRate(options.rate);
    plugin->setBlockSize(options.block);
    if (!options.load.empty() && !options.loadFirst)
        loadChunk();
    // A host restores a project before it automates it: parameters given here win over the chunk's.
    for (const auto& [index, value] : options.params) {
        // Values are applied in command-line order, so when an index is repeated the last one
        // stands. A bad index stops the run after the earlier ones have been applied.
        if (index < 0 || index >= plugin->numParameters())
            fail("no parameter " + std::to_string(index));
        plugin->setParameter(index, value);
    }
    plugin->setActive(true);
    // chunk has no branch of its own, as its work is the loading above and the saving below. An
    // unknown name is noticed here, after the module has been opened.
    if (options.command == "info")
        info(*plugin, options);
    else if (options.command == "params")
        params(*plugin);
    else if (options.command == "process")
        process(*plugin, options);
    else if (options.command != "chunk")
        fail("unknown command " + options.command + "\n" + kUsage);
    // Saving follows the command, so the chunk reflects the given parameters and whatever
    // processing did to the state. It works with any command, not just chunk.
    if (!options.save.empty()) {
        const auto bytes = plugin->getChunk();
        writeFile(options.save, bytes);
        std::cout << "wrote chunk of " << bytes.size() << " bytes to " << options.save << "\n";
    } else if (options.command == "chunk" && options.load.empty()) {
        fail("chunk needs --save FILE or --load FILE");
    }
    plugin->setActive(false);
    // Printed after deactivation so that calls the effect makes while being switched off can be
    // listed too.
    if (options.calls)
        printCalls(*plugin);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // The editor mode answers a request for help with its own options.
    if (argc >= 2 && std::string(argv[1]) == "editor")
        return corvane::host::runEditorMode(argc, argv);
    // Help is looked for before parse, which would reject a lone --help for lack of a module. The
    // bare word help counts only in first place, so a module may have that name.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h" || (i == 1 && arg == "help")) {
            std::cout << kUsage;
            return 0;
        }
    }
    // Stays outside the try block because bad arguments end the program through fail, with its own
    // message and status.
    const auto options = parse(argc, argv);
    try {
        return run(options);
    } catch (const std::exception& error) {
        std::cerr << "corvane-host: " << error.what() << "\n";
        return 1;
    }
}
