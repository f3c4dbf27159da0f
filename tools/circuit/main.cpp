// corvane-circuit-view [--base DIR] [--style NAME] [--shot FILE] [--hold]
// Opens a framed window of the settings' editor size showing a circuit view that belongs to a plug-in
// instance of its own. After the first paint it prints, one flushed line each, where every component
// of the circuit is on screen ("layout TYPENAME NAME x y w h"; TYPENAME "-" when the component has
// none, blanks in NAME as "_"), then "ready". --shot writes the window as the X server shows it to a
// PNG; the program then ends unless --hold keeps the window open until it is closed.
// --base is the settings folder (default: the build's dist/Corvane), --style the style to show.
// The window runs the circuit look and feel (values, images, delegates).

#include <cairo.h>

#include <chrono>
#include <cstdint>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include <X11/Xlib.h>

#include "com/ModuleDirectory.h"
#include "com/ModuleStartup.h"
#include "com/Settings.h"
#include "gui/components/BgPane.h"
#include "gui/components/KelCircuidView.h"
#include "gui/components/KelComponent.h"
#include "gui/components/KelStatusBar.h"
#include "gui/components/ui/KelLookAndFeel.h"
#include "platform/vst2/Vst2.h"
#include "plugin/CorvaneWrapper.h"
#include "processing/CorvanePlug.h"
#include "tools/capture/WindowCapture.h"
#include "vardun/tavik/components/BorderLayout.h"
#include "vardun/tavik/components/FramedWindow.h"
#include "vardun/tavik/components/Panel.h"
#include "vardun/tavik/components/WindowToolkit.h"
#include "vardun/tavik/components/RootPane.h"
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

    auto instance = std::make_unique<Instance>(&hostCallback);
    instance->open();

    auto& settings = com::Settings::instance();
    auto window = vardun::tavik::components::FramedWindow::create(nullptr);
    window->setTitle("Corvane circuit");
    window->setWindowBounds(vardun::tavik::Rectangle(40, 40, settings.getEditorWidth(), settings.getEditorHeight()));
    // The window's own look and feel: the circuit's values, images and delegates.
    vardun::tavik::components::ui::UIManager::instance().installLookAndFeel(
        std::static_pointer_cast<vardun::tavik::components::AComponent>(window->getRootPane()),
        kel::gui::components::ui::KelLookAndFeel::create());
    auto view = KelCircuidView::create();
    instance->registerView(view);
    auto content = window->getContentPane();
    content->setLayout(vardun::tavik::components::BorderLayout::create());
    content->add(view, vardun::tavik::components::BorderLayout::CENTER);
    window->setExitOnClose(true);
    window->open();
    if (!pumpUntil(3000, [&] { return window->isOpen(); })) {
        std::cerr << "the window did not open\n";
        return 1;
    }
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
    if (hold)
        WindowToolkit::getDefaultToolkit()->mainLoop();
    else
        window->close();
    pumpUntil(100, [] { return false; });
    kel::processing::CorvanePlug::unregisterView(view);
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
