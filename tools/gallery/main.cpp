// corvane-widget-gallery [--page controls|lists|menus|svg] [--screenshot FILE (controls, lists)]
// Shows a page of toolkit widgets in a framed window and prints, one flushed line each, where the
// window and its widgets are on screen ("layout NAME x y w h") and what the user does with them
// ("action NAME", "value NAME V", "selected NAME 0|1", "select NAME INDEX"). With --screenshot it reads the painted window
// back from the X server, writes it as a PNG and exits.

#include <cairo.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

#include <X11/Xlib.h>

#include "tools/gallery/GalleryPage.h"
#include "tools/gallery/ListsPage.h"
#include "tools/gallery/MenuPages.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"

namespace {

using vardun::tavik::components::WindowToolkit;

int usage()
{
    std::cerr << "usage: corvane-widget-gallery [--page controls|lists|menus|svg] [--screenshot FILE]\n";
    return 2;
}

void printLine(const std::string& line)
{
    std::cout << line << std::endl;  // flushed per line: a test or script reads it as it comes
}

using capture::pumpUntil;

/// Pages "menus" and "svg": shown until their window closes; they print as the user works them.
int runExtraPage(const std::string& page)
{
    _XDisplay* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::cerr << "no X display\n";
        return 1;
    }
    try {
        auto toolkit = WindowToolkit::getDefaultToolkit();
        toolkit->startTimerPump();
        vardun::tavik::components::FramedWindow::Ptr window;
        gallery::MenusPage menus;
        gallery::SvgPage svg;
        if (page == "menus") {
            menus = gallery::buildMenusPage(vardun::tavik::Point2D(40, 40), printLine);
            window = menus.window;
        } else {
            svg = gallery::buildSvgPage(vardun::tavik::Point2D(40, 40), CORVANE_GALLERY_CONTROLS_SVG, printLine);
            window = svg.window;
        }
        window->setExitOnClose(true);
        window->open();
        toolkit->mainLoop();
    } catch (const std::exception& error) {
        std::cerr << "corvane-widget-gallery: " << error.what() << "\n";
        XCloseDisplay(display);
        return 1;
    }
    XCloseDisplay(display);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string page = "controls";
    std::string screenshot;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--page" && i + 1 < argc)
            page = argv[++i];
        else if (argument == "--screenshot" && i + 1 < argc)
            screenshot = argv[++i];
        else
            return usage();
    }
    if (page == "menus" || page == "svg")
        return runExtraPage(page);
    if (page != "controls" && page != "lists") {
        std::cerr << "unknown page: " << page << "\n";
        return 2;
    }
    _XDisplay* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::cerr << "no X display\n";
        return 1;
    }
    try {
        auto toolkit = WindowToolkit::getDefaultToolkit();
        toolkit->startTimerPump();
        // Both pages answer the same questions: their window and their layout lines.
        struct Shown {
            vardun::tavik::components::FramedWindow::Ptr window;
            std::vector<std::string> layout() const { return lines(); }
            std::function<std::vector<std::string>()> lines;
        } controls;
        if (page == "lists") {
            auto lists = std::make_shared<gallery::ListsPage>(gallery::buildListsPage(vardun::tavik::Point2D(40, 40), printLine));
            controls.window = lists->window;
            controls.lines = [lists] { return gallery::layoutLines(*lists); };
        } else {
            auto shown = std::make_shared<gallery::ControlsPage>(gallery::buildControlsPage(vardun::tavik::Point2D(40, 40), printLine));
            controls.window = shown->window;
            controls.lines = [shown] { return gallery::layoutLines(*shown); };
        }
        controls.window->setExitOnClose(true);
        controls.window->open();
        if (!pumpUntil(3000, [&] { return controls.window->isOpen(); })) {
            std::cerr << "the window did not open\n";
            return 1;
        }
        pumpUntil(300, [] { return false; });  // let the first paints reach the server
        for (const auto& line : controls.layout())
            printLine(line);
        if (!screenshot.empty()) {
            XSync(display, False);
            const auto image = gallery::captureWindow(display, gallery::nativeWindowId(controls.window));
            if (!image || cairo_surface_write_to_png(image->getCairoSurface(), screenshot.c_str()) != CAIRO_STATUS_SUCCESS) {
                std::cerr << "could not write " << screenshot << "\n";
                return 1;
            }
            controls.window->close();
            pumpUntil(100, [] { return false; });
            XCloseDisplay(display);
            return 0;
        }
        toolkit->mainLoop();
    } catch (const std::exception& error) {
        std::cerr << "corvane-widget-gallery: " << error.what() << "\n";
        XCloseDisplay(display);
        return 1;
    }
    XCloseDisplay(display);
    return 0;
}
