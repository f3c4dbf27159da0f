// corvane-widget-gallery [--page controls|lists|menus|svg] [--screenshot FILE]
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

/// Writes the painted window to `file` as a PNG; false (and why on standard error) when it cannot.
bool writeScreenshot(_XDisplay* display, const vardun::tavik::components::FramedWindow::Ptr& window, const std::string& file)
{
    XSync(display, False);
    const auto image = gallery::captureWindow(display, gallery::nativeWindowId(window));
    if (!image || cairo_surface_write_to_png(image->getCairoSurface(), file.c_str()) != CAIRO_STATUS_SUCCESS) {
        std::cerr << "could not write " << file << "\n";
        return false;
    }
    return true;
}

/// Shows the page until its window closes, or with a screenshot file only until the window is
/// painted and written. Every page answers the same questions: its window and its layout lines
/// (pages "menus" and "svg" print theirs as the user works them).
int showPage(_XDisplay* display, const std::string& page, const std::string& screenshot)
{
    auto toolkit = WindowToolkit::getDefaultToolkit();
    toolkit->startTimerPump();
    vardun::tavik::components::FramedWindow::Ptr window;
    std::function<std::vector<std::string>()> layout = [] { return std::vector<std::string>{}; };
    // The pages' widgets live as long as their window is shown.
    std::shared_ptr<void> keep;
    const vardun::tavik::Point2D origin(40, 40);
    if (page == "lists") {
        auto lists = std::make_shared<gallery::ListsPage>(gallery::buildListsPage(origin, printLine));
        window = lists->window;
        layout = [lists] { return gallery::layoutLines(*lists); };
    } else if (page == "controls") {
        auto shown = std::make_shared<gallery::ControlsPage>(gallery::buildControlsPage(origin, printLine));
        window = shown->window;
        layout = [shown] { return gallery::layoutLines(*shown); };
    } else if (page == "menus") {
        auto menus = std::make_shared<gallery::MenusPage>(gallery::buildMenusPage(origin, printLine));
        window = menus->window;
        keep = menus;
    } else {
        auto svg = std::make_shared<gallery::SvgPage>(gallery::buildSvgPage(origin, CORVANE_GALLERY_CONTROLS_SVG, printLine));
        window = svg->window;
        keep = svg;
    }
    window->setExitOnClose(true);
    window->open();
    if (!pumpUntil(3000, [&] { return window->isOpen(); })) {
        std::cerr << "the window did not open\n";
        return 1;
    }
    pumpUntil(300, [] { return false; });  // let the first paints reach the server
    for (const auto& line : layout())
        printLine(line);
    if (!screenshot.empty()) {
        const bool written = writeScreenshot(display, window, screenshot);
        window->close();
        pumpUntil(100, [] { return false; });
        return written ? 0 : 1;
    }
    toolkit->mainLoop();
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
    if (page != "controls" && page != "lists" && page != "menus" && page != "svg") {
        std::cerr << "unknown page: " << page << "\n";
        return 2;
    }
    _XDisplay* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::cerr << "no X display\n";
        return 1;
    }
    int status = 1;
    try {
        status = showPage(display, page, screenshot);
    } catch (const std::exception& error) {
        std::cerr << "corvane-widget-gallery: " << error.what() << "\n";
    }
    XCloseDisplay(display);
    return status;
}
