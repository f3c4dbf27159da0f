#pragma once
// What the script plug-in tests share: scripts written into a folder of the test's own, a plug-in
// made from one over a fake host information, blocks run as the host's audio thread runs them, and
// checks written in Lua and run inside the plug-in's state.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "processing/base/AudioThread.h"
#include "processing/base/HandOver.h"
#include "processing/pluginTypes/script/LuaImpl.h"
#include "support/FakeHostInfo.h"
#include "vardun/lua/LuaException.h"

namespace corvane::test {

/// gpConfig of a stereo script plug-in named `name`, followed by `body`.
inline std::string stereoScript(const std::string& body, const std::string& name = "test")
{
    return "gpConfig = {type = 'kel_lua_plugin', name = '" + name +
           "', author = 'tests', info = 'a test', numInChannels = 2, numOutChannels = 2}\n" + body;
}

/// The left input scaled by the parameter "gain" (0.5 at start) into the left output.
inline const std::string kLeftGainBody = R"(
gpParameterSetup = {gain = 0.5}
function lcProcess(n)
    local t = kel.plug:getChannel(1)
    for i = 1, n do t[i] = t[i] * gpParameterSetup.gain end
    kel.plug:setChannel(1, t)
end
)";

class ScriptRig : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() /
                 ("corvane-script-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        host = std::make_shared<FakeHostInfo>(44100.0f, 64);
    }
    void TearDown() override
    {
        for (auto& plugin : plugins)
            if (plugin)
                plugin->close();
        plugins.clear();
        std::filesystem::remove_all(folder);
    }

    std::string write(const std::string& name, const std::string& text)
    {
        const auto path = folder / name;
        std::ofstream(path) << text;
        return path.string();
    }

    /// A started plug-in for `location` (a path, optionally with "////" arguments).
    std::shared_ptr<kel::processing::LuaImpl> make(const std::string& location)
    {
        auto impl = std::dynamic_pointer_cast<kel::processing::LuaImpl>(
            kel::processing::LuaImpl::create(host, location, &parameters));
        plugins.push_back(impl);
        return impl;
    }
    std::shared_ptr<kel::processing::LuaImpl> makeScript(const std::string& text, const std::string& name = "test.lua")
    {
        return make(write(name, text));
    }

    /// One block on a thread marked as the audio thread; the outputs start zeroed.
    void block(kel::processing::LuaImpl& impl, int count, float left = 0.5f, float right = 0.25f)
    {
        inLeft.assign(static_cast<std::size_t>(count), left);
        inRight.assign(static_cast<std::size_t>(count), right);
        outLeft.assign(static_cast<std::size_t>(count), 0.0f);
        outRight.assign(static_cast<std::size_t>(count), 0.0f);
        float* inputs[2] = {inLeft.data(), inRight.data()};
        float* outputs[2] = {outLeft.data(), outRight.data()};
        processing::AudioThread::Scope audio;
        impl.process(inputs, outputs, count);
    }

    /// Runs `code` in the plug-in's state; its error text, or "" when it ran.
    static std::string run(kel::processing::LuaImpl& impl, const std::string& code)
    {
        try {
            impl.execute(code);
            return {};
        } catch (const std::exception& e) {
            return e.what();
        }
    }

    /// The plug-in's log lines, the ring moved in first.
    static std::string logText(kel::processing::LuaImpl& impl)
    {
        impl.getLog().drain();
        std::string text;
        for (const auto& line : impl.getLog().lines())
            text += line + "\n";
        return text;
    }

    std::filesystem::path folder;
    std::shared_ptr<FakeHostInfo> host;
    kel::processing::APluginImpl::ParameterList parameters;
    std::vector<std::shared_ptr<kel::processing::LuaImpl>> plugins;
    std::vector<float> inLeft, inRight, outLeft, outRight;
};

}  // namespace corvane::test
