/*
 * Opens extra windows by name and prints what the open column browsers show as lines of text. The
 * table of openers maps a name to a call on the view's controller, while the reporter watches the
 * view and the windows. Its listener only queues components as the view gains them; report()
 * prints those first, then gathers the button and row lines afresh and prints the full set if it
 * changed. The reporter has no timer, so its owner must call report() repeatedly, and must create
 * it before opening a window if components added by the opening are to be noticed.
 */
#include "tools/circuit/ExtraWindows.h"

#include <algorithm>
#include <functional>

#include "gui/KelBrowserCircuit.h"
#include "gui/KelControl.h"
#include "gui/components/browsers/KelBrowser.h"
#include "gui/components/browsers/KelColumnBrowser.h"
#include "gui/components/circuit/KelComponent.h"
#include "gui/components/circuit/KelProcessorNode.h"
#include "gui/components/circuit/view/BgPane.h"
#include "vardun/tavik/components/RootPane.h"
#include "vardun/tavik/components/controls/Button.h"
#include "vardun/tavik/components/lists/ColumnView.h"
#include "vardun/tavik/components/windows/Window.h"

namespace circuit_tool {

namespace tc = vardun::tavik::components;
namespace kc = kel::gui::components;
using vardun::tavik::Point2D;

namespace {

// The text goes last and as one word, so a line has six fields split by spaces, as in "widget 10
// 20 80 24 Scene_A".
std::string widgetLine(const Point2D& origin, double width, double height, const std::string& text)
{
    // Fractions are cut toward zero: 12.9 gives 12 and -0.5 gives 0.
    auto whole = [](double value) { return std::to_string(static_cast<long long>(value)); };
    return "widget " + whole(origin.x) + " " + whole(origin.y) + " " + whole(width) + " " + whole(height) + " " +
           underscored(text);
}

// Walks the tree depth first. A component that is not showing hides its whole subtree from the
// report, and a null child is tolerated.
void collectButtons(const tc::AComponent::Ptr& component, std::vector<std::string>& lines)
{
    if (!component || !component->isShowing())
        return;
    if (auto button = std::dynamic_pointer_cast<tc::Button>(component)) {
        lines.push_back(widgetLine(button->convertPointToScreen(Point2D(0, 0)), button->getWidth(), button->getHeight(),
                                   button->getText()));
        // A button counts as a leaf, so its own children are never searched.
        return;
    }
    if (auto container = std::dynamic_pointer_cast<tc::AContainer>(component))
        for (const auto& child : container->getComponents())
            collectButtons(child.get(), lines);
}

/// The part of a screen rectangle that lies inside `clip`; zero-sized when none does.
vardun::tavik::Rectangle shownPart(const Point2D& origin, double width, double height, const vardun::tavik::Rectangle& clip)
{
    const double left = std::max(origin.x, clip.getX());
    const double top = std::max(origin.y, clip.getY());
    const double right = std::min(origin.x + width, clip.getX() + clip.getWidth());
    const double bottom = std::min(origin.y + height, clip.getY() + clip.getHeight());
    // A cell from x 90 to 140 against a clip ending at 120 keeps a width of 30. Against one ending
    // at 80 the difference is -10, which the maximum turns into 0.
    return vardun::tavik::Rectangle(left, top, std::max(0.0, right - left), std::max(0.0, bottom - top));
}

void collectRows(const kc::KelColumnBrowser& window, std::vector<std::string>& lines)
{
    // The columns scroll sideways: a row counts, and is given, where the window shows it.
    const auto browser = window.getColumnBrowser();
    // Must be in screen coordinates, as the cell origins are converted to the screen before the
    // two are intersected.
    const auto clip = window.getWindowBounds();
    const auto columns = browser->getColumnView();
    for (int column = 0; column < columns->getListCount(); ++column) {
        const auto list = columns->getList(column);
        if (!list || !list->isShowing())
            continue;
        const int size = list->kc::KelBrowser::ListType::Model::getSize();
        const int first = list->getFirstVisibleIndex();
        // A negative first index means there is no visible row to start from.
        if (first < 0)
            continue;
        // Without a last index the loop runs to the end of the model, and the cut to the window
        // drops the rows that lie outside it.
        int last = list->getLastVisibleIndex();
        if (last < 0)
            last = size - 1;
        // The second test keeps the row inside the model should the visible range reach past its
        // end.
        for (int row = first; row <= last && row < size; ++row) {
            const auto cell = list->getCellBounds(row, row);
            const auto shown = shownPart(list->convertPointToScreen(cell.getOrigin()), cell.getWidth(), cell.getHeight(), clip);
            if (shown.getWidth() > 0 && shown.getHeight() > 0)
                lines.push_back(widgetLine(shown.getOrigin(), shown.getWidth(), shown.getHeight(),
                                           list->getElementAt(row).data.name));
        }
    }
}

/// The first processor node of the view; a Volume added through the browsers' road when there is none.
kc::KelProcessorNode::Ptr someProcessor(const kc::KelCircuidView::Ptr& view)
{
    // In a demo circuit this finds a node at once; only a view without processors is changed by
    // asking for the details window.
    for (const auto& child : view->getContentPanel()->getComponents())
        if (auto node = std::dynamic_pointer_cast<kc::KelProcessorNode>(child.get()))
            return node;
    const auto circuit = kel::gui::getBrowserCircuit();
    auto node = circuit->createProcessor(view, "internal.Volume");
    circuit->addNode(view, node);
    return std::dynamic_pointer_cast<kc::KelProcessorNode>(node);
}

}  // namespace

// Edits its own copy of the text. The "-" keeps a field in place where an empty text would leave a
// line one word short.
std::string underscored(std::string text)
{
    if (text.empty())
        return "-";
    for (char& c : text)
        if (c == ' ' || c == '\t' || c == '\n')
            c = '_';
    return text;
}

const std::map<std::string, WindowOpener>& windowOpeners()
{
    // Built once, on the first call. Each lambda looks the controller up when it is run, so the
    // table can be used before a view exists, as main does to check the --window name.
    static const std::map<std::string, WindowOpener> openers{
        {"scene", [](const auto& view) { kel::gui::getControlForComponent(view)->showSceneBrowser(view, ""); }},
        {"details",
         [](const auto& view) { kel::gui::getControlForComponent(view)->showProcessorDetails(view, someProcessor(view)); }},
    };
    return openers;
}

ExtraWindowReporter::ExtraWindowReporter(kc::KelCircuidView::Ptr view, Print print, LayoutLine layoutLine)
    : m_view(std::move(view)), m_print(std::move(print)), m_layoutLine(std::move(layoutLine))
{
    // The listener holds a bare `this`, so the reporter must stay at its address. The weak token
    // expires together with m_alive, which is how the listener's end is tied to the reporter's.
    std::weak_ptr<int> alive = m_alive;
    m_view->kc::KelCircuidView::ViewEventSender::addTrackedEventListener(
        [this](void*, const kc::KelCircuidViewEvent& event) {
            // Held weakly, so waiting in the queue does not keep a removed component alive.
            if (event.type == kc::KelCircuidViewEvent::kAdded && event.component)
                m_added.push_back(event.component);
        },
        alive);
}

void ExtraWindowReporter::report()
{
    // Components are reported once the pass that added them has placed them.
    for (const auto& weak : m_added)
        if (auto component = weak.lock(); component && component->getParent())
            m_print(m_layoutLine(component));
    // Components that are gone or have no parent by now are dropped as well, not kept for the next
    // call.
    m_added.clear();

    std::vector<std::string> widgets;
    // Only column browsers pass the cast; other open windows, the setup window among them, and
    // expired entries are skipped.
    for (const auto& weak : tc::Window::getOpenWindows())
        if (auto window = std::dynamic_pointer_cast<kc::KelColumnBrowser>(weak.lock()); window && window->isOpen()) {
            collectButtons(std::static_pointer_cast<tc::AComponent>(window->getRootPane()), widgets);
            collectRows(*window, widgets);
        }
    // The whole list is compared, so one row moving by a pixel prints every line again. When the
    // last window closes the list becomes empty: nothing is printed, but it is stored, so
    // reopening the same window is reported anew.
    if (widgets == m_lastWidgets)
        return;
    m_lastWidgets = widgets;
    for (const auto& line : widgets)
        m_print(line);
}

}  // namespace circuit_tool
