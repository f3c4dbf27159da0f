#pragma once
// What the setup tests share: a base folder of each test's own (settings file, two styles, the
// collection's database, a fixture plug-in folder), an X server of the test's own with the toolkit
// on it, a plug-in instance whose circuit view sits in a framed window with the circuit look and
// feel, the scripted dialogs, and real input through XTest.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cairo.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "com/ModuleDirectory.h"
#include "com/ModuleStartup.h"
#include "com/Settings.h"
#include "gui/KelControl.h"
#include "gui/components/KelLookAndFeel.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "gui/components/setup/ScanningDialog.h"
#include "gui/components/setup/SetupCtrl.h"
#include "gui/components/setup/SetupWindow.h"
#include "platform/vst2/Vst2.h"
#include "plugin/CorvaneWrapper.h"
#include "support/PrivateXServer.h"
#include "support/ScanHelpers.h"
#include "support/ScriptedDialogs.h"
#include "support/SqliteShell.h"
#include "support/ToolkitServerTest.h"
#include "support/XTestPointer.h"
#include "tools/capture/WindowCapture.h"
#include "vardun/tavik/components/RootPane.h"
#include "vardun/tavik/components/controls/Button.h"
#include "vardun/tavik/components/layout/BorderLayout.h"
#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/components/windows/FramedWindow.h"
#include "vardun/tavik/components/windows/RedrawManager.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"
#include "vardun/tavik/components/windows/x11/X11WindowImpl.h"

namespace setup_test {

namespace fs = std::filesystem;
namespace vtc = vardun::tavik::components;
namespace gc = kel::gui::components;
using vardun::tavik::Point2D;
using vardun::tavik::Rectangle;
using corvane::test::ForeignLock;
using corvane::test::sqliteShell;

inline const fs::path kVstFolder = "/usr/lib/vst";
inline const fs::path kTestPlugins = CORVANE_TEST_PLUGIN_DIR;

inline std::string readFile(const fs::path& file)
{
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeFile(const fs::path& file, const std::string& text)
{
    std::ofstream(file) << text;
}

/// A style folder with a preview and a background of one colour.
inline void writeStyle(const fs::path& folder, const std::string& colour)
{
    fs::create_directories(folder);
    writeFile(folder / "preview.svg",
              "<?xml version=\"1.0\"?>\n<svg width=\"160\" height=\"120\" version=\"1.1\" "
              "xmlns=\"http://www.w3.org/2000/svg\"><rect x=\"0\" y=\"0\" width=\"160\" height=\"120\" fill=\"" +
                  colour + "\"/></svg>\n");
    writeFile(folder / "bg.svg",
              "<?xml version=\"1.0\"?>\n<svg width=\"800\" height=\"600\" version=\"1.1\" "
              "xmlns=\"http://www.w3.org/2000/svg\"><defs><pattern id=\"tile\" x=\"0\" y=\"0\" width=\"200\" "
              "height=\"200\" patternUnits=\"userSpaceOnUse\"><rect x=\"0\" y=\"0\" width=\"200\" height=\"200\" fill=\"" +
                  colour +
                  "\"/></pattern></defs><g><rect id=\"background\" class=\"tavik\" x=\"0\" y=\"0\" width=\"100%\" "
                  "height=\"100%\" fill=\"url(#tile)\"/><rect id=\"main\" class=\"tavik\" x=\"0\" y=\"0\" "
                  "width=\"100%\" height=\"100%\" fill=\"none\"/></g></svg>\n");
}

/// A test's base folder: settings file, styles "default" (blue) and "ember" (red), a fixture
/// plug-in folder and two empty folders; removed at the end.
struct BaseFolder {
    BaseFolder()
    {
        static int count = 0;
        path = fs::temp_directory_path() / ("corvane_setup_" + std::to_string(::getpid()) + "_" + std::to_string(++count));
        fs::remove_all(path);
        fs::create_directories(path);
        writeStyle(path / "styles" / "default", "#1b3a5c");
        writeStyle(path / "styles" / "ember", "#c83214");
        plugins = path / "plugins";
        fs::create_directories(plugins);
        fs::copy_file(kVstFolder / "3BandEQ-vst.so", plugins / "3BandEQ-vst.so");
        fs::copy_file(kVstFolder / "PingPongPan-vst.so", plugins / "PingPongPan-vst.so");
        fs::copy_file(kTestPlugins / "hostingNoMagic.so", plugins / "hostingNoMagic.so");
        fs::copy_file(kTestPlugins / "hostingShell.so", plugins / "hostingShell.so");
        writeFile(plugins / "readme.txt", "not a plug-in\n");
        for (const char* name : {"zeta", "alpha"})
            fs::create_directories(path / name);
    }
    ~BaseFolder()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path conf() const { return path / "corvane.conf"; }
    fs::path db() const { return com::Settings::instance().getDbDumpPath(); }

    fs::path path;
    fs::path plugins;
};

class SetupFixture : public corvane::test::ToolkitServerTest<5000> {
protected:
    // The scan probes every plug-in file in the build's bridge program.
    corvane::test::ScanHelpers helpers;

    /// Writes the settings file (plug-in folders in the given order, fast scan, the size of the
    /// editor) and makes the module read it.
    void configure(const std::vector<fs::path>& folders, bool fastScan = true, int width = 640, int height = 400)
    {
        std::string text;
        for (const auto& folder : folders)
            text += "in_dir=" + folder.string() + "\n";
        text += "window_width=" + std::to_string(width) + "\nwindow_height=" + std::to_string(height) + "\n";
        text += std::string("fast_scan=") + (fastScan ? "1" : "0") + "\nstyle_path=default";
        writeFile(base.conf(), text);
        auto& settings = com::Settings::instance();
        for (const auto& folder : settings.getPluginFolders())
            settings.removePluginFolder(folder);
        com::initiateModule(com::getModuleHandle(), base.path.string());
    }

    void SetUp() override
    {
        connectToolkit();
        if (HasFatalFailure())
            return;
        configure({});
        toolkit()->startTimerPump();
    }

    void TearDown() override
    {
        // No scan may run into the next test's base folder.
        gc::SetupCtrl::endScan(30);
        const auto open = vtc::Window::getOpenWindows();  // closing changes the set
        for (const auto& entry : open)
            if (auto window = entry.lock())
                window->close();
        pumpFor(100);
        if (view)
            kel::processing::CorvanePlug::unregisterView(view);
        view.reset();
        editor.reset();
        if (instance)
            instance->close();
        instance.reset();
        disconnectToolkit();
    }


    /// The plug-in's circuit view in an open framed window of the stored editor size (the editor),
    /// with the circuit look and feel on its root pane; size requests are answered as a host would.
    void openEditor()
    {
        instance = std::make_unique<Instance>(&hostCallback);
        instance->open();
        editor = vtc::FramedWindow::create(nullptr);
        editor->setTitle("editor");
        const auto& settings = com::Settings::instance();
        // Placed so that the setup window centred over it lies on the screen even for a narrow editor.
        editor->setWindowBounds(Rectangle(300, 150, settings.getEditorWidth(), settings.getEditorHeight()));
        vtc::ui::UIManager::instance().installLookAndFeel(std::static_pointer_cast<vtc::AComponent>(editor->getRootPane()),
                                                          gc::ui::KelLookAndFeel::create());
        view = gc::KelCircuidView::create();
        instance->registerView(view);
        editor->getContentPane()->setLayout(vtc::BorderLayout::create());
        editor->getContentPane()->add(view, vtc::BorderLayout::CENTER);
        view->setResizeCallback([this](int width, int height) { hostSizes.emplace_back(width, height); });
        editor->open();
        ASSERT_TRUE(pumpUntil([&] { return editor->isOpen(); })) << "the editor window did not open";
    }

    /// The setup window as the circuit controller's "Open Setup Dialog..." opens it.
    void openSetup()
    {
        kel::gui::getControlForComponent(view)->showSetupWindow(view);
        ASSERT_TRUE(pumpUntil([&] {
            setup = findWindow<gc::SetupWindow>();
            return setup && setup->isOpen();
        })) << "the setup window did not open";
        const Point2D inside = setup->getContentPane()->convertPointToScreen(Point2D(10, 10));
        ASSERT_TRUE(pumpUntil([&] { return windowUnder(inside) == capture::nativeWindowId(setup); }))
            << "the setup window never showed under the pointer";
        pumpFor(80);
    }

    template <class W>
    static std::shared_ptr<W> findWindow()
    {
        const auto open = vtc::Window::getOpenWindows();
        for (const auto& entry : open)
            if (auto window = std::dynamic_pointer_cast<W>(entry.lock()))
                if (window->isOpen())
                    return window;
        return {};
    }

    gc::SetupWindow::ButtonPtr button(const std::string& text, int occurrence = 0) const
    {
        for (const auto& candidate : setup->getButtons())
            if (candidate->getText() == text && occurrence-- == 0)
                return candidate;
        ADD_FAILURE() << "no button " << text;
        return {};
    }

    static std::vector<std::string> rows(const std::shared_ptr<gc::SetupWindow::TextList>& list)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < list->gc::SetupWindow::TextList::Model::getSize(); ++i)
            texts.push_back(list->getElementAt(i));
        return texts;
    }

    // ---- real input ----------------------------------------------------------------------------
    unsigned long windowUnder(const Point2D& screen) { return pointer().windowUnder(int(screen.x), int(screen.y)); }
    void moveTo(const Point2D& screen) { pointer().moveTo(int(screen.x), int(screen.y)); }
    void mouseButton(bool down) { pointer().button(down); }
    corvane::test::XTestPointer pointer() const { return corvane::test::XTestPointer(display); }
    Point2D centreOf(const vtc::AComponent::Ptr& component) const
    {
        return component->convertPointToScreen(Point2D(component->getWidth() / 2, component->getHeight() / 2));
    }
    void clickAt(const Point2D& screen)
    {
        moveTo(screen);
        pumpFor(30);
        mouseButton(true);
        mouseButton(false);
        pumpFor(60);
    }
    void click(const vtc::AComponent::Ptr& component) { clickAt(centreOf(component)); }
    /// Clicks row `row` of a list.
    void clickRow(const std::shared_ptr<gc::SetupWindow::TextList>& list, int row)
    {
        const Rectangle cell = list->getCellBounds(row, row);
        clickAt(list->convertPointToScreen(Point2D(cell.getX() + 20, cell.getY() + cell.getHeight() / 2)));
    }

    /// The colour (0xRRGGBB) the X server shows at (x, y) of the window.
    std::uint32_t pixelAt(const vtc::Window::Ptr& window, int x, int y)
    {
        XSync(display, False);
        const auto image = capture::captureWindow(display, capture::nativeWindowId(window));
        if (!image)
            return 0xffffffffu;
        cairo_surface_t* surface = image->getCairoSurface();
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        if (!data || x < 0 || y < 0 || x >= cairo_image_surface_get_width(surface) ||
            y >= cairo_image_surface_get_height(surface))
            return 0xffffffffu;
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        return row[x] & 0xffffffu;
    }

    void screenshot(const vtc::Window::Ptr& window, const std::string& name)
    {
        fs::create_directories(CORVANE_SCREENSHOT_DIR);
        bool settled = false;
        const auto image =
            capture::settledCapture(display, capture::nativeWindowId(window), [this] { pumpFor(60); }, settled);
        ASSERT_TRUE(image) << "no capture of " << name;
        const std::string file = std::string(CORVANE_SCREENSHOT_DIR) + "/" + name;
        ASSERT_EQ(cairo_surface_write_to_png(image->getCairoSurface(), file.c_str()), CAIRO_STATUS_SUCCESS);
    }

    BaseFolder base;
    corvane::test::ScriptedDialogs::Scope dialogs;
    std::unique_ptr<Instance> instance;
    vtc::FramedWindow::Ptr editor;
    gc::KelCircuidView::Ptr view;
    gc::SetupWindow::Ptr setup;
    std::vector<std::pair<int, int>> hostSizes;
};

}  // namespace setup_test
