/*
 * Fills a scrolling list and a column browser with fixed sample data and reports selections in
 * them as text. Data, bounds and the name table are complete before any listener is attached, so
 * filling the widgets prints nothing. Layout lines come from the gallery's shared function, fed
 * with this page's window and table.
 */
#include "tools/gallery/ListsPage.h"

namespace gallery {

using namespace vardun::tavik;
using namespace vardun::tavik::components;
using ToolkitWindow = vardun::tavik::components::Window;

ListsPage buildListsPage(const Point2D& origin, const Output& output)
{
    ListsPage page;
    page.window = FramedWindow::create(ToolkitWindow::Ptr());
    page.window->setTitle("Corvane widget gallery: lists");
    page.window->setWindowBounds(Rectangle(origin, ListsPage::kWidth, ListsPage::kHeight));
    auto content = page.window->getContentPane();
    content->setLayout(nullptr);

    page.list = List<std::string>::create();
    for (int i = 0; i < ListsPage::kItems; ++i)
        page.list->add("Item " + std::to_string(i));
    // At 20 units a row the 200 items need 4000, far more than the pane's 200, so the list has to
    // scroll.
    page.list->setFixedCellHeight(20);
    page.listPane = ScrollPane::create(page.list);
    content->add(ComponentRef(std::static_pointer_cast<AComponent>(page.listPane)));
    page.listPane->setBounds(10, 10, 200, 200);

    // Three levels: groups, their members, and the members' parts.
    page.browser = TextColumnBrowser::create();
    const auto root = page.browser->getRootNode();
    for (const char* group : {"Effects", "Instruments", "Vendor"}) {
        const auto node = page.browser->addNode(root, group);
        for (const char* member : {"A/B", "Delay", "Filter"}) {
            const auto child = page.browser->addNode(node, member);
            // "Filter" stays a leaf, so the tree has branches of different depth: 3 groups, 9
            // members and 12 parts.
            if (std::string(member) != "Filter")
                for (const char* part : {"Left", "Right"})
                    page.browser->addNode(child, part);
        }
    }
    content->add(ComponentRef(std::static_pointer_cast<AComponent>(page.browser)));
    page.browser->setBounds(220, 10, 530, 220);
    page.browser->validate();
    page.browser->updateLists();
    // "list" names the scroll pane, so its layout line gives the visible frame and not the full
    // height of the items.
    page.widgets = {{"list", page.listPane}, {"browser", page.browser}};

    if (output) {
        List<std::string>* list = page.list.get();
        page.list->addListSelectionListener([output, list](void*, const events::ListSelectionEvent& event) {
            // Intermediate events of a selection still in progress are dropped; only the settled
            // one is printed.
            if (event.isAdjusting)
                return;
            const int index = list->getSelectedIndex();
            // A cleared selection has a negative index and prints nothing; the upper bound guards
            // the element access.
            if (index >= 0 && index < list->Model::getSize())
                output("select " + list->getElementAt(index) + " " + std::to_string(index));
        });
    }
    if (output) {
        TextColumnBrowser* browser = page.browser.get();
        page.browser->addSelectionPathListener([output, browser](void*, const SelectionPathChanged&) {
            output("path " + browser->getSelectionPathString('/'));
        });
    }
    return page;
}

std::vector<std::string> layoutLines(const ListsPage& page)
{
    return layoutLines(page.window, page.widgets);
}

}  // namespace gallery
