// The plug-in side's end of a window session against a bridge end played by the test: which frame
// window the bridge is given when the editor is closed and opened again at once, and which of the
// bridge's notices reach the window over the session.
#include <gtest/gtest.h>

// Before Xlib, whose macros (None) would spoil the session headers.
#include "processing/interprocess/Session.h"
#include "processing/interprocess/Messages.h"
#include "processing/interprocess/ShmCom.h"
#include "processing/interprocess/WindowSessionClient.h"
#include "support/SessionRegions.h"

#include <X11/Xlib.h>

#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "support/Pump.h"
#include "vardun/tavik/components/windows/FramedWindow.h"
#include "vardun/tavik/components/windows/RedrawManager.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"
#include "vardun/tavik/geometry/Rectangle.h"

namespace {

namespace tc = vardun::tavik::components;
using corvane::test::pumpFor;
using corvane::test::pumpUntil;
using kel::gui::components::interprocess::WindowSessionClient;
using kel::processing::interprocess::Session;
using kel::processing::interprocess::kWindowNoticeClosed;
using kel::processing::interprocess::kWindowNoticeOpened;
using kel::processing::interprocess::kWindowOpFrame;
using kel::processing::interprocess::kWindowOpIsOpen;
using kel::processing::interprocess::kWindowOpRelease;

/// Whether `window` exists on the server.
bool exists(Display* display, ::Window window)
{
    auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    ::Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    const bool found = XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth) != 0;
    XSync(display, False);
    XSetErrorHandler(previous);
    return found;
}

/// The bridge's end: takes every frame it is given (recorded with its opening), lets go when told,
/// shows its window as mapped while it holds a frame, and sends the notices it is told to.
class BridgeEnd : public Session {
public:
    struct Given {
        unsigned long frame;
        std::uint64_t opening;
    };

    explicit BridgeEnd(const std::string& name) : Session(name, 128, 128, 128, 128) { startWorker(); }
    ~BridgeEnd() override { stopWorker(); }

    /// Notice `opcode` about the opening `about`; served by the plug-in side when this returns.
    void notice(std::int32_t opcode, std::uint64_t about)
    {
        auto guard = getRequestMemory(5000);
        std::memcpy(guard->getArguments(), &about, 8);
        request(opcode, guard, 5000);
    }
    std::vector<Given> given() const
    {
        const std::lock_guard lock(m_mutex);
        return m_given;
    }
    int releases() const
    {
        const std::lock_guard lock(m_mutex);
        return m_releases;
    }

protected:
    void processRequest(std::int32_t opcode, std::uint8_t* arguments, std::uint8_t* results) override
    {
        const std::lock_guard lock(m_mutex);
        std::memset(results, 0, 128);
        if (opcode == kWindowOpFrame) {
            Given given{};
            std::memcpy(&given.frame, arguments, 8);
            std::memcpy(&given.opening, arguments + 8, 8);
            // A frame held and sized on its side comes again: that is no new giving.
            if (!m_holding || m_given.back().frame != given.frame || m_given.back().opening != given.opening)
                m_given.push_back(given);
            m_holding = true;
        } else if (opcode == kWindowOpRelease) {
            ++m_releases;
            m_holding = false;
        } else if (opcode == kWindowOpIsOpen) {
            results[0] = m_holding ? 1 : 0;
        }
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Given> m_given;  // under m_mutex
    int m_releases = 0;          // under m_mutex
    bool m_holding = false;      // under m_mutex
};

class WindowSessionClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        display = XOpenDisplay(nullptr);
        if (display == nullptr)
            GTEST_SKIP() << "the window session tests need a display (xvfb-run -a)";
        tc::RedrawManager::installResolver();
        tc::WindowToolkit::getDefaultToolkit()->startTimerPump();
        regionsBefore = corvane::test::sessionRegions();
        const std::string name = "ws-" + kel::processing::interprocess::createUniqueName();
        bridge = std::make_unique<BridgeEnd>(name);
        client = WindowSessionClient::create(name);
    }
    void TearDown() override
    {
        if (display == nullptr)
            return;
        for (auto& frame : frames)
            if (frame->isVisible())
                frame->close();
        pumpFor(100);
        frames.clear();
        client.reset();
        bridge.reset();
        corvane::test::RegionsLeft left(regionsBefore);
        EXPECT_TRUE(pumpUntil([&left] { return left.gone(); }, 5000)) << "regions left in /dev/shm: " << left.names();
        XCloseDisplay(display);
    }

    /// A new frame over the session, opened (its window comes 50 ms later); it counts the events it hears.
    tc::FramedWindow::Ptr openFrame()
    {
        auto frame = tc::FramedWindow::create(client, tc::Window::Ptr());
        frame->setWindowBounds(vardun::tavik::Rectangle(40, 30, 300, 200));
        frame->addOnOpenListener([this](void*, const tc::OnOpenEvent&) { ++opensHeard; });
        frame->addOnCloseListener([this](void*, const tc::OnCloseEvent&) { ++closesHeard; });
        frame->open();
        frames.push_back(frame);
        return frame;
    }
    /// Pumps until the bridge end has been given `count` frames; the last one.
    BridgeEnd::Given awaitGiven(std::size_t count)
    {
        const bool came = pumpUntil([&] { return bridge->given().size() >= count; }, 5000);
        EXPECT_TRUE(came) << "the bridge end was given " << bridge->given().size() << " frames, not " << count;
        return came ? bridge->given().back() : BridgeEnd::Given{};
    }

    Display* display = nullptr;
    std::set<std::string> regionsBefore;
    std::unique_ptr<BridgeEnd> bridge;
    std::shared_ptr<WindowSessionClient> client;
    std::vector<tc::FramedWindow::Ptr> frames;
    int opensHeard = 0;
    int closesHeard = 0;
};

TEST_F(WindowSessionClientTest, aFrameClosedAndOpenedAgainAtOnceGetsANewWindowThatStays)
{
    openFrame();
    const auto first = awaitGiven(1);
    ASSERT_NE(first.frame, 0u);
    ASSERT_NE(first.opening, 0u) << "a frame given without the number of its opening";

    frames.back()->close();
    EXPECT_EQ(bridge->releases(), 1) << "the bridge was not told to let go before the frame closed";
    // The old window is still there (its closing comes 50 ms later), yet the frame counts as closed.
    EXPECT_TRUE(exists(display, first.frame));
    EXPECT_FALSE(client->isOpen()) << "a frame whose closing is under way counts as open";
    auto again = openFrame();
    // The editor's opening gives the frame at once: not the window that is about to go.
    client->sendFrame();
    EXPECT_EQ(bridge->given().size(), 1u) << "the frame's doomed window was given to the bridge";
    // The bridge's late word that its first window went is about the first opening.
    bridge->notice(kWindowNoticeClosed, first.opening);

    const auto second = awaitGiven(2);
    EXPECT_NE(second.frame, first.frame) << "the frame opened again kept the window whose closing was pending";
    EXPECT_GT(second.opening, first.opening);
    const int closesBefore = closesHeard;
    pumpFor(300);  // six times the closing's and the notices' delay
    EXPECT_EQ(closesHeard, closesBefore) << "the frame opened again heard a close";
    EXPECT_TRUE(again->isOpen()) << "the frame opened again was closed";
    EXPECT_TRUE(exists(display, second.frame)) << "the new window went";
    EXPECT_FALSE(exists(display, first.frame)) << "the old window stayed";
    EXPECT_EQ(reinterpret_cast<unsigned long>(client->getNativeHandle()), second.frame);
}

TEST_F(WindowSessionClientTest, aNoticeReachesTheWindowOnlyWhenItNamesTheFramesOpening)
{
    openFrame();
    const auto given = awaitGiven(1);
    ASSERT_NE(given.opening, 0u);
    ASSERT_TRUE(client->isHeldByBridge());

    struct Case {
        const char* what;
        std::int32_t opcode;
        std::uint64_t about;
        bool heard;
    };
    const Case cases[] = {
        {"closed, about an earlier opening", kWindowNoticeClosed, given.opening - 1, false},
        {"closed, about no opening", kWindowNoticeClosed, 0, false},
        {"closed, about an opening still to come", kWindowNoticeClosed, given.opening + 1, false},
        {"closed, about any number", kWindowNoticeClosed, ~std::uint64_t(0), false},
        {"opened, about an earlier opening", kWindowNoticeOpened, given.opening - 1, false},
        {"opened, about this opening", kWindowNoticeOpened, given.opening, true},
        {"closed, about this opening", kWindowNoticeClosed, given.opening, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int opens = opensHeard, closes = closesHeard;
        ASSERT_NO_THROW(bridge->notice(c.opcode, c.about)) << "the notice was refused";
        pumpFor(200);  // four times the notices' delay
        const int heard = c.opcode == kWindowNoticeClosed ? closesHeard - closes : opensHeard - opens;
        EXPECT_EQ(heard, c.heard ? 1 : 0);
        EXPECT_EQ(c.opcode == kWindowNoticeClosed ? opensHeard - opens : closesHeard - closes, 0)
            << "the notice was heard as the other one";
    }
}

}  // namespace
