// corvane-circuit-view --window setup: the setup window opened by the circuit controller in the
// tool, its buttons and list rows reported on screen, and its picture.

#include <algorithm>
#include <sstream>

#include "setup/SetupSupport.h"
#include "support/ProgramRun.h"

namespace setup_test {

// Runs the circuit-view program on a private X server, with a base folder written beforehand, and
// checks it from outside. The "widget" lines of its output give the bounds and text of what the
// window shows, compared in the order printed except for the styles. The picture it saves is then
// read back and measured.
TEST(SetupWindowTool, reportsEveryButtonAndVisibleRowOfTheSetupWindowAndShootsIt)
{
    BaseFolder base;
    // "zeta" is written before "alpha", yet the rows are expected as alpha, zeta, so a list in
    // file order fails.
    writeFile(base.conf(), "in_dir=" + (base.path / "zeta").string() + "\nin_dir=" + (base.path / "alpha").string() +
                               "\nfast_scan=1\nstyle_path=default");
    corvane::test::PrivateXServer server("1024x768x24");
    ASSERT_TRUE(server.ok()) << server.error();
    const fs::path shot = base.path / "setup.png";
    const auto run = corvane::test::runCommand("env CORVANE_NO_DIALOGS=1 DISPLAY=" + server.name() + " " +
                                                   std::string(CORVANE_CIRCUIT_VIEW_PROGRAM) + " --base " +
                                                   base.path.string() + " --window setup --shot " + shot.string(),
                                               60);
    ASSERT_EQ(run.status, 0) << run.output;

    std::vector<std::string> texts;
    std::istringstream lines(run.output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("widget ", 0) != 0)
            continue;
        std::istringstream fields(line.substr(7));
        // A line with missing numbers fails the check below: "widget 5 6" leaves w and h at 0.
        int x = -1, y = -1, w = 0, h = 0;
        fields >> x >> y >> w >> h;
        EXPECT_TRUE(x >= 0 && y >= 0 && x + w <= 1024 && y + h <= 768 && w > 0 && h > 0) << line;
        std::string text;
        // Takes the rest of the line, so a text with spaces such as "add directory" stays whole.
        std::getline(fields >> std::ws, text);
        texts.push_back(text);
    }
    const std::vector<std::string> controls{"add directory", "change directory", "remove directory", "rescan", "-",
                                            "+", "-", "+", "OK", "Cancel", "Fastscan",
                                            (base.path / "alpha").string(), (base.path / "zeta").string()};
    // Must stop the test here: with fewer than 13 texts the iterators below would run past the
    // end.
    ASSERT_GE(texts.size(), controls.size() + 2) << run.output;
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + long(controls.size())), controls);
    // Sorted because the order of the styles is not checked; a third one would still fail.
    std::vector<std::string> styles(texts.begin() + long(controls.size()), texts.end());
    std::sort(styles.begin(), styles.end());
    EXPECT_EQ(styles, (std::vector<std::string>{"default", "ember"}));
    EXPECT_NE(run.output.find("ready"), std::string::npos);

    using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
    // On failure cairo returns an error surface, not null, hence the status check.
    Surface picture(cairo_image_surface_create_from_png(shot.c_str()), &cairo_surface_destroy);
    ASSERT_EQ(cairo_surface_status(picture.get()), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(picture.get()), gc::SetupWindow::kWidth);
    EXPECT_EQ(cairo_image_surface_get_height(picture.get()), gc::SetupWindow::kHeight);
}

}  // namespace setup_test
