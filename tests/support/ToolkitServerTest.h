#pragma once
// A test with an X server of its own and the window toolkit on it, for fixtures that open real
// windows of a plug-in instance: connecting the toolkit, disconnecting it (the toolkit must have let
// go of its display once its last window closed), the bounded pump of the window thread and the
// host callback of a plain host.

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <thread>

#include "platform/vst2/Vst2.h"
#include "plugin/CorvaneWrapper.h"
#include "support/PrivateXServer.h"
#include "vardun/tavik/components/windows/RedrawManager.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"
#include "vardun/tavik/components/windows/x11/X11WindowImpl.h"

namespace corvane::test {

/// kPumpMilliseconds: how long pumpUntil waits when the caller names no time.
template <int kPumpMilliseconds>
class ToolkitServerTest : public ::testing::Test {
protected:
    using Instance = corvane::plugin::CorvaneWrapper<2, 0, 0>;

    static std::intptr_t hostCallback(platform::vst2::AEffect*, std::int32_t opcode, std::int32_t, std::intptr_t,
                                      void*, float)
    {
        return opcode == platform::vst2::audioMasterVersion ? platform::vst2::kVstVersion : 0;
    }

    static vardun::tavik::components::WindowToolkit* toolkit()
    {
        return vardun::tavik::components::WindowToolkit::getDefaultToolkit();
    }

    /// Pumps until `done` holds or `milliseconds` passed; whether `done` holds at the end.
    static bool pumpUntil(const std::function<bool()>& done, int milliseconds = kPumpMilliseconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < end) {
            toolkit()->pump();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    static void pumpFor(int milliseconds)
    {
        pumpUntil([] { return false; }, milliseconds);
    }

    /// Points the toolkit at the test's server and opens the test's own connection to it; the
    /// caller starts the timer pump. Check HasFatalFailure after it.
    void connectToolkit()
    {
        namespace vtc = vardun::tavik::components;
        ASSERT_TRUE(server.ok()) << server.error();
        toolkit()->pump();
        ASSERT_LT(vtc::X11WindowImpl::connectionNumber(), 0) << "the toolkit still holds another display";
        useServer.emplace(server.name());
        display = XOpenDisplay(server.name().c_str());
        ASSERT_NE(display, nullptr);
        vtc::RedrawManager::installResolver();
    }

    /// After every window closed: the toolkit must let go of its display within `milliseconds`; then
    /// both connections close and the server override ends.
    void disconnectToolkit(int milliseconds = kPumpMilliseconds)
    {
        namespace vtc = vardun::tavik::components;
        EXPECT_TRUE(pumpUntil([] { return vtc::X11WindowImpl::connectionNumber() < 0; }, milliseconds))
            << "the toolkit kept its connection after its last window closed";
        if (vtc::X11WindowImpl::connectionNumber() >= 0)
            vtc::X11WindowImpl::closeDisplay();
        if (display)
            XCloseDisplay(display);
        useServer.reset();
    }

    PrivateXServer server{"1024x768x24"};
    std::optional<DisplayOverride> useServer;
    Display* display = nullptr;
};

}  // namespace corvane::test
