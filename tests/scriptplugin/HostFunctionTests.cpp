// The host functions a script calls on kel.plug, from inside and outside its audio callback.
#include <gmock/gmock.h>

#include <cmath>
#include <complex>
#include <random>

#include "processing/dspTools/Fft.h"
#include "processing/parameter/Parameter.h"
#include "scriptplugin/ScriptRig.h"
#include "vardun/dsp/IMidiEvents.h"

namespace {

using namespace corvane::test;
using ::testing::HasSubstr;

// lcProcess runs the function `probe` once, if one is set, and notes "ok" or its error.
const std::string kProbeScript = stereoScript(R"(
results = {}
function lcProcess(n)
    if probe then
        local f = probe
        probe = nil
        local ok, err = pcall(f, n)
        results[#results + 1] = ok and "ok" or tostring(err)
    end
end
)");

// Calls the host functions of kel.plug from Lua and compares results, error texts and outputs. To
// reach the inside of the audio callback, a test assigns a function to the global probe, plays one
// block, and then fetches the outcome with probeResult. That order matters, because the callback
// clears probe before calling it and so runs it once. The callback catches the probe's error,
// which therefore does not fail the plug-in. Tests about parameters use the plain rig with scripts
// of their own, and one test checks the transform directly in C++.
class HostFunctionTest : public ScriptRig {
protected:
    void SetUp() override
    {
        ScriptRig::SetUp();
        plug = makeScript(kProbeScript);
        // A script that failed to load would make the later checks fail for a reason that has
        // nothing to do with them, so the test ends here with the log.
        ASSERT_TRUE(plug->isValid()) << logText(*plug);
    }

    std::shared_ptr<kel::processing::LuaImpl> plug;
};

// Returns "ok" or the probe's error through a second run: simpler to read in the table below.
std::string probeResult(kel::processing::LuaImpl& impl)
{
    try {
        // Takes the newest result off the list, so the next probe starts clean. Level 0 keeps
        // error from putting a position in front of the text. If no probe ran, r is nil, which
        // differs from 'ok' and so does not pass for a success.
        impl.execute("local r = results[#results]; results[#results] = nil; if r ~= 'ok' then error(r, 0) end");
        return "ok";
    } catch (const std::exception& e) {
        return e.what();
    }
}

TEST_F(HostFunctionTest, errorsInsideTheAudioCallbackReachTheScriptWithTheirTexts)
{
    // Each pair is Lua code and a text its error must contain. The blocks have 4096 samples, so
    // the table of n + 1 values has 4097, one more than the output holds. The 16385 samples given
    // to fft are no power of two either, so the text expected there shows that the size limit is
    // checked first. In kel.plug.log({}) the dot leaves out the object, and the table arrives in
    // its place.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"kel.plug:getChannel(0)", "input 0 not available."},
        {"kel.plug:getChannel(3)", "input 3 not available."},
        {"kel.plug:setChannel(3, {})", "output 3 not available."},
        {"local t = {} for i = 1, n + 1 do t[i] = 0 end kel.plug:setChannel(1, t)", "unknown error"},
        {"kel.plug:setChannel(1, {[0] = 1})", "unknown error"},
        {"kel.plug:sendMidi(5)", "missing midi data argument"},
        {"kel.plug:sendMidi({5})", "invalid midi event"},
        {"kel.plug:sendMidi({{deltaFrames = {}, data = {1}}})", "invalid midimessage delta frames"},
        {"kel.plug:sendMidi({{deltaFrames = 0}})", "invalid midi event"},
        {"kel.plug:sendMidi({{data = {0x90}}})", "invalid midi event"},
        {"kel.plug:sendMidi({{deltaFrames = 0, data = 7}})", "invalid midi data"},
        {"kel.plug:sendMidi({{deltaFrames = 0, data = {'x'}}})", "invalid midi data"},
        {"local t = {} for i = 1, 513 do t[i] = {deltaFrames = 0, data = {0xf8}} end kel.plug:sendMidi(t)",
         "too many midi events"},
        {"kel.plug:fft({0, 0, 0}, {1, 0, 0})", "fft numsamples(3) != power of 2"},
        {"kel.plug:fft({1}, {1})", "fft numsamples(1) != power of 2"},
        {"kel.plug:fft(1, {})", "arguments mismatch"},
        {"local t = {} for i = 1, 16385 do t[i] = 0 end kel.plug:fft(t, t)", "fft: too many samples in the audio callback"},
        {"local t = {} for i = 1, 4097 do t[i] = 0 end kel.plug:getFrequency(t)",
         "getFrequency: too many samples in the audio callback"},
        {"kel.plug:getFrequency(3)", "arguments mismatch"},
        {"kel.plug:getParameterValue('nope')", "parameter nope not found."},
        {"kel.plug:setParameterValue('nope', 1)", "parameter nope not found."},
        {"kel.plug:setParameterValue(0.5, 'nope')", "function arguments mismatch"},
        {"kel.plug:getParameterValue(string.rep('x', 300))", "function arguments mismatch"},
        {"kel.plug.log({})", "callback failed, invalid table."},
        {"kel.plug:addParameterListener('p', 'f')", "addParameterListener is not available in the audio callback"},
        {"kel.plug:getPersistUserData('k')", "getPersistUserData is not available in the audio callback"},
        {"kel.plug:setPersistUserData('k', {})", "setPersistUserData is not available in the audio callback"},
        {"io.read()", "io.read is not available in the audio callback"},
        {"io.stdin:read()", "file:read is not available in the audio callback"},
        {"print('x')", "print is not available in the audio callback"},
        {"dofile('x.lua')", "dofile is not available in the audio callback"},
        {"loadfile('x.lua')", "loadfile is not available in the audio callback"},
        {"require('x')", "require is not available in the audio callback"},
        {"os.execute('sleep 5')", "os.execute is not available in the audio callback"},
        {"os.exit(1)", "os.exit is not available in the audio callback"},
        {"os.getenv('HOME')", "os.getenv is not available in the audio callback"},
    };
    // Blocks long enough for a budget (4 block lengths) that slow builds meet.
    for (const auto& [code, text] : cases) {
        // Assigning the probe only compiles it; an empty answer here means that the error seen
        // later comes from running it in the block.
        ASSERT_EQ(run(*plug, "probe = function(n) " + code + " end"), "") << code;
        block(*plug, 4096);
        // A substring is enough, since Lua may put the script's name and line in front of the
        // message.
        EXPECT_THAT(probeResult(*plug), HasSubstr(text)) << code;
    }
    // What stays available: the clock, and everything else once the callback is over.
    ASSERT_EQ(run(*plug, "probe = function(n) assert(os.clock() >= 0) end"), "");
    block(*plug, 8);
    EXPECT_EQ(probeResult(*plug), "ok");
    // The "or true" makes the value of HOME irrelevant: the line fails only if the call itself
    // raises an error, as it did inside the callback.
    EXPECT_EQ(run(*plug, "assert(os.getenv('HOME') ~= nil or true); assert(type(io.read) == 'function')"), "");
    EXPECT_TRUE(plug->isValid()) << "errors the script caught do not fail the plug-in";
}

TEST_F(HostFunctionTest, errorsOutsideTheAudioCallback)
{
    // These run straight through run, with no block being played, so the channel functions have no
    // buffers to work on. The row for 'callback not found' first registers a listener, so that the
    // name is known and only the callback is missing.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"kel.plug:getChannel(1)", "InChannels  not available. Call only within lcProcess."},
        {"kel.plug:setChannel(1, {})", "OutChannels not available. Call only within lcProcess."},
        {"os.exit(1)", "os.exit is not available"},
        {"kel.plug:removeParameterListener('nope', 'f')", "parameter not found"},
        {"kel.plug:addParameterListener('p', 'f'); kel.plug:removeParameterListener('p', 'g')", "callback not found"},
        {"kel.plug:setPersistUserData(5)", "arguments mismatch"},
        {"kel.plug:setParameterDisplay('x')", "function arguments mismatch"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_THAT(run(*plug, code), HasSubstr(text)) << code;
    // A listener entry without a parameter reads as 0 and ignores sets.
    EXPECT_EQ(run(*plug, "kel.plug:setParameterValue('p', 3); assert(kel.plug:getParameterValue('p') == 0)"), "");
}

TEST_F(HostFunctionTest, channelsAreCopiesOfTheBlockAndWritesGoStraightToTheOutputs)
{
    // The index 1.9 selects channel 1 and the string '2' selects channel 2, so numbers are cut to
    // whole ones and numeric strings are accepted. The empty table and the plain string must pass
    // without an error.
    ASSERT_EQ(run(*plug, R"(probe = function(n)
        local left = kel.plug:getChannel(1.9)
        assert(#left == n, 'length ' .. #left)
        assert(left[1] == 0.5 and kel.plug:getChannel('2')[1] == 0.25)
        left[1] = 7
        kel.plug:setChannel(1, {[2] = 0.5})
        kel.plug:setChannel(2, {})
        kel.plug:setChannel(2, 'not a table')
    end)"),
              "");
    block(*plug, 8);
    EXPECT_EQ(probeResult(*plug), "ok");
    EXPECT_EQ(inLeft[0], 0.5f) << "changing the table does not change the input";
    // Lua counts from 1, so key 2 lands in the second sample. Samples without a key keep the 0
    // they had.
    EXPECT_EQ(outLeft, (std::vector<float>{0, 0.5f, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(outRight, std::vector<float>(8, 0.0f));
}

TEST_F(HostFunctionTest, fftAndFrequencyGiveTheTransformAndThePitch)
{
    // The first table holds the imaginary parts, the second the real parts, and the shorter one
    // sets the size. With {1, 2, 3, 4} and {5, 6} two points are transformed: the real parts
    // become 5 + 6 = 11 and 5 - 6 = -1, the imaginary parts 1 + 2 = 3 and 1 - 2 = -1, and the
    // unused 3 and 4 stay behind them. The sine has a period of 44100 / 441 = 100 samples, so 2000
    // samples hold 20 periods.
    const char* checks = R"(
        local function same(a, b)
            if #a ~= #b then return false end
            for i = 1, #a do if math.abs(a[i] - b[i]) > 1e-5 then return false end end
            return true
        end
        local re, im = kel.plug:fft({0, 0, 0, 0}, {1, 0, 0, 0})
        assert(same(re, {1, 1, 1, 1}) and same(im, {0, 0, 0, 0}), 'impulse')
        re, im = kel.plug:fft({1, 0, 0, 0}, {0, 0, 0, 0})
        assert(same(re, {0, 0, 0, 0}) and same(im, {1, 1, 1, 1}), 'imaginary impulse')
        re, im = kel.plug:fft({1, 2, 3, 4}, {5, 6})
        assert(same(re, {11, -1}) and same(im, {3, -1, 3, 4}), 'shorter second table')
        re, im = kel.plug:fft({}, {1, 2})
        assert(#re == 0 and #im == 0, 'empty')
        assert(kel.plug:getFrequency({0, 0, 0, 0}) == math.huge, 'silence')
        local wave = {}
        for i = 1, 2000 do wave[i] = math.sin(2 * math.pi * 441 * (i - 1) / 44100) end
        local f = kel.plug:getFrequency(wave)
        assert(math.abs(f - 441) < 5, 'pitch ' .. f)
    )";
    EXPECT_EQ(run(*plug, checks), "") << "outside the callback";
    // The same checks run again as a probe, because the functions have size limits in the callback
    // and must still give equal results there.
    ASSERT_EQ(run(*plug, std::string("probe = function(n) ") + checks + " end"), "");
    block(*plug, 8);
    EXPECT_EQ(probeResult(*plug), "ok") << "inside the callback";
}

TEST(FftTest, matchesTheDirectSumForEveryPowerOfTwo)
{
    // A fixed seed gives the same input on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (std::size_t n : {2u, 4u, 8u, 64u, 256u}) {
        std::vector<float> re(n), im(n);
        for (std::size_t i = 0; i < n; ++i) {
            re[i] = value(random);
            im[i] = value(random);
        }
        // The reference is the defining sum, worked out in double precision. It has to be complete
        // before the call below, which overwrites re and im with the result.
        std::vector<std::complex<double>> expected(n);
        for (std::size_t k = 0; k < n; ++k)
            for (std::size_t j = 0; j < n; ++j)
                expected[k] += std::complex<double>(re[j], im[j]) * std::polar(1.0, -2.0 * M_PI * double(j * k) / double(n));
        kel::processing::fft(re.data(), im.data(), n);
        for (std::size_t k = 0; k < n; ++k) {
            // The allowed error grows with the size, from 0.002 for 2 points to 0.256 for 256,
            // because more terms add up in each value.
            EXPECT_NEAR(re[k], expected[k].real(), 1e-3 * double(n)) << n << " " << k;
            EXPECT_NEAR(im[k], expected[k].imag(), 1e-3 * double(n)) << n << " " << k;
        }
    }
    float one = 1.0f;
    // A single sample is refused as well, although 1 is 2 to the power 0.
    EXPECT_THROW(kel::processing::fft(&one, &one, 1), std::runtime_error);
    std::vector<float> six(6, 1.0f);
    try {
        kel::processing::fft(six.data(), six.data(), 6);
        // Reached only when the call returns normally, which would otherwise let the test pass
        // without checking the message.
        ADD_FAILURE() << "six is no power of two";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "fft numsamples(6) != power of 2");
    }
    EXPECT_EQ(six, std::vector<float>(6, 1.0f)) << "refused before anything changed";
}

TEST_F(HostFunctionTest, logLinesCarryTheirMarkerAndEachValueFollowedByASpace)
{
    ASSERT_EQ(run(*plug, "kel.plug:log(1, nil, {}, function() end, true); kel.plug:log(); kel.plug:logWarn('w'); "
                         "kel.plug:logErr('e'); kel.plug:logTrace('t')"),
              "");
    ASSERT_EQ(run(*plug, "probe = function(n) kel.plug:log('from', 'the', 'block') end"), "");
    block(*plug, 8);
    const std::string log = logText(*plug);
    // A nil in the middle does not end the list. Tables and functions appear as a word for their
    // type and a boolean as a question mark, each followed by a space. A call without values
    // therefore leaves only the marker and its space.
    EXPECT_THAT(log, HasSubstr("[INFO] 1 nil table fucntion ? \n"));
    EXPECT_THAT(log, HasSubstr("[INFO] \n"));
    EXPECT_THAT(log, HasSubstr("[WARNING] w \n"));
    EXPECT_THAT(log, HasSubstr("[ERROR] e \n"));
    EXPECT_THAT(log, HasSubstr("[TRACE] t \n"));
    EXPECT_THAT(log, HasSubstr("[INFO] from the block \n")) << "through the ring";
    // The line logged from the block carries a time of day in front of its marker as well.
    EXPECT_THAT(log, ::testing::ContainsRegex(" [0-9][0-9]:[0-9][0-9]:[0-9][0-9] \\[INFO\\] from"));
}

TEST_F(HostFunctionTest, midiEventsGoOutAsTheyWereGiven)
{
    std::vector<std::vector<int>> sent;
    // Each event becomes one row, its delta frames first and then its bytes, so position and
    // content can be compared together.
    auto connection = plug->addMidiListener([&](void*, const std::shared_ptr<vardun::dsp::IMidiEvents>& events) {
        for (int i = 0; i < events->getNumEvents(); ++i) {
            const auto event = events->getMidiEvent(i);
            std::vector<int> row{event.deltaFrames};
            for (int b = 0; b < event.length; ++b)
                row.push_back(event.data[b]);
            sent.push_back(row);
        }
    });
    ASSERT_EQ(run(*plug, "probe = function(n) kel.plug:sendMidi({{deltaFrames = 3, data = {0x90, 60, 356}}, "
                         "{deltaFrames = 5.7, data = {}}}); kel.plug:sendMidi({}); kel.plug:sendMidi() end"),
              "");
    block(*plug, 8);
    EXPECT_EQ(probeResult(*plug), "ok");
    // 356 is cut to its low byte, 100, and the position 5.7 becomes 5. An event with empty data
    // still goes out, as a row holding nothing but its position. The empty list and the call
    // without an argument add no rows and raise no error.
    EXPECT_EQ(sent, (std::vector<std::vector<int>>{{3, 0x90, 60, 356 & 0xff}, {5}}));
    // The listener writes into a local vector, while the plug-in belongs to the fixture and
    // outlives it, so the connection must end before this function does.
    connection.disconnect();
}

TEST_F(HostFunctionTest, transportReadsTheHostsTimeInformation)
{
    // The numbers all differ, so a function that read the wrong field would be noticed.
    host->timeInfo().tempo = 120.0;
    host->timeInfo().ppqPos = 2.5;
    host->timeInfo().samplePos = 1000.0;
    host->timeInfo().timeSigNumerator = 3;
    host->timeInfo().timeSigDenominator = 4;
    host->timeInfo().flags = vardun::dsp::HostTimeInfo::kPlaying;
    ASSERT_EQ(run(*plug, "probe = function(n) assert(kel.plug:getTempo() == 120 and kel.plug:getPpqPos() == 2.5 and "
                         "kel.plug:getSamplePos() == 1000 and kel.plug:getTimeSigNumerator() == 3 and "
                         "kel.plug:getTimeSigDenominator() == 4 and kel.plug:transportIsPlaying() == true) end"),
              "");
    block(*plug, 8);
    EXPECT_EQ(probeResult(*plug), "ok");
    // Dropping the rig's pointer is enough to make the values vanish, which shows that the plug-in
    // does not keep the host alive.
    host.reset();  // the host information is gone: zeros and false
    EXPECT_EQ(run(*plug, "assert(kel.plug:getTempo() == 0 and kel.plug:transportIsPlaying() == false)"), "");
}

TEST_F(ScriptRig, parametersFollowTheSetupInByteOrderAndListenersRunInNameOrder)
{
    auto plug = makeScript(stereoScript(R"(
gpParameterSetup = {b = 1, A = 2, a = 3}
calls = {}
function second(name, value) calls[#calls + 1] = 'second ' .. name .. '=' .. value end
function first(name, value) calls[#calls + 1] = 'first ' .. name .. '=' .. value end
function broken(name, value) error('listener broke') end
function lcInit()
    kel.plug:addParameterListener('a', 'second')
    kel.plug:addParameterListener('a', 'first')
    kel.plug:addParameterListener('a', 'notAFunction')
end
)"));
    // A Lua table has no order of its own, so the parameters are sorted by the bytes of their
    // names: 'A' is 65, 'a' is 97 and 'b' is 98.
    ASSERT_EQ(parameters.size(), 3u);
    EXPECT_EQ(parameters[0]->getName(), "A");
    EXPECT_EQ(parameters[1]->getName(), "a");
    EXPECT_EQ(parameters[2]->getName(), "b");
    EXPECT_EQ(parameters[0]->getValue(), 2.0f);
    EXPECT_EQ(parameters[2]->getValue(), 1.0f);
    EXPECT_EQ(parameters[1]->getMinimum(), -2147483648.0f);
    // Exactly two calls were noted: the name that belongs to no function was passed over without
    // failing the plug-in. 'first' comes before 'second' although it was added later.
    EXPECT_EQ(run(*plug, "assert(table.concat(calls, ',') == 'first a=3,second a=3', table.concat(calls, ','))"), "")
        << "the defaults reach listeners added in lcInit";

    parameters[1]->setValue(5.0f);
    // The start made two calls and this change makes two more, so the fourth entry is the second
    // listener's. The script's own table must have followed the change too.
    EXPECT_EQ(run(*plug, "assert(gpParameterSetup.a == 5 and calls[4] == 'second a=5')"), "");
    // 1e12 lies outside the parameter's range and is held at the upper end, 2147483648, rather
    // than refused.
    EXPECT_EQ(run(*plug, "kel.plug:setParameterValue('b', 1e12); assert(kel.plug:getParameterValue('b') == 2147483648)"), "");
    EXPECT_EQ(run(*plug, "kel.plug:setParameterDisplay('b', 'big'); assert(kel.plug:getParameterDisplay('b') == 'big')"), "");
    EXPECT_EQ(run(*plug, "kel.plug:addParameterListener('A', 'broken')"), "");
    // The error arises in a listener called because the host changed a value. No script code is
    // there to catch it, so it fails the plug-in.
    parameters[0]->setValue(1.0f);
    EXPECT_FALSE(plug->isValid());
    EXPECT_THAT(logText(*plug), HasSubstr("[ERROR] calling broken failed: "));
}

TEST_F(ScriptRig, aChangeOnTheAudioThreadWhileTheScriptIsBusyArrivesBeforeTheNextBlock)
{
    auto plug = makeScript(stereoScript(R"(
gpParameterSetup = {gain = 0.5}
seen = {}
function lcProcess(n) seen[#seen + 1] = gpParameterSetup.gain end
)"));
    {
        // Held by this thread until the closing brace, so the audio thread's change finds the
        // script locked.
        auto held = plug->lockScript();
        std::thread audio([&] {
            processing::AudioThread::Scope scope;
            parameters[0]->setValue(0.75f);  // the script is busy: noted, not waited for
        });
        // Joining while the lock is still held is part of the check: a setValue that waited for
        // the lock would never let this return.
        audio.join();
    }
    // The lock is free again, yet the script still sees the old value, because the noted change is
    // applied only when a block begins.
    EXPECT_EQ(run(*plug, "assert(gpParameterSetup.gain == 0.5)"), "");
    block(*plug, 8);
    EXPECT_EQ(run(*plug, "assert(seen[1] == 0.75, tostring(seen[1]))"), "");
}

TEST_F(HostFunctionTest, persistentDataKeepsNonEmptyTextsInOrder)
{
    // The number 2 is stored as the text '2' and the empty string is left out, so three entries
    // become two. An unknown key gives an empty table, not nil.
    EXPECT_EQ(run(*plug, "kel.plug:setPersistUserData('k', {'x', 2, ''}); local t = kel.plug:getPersistUserData('k'); "
                         "assert(#t == 2 and t[1] == 'x' and t[2] == '2'); assert(#kel.plug:getPersistUserData('none') == 0)"),
              "");
}

TEST_F(HostFunctionTest, thePlugObjectHoldsExactlyTheHostFunctions)
{
    // Both lists are compared as one string, so a missing, extra or renamed entry shows up. A new
    // host function has to be added at its sorted place in the expected list.
    EXPECT_EQ(run(*plug, R"(
        local names = {}
        for k in pairs(kel.plug) do names[#names + 1] = k end
        table.sort(names)
        local expected = {'__vardun_UID', 'addParameterListener', 'fft', 'getBarStartPos', 'getChannel', 'getFrequency',
            'getParameterDisplay', 'getParameterValue', 'getPersistUserData', 'getPpqPos', 'getSamplePos', 'getTempo',
            'getTimeSigDenominator', 'getTimeSigNumerator', 'log', 'logErr', 'logTrace', 'logWarn',
            'removeParameterListener', 'sendMidi', 'setChannel', 'setParameterDisplay', 'setParameterValue',
            'setPersistUserData', 'transportIsPlaying'}
        assert(table.concat(names, ' ') == table.concat(expected, ' '), table.concat(names, ' '))
    )"),
              "");
}

}  // namespace
