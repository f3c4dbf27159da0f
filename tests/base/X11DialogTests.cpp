// Our X11 dialogs on a real display: each test starts an X server of its own (Xvfb), since keys
// pressed through XTest go to the focused window and other tests of the suite show windows on the
// shared display at the same time. A driver thread finds the dialog's window, waits for it to take
// the focus, then presses keys or clicks through XTest.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>
#include <unistd.h>

#include "support/PrivateXServer.h"
#include "vardun/com/dialogs/Dialogs.h"
#include "vardun/com/dialogs/MessageBox.h"
#include "vardun/com/dialogs/x11/InputDialog.h"
#include "vardun/com/dialogs/x11/MessageBoxDialog.h"
#include "vardun/com/dialogs/x11/X11DialogBackend.h"
#include "vardun/com/dialogs/x11/detail/OpenDisplay.h"

namespace {

using namespace std::chrono_literals;
using vardun::com::x11::Rect;

// The driver uses Xlib on its own thread while the dialog runs: Xlib must know before its first use.
const bool kXlibThreads = XInitThreads() != 0;

// An Xvfb of this test's own; DISPLAY names it while it runs.
class PrivateDisplay {
public:
    PrivateDisplay()
    {
        if (m_server.ok())
            m_override.emplace(m_server.name());
        else
            std::fprintf(stderr, "%s\n", m_server.error().c_str());
    }
    bool ok() const { return m_server.ok(); }

private:
    corvane::test::PrivateXServer m_server{"1024x768x24"};
    std::optional<corvane::test::DisplayOverride> m_override;  // restored before the server ends
};

class Driver {
public:
    Driver() : m_display(vardun::com::x11::detail::openDisplay()) {}
    ~Driver()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool ok() const { return m_display != nullptr; }

    /// Waits for the top-level window titled `title` to be shown and focused; aborts the test
    /// program when it never comes (the dialog would wait for ever otherwise).
    Window waitForDialog(const std::string& title)
    {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (Window w = find(title)) {
                Window focus = 0;
                int revert = 0;
                XGetInputFocus(m_display, &focus, &revert);
                if (focus == w) {
                    m_dialog = w;
                    m_title = title;
                    return w;
                }
            }
            std::this_thread::sleep_for(10ms);
        }
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(m_display, &focus, &revert);
        std::fprintf(stderr, "dialog \"%s\" did not appear (window %lx, focus %lx)\n", title.c_str(), find(title), focus);
        std::abort();
    }

    /// Waits until the dialog found last is no longer shown; aborts the test program when it stays
    /// (the dialog missed the keys or clicks, and would wait for ever). A dialog shown next is
    /// then never mistaken for this one, which the server may still show for a moment after it
    /// answered.
    void waitUntilClosed()
    {
        if (m_dialog == 0)
            return;
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (!isShown(m_dialog))
                return;
            std::this_thread::sleep_for(10ms);
        }
        std::fprintf(stderr, "dialog \"%s\" (window %lx) still shown 5 s after it was answered\n", m_title.c_str(), m_dialog);
        std::abort();
    }

    void key(KeySym keysym, bool shift = false)
    {
        const KeyCode shiftCode = XKeysymToKeycode(m_display, XK_Shift_L);
        const KeyCode code = XKeysymToKeycode(m_display, keysym);
        if (shift)
            XTestFakeKeyEvent(m_display, shiftCode, True, 0);
        XTestFakeKeyEvent(m_display, code, True, 0);
        XTestFakeKeyEvent(m_display, code, False, 0);
        if (shift)
            XTestFakeKeyEvent(m_display, shiftCode, False, 0);
        XFlush(m_display);
    }

    void click(Window window, const Rect& rect)
    {
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), rect.x + rect.width / 2, rect.y + rect.height / 2, &x, &y, &child);
        XTestFakeMotionEvent(m_display, DefaultScreen(m_display), x, y, 0);
        XTestFakeButtonEvent(m_display, 1, True, 0);
        XTestFakeButtonEvent(m_display, 1, False, 0);
        XFlush(m_display);
    }

private:
    bool isShown(Window window)
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        bool shown = false;
        if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count))
            return false;
        for (unsigned i = 0; i < count && !shown; ++i) {
            XWindowAttributes attributes;
            shown = children[i] == window && XGetWindowAttributes(m_display, window, &attributes) &&
                    attributes.map_state == IsViewable;
        }
        if (children)
            XFree(children);
        return shown;
    }

    Window find(const std::string& title)
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        Window found = 0;
        if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count))
            return 0;
        for (unsigned i = 0; i < count && !found; ++i) {
            char* name = nullptr;
            if (XFetchName(m_display, children[i], &name) && name) {
                XWindowAttributes attributes;
                if (title == name && XGetWindowAttributes(m_display, children[i], &attributes) && attributes.map_state == IsViewable)
                    found = children[i];
                XFree(name);
            }
        }
        if (children)
            XFree(children);
        return found;
    }

    Display* m_display;
    Window m_dialog = 0;
    std::string m_title;
};

// A window the driver looks at may be destroyed between two of its requests (a dialog that has just
// answered). Xlib's default handler would end the process from the driver's thread while the dialog
// runs on in the main thread, and the half-ended process hung until CTest's time-out. The dialogs
// put their own handler in place while they run and restore this one after.
int ignoreXError(Display*, XErrorEvent*)
{
    return 0;
}

class X11Dialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previousHandler = XSetErrorHandler(ignoreXError);
        m_display = std::make_unique<PrivateDisplay>();
        if (!kXlibThreads || !m_display->ok() || !vardun::com::x11::X11DialogBackend::isDisplayAvailable())
            GTEST_SKIP() << "no X server (Xvfb) to show dialogs on";
        m_previous = vardun::com::setDialogBackend(std::make_shared<vardun::com::x11::X11DialogBackend>());
        m_driver = std::make_unique<Driver>();
        ASSERT_TRUE(m_driver->ok()) << "the driver cannot open the display";
    }
    void TearDown() override
    {
        if (m_previous)
            vardun::com::setDialogBackend(m_previous);
        m_driver.reset();
        m_display.reset();
        XSetErrorHandler(m_previousHandler);
    }

    // Runs `drive` on a thread of its own while the dialog runs modal on this one.
    std::thread driving(std::function<void(Driver&)> drive)
    {
        return std::thread([driver = m_driver.get(), drive = std::move(drive)]() {
            drive(*driver);
            driver->waitUntilClosed();
        });
    }

    std::unique_ptr<PrivateDisplay> m_display;
    // One connection drives every dialog of a test and is closed after the last one: a dialog
    // closes its own connection as it returns, and libXext's records of the XTest extension are
    // freed twice when two threads close connections at once.
    std::unique_ptr<Driver> m_driver;
    std::shared_ptr<vardun::com::IDialogBackend> m_previous;
    XErrorHandler m_previousHandler = nullptr;
};

TEST_F(X11Dialogs, QuestionAnsweredByKeysAndClicks)
{
    struct Case {
        const char* how;
        std::function<void(Driver&, Window)> answer;
        int expected;
    };
    const auto layout = vardun::com::x11::MessageBoxDialog::layout("Replace the circuit?", 1);
    const Case cases[] = {
        {"Return on Yes", [](Driver& d, Window) { d.key(XK_Return); }, 1},
        {"Tab then Return", [](Driver& d, Window) { d.key(XK_Tab); d.key(XK_Return); }, 2},
        {"N key", [](Driver& d, Window) { d.key(XK_n); }, 2},
        {"Escape", [](Driver& d, Window) { d.key(XK_Escape); }, 0},
        {"click on No", [&layout](Driver& d, Window w) { d.click(w, layout.buttons[1]); }, 2},
        {"click on Yes", [&layout](Driver& d, Window w) { d.click(w, layout.buttons[0]); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        auto driver = driving([&c](Driver& d) { c.answer(d, d.waitForDialog("Question")); });
        int kind = 1;
        EXPECT_EQ(vardun::com::showMessageBox("Question", "Replace the circuit?", kind), c.expected);
        driver.join();
    }
}

TEST_F(X11Dialogs, PlainAndWarningBoxesAnswerZero)
{
    for (int kind : {0, 2}) {
        const auto layout = vardun::com::x11::MessageBoxDialog::layout("Initiation of plugin instance failed: unkonwn reason.", kind);
        ASSERT_EQ(layout.buttons.size(), 1u);
        auto driver = driving([&layout](Driver& d) { d.click(d.waitForDialog("Error"), layout.buttons[0]); });
        int k = kind;
        EXPECT_EQ(vardun::com::showMessageBox("Error", "Initiation of plugin instance failed: unkonwn reason.", k), 0);
        driver.join();
    }
}

TEST_F(X11Dialogs, InputDialogConfirmsCancelsAndCutsLongEntries)
{
    const auto layout = vardun::com::x11::InputDialog::layout();
    std::string text = "initial";
    auto confirm = driving([&layout](Driver& d) { d.click(d.waitForDialog("Rename"), layout.ok); });
    vardun::com::showInputDialog("Rename", text);
    confirm.join();
    EXPECT_EQ(text, "initial");

    auto cancel = driving([](Driver& d) {
        d.waitForDialog("Rename");
        d.key(XK_Escape);
    });
    vardun::com::showInputDialog("Rename", text);
    cancel.join();
    EXPECT_EQ(text, "");

    text = "old";
    auto typeLong = driving([](Driver& d) {
        d.waitForDialog("Rename");
        for (int i = 0; i < 600; ++i)
            d.key(i % 2 ? XK_b : XK_A, i % 2 == 0);
        d.key(XK_Return);
    });
    vardun::com::showInputDialog("Rename", text);
    typeLong.join();
    std::string expected;
    for (int i = 0; i < 511; ++i)
        expected += i % 2 ? 'b' : 'A';
    EXPECT_EQ(text, expected);

    auto cancelButton = driving([&layout](Driver& d) {
        Window w = d.waitForDialog("Rename");
        d.key(XK_End);
        d.key(XK_x);
        d.click(w, layout.cancel);
    });
    text = "keep";
    vardun::com::showInputDialog("Rename", text);
    cancelButton.join();
    EXPECT_EQ(text, "");
}

TEST_F(X11Dialogs, FolderChooserAnswersTheTypedFolderAndCancels)
{
    const auto folder = std::filesystem::temp_directory_path() / ("corvane_x11_chooser_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "zz");
    auto typeAndConfirm = driving([](Driver& d) {
        d.waitForDialog("Plug-in folder");
        d.key(XK_End);
        d.key(XK_slash);
        d.key(XK_z);
        d.key(XK_z);
        d.key(XK_Return);
    });
    EXPECT_EQ(vardun::com::showSelectDirectoryDialog("Plug-in folder", folder.string()), (folder / "zz").string());
    typeAndConfirm.join();

    auto cancel = driving([](Driver& d) {
        d.waitForDialog("Open script");
        d.key(XK_Escape);
    });
    EXPECT_EQ(vardun::com::showOpenFileDialog("Open script", folder.string()), "");
    cancel.join();

    std::ofstream(folder / "a.lua") << "";
    auto pick = driving([](Driver& d) {
        d.waitForDialog("Open script");
        d.key(XK_Down);  // ".."
        d.key(XK_Down);  // "zz"
        d.key(XK_Down);  // "a.lua"
        d.key(XK_Return);
    });
    EXPECT_EQ(vardun::com::showOpenFileDialog("Open script", folder.string()), (folder / "a.lua").string());
    pick.join();
    std::filesystem::remove_all(folder);
}

}  // namespace
