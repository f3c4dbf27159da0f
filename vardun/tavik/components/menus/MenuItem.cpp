#include "vardun/tavik/components/menus/MenuItem.h"

#include "vardun/tavik/components/menus/PopupMenu.h"
#include "vardun/tavik/components/ui/ALookAndFeel.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"

namespace vardun::tavik::components {

MenuItem::MenuItem()
{
    setBackgroundColor(ColorRGBA(1, 1, 1, 1));
    setForegroundColor(ColorRGBA(0, 0, 0, 1));
    setName("MenuItem");
}

MenuItem::~MenuItem() = default;

void MenuItem::setDelay(int milliseconds)
{
    const int old = m_delay;
    m_delay = milliseconds;
    firePropertyChanged("menuItemDelay", old, milliseconds);
}

AComponent::UIPtr MenuItem::createUI(const LookAndFeelPtr& lookAndFeel)
{
    return lookAndFeel ? lookAndFeel->createComponentUI<MenuItem>() : UIPtr();
}

void MenuItem::processMouseEvent(events::MouseEvent event, const MenuPath&, MenuSelectionManager&)
{
    AComponent::processMouseEvent(event);
}

Menu::Menu()
{
    setDelay(500);
}

Menu::~Menu() = default;

void Menu::postConstructor()
{
    MenuItem::postConstructor();
    m_popupMenu = PopupMenu::create(AComponent::getPtr());
    m_popupMenu->setInvoker(AComponent::getPtr());
}

void Menu::add(const std::shared_ptr<AComponent>& component, int index)
{
    m_popupMenu->addImpl(component, index, {});
}

void Menu::remove(const std::shared_ptr<AComponent>& component)
{
    m_popupMenu->AContainer::remove(component);
}

void Menu::removeAll()
{
    m_popupMenu->removeAll();
}

bool Menu::isPopupMenuVisible() const
{
    return m_popupMenu->isPopupVisible();
}

void Menu::setPopupMenuVisible(bool visible)
{
    if (visible)
        m_popupMenu->show(convertPointToScreen(getPopupMenuOrigin()));
    else
        m_popupMenu->hide();
}

namespace {

Coordinate offset(const char* key)
{
    Coordinate value = 0;
    if (ui::UIManager::instance().getProperty(key, value))
        return value;
    int whole = 0;
    if (ui::UIManager::instance().getProperty(key, whole))
        return whole;
    return 0;
}

}  // namespace

Point2D Menu::getPopupMenuOrigin() const
{
    const Dimension s = getSize();
    Dimension pm = m_popupMenu->getSize();
    if (pm.width == 0)
        pm = m_popupMenu->getPreferredSize();
    const Point2D pos = convertPointToScreen(Point2D(0, 0));
    const Dimension screen = WindowToolkit::getDefaultToolkit()->getScreenSize();
    const bool inPopup = std::dynamic_pointer_cast<PopupMenu>(getParent()) != nullptr;
    const Coordinate xo = offset(inPopup ? "Menu.submenuPopupOffsetX" : "Menu.menuPopupOffsetX");
    const Coordinate yo = offset(inPopup ? "Menu.submenuPopupOffsetY" : "Menu.menuPopupOffsetY");
    const bool tooWide = screen.width <= pos.x + (inPopup ? s.width + xo : double(xo)) + pm.width
                         && 2 * pos.x > screen.width - s.width;
    Coordinate x = 0;
    Coordinate y = 0;
    if (inPopup) {
        x = tooWide ? -xo - pm.width : s.width + xo;
        y = yo;
        if (screen.height <= pos.y + y + pm.height && screen.height - s.height < 2 * pos.y)
            y = s.height - yo - pm.height;
    } else {
        x = tooWide ? s.width - xo - pm.width : double(xo);
        y = s.height + yo;
        if (screen.height <= pos.y + y + pm.height && screen.height - s.height < 2 * pos.y)
            y = -yo - pm.height;
    }
    return Point2D(x, y);
}

AComponent::UIPtr Menu::createUI(const LookAndFeelPtr& lookAndFeel)
{
    return lookAndFeel ? lookAndFeel->createComponentUI<Menu>() : UIPtr();
}

}  // namespace vardun::tavik::components
