/*
 * Builds the gallery's context-menu page and its SVG page, each returned as a struct that holds
 * the window and its widgets. Listeners attached while building turn clicks, popup openings and
 * value changes into text lines for the caller's output. Those that need a widget or model reach
 * it through a weak pointer, so the returned struct has to stay alive while the page is in use. A
 * press in the work area goes through openContextMenu, and the popup then reports where its
 * entries are.
 */
#include "tools/gallery/MenuPages.h"

#include <sstream>

#include "vardun/tavik/components/menus/MenuSelectionManager.h"
#include "vardun/tavik/components/models/DefaultBoundedRangeModel.h"
#include "vardun/tavik/components/windows/Window.h"

namespace gallery {

using namespace vardun::tavik;
using namespace vardun::tavik::components;

namespace {

// Maps the component's own corner (0, 0) to the screen, so entries of different popups share one
// coordinate system. The classic locale keeps digit grouping out: 1200 prints as "1200" whatever
// the global locale is.
std::string layoutLine(const std::string& name, const AComponent::Ptr& component)
{
    const Point2D p = component->convertPointToScreen(Point2D(0, 0));
    std::ostringstream line;
    line.imbue(std::locale::classic());
    line << "layout " << name << ' ' << p.x << ' ' << p.y << ' ' << component->getWidth() << ' '
         << component->getHeight();
    return line.str();
}

}  // namespace

// Does nothing while the popup is showing, so a second press neither moves it nor resets the
// selection. Otherwise the popup replaces the selected path, and both path and invoker are set
// before show().
void openContextMenu(const PopupMenu::Ptr& popup, const AComponent::Ptr& invoker, const Point2D& screenPoint)
{
    if (popup->isPopupVisible())
        return;
    auto& manager = MenuSelectionManager::defaultManager();
    manager.clearSelectedPath();
    manager.setSelectedPath({popup});
    popup->setInvoker(invoker);
    popup->show(screenPoint);
}

MenusPage buildMenusPage(const Point2D& origin, const Output& output)
{
    MenusPage page;
    page.window = FramedWindow::create(Window::Ptr());
    page.window->setTitle("Corvane widget gallery: menus");
    page.window->setWindowBounds(Rectangle(origin, MenusPage::kWidth, MenusPage::kHeight));
    auto content = page.window->getContentPane();
    content->setLayout(nullptr);
    page.area = Panel::create();
    page.area->setName("area");
    content->add(ComponentRef(std::static_pointer_cast<AComponent>(page.area)));
    page.area->setBounds(Rectangle(0, 0, MenusPage::kWidth, MenusPage::kHeight));

    page.popup = PopupMenu::create(page.area);
    page.title = Label::create("Edit");
    page.copy = MenuItem::create("Copy");
    page.paste = MenuItem::create("Paste");
    page.more = Menu::create("More");
    page.alpha = MenuItem::create("Alpha");
    page.beta = MenuItem::create("Beta");
    for (const AComponent::Ptr& entry : std::vector<AComponent::Ptr>{page.title, page.copy, page.paste, page.more})
        page.popup->add(ComponentRef(entry));
    page.more->add(page.alpha);
    page.more->add(page.beta);
    page.entries = {{"title", page.title}, {"Copy", page.copy}, {"Paste", page.paste},
                    {"More", page.more},   {"Alpha", page.alpha}, {"Beta", page.beta}};
    // The label and "More" get no action listener. The text is copied now, so a later change of an
    // item's text would not change the name it prints.
    for (const auto& item : {page.copy, page.paste, page.alpha, page.beta}) {
        const std::string name = item->getText();
        item->addActionListener([output, name](void*, const events::ActionEvent&) { output("action " + name); });
    }

    // Every opening prints where the popup's entries are.
    const std::weak_ptr<PopupMenu> weakPopup = page.popup;
    const std::weak_ptr<PopupMenu> weakSub = page.more->getPopupMenu();
    for (const auto& weak : {weakPopup, weakSub}) {
        // The popup keeps this listener, so capturing the popup strongly would make it own itself
        // and never be freed.
        weak.lock()->OpenSender::addEventListener([weak, output](void*, const OnOpenEvent&) {
            const auto popup = weak.lock();
            if (!popup)
                return;
            for (const auto& child : popup->getComponents())
                if (const auto entry = child.get())
                    output(layoutLine(entry->getName() == "MenuItem"
                                          ? std::dynamic_pointer_cast<MenuItem>(entry)->getText()
                                          : std::string("title"),
                                      entry));
        });
    }

    const std::weak_ptr<Panel> weakArea = page.area;
    page.area->addMouseListener([weakArea, weakPopup](void*, const events::MouseEvent& event) {
        const auto area = weakArea.lock();
        const auto popup = weakPopup.lock();
        if (!area || !popup || event.getType() != events::TAVIK_MOUSE_PRESSED || event.getButtons() != 2)
            return;
        // The event's location is relative to the area, while the popup is placed in screen
        // coordinates: a press at (10, 20) in an area whose corner is at (40, 60) opens it at (50,
        // 80).
        openContextMenu(popup, area, area->convertPointToScreen(event.getLocation()));
    });
    return page;
}

// The document path is set before the controls are looked up by id. A control that is not found
// stays null in the page, and one without the expected model gets no listener, so callers must
// check both pointers.
SvgPage buildSvgPage(const Point2D& origin, const std::string& documentPath, const Output& output)
{
    SvgPage page;
    page.window = FramedWindow::create(Window::Ptr());
    page.window->setTitle("Corvane widget gallery: svg");
    page.window->setWindowBounds(Rectangle(origin, SvgPage::kWidth, SvgPage::kHeight));
    auto content = page.window->getContentPane();
    content->setLayout(nullptr);
    page.svg = SvgComponent::create();
    page.svg->setSvgPath(documentPath);
    content->add(ComponentRef(std::static_pointer_cast<AComponent>(page.svg)));
    page.svg->setBounds(Rectangle(0, 0, SvgPage::kWidth, SvgPage::kHeight));
    page.button = page.svg->getDummyById("#ok");
    page.knob = page.svg->getDummyById("#gain");
    if (page.button)
        if (const auto model = page.button->getModel<DefaultButtonModell>())
            model->addActionListener([output](void*, const events::ActionEvent&) { output("action OK"); });
    if (page.knob)
        if (const auto model = page.knob->getModel<DefaultBoundedRangeModel>()) {
            // The model holds the listener, so a strong capture here would be a cycle.
            const std::weak_ptr<DefaultBoundedRangeModel> weak = model;
            model->addChangeListener([output, weak](void*, const DefaultBoundedRangeModel::ChangeEvent&) {
                if (const auto alive = weak.lock()) {
                    std::ostringstream line;
                    line.imbue(std::locale::classic());
                    line << "value Gain " << alive->getValue();
                    output(line.str());
                }
            });
        }
    return page;
}

}  // namespace gallery
