// corvane-circuit-view [--base DIR] [--style NAME] [--shot FILE] [--hold] [--demo [--unwired] [--knob-link OPS]]
//                      [--save FILE] [--window KIND]
// Opens the editor of a plug-in instance of its own in the editor's own framed window (the settings'
// editor size, at (0, 100)), as the script API opens it. After the first paint it prints, one flushed
// line each, where every component of the circuit is on screen ("layout TYPENAME NAME x y w h";
// TYPENAME "-" when the component has none, blanks in NAME as "_"), then "ready". --shot writes the
// window as the X server shows it to a PNG; the program then ends unless --hold keeps the window open
// until it is closed.
// --base is the settings folder (default: the build's dist/Corvane), --style the style to show.
// The editor's window runs the circuit look and feel (values, images, delegates).
// --demo builds entry -> Volume 0.6 -> Pan 0.75 -> exit through the component factory and the circuit
// controller on the editor's view (its entries moved left, its exits right); --unwired leaves out the
// link from Pan to the exit. --save writes the instance's state chunk to FILE when the program ends,
// also on SIGTERM, with the view part (the live view, or the text the editor kept when its window was
// closed). --knob-link OPS joins a knob for host parameter 0 to the Volume's gain knob and puts the
// named operators (comma separated) on that connection.
// --window setup opens the setup window over the view as the circuit controller does and prints
// "widget X Y W H TEXT" (screen) for each of its buttons and visible list rows once it is laid out;
// --shot then writes the setup window.
// --window scene or details opens that extra window over the view after "ready", as the circuit
// controller does, then prints "widget X Y W H TEXT" for every button and visible list row of the
// extra windows whenever they change, and a "layout" line for every component the view gains.

#include <cairo.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <cstdint>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include <X11/Xlib.h>

#include "com/ModuleDirectory.h"
#include "com/ModuleStartup.h"
#include "com/Settings.h"
#include "gui/KelControl.h"
#include "gui/components/circuit/KelComponent.h"
#include "gui/components/circuit/KelParameter.h"
#include "gui/components/circuit/KelProcessorNode.h"
#include "gui/components/circuit/KelSelection.h"
#include "gui/components/circuit/view/BgPane.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "gui/components/circuit/view/KelComponentFactory.h"
#include "gui/components/circuit/view/KelStatusBar.h"
#include "gui/components/setup/SetupWindow.h"
#include "platform/vst2/Vst2.h"
#include "plugin/CorvaneWrapper.h"
#include "plugin/instance/CorvaneEditor.h"
#include "plugin/instance/CorvanePlug.h"
#include "tools/capture/WindowCapture.h"
#include "tools/circuit/DemoCircuit.h"
#include "tools/circuit/ExtraWindows.h"
#include "vardun/tavik/components/RootPane.h"
#include "vardun/tavik/components/controls/Button.h"
#include "vardun/tavik/components/controls/CheckBox.h"
#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"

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
    std::cerr << "usage: corvane-circuit-view [--base DIR] [--style NAME] [--shot FILE] [--hold] [--demo [--unwired]"
                 " [--knob-link OPS]] [--save FILE] [--window setup|scene|details]\n";
    return 2;
}

void printLine(const std::string& line)
{
    std::cout << line << std::endl;  // flushed per line: a test reads it as it comes
}

using capture::pumpUntil;

std::atomic<bool> s_terminate{false};

extern "C" void onTerminate(int)
{
    s_terminate.store(true);
}

struct Options {
    std::string base;
    std::string style;
    std::string shot;
    std::string save;
    std::string window;
    bool hold = false;
    bool demo = false;
    bool unwired = false;
    std::vector<std::string> knobLink;
};

/// A knob for host parameter 0 above the Volume, connected to the Volume's knob with `operators`.
void linkHostKnob(const KelCircuidView::Ptr& view, const kel::gui::components::KelProcessorNode::Ptr& volume,
                  const std::vector<std::string>& operators)
{
    auto* control = kel::gui::getControlForComponent(view);
    auto gain = corvane::tools::defaultKnobOf(*view, volume);
    auto hostKnob = kel::gui::components::getComponentFactory(view).getHostParameterCreator()(view, 0);
    if (!gain || !hostKnob)
        throw std::runtime_error("--knob-link: no knob to join");
    control->placeComponent(view, hostKnob);
    // Placed by hand, as the demo's nodes are: the selection the controller put the new knob in ends
    // here, or its box would stay where the controller had put the knob.
    view->getSelection()->clear();
    hostKnob->setLocation(gain->getLocation() + vardun::tavik::Point2D(0, -120));
    auto connection = control->connect(view, hostKnob, gain);
    if (!connection)
        throw std::runtime_error("--knob-link: the knobs could not be connected");
    for (const auto& name : operators)
        control->addConnectionOperator(view, connection, name);
}

bool saveChunk(kel::processing::CorvanePlug& plug, const std::string& file)
{
    void* data = nullptr;
    const auto size = plug.getChunk(&data);
    std::ofstream out(file, std::ios::binary);
    if (size <= 0 || !out.write(static_cast<const char*>(data), size)) {
        std::cerr << "could not save the state to " << file << "\n";
        return false;
    }
    return true;
}

std::string number(double value)
{
    return std::to_string(static_cast<long long>(value));
}

std::string layoutLine(const std::shared_ptr<vardun::tavik::components::AComponent>& child)
{
    std::string typeName = "-";
    if (auto component = std::dynamic_pointer_cast<kel::gui::components::KelComponent>(child))
        if (!component->getTypeName().empty())
            typeName = component->getTypeName();
    const auto origin = child->convertPointToScreen(vardun::tavik::Point2D(0, 0));
    using circuit_tool::underscored;
    return "layout " + underscored(typeName) + " " + underscored(child->getName()) + " " + number(origin.x) + " " +
           number(origin.y) + " " + number(child->getWidth()) + " " + number(child->getHeight());
}

void printLayout(const KelCircuidView& view)
{
    const auto selection = view.getSelection();
    for (const auto& reference : view.getContentPanel()->getComponents()) {
        const auto child = reference.get();
        if (!child || static_cast<const void*>(child.get()) == static_cast<const void*>(selection.get()))
            continue;
        printLine(layoutLine(child));
    }
}

void printWidget(const vardun::tavik::components::AComponent& component, const vardun::tavik::Rectangle& area,
                 const std::string& text)
{
    const auto origin = component.convertPointToScreen(area.getOrigin());
    printLine("widget " + number(origin.x) + " " + number(origin.y) + " " + number(area.getWidth()) + " " +
              number(area.getHeight()) + " " + text);
}

void printListRows(vardun::tavik::components::List<std::string>& list)
{
    const int first = list.getFirstVisibleIndex();
    const int last = list.getLastVisibleIndex();
    for (int i = first; i >= 0 && i <= last; ++i)
        printWidget(list, list.getCellBounds(i, i), list.getElementAt(i));
}

/// The setup window over the view, opened through the circuit controller; its buttons and rows.
int showSetupWindow(const KelCircuidView::Ptr& view, vardun::tavik::components::Window::Ptr& shown)
{
    kel::gui::getControlForComponent(view)->showSetupWindow(view);
    kel::gui::components::SetupWindow::Ptr setup;
    const bool opened = pumpUntil(3000, [&] {
        for (const auto& entry : vardun::tavik::components::Window::getOpenWindows())
            if (auto window = std::dynamic_pointer_cast<kel::gui::components::SetupWindow>(entry.lock()))
                setup = window;
        return setup && setup->isOpen();
    });
    if (!opened) {
        std::cerr << "the setup window did not open\n";
        return 1;
    }
    pumpUntil(300, [] { return false; });
    for (const auto& button : setup->getButtons())
        printWidget(*button, vardun::tavik::Rectangle(0, 0, button->getWidth(), button->getHeight()), button->getText());
    printWidget(*setup->getFastScanBox(),
                vardun::tavik::Rectangle(0, 0, setup->getFastScanBox()->getWidth(), setup->getFastScanBox()->getHeight()),
                setup->getFastScanBox()->getText());
    printListRows(*setup->getFolderList());
    printListRows(*setup->getStyleList());
    shown = setup;
    return 0;
}

int run(const Options& options, Display* display)
{
    const auto& shot = options.shot;
    com::initiateModule(com::getModuleHandle(), options.base);
    if (!options.style.empty())
        com::Settings::instance().setString("style", options.style);

    auto instance = std::make_unique<Instance>(&hostCallback);
    instance->open();

    // The plug-in's own editor in its own framed window, as the script API opens it: the editor
    // makes the view (its entries and exits laid out) and the window's circuit look and feel.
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
    const vardun::tavik::components::Window::Ptr window = editor->getMainWindow();
    window->setExitOnClose(true);
    auto view = editor->getMainView();
    if (options.demo)
    {
        const auto demo = corvane::tools::buildDemoCircuit(view, !options.unwired);
        if (!options.knobLink.empty())
            linkHostKnob(view, demo.volume, options.knobLink);
    }
    pumpUntil(300, [] { return false; });  // let the first paints reach the server
    printLayout(*view);
    vardun::tavik::components::Window::Ptr shown = window;  // what --shot writes
    if (options.window == "setup" && showSetupWindow(view, shown) != 0)
        return 1;
    printLine("ready");
    std::optional<circuit_tool::ExtraWindowReporter> reporter;
    if (circuit_tool::windowOpeners().count(options.window)) {
        reporter.emplace(view, &printLine, &layoutLine);
        circuit_tool::windowOpeners().at(options.window)(view);
        pumpUntil(300, [] { return false; });  // the window opens, lays out and paints
        reporter->report();
    }
    if (!shot.empty()) {
        XSync(display, False);
        const auto image = capture::captureWindow(display, capture::nativeWindowId(shown));
        if (!image || cairo_surface_write_to_png(image->getCairoSurface(), shot.c_str()) != CAIRO_STATUS_SUCCESS) {
            std::cerr << "could not write " << shot << "\n";
            return 1;
        }
    }
    if (options.hold)
        pumpUntil(24 * 3600 * 1000, [&] {
            if (reporter)
                reporter->report();
            return s_terminate.load() || !window->isOpen();
        });
    reporter.reset();
    shown.reset();
    view.reset();
    int status = 0;
    // The state as a host saves it: the open editor writes its live view, a closed one the text it
    // kept at its close.
    if (!options.save.empty() && !saveChunk(*instance, options.save))
        status = 1;
    editor->close();
    pumpUntil(100, [] { return false; });
    instance->close();
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    options.base = CORVANE_DIST_DIR;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--base" && i + 1 < argc)
            options.base = argv[++i];
        else if (argument == "--style" && i + 1 < argc)
            options.style = argv[++i];
        else if (argument == "--shot" && i + 1 < argc)
            options.shot = argv[++i];
        else if (argument == "--save" && i + 1 < argc)
            options.save = argv[++i];
        else if (argument == "--hold")
            options.hold = true;
        else if (argument == "--demo")
            options.demo = true;
        else if (argument == "--unwired")
            options.unwired = true;
        else if (argument == "--knob-link" && i + 1 < argc) {
            std::istringstream names(argv[++i]);
            for (std::string name; std::getline(names, name, ',');)
                if (!name.empty())
                    options.knobLink.push_back(name);
        }
        else if (argument == "--window" && i + 1 < argc &&
                 (std::string(argv[i + 1]) == "setup" || circuit_tool::windowOpeners().count(argv[i + 1])))
            options.window = argv[++i];
        else
            return usage();
    }
    std::signal(SIGTERM, onTerminate);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::cerr << "no X display\n";
        return 1;
    }
    int status = 1;
    try {
        status = run(options, display);
    } catch (const std::exception& error) {
        std::cerr << "corvane-circuit-view: " << error.what() << "\n";
    }
    XCloseDisplay(display);
    return status;
}
