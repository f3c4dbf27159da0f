// The browsers open with their roots in view: the scene browser's "Main Scene" and a details
// window's first column lie inside the window and on the screen, though the details window is
// packed wider than the 800-pixel circuit window it is centred over. Pictures go to
// build/screenshots/browsers/.

#include <filesystem>
#include <string>

#include "CircuitWindowsSupport.h"
#include "gui/KelBrowserCircuit.h"
#include "gui/components/browsers/KelBrowser.h"
#include "gui/components/browsers/KelMainBrowser.h"
#include "gui/components/circuit/KelProcessorNode.h"
#include "vardun/tavik/components/scrolling/ScrollPane.h"

namespace circuitwindows_test {
namespace {

class BrowsersInView : public CircuitWindows {
protected:
    /// The screen box of row `row` of column `column`; unset when the list has no such row.
    static Rectangle rowOnScreen(const kc::KelColumnBrowser& window, int column, int row)
    {
        const auto list = window.getColumnBrowser()->getColumnView()->getList(column);
        if (!list || row >= list->kc::KelBrowser::ListType::Model::getSize())
            return Rectangle();
        const Rectangle cell = list->getCellBounds(row, row);
        const Point2D origin = list->convertPointToScreen(cell.getOrigin());
        return Rectangle(origin, cell.getWidth(), cell.getHeight());
    }
    /// The first row of the first column lies whole in the window, which lies on the screen.
    void expectRootInView(const kc::KelColumnBrowser& window, const std::string& text)
    {
        const auto list = window.getColumnBrowser()->getColumnView()->getList(0);
        ASSERT_TRUE(list);
        ASSERT_GT(list->kc::KelBrowser::ListType::Model::getSize(), 0) << "the first column is empty";
        EXPECT_EQ(list->getElementAt(0).data.name, text);
        const Rectangle bounds = window.getWindowBounds();
        EXPECT_GE(bounds.getX(), 0) << "the window starts left of the screen";
        EXPECT_GE(bounds.getY(), 0);
        const Rectangle row = rowOnScreen(window, 0, 0);
        ASSERT_TRUE(row.isSet());
        EXPECT_GE(row.getX(), bounds.getX()) << text << " begins left of its window";
        EXPECT_LE(row.getX() + row.getWidth(), bounds.getX() + bounds.getWidth()) << text << " ends past its window";
        const auto viewport = window.getColumnBrowser()->getColumnView()->getScrollPane()->getViewport();
        EXPECT_EQ(viewport->getViewPosition().x, 0) << "the columns opened scrolled";
    }
    void picture(const tc::Window::Ptr& window, const std::string& name)
    {
        const std::string folder = std::string(CORVANE_SCREENSHOT_DIR) + "/../browsers";
        std::filesystem::create_directories(folder);
        bool settled = false;
        const auto image = capture::settledCapture(display, capture::nativeWindowId(window), [] { pumpFor(60); }, settled);
        ASSERT_TRUE(image) << "no capture of " << name;
        ASSERT_EQ(cairo_surface_write_to_png(image->getCairoSurface(), (folder + "/" + name).c_str()), CAIRO_STATUS_SUCCESS);
    }
};

}  // namespace

TEST_F(BrowsersInView, theSceneBrowserOpensWithMainSceneInView)
{
    // Opened as the user opens it: "Modify Scene..." of the main menu, by real clicks.
    const auto menu = openMenuAt(emptyCircuit());
    ASSERT_TRUE(menu) << "no main menu";
    ASSERT_TRUE(choose(menu, "Modify Scene..."));
    const auto browser = waitForWindow<kc::KelMainBrowser>();
    ASSERT_TRUE(browser) << "no scene browser opened";
    pumpFor(500);  // past the scroll animation's 350 ms, had one started
    expectRootInView(*browser, "Main Scene");
    picture(browser, "scene-browser-opened.png");
    browser->close();
    EXPECT_TRUE(closes(browser));
}

TEST_F(BrowsersInView, aDetailsWindowOpensWithItsFirstColumnWholeOnTheScreen)
{
    const auto circuit = kel::gui::getBrowserCircuit();
    const auto node = std::dynamic_pointer_cast<kc::KelProcessorNode>(circuit->createProcessor(view, "internal.Volume"));
    ASSERT_TRUE(node);
    circuit->addNode(view, node);
    control()->showProcessorDetails(view, node);
    const auto details = waitForWindow<kc::KelProcessorBrowser>();
    ASSERT_TRUE(details) << "no details window opened";
    pumpFor(500);
    expectRootInView(*details, node->getName() + " parameters");
    picture(details, "details-opened.png");
    details->close();
    EXPECT_TRUE(closes(details));
}

}  // namespace circuitwindows_test
