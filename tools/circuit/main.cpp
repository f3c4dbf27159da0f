// corvane-circuit-view [--base DIR] [--style NAME] [--shot FILE] [--hold]
// Opens the editor of a plug-in instance of its own in the editor's framed window (the settings'
// editor size). After the first paint it prints, one flushed line each, where every component
// of the circuit is on screen ("layout TYPENAME NAME x y w h"; TYPENAME "-" when the component has
// none, blanks in NAME as "_"), then "ready". --shot writes the window as the X server shows it to a
// PNG; the program then ends unless --hold keeps the window open until it is closed.
// --base is the settings folder (default: the build's dist/Corvane), --style the style to show.

#include <cairo.h>

#include <chrono>
#include <cstdint>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include <X11/Xlib.h>

#include "com/CorvaneResourceManager.h"
#include "com/ModuleDirectory.h"
#include "com/ModuleStartup.h"
#include "com/Settings.h"
#include "gui/components/BgPane.h"
#include "gui/components/CorvaneEditor.h"
#include "gui/components/KelCircuidView.h"
#include "gui/components/KelComponent.h"
#include "gui/components/KelStatusBar.h"
#include "platform/vst2/Vst2.h"
#include "plugin/CorvaneWrapper.h"
#include "processing/CorvanePlug.h"
#include "tools/capture/WindowCapture.h"
#include "vardun/tavik/components/BorderLayout.h"
#include "vardun/tavik/components/FramedWindow.h"
#include "vardun/tavik/components/Panel.h"
#include "vardun/tavik/components/WindowToolkit.h"
#include "vardun/tavik/components/ui/UIManager.h"

namespace {

namespace vst2 = platform::vst2;
using kel::gui::components::KelCircuidView;
using vardun::tavik::components::WindowToolkit;

using Instance = corvane::plugin::CorvaneWrapper<2, 0, 0>;

std::intptr_t hostCallback(vst2::AEffect*, std::int32_t opcode, std::int32_t, std::intptr_t, void*, float)
{
    return opcode == vst2::audioMasterVersion ? vst2::kVstVersion : 0;
}

int usage()
{
    std::cerr << "usage: corvane-circuit-view [--base DIR] [--style NAME] [--shot FILE] [--hold]\n";
    return 2;
}

void printLine(const std::string& line)
{
    std::cout << line << std::endl;  // flushed per line: a test reads it as it comes
}

using capture::pumpUntil;

/// The circuit's values that the circuit look and feel will file: the logo, the parallax and the
/// status icons (the images are the module's own).
void fileCircuitDefaults()
{
    auto& resources = kel::CorvaneResourceManager::instance();
    resources.registerImage(kel::gui::components::BgPane::kLogoKey, "images/logo.png");
    resources.registerImage("StatusMessage.icon.default", "images/inf_icon.png");
    resources.registerImage("StatusMessage.icon.hint", "images/inf_icon.png");
    resources.registerImage("StatusMessage.icon.warning", "images/warning_icon.png");
    auto& store = vardun::tavik::components::ui::UIManager::instance();
    store.putProperty(kel::gui::components::BgPane::kParallaxKey, vardun::com::ArbitraryType::create(1.5));
    store.putProperty(kel::gui::components::KelStatusBar::kStyleKey,
                      vardun::com::ArbitraryType::create(vardun::tavik::svg::Style::fromString(
                          "stroke-width: 1; stroke: darkgrey;font-size: 13; font-family: arial")));
}

std::string spaced(std::string text)
{
    if (text.empty())
        return "-";
    for (char& c : text)
        if (c == ' ' || c == '\t' || c == '\n')
            c = '_';
    return text;
}

std::string number(double value)
{
    return std::to_string(static_cast<long long>(value));
}

void printLayout(const KelCircuidView& view)
{
    const auto selection = view.getSelection();
    for (const auto& reference : view.getContentPanel()->getComponents()) {
        const auto child = reference.get();
        if (!child || static_cast<const void*>(child.get()) == static_cast<const void*>(selection.get()))
            continue;
        std::string typeName = "-";
        if (auto component = std::dynamic_pointer_cast<kel::gui::components::KelComponent>(child))
            if (!component->getTypeName().empty())
                typeName = component->getTypeName();
        const auto origin = child->convertPointToScreen(vardun::tavik::Point2D(0, 0));
        printLine("layout " + spaced(typeName) + " " + spaced(child->getName()) + " " + number(origin.x) + " " +
                  number(origin.y) + " " + number(child->getWidth()) + " " + number(child->getHeight()));
    }
}

int run(const std::string& base, const std::string& style, const std::string& shot, bool hold, Display* display)
{
    com::initiateModule(com::getModuleHandle(), base);
    if (!style.empty())
        com::Settings::instance().setString("style", style);
    fileCircuitDefaults();

    auto instance = std::make_unique<Instance>(&hostCallback);
    instance->open();

    // The plug-in's own editor in its own framed window, as the script API opens it.
    auto* editor = dynamic_cast<kel::gui::components::CorvaneEditor*>(instance->getEditor());
    if (editor == nullptr) {
        std::cerr << "the instance has no editor\n";
        return 1;
    }
    editor->createMainWindow();
    if (!pumpUntil(3000, [&] { return editor->isOpen(); })) {
        std::cerr << "the window did not open\n";
        return 1;
    }
    auto window = editor->getMainWindow();
    window->setExitOnClose(true);
    auto view = editor->getMainView();
    pumpUntil(300, [] { return false; });  // let the first paints reach the server
    printLayout(*view);
    printLine("ready");
    if (!shot.empty()) {
        XSync(display, False);
        const auto image = capture::captureWindow(display, capture::nativeWindowId(window));
        if (!image || cairo_surface_write_to_png(image->getCairoSurface(), shot.c_str()) != CAIRO_STATUS_SUCCESS) {
            std::cerr << "could not write " << shot << "\n";
            return 1;
        }
    }
    view.reset();
    if (hold)
        WindowToolkit::getDefaultToolkit()->mainLoop();
    else
        editor->close();
    pumpUntil(100, [] { return false; });
    instance->close();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string base = CORVANE_DIST_DIR;
    std::string style;
    std::string shot;
    bool hold = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--base" && i + 1 < argc)
            base = argv[++i];
        else if (argument == "--style" && i + 1 < argc)
            style = argv[++i];
        else if (argument == "--shot" && i + 1 < argc)
            shot = argv[++i];
        else if (argument == "--hold")
            hold = true;
        else
            return usage();
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::cerr << "no X display\n";
        return 1;
    }
    int status = 1;
    try {
        status = run(base, style, shot, hold, display);
    } catch (const std::exception& error) {
        std::cerr << "corvane-circuit-view: " << error.what() << "\n";
    }
    XCloseDisplay(display);
    return status;
}
