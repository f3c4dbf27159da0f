// What the audio thread meets in a script plug-in: a lock it only tries, a time budget, a pool it
// cannot grow, and no allocation in any block.
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "processing/AllocationCounter.h"
#include "processing/parameter/Parameter.h"
#include "scriptplugin/ScriptRig.h"
#include "vardun/dsp/DefaultMidiEvents.h"

namespace {

using namespace corvane::test;
using ::testing::HasSubstr;

// A precompiled chunk with a constant's type byte changed: Lua 5.2 would run it unchecked.
const std::string kForgedChunk = "local s = string.dump(function() local a = 'x' return a end) "
                                 "local forged = s:sub(1, 33) .. string.char(5, 0, 128, 127) .. s:sub(38) ";

// Puts script plug-ins in situations that must not hold up or silence the audio thread's other
// work: a lock held elsewhere, endless or failing code, processing slower than real time, files
// left to the collector, and memory running low. A test makes a plug-in, plays blocks and then
// looks at the output, at isValid and at the log. Where a script is meant to fail, a healthy
// plug-in is often played beside it. Tests that count allocations prepare their buffers and events
// first, so that only the plug-in's work is counted. The scripts shipped with the program are
// loaded from the source folder through the path built here.
std::string shippedScript(const std::string& name)
{
    return std::string(CORVANE_SOURCE_DIR) + "/resources/scripts/" + name;
}

TEST_F(ScriptRig, aBlockReturnsAtOnceWhileTheScriptLockIsHeldElsewhere)
{
    auto plug = makeScript(stereoScript("calls = 0\nfunction lcProcess(n) calls = calls + 1 kel.plug:setChannel(1, {1}) end"));
    // Taken before the audio thread starts and released only after it has been joined, so a block
    // that waited for the lock would never return.
    auto held = plug->lockScript();
    std::thread audio([&] {
        const auto started = std::chrono::steady_clock::now();
        block(*plug, 8);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    });
    audio.join();
    // Released before run, which executes Lua in the same state.
    held.reset();
    // The script would have written a 1 into the first sample, so all zeros show that it was
    // skipped and the output is silent.
    EXPECT_EQ(outLeft, std::vector<float>(8, 0.0f));
    EXPECT_EQ(run(*plug, "assert(calls == 0)"), "");
    // Missing one block because of the lock does not count as a failure of the script.
    EXPECT_TRUE(plug->isValid());
}

TEST_F(ScriptRig, hostileBlocksEndSilentWithTheirFailureLogged)
{
    // Each pair is the code that runs in the third block and a text that must appear in the log.
    // With pcall around debug.sethook the refusal is swallowed, but the hook stays in place and
    // the budget still ends the loop. The string.find pattern has four lazy repeats and looks for
    // a 'b' that is not there, so it tries a huge number of splits within one native call.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"while true do end", "script exceeded its time budget of 371 ms"},
        {"local s = 'x' while true do s = s .. s end", "not enough memory"},
        {"error('x')", "x"},
        {"io.read()", "io.read is not available in the audio callback"},
        {"os.execute('sleep 5')", "os.execute is not available in the audio callback"},
        {"os.exit(1)", "os.exit is not available in the audio callback"},
        // What the debug library could undo: the budget's hook, the guard's wrappers, the
        // program's own frames and objects.
        {"debug.sethook() while true do end", "debug.sethook is not available"},
        {"debug.sethook(function() end, '', 0) while true do end", "debug.sethook is not available"},
        {"pcall(debug.sethook) while true do end", "script exceeded its time budget of 371 ms"},
        {"debug.getupvalue(os.execute, 1)('sleep 4')", "attempt to call"},
        {"debug.setupvalue(os.execute, 1, print) os.execute('sleep 4')", "os.execute is not available in the audio callback"},
        {"debug.getregistry()", "debug.getregistry is not available"},
        {"debug.setmetatable(kel.plug, nil)", "debug.setmetatable is not available for this value"},
        {"debug.getinfo(2, 'f').func(1)", "attempt to call"},
        // What a script reaches natively: a forged precompiled chunk, a C library, an endless
        // finalizer (run with every hook off), a match backtracking inside one native call.
        {kForgedChunk + "load(forged, 'x', 'b')()", "attempt to call a nil value"},
        {"package.loadlib('/lib/x86_64-linux-gnu/libc.so.6', 'abort')()", "attempt to call field 'loadlib' (a nil value)"},
        {"setmetatable({}, {__gc = function() while true do end end}) collectgarbage()",
         "__gc metamethods are not available to scripts"},
        {"string.find(string.rep('a', 300), string.rep('a-', 4) .. 'b')", "script exceeded its time budget of 371 ms"},
        {"error({})", "(error object is a table value: table: 0x"},
    };
    // A plug-in beside the failing ones plays on.
    auto beside = makeScript(stereoScript(kLeftGainBody), "beside.lua");
    int index = 0;
    for (const auto& [code, text] : cases) {
        // Two blocks copy the input before the third runs the hostile code. That code comes after
        // setChannel, so the output already holds sound when the failure happens.
        auto plug = makeScript(stereoScript("blocks = 0\nfunction lcProcess(n)\n blocks = blocks + 1\n"
                                            " kel.plug:setChannel(1, kel.plug:getChannel(1))\n"
                                            " if blocks > 2 then " + code + " end\nend"),
                               "hostile" + std::to_string(index++) + ".lua");
        // 4096 samples: a budget of 371 ms, which slow builds meet before the memory runs out.
        block(*plug, 4096);
        EXPECT_EQ(outLeft[0], 0.5f) << code;
        block(*plug, 4096);
        // Started after the second block, so the time covers only the block that runs the hostile
        // code.
        const auto started = std::chrono::steady_clock::now();
        block(*plug, 4096);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << code;
        // The whole block must be silent, including what the script had written before it failed.
        EXPECT_EQ(outLeft, std::vector<float>(4096, 0.0f)) << code;
        // A further block shows that the failure lasts: the plug-in stays silent rather than
        // trying again.
        block(*plug, 4096);
        EXPECT_EQ(outLeft, std::vector<float>(4096, 0.0f)) << code;
        EXPECT_FALSE(plug->isValid()) << code;
        EXPECT_THAT(logText(*plug), HasSubstr(text)) << code;
        EXPECT_THAT(plug->getErrorText(), HasSubstr(text)) << code;
        // The line that failed: the one that runs the case (also where the memory ran out).
        const std::string place = "hostile" + std::to_string(index - 1) + ".lua:6:";
        EXPECT_THAT(plug->getErrorText(), HasSubstr(place)) << code;
        plug->close();
        block(*beside, 64);
        // An input of 0.5 comes out as 0.25, so this also shows that the gain script really ran
        // and did not just pass sound through.
        EXPECT_FLOAT_EQ(outLeft[63], 0.25f) << code << ": the plug-in beside went silent";
    }
    EXPECT_TRUE(beside->isValid()) << logText(*beside);
}

TEST_F(ScriptRig, hostileChunksLeaveAnInertPlugInWithTheirPlaceLoggedWithinTheStartBudget)
{
    // Opening a named pipe for reading normally blocks until someone opens it for writing, and
    // nobody does here. The script's open has to refuse it instead.
    const std::string fifo = (folder / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // This code runs while the script is being loaded, where the limit is 2000 ms. The two popen
    // rows wait in different places: read waits for output that does not come, while in the other
    // row the command has given up its output, so close waits for the process to end. The last
    // row's error is a table that supplies its own text.
    const std::pair<std::string, std::string> cases[] = {
        {kForgedChunk + "load(forged, 'x', 'b')()", "attempt to call a nil value"},
        {"package.loadlib('/lib/x86_64-linux-gnu/libc.so.6', 'abort')()", "attempt to call field 'loadlib' (a nil value)"},
        {"setmetatable({}, {__gc = function() while true do end end}) collectgarbage()",
         "__gc metamethods are not available to scripts"},
        {"string.find(string.rep('a', 300), string.rep('a-', 4) .. 'b')", "script exceeded its time budget of 2000 ms"},
        {"os.execute('sleep 8')", "script exceeded its time budget of 2000 ms"},
        {"io.popen('sleep 8'):read('*a')", "script exceeded its time budget of 2000 ms"},
        {"io.popen('exec >/dev/null; sleep 8'):close()", "script exceeded its time budget of 2000 ms"},
        {"assert(io.open([[" + fifo + "]]))", fifo + ": not a regular file"},
        {"while true do end", "script exceeded its time budget of 2000 ms"},
        {"error(setmetatable({}, {__tostring = function() return 'told' end}))", "(error object is a table value: told)"},
    };
    auto beside = makeScript(stereoScript(kLeftGainBody), "beside.lua");
    int index = 0;
    for (const auto& [code, text] : cases) {
        const std::string name = "chunk" + std::to_string(index++) + ".lua";
        const auto started = std::chrono::steady_clock::now();
        auto plug = makeScript(stereoScript("\n" + code + "\n" + kLeftGainBody), name);
        // The start budget is 2 s; a slow build may take a little longer to come back.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(6)) << code;
        EXPECT_FALSE(plug->isValid()) << code;
        const std::string log = logText(*plug);
        EXPECT_THAT(log, HasSubstr("[ERROR] loading script failed: ")) << code;
        EXPECT_THAT(log, HasSubstr(name + ":3: ")) << code << "\n" << log;
        EXPECT_THAT(log, HasSubstr(text)) << code;
        block(*plug, 64);
        // A plug-in whose script did not load can still be asked for blocks and must answer with
        // silence.
        EXPECT_EQ(outLeft, std::vector<float>(64, 0.0f)) << code;
        plug->close();
        block(*beside, 64);
        EXPECT_FLOAT_EQ(outLeft[63], 0.25f) << code << ": the plug-in beside went silent";
    }
    EXPECT_TRUE(beside->isValid()) << logText(*beside);
}

TEST_F(ScriptRig, aScriptSlowerThanRealTimeIsSilencedOnceWithItsFile)
{
    host->setBlockSize(2048);
    // 2048 samples last 46.4 ms at 44100 Hz; every block here takes 54 ms of processor time, far
    // below the budget of one call (four blocks, 186 ms). Long blocks keep that margin wide in
    // milliseconds, also on a loaded machine or in a sanitizer build.
    auto slow = makeScript(stereoScript("function lcProcess(n)\n"
                                        " local t = os.clock() while os.clock() - t < 0.054 do end\n"
                                        " kel.plug:setChannel(1, kel.plug:getChannel(1))\nend"),
                           "slow.lua");
    // Counts blocks whose last sample carried the input through, which is how the test knows when
    // the silence began.
    int played = 0;
    for (int i = 0; i < 40 && slow->isValid(); ++i) {
        block(*slow, 2048);
        played += outLeft[2047] == 0.5f ? 1 : 0;
    }
    EXPECT_FALSE(slow->isValid());
    // Twelve late blocks out of sixteen end the script. As each block here is late, the twelfth is
    // the earliest that can do so, and at least eleven have been heard by then.
    EXPECT_GE(played, 11) << "silenced before most of 16 blocks were late";
    EXPECT_LE(played, 16);
    const std::string log = logText(*slow);
    EXPECT_THAT(log, HasSubstr("slow.lua: too slow for real time: 12 of the last 16 blocks took longer than their 46.4 ms")) << log;
    block(*slow, 2048);
    EXPECT_EQ(outLeft, std::vector<float>(2048, 0.0f));

    // Late now and then (one block in four) plays on.
    auto uneven = makeScript(stereoScript("blocks = 0\nfunction lcProcess(n)\n blocks = blocks + 1\n"
                                          " if blocks % 4 == 0 then local t = os.clock() while os.clock() - t < 0.054 do end end\n"
                                          " kel.plug:setChannel(1, kel.plug:getChannel(1))\nend"),
                             "uneven.lua");
    // One late block in four makes 4 out of any 16, far from the 12 that would silence the script.
    for (int i = 0; i < 64; ++i) {
        block(*uneven, 2048);
        ASSERT_EQ(outLeft[2047], 0.5f) << "block " << i << ": " << logText(*uneven);
    }
    EXPECT_TRUE(uneven->isValid()) << logText(*uneven);
}

TEST_F(ScriptRig, filesLeftToTheCollectorAtStartUpAreClosedOffTheAudioThreadAndTheScriptPlaysOn)
{
    if (!AllocationScope::available())
        GTEST_SKIP() << "the sanitizer's allocator bypasses the counter";
    // Listing the folder opens a descriptor of its own, but it does so in both counts and cancels
    // out.
    const auto countDescriptors = [] {
        int count = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
            ++count;
        return count;
    };
    const std::string data = write("data.txt", "level 0.5\n");
    // Counted before the script opens anything, so the comparison at the end covers its files and
    // the pipe.
    const int before = countDescriptors();
    // One file is closed by the script; the other file and the pipe are held only by locals that
    // end with the chunk. They become garbage, and the collection in lcProcess meets them on the
    // audio thread. The original callback is kept in a local, so the wrapper can still play the
    // sound.
    auto plug = makeScript(stereoScript("local f = io.open([[" + data + "]]) f:read('*a') f:close()\n"
                                        "local kept = io.open([[" + data + "]]) kept:read('*l')\n"
                                        "local pipe = io.popen('true')\n" + kLeftGainBody +
                                        "local process = lcProcess\n"
                                        "function lcProcess(n) collectgarbage() process(n) end\n"));
    ASSERT_TRUE(plug->isValid()) << logText(*plug);
    // Ten seconds of 512-sample blocks at 44100 Hz, the collector run in every one.
    host->setBlockSize(512);
    for (auto* buffer : {&inLeft, &inRight, &outLeft, &outRight})
        buffer->resize(512);  // the rig's buffers, made before any block is counted
    long allocations = 0;
    for (int i = 0; i < 862; ++i) {
        // A new scope for each block leaves out what the test does between blocks. The count is
        // read before the assertion.
        AllocationScope scope;
        block(*plug, 512);
        allocations += scope.count();
        ASSERT_FLOAT_EQ(outLeft[511], 0.25f) << "block " << i << ": " << logText(*plug);
    }
    EXPECT_EQ(allocations, 0) << "system allocations in 862 blocks";
    // Closing is done by another thread, so that thread must have finished before the descriptors
    // are counted again.
    ASSERT_TRUE(processing::HandOver::waitIdle(std::chrono::seconds(10))) << "the hand-over thread did not answer";
    EXPECT_EQ(countDescriptors(), before) << "the collected file and pipe were not closed: " << logText(*plug);
    EXPECT_TRUE(plug->isValid()) << logText(*plug);
    // Lua reports errors in finalizers with this name, so its absence shows that the collected
    // handles raised none.
    EXPECT_EQ(logText(*plug).find("__gc"), std::string::npos) << logText(*plug);
}

TEST_F(ScriptRig, theShippedScriptsAllocateNothingFromTheSystemInAnyBlock)
{
    if (!AllocationScope::available())
        GTEST_SKIP() << "the sanitizer's allocator bypasses the counter";
    host->timeInfo().tempo = 120.0;
    host->setBlockSize(512);
    for (const std::string name : {"gain.lua", "width.lua", "tremolo.lua", "midi-transpose.lua"}) {
        auto plug = make(shippedScript(name));
        ASSERT_TRUE(plug->isValid()) << name << logText(*plug);
        // Buffers, events and pointers are made before the counting scope opens, so their memory
        // is not charged to the script.
        std::vector<float> left(512, 0.25f), right(512, -0.25f), outL(512), outR(512);
        float* inputs[2] = {left.data(), right.data()};
        float* outputs[2] = {outL.data(), outR.data()};
        auto events = vardun::dsp::DefaultMidiEvents::create();
        const std::uint8_t note[] = {0x90, 60, 100};
        events->add(note, 3, 0);
        long counted = 0;
        int blocks = 0;
        for (int i = 0; i < 400; ++i) {
            processing::AudioThread::Scope audio;
            // Opened after the audio scope and just before the calls, so it covers the MIDI step
            // and the audio step together.
            AllocationScope scope;
            plug->processMidi(events);
            plug->process(inputs, outputs, 512);
            // Added up before the failure message is built, which allocates memory itself.
            counted += scope.count();
            ++blocks;
            if (scope.count() != 0)
                ADD_FAILURE() << name << ": block " << i << " allocated " << scope.count();
        }
        EXPECT_EQ(counted, 0) << name << " over " << blocks << " blocks";
        EXPECT_TRUE(plug->isValid()) << name << logText(*plug);
    }
}

TEST_F(ScriptRig, aPoolRunningLowGetsRoomFromTheHandOverThread)
{
    auto plug = makeScript(stereoScript(R"(
keep = {}
function lcProcess(n)
    if #keep < 120 then keep[#keep + 1] = string.rep('y', 128 * 1024) .. #keep end
end
)"));
    // One string of 128 KiB is kept per block until there are 120, so 130 blocks are ten more than
    // needed.
    for (int i = 0; i < 130; ++i) {
        block(*plug, 4096);
        // Waiting after each block gives the other thread time to supply room before the next
        // string is asked for.
        ASSERT_TRUE(processing::HandOver::waitIdle(std::chrono::seconds(10))) << "the hand-over thread did not answer";
    }
    EXPECT_TRUE(plug->isValid()) << logText(*plug);
    EXPECT_EQ(run(*plug, "assert(#keep == 120)"), "") << "30 MiB held in a pool that began with 16";
}

TEST_F(ScriptRig, theShippedScriptsSoundAsTheySay)
{
    host->timeInfo().tempo = 120.0;
    auto width = make(shippedScript("width.lua"));
    ASSERT_EQ(parameters.size(), 1u);
    // With the width at 0 both sides carry the average: (0.5 + -0.25) / 2 = 0.125.
    parameters[0]->setValue(0.0f);
    block(*width, 64, 0.5f, -0.25f);
    for (int i = 0; i < 64; ++i)
        ASSERT_FLOAT_EQ(outLeft[static_cast<std::size_t>(i)], outRight[static_cast<std::size_t>(i)]) << i;
    EXPECT_FLOAT_EQ(outLeft[0], 0.125f);

    // 120 BPM at 44100 Hz: a quarter note is 22050 samples; full level on the beat, none half way.
    parameters.clear();
    auto tremolo = make(shippedScript("tremolo.lua"));
    // Whole beats give full level, half a beat gives none and a quarter of a beat gives half. The
    // position 2.25 shows that only the part after the whole beat counts.
    for (const auto& [ppq, level] : std::vector<std::pair<double, float>>{{0.0, 1.0f}, {0.5, 0.0f}, {1.0, 1.0f}, {2.25, 0.5f}}) {
        host->timeInfo().ppqPos = ppq;
        block(*tremolo, 64, 1.0f, 1.0f);
        // Only the first sample is compared, because the level moves on within the block.
        EXPECT_NEAR(outLeft[0], level, 1e-3) << ppq;
        EXPECT_NEAR(outRight[0], level, 1e-3) << ppq;
    }

    parameters.clear();
    auto transpose = make(shippedScript("midi-transpose.lua"));
    std::vector<int> notes;
    auto connection = transpose->addMidiListener([&](void*, const std::shared_ptr<vardun::dsp::IMidiEvents>& events) {
        for (int i = 0; i < events->getNumEvents(); ++i)
            notes.push_back(events->getMidiEvent(i).data[1]);
    });
    auto events = vardun::dsp::DefaultMidiEvents::create();
    const std::uint8_t on[] = {0x90, 60, 100};
    const std::uint8_t high[] = {0x90, 120, 100};
    events->add(on, 3, 0);
    events->add(high, 3, 1);
    {
        processing::AudioThread::Scope audio;
        transpose->processMidi(events);
    }
    // The script adds 12, so 60 becomes 72. The other note would become 132, which is above 127.
    EXPECT_EQ(notes, std::vector<int>{72}) << "a note pushed past 127 is left out";
    // The listener refers to the local vector of notes, so it is cut off before that vector goes
    // away.
    connection.disconnect();
}

TEST_F(ScriptRig, stateSavedOnAnotherThreadDuringBlocksAlwaysLoads)
{
    auto plug = makeScript(stereoScript(kLeftGainBody));
    ASSERT_EQ(run(*plug, "kel.plug:setPersistUserData('k', {'v'})"), "");
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        // The thread plays with buffers of its own, so it shares only the plug-in and the stop
        // flag with the test's thread.
        std::vector<float> left(256, 0.5f), right(256, 0.5f), outL(256), outR(256);
        float* inputs[2] = {left.data(), right.data()};
        float* outputs[2] = {outL.data(), outR.data()};
        processing::AudioThread::Scope scope;
        while (!stop.load())
            plug->process(inputs, outputs, 256);
    });
    std::vector<std::string> states;
    // Saved while the other thread plays blocks without a pause, so the saves meet the script in
    // whatever it is doing.
    for (int i = 0; i < 50; ++i)
        states.push_back(plug->getStateText());
    stop = true;
    // The blocks have ended before the states are loaded, so the check covers what was saved under
    // load and not the loading.
    audio.join();
    // A second plug-in with an empty script body receives the states, so the stored value can come
    // only from a loaded state.
    auto other = makeScript(stereoScript(""), "other.lua");
    for (const auto& state : states) {
        other->setStateText(state);
        EXPECT_EQ(run(*other, "assert(kel.plug:getPersistUserData('k')[1] == 'v')"), "");
    }
}

}  // namespace
