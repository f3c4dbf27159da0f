// corvane-circuit-view as a person or a script runs it, on the suite's display: its printed lines
// (the plug-in's editor with its entry and exit, in the editor's own framed window), its screenshot
// (the default style's background with the logo in the middle), a style without a background
// document (one error, the fallback grid) and styles whose values or files cannot be drawn or read.

#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/SuiteDisplay.h"
#include "PixelProbes.h"
#include "gui/components/circuit/view/BgPane.h"
#include "support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using corvane::test::near;
using corvane::test::Pixel;
using corvane::test::linesOf;
using corvane::test::pixelAt;

/// The program's own report lines ("layout ...", "ready"), whatever else went to its streams (a
/// sanitizer's summary, say).
std::vector<std::string> reportOf(const std::string& text)
{
    std::vector<std::string> lines;
    for (const auto& line : linesOf(text))
        if (line == "ready" || line.rfind("layout ", 0) == 0)
            lines.push_back(line);
    return lines;
}

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

Surface readPng(const fs::path& path)
{
    return Surface(cairo_image_surface_create_from_png(path.c_str()), &cairo_surface_destroy);
}

fs::path shotPath(const std::string& name)
{
    const fs::path folder(CORVANE_SCREENSHOT_DIR);
    fs::create_directories(folder);
    return folder / (name + ".png");
}

const std::vector<std::string> kNewCircuit = {"layout kel.gui.io.Entry in_1 360 100 40 40",
                                              "layout kel.gui.io.Exit out_1 360 600 40 40", "ready"};

/// The first `count` words of `line` (all of them by default).
std::vector<std::string> wordsOf(const std::string& line, std::size_t count = std::string::npos)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; words.size() < count && in >> word;)
        words.push_back(word);
    return words;
}

/// Whether the report lines match `expected`, places within a pixel (the screen conversion rounds);
/// only the first `count` words of each line are compared.
bool sameReport(const std::vector<std::string>& report, const std::vector<std::string>& expected,
                std::size_t count = std::string::npos)
{
    if (report.size() != expected.size())
        return false;
    for (std::size_t i = 0; i < report.size(); ++i) {
        const auto a = wordsOf(report[i], count);
        const auto b = wordsOf(expected[i], count);
        if (a.size() != b.size())
            return false;
        for (std::size_t n = 0; n < a.size(); ++n) {
            if (a[n] == b[n])
                continue;
            try {
                if (std::abs(std::stod(a[n]) - std::stod(b[n])) > 1.0)
                    return false;
            } catch (const std::exception&) {
                return false;
            }
        }
    }
    return true;
}

corvane::test::ProgramRun runTool(const std::string& arguments)
{
    // Every box goes to stderr instead of a window that nobody would close.
    return corvane::test::runCommand("env CORVANE_NO_DIALOGS=1 " + std::string(CORVANE_CIRCUIT_VIEW_PROGRAM) + " " +
                                         arguments,
                                     60);
}

TEST(CircuitViewTool, showsTheDefaultStyleWithTheLogoInTheMiddleAndSaysReady)
{
    CORVANE_SKIP_WITHOUT_SUITE_DISPLAY("the circuit view program's tests");
    const fs::path shot = shotPath("tool_default");
    fs::remove(shot);
    const auto run = runTool("--shot " + shot.string());
    ASSERT_EQ(run.status, 0) << run.output;
    // A new instance's editor shows its circuit's one entry and one exit (the selection is not
    // listed), in the editor's framed window at (0, 100).
    EXPECT_TRUE(sameReport(reportOf(run.output), kNewCircuit)) << run.output;
    EXPECT_EQ(run.output.find("[Error:]"), std::string::npos) << run.output;

    const auto image = readPng(shot);
    ASSERT_EQ(cairo_surface_status(image.get()), CAIRO_STATUS_SUCCESS) << shot;
    cairo_surface_t* surface = image.get();
    EXPECT_EQ(cairo_image_surface_get_width(surface), 800);
    EXPECT_EQ(cairo_image_surface_get_height(surface), 600);
    // bg.svg fills the view: its tile colour between the grid lines (moved 1.5 x 5000 by the
    // parallax) all over the area above the status bar, and no marker between them.
    const Pixel tile{0x1b, 0x3a, 0x5c};
    for (int y : {150, 350})
        for (int x : {150, 350, 550, 750})
            EXPECT_TRUE(near(pixelAt(surface, x, y), tile)) << x << "," << y;
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{20, 60}, {780, 60}, {60, 250}, {720, 480}, {420, 420}})
        EXPECT_TRUE(near(pixelAt(surface, x, y), tile)) << x << "," << y;

    // The logo's faint plate, centred on the visible part (the viewport fills the window above the
    // status bar); the probed row misses the grid lines.
    const auto logo = readPng(fs::path(CORVANE_SOURCE_DIR) / "resources/images/220_logo.png");
    ASSERT_EQ(cairo_surface_status(logo.get()), CAIRO_STATUS_SUCCESS);
    const auto plate = corvane::test::findPlate(surface, logo.get(), 264, kel::gui::components::BgPane::kLogoOpacity, tile);
    ASSERT_GE(plate.left, 0) << "no logo plate on the middle row";
    EXPECT_NEAR(plate.centreX(), 400, 1.5);
    EXPECT_NEAR(plate.right - plate.left + 1, cairo_image_surface_get_width(logo.get()), 4);
    EXPECT_GT(plate.centreY(), 250);
    EXPECT_LT(plate.centreY(), 300);
}

TEST(CircuitViewTool, aStyleWithoutBackgroundGivesOneErrorAndTheFallbackGrid)
{
    CORVANE_SKIP_WITHOUT_SUITE_DISPLAY("the circuit view program's tests");
    const fs::path base = fs::temp_directory_path() / ("corvane-circuit-tool-" + std::to_string(::getpid()));
    fs::remove_all(base);
    fs::create_directories(base / "styles" / "bare");
    std::ofstream(base / "styles" / "bare" / "preview.svg") << "<svg width=\"10\" height=\"10\"/>";
    const fs::path shot = shotPath("tool_fallback");
    fs::remove(shot);

    const auto run = runTool("--base " + base.string() + " --style bare --shot " + shot.string());
    fs::remove_all(base);
    ASSERT_EQ(run.status, 0) << run.output;
    int errors = 0;
    for (const auto& line : linesOf(run.output))
        if (line.rfind("[Error:] ", 0) == 0)
            ++errors;
    EXPECT_EQ(errors, 1) << run.output;
    // The same entry and exit at the same places; their size is the style's.
    EXPECT_TRUE(sameReport(reportOf(run.output), kNewCircuit, 5)) << run.output;

    const auto image = readPng(shot);
    ASSERT_EQ(cairo_surface_status(image.get()), CAIRO_STATUS_SUCCESS) << shot;
    // The fallback's dark blue tiles fill the middle rows.
    const Pixel blue{0x00, 0x20, 0x50};
    int bluePixels = 0;
    int probes = 0;
    for (int x = 10; x < 790; x += 7, ++probes)
        if (near(pixelAt(image.get(), x, 100), blue))
            ++bluePixels;
    EXPECT_GT(bluePixels, probes * 9 / 10);
}

// Styles as outside input could hand them over: a sheet whose one rule widens every line to
// 1e308 (which sent cairo_arc round for ever once the nodes' boxes grew with it), pictures that are
// FIFOs without a writer, a sheet that is a FIFO or the zero device. Each demo circuit still comes
// up, drawn, within the tool's time; a file that cannot be read counts as a missing one.
TEST(CircuitViewTool, aStyleWithValuesOrFilesThatCannotBeDrawnOrReadStillShowsTheDemoCircuit)
{
    CORVANE_SKIP_WITHOUT_SUITE_DISPLAY("the circuit view program's tests");
    const fs::path base = fs::temp_directory_path() / ("corvane-circuit-hostile-" + std::to_string(::getpid()));
    fs::remove_all(base);
    const fs::path source = fs::path(CORVANE_DIST_DIR) / "styles" / "default";
    struct Case {
        const char* style;
        std::function<bool(const fs::path&)> spoil;  // false: cannot be made here
    };
    const std::vector<Case> cases = {
        {"wide", [](const fs::path& f) { return bool(std::ofstream(f / "kel.gui.default.css") << "* { stroke-width: 1e308; }\n"); }},
        {"pipes",
         [](const fs::path& f) {
             for (const char* image : {"images/volume.png", "images/entry.png"}) {
                 fs::remove(f / image);
                 if (::mkfifo((f / image).c_str(), 0600) != 0)
                     return false;
             }
             return true;
         }},
        {"piped-sheet",
         [](const fs::path& f) {
             fs::remove(f / "kel.gui.default.css");
             return ::mkfifo((f / "kel.gui.default.css").c_str(), 0600) == 0;
         }},
        {"zero-sheet",
         [](const fs::path& f) {
             fs::remove(f / "kel.gui.default.css");
             return ::mknod((f / "kel.gui.default.css").c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        const fs::path folder = base / "styles" / c.style;
        fs::create_directories(folder.parent_path());
        fs::copy(source, folder, fs::copy_options::recursive);
        if (!c.spoil(folder)) {
            std::printf("%s: cannot be made here (%s), not tried\n", c.style, std::strerror(errno));
            continue;
        }
        const fs::path shot = shotPath(std::string("tool_hostile_") + c.style);
        fs::remove(shot);
        const auto run = runTool("--base " + base.string() + " --style " + c.style + " --demo --shot " + shot.string());
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("layout kel.gui.internal.Volume Volume "), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("\nready"), std::string::npos) << run.output;
        const auto image = readPng(shot);
        ASSERT_EQ(cairo_surface_status(image.get()), CAIRO_STATUS_SUCCESS) << shot;
        EXPECT_EQ(cairo_image_surface_get_width(image.get()), 800);
    }
    fs::remove_all(base);
}

TEST(CircuitViewTool, refusesUnknownArguments)
{
    const auto run = runTool("--colour blue");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find("usage: corvane-circuit-view"), std::string::npos) << run.output;
}

}  // namespace
