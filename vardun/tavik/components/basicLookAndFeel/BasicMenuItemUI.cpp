/*
 * Measures, draws and runs the mouse handling of menu entries and of menus that open a popup.
 * Installing a delegate connects a static mouse handler to the component, and that handler finds
 * its target again from the event's source, so the delegates keep no state per entry. The shared
 * state is the selected path of the default MenuSelectionManager: entering an entry rewrites it, a
 * menu's popup is appended to it, and a finished click clears it. A menu must be the last element
 * of that path before its popup can be appended, so the path is set first and the opening comes
 * after.
 */
#include "vardun/tavik/components/basicLookAndFeel/BasicMenuItemUI.h"

#include <memory>

#include "vardun/tavik/components/menus/MenuSelectionManager.h"
#include "vardun/tavik/components/menus/PopupMenu.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/components/windows/ToolkitTimer.h"
#include "vardun/tavik/components/windows/Window.h"
#include "vardun/tavik/drawing/ITavikFactory.h"

namespace vardun::tavik::components::ui::basic {

namespace {

using ButtonType = AButton<DefaultButtonModell>;

/// Re-enables the window and clears the selected path also when a listener throws.
class ClickEnd {
public:
    // Built before the item's action runs; the window may be null when the item sits in no Window,
    // and then only the path is cleared.
    explicit ClickEnd(std::shared_ptr<Window> window) : m_window(std::move(window)) {}
    ~ClickEnd()
    {
        try {
            if (m_window)
                m_window->setEnabled(true);
            MenuSelectionManager::defaultManager().clearSelectedPath();
        } catch (...) {  // a destructor must not throw while the listener's exception unwinds
        }
    }
    ClickEnd(const ClickEnd&) = delete;
    ClickEnd& operator=(const ClickEnd&) = delete;

private:
    std::shared_ptr<Window> m_window;
};

}  // namespace

template <class Model>
Dimension BasicMenuItemUI<Model>::getPreferredSize(const AComponent& component) const
{
    // A component that is no button with this model has no size of its own here and gets NONE for
    // both sides. Otherwise the text is measured on a recording surface, so no window is needed,
    // and a label of 40 by 10 gives 75 by 25.
    const auto* button = dynamic_cast<const ButtonType*>(&component);
    if (!button)
        return Dimension(NONE, NONE);
    const auto context = getTavikFactory()->createContext(getTavikFactory()->createRecordingSurface());
    context->setFont(button->getFont());
    const Rectangle e = context->textExtents(button->getText());
    return Dimension(e.getWidth() + 35, e.getHeight() + 15);
}

// The handler is a plain function pointer, so it can capture no delegate. Both connections are
// tracked by the component itself and not by the delegate, which is why the second one can hold
// the component as a raw pointer.
template <class Model>
void BasicMenuItemUI<Model>::connect(AComponent& component, void (*handler)(const events::MouseEvent&))
{
    auto* button = dynamic_cast<ButtonType*>(&component);
    if (!button)
        return;
    const std::weak_ptr<AComponent> tracked = component.getPtr();
    component.AComponent::MouseSender::addTrackedEventListener(
        [handler](void*, const events::MouseEvent& event) { handler(event); }, tracked);
    const AComponent* target = &component;
    // A change in the button model redraws the parent, not the entry alone; an entry without a
    // parent redraws nothing.
    button->Model::ChangeSender::addTrackedEventListener(
        [target](void*, const typename Model::ChangeEvent&) {
            if (const auto parent = target->getParent())
                parent->redraw();
        },
        tracked);
}

template <class Model>
void BasicMenuItemUI<Model>::installUI(AComponent& component)
{
    connect(component, &BasicMenuItemUI::onMouseEvent);
}

// Returns false before touching the context when the component is no such button or there is no
// context, so a caller knows whether it may draw on top.
template <class Model>
bool BasicMenuItemUI<Model>::drawEntry(const ContextPtr& context, AComponent& component)
{
    auto* button = dynamic_cast<ButtonType*>(&component);
    if (!button || !context)
        return false;
    // The pressed colour needs the rollover state too: a pressed entry without rollover is still
    // drawn in the idle colour.
    const char* colour = !button->isRollover() ? "aliceblue" : button->isPressed() ? "slategrey" : "lightblue";
    context->setFillColor(ColorRGBA::getColorByName(colour));
    context->setStrokeColor(component.getForegroundColor());
    context->rect(Rectangle(0, 0, component.getWidth(), component.getHeight()));
    context->fill();
    context->setFont(component.getFont());
    context->setFillColor(component.getForegroundColor());
    const Rectangle e = context->textExtents(button->getText());
    // Half the height plus half the text height puts the baseline so that the label is centred: an
    // entry 30 high with text 10 high gets it at 20. The translation is left in place, and
    // BasicMenuUI::draw relies on it.
    context->translate(Point2D(10, component.getHeight() * 0.5 + e.getHeight() * 0.5));
    context->textPath(button->getText());
    context->fill();
    return true;
}

template <class Model>
void BasicMenuItemUI<Model>::draw(const ContextPtr& context, AComponent& component)
{
    drawEntry(context, component);
}

// With the path [popup, A, subpopup, B] and an entry C of the first popup, the result is [popup,
// C]: everything opened below A drops out.
template <class Model>
MenuPath BasicMenuItemUI<Model>::getPath(MenuItem& entry)
{
    const MenuPath old = MenuSelectionManager::defaultManager().getSelectedPath();
    if (old.empty())
        return {};
    const auto parent = std::static_pointer_cast<AComponent>(entry.getParent());
    const auto self = std::dynamic_pointer_cast<IMenuElement>(entry.AComponent::getPtr());
    if (old.back()->getComponent() == parent) {
        MenuPath path = old;
        path.push_back(self);
        return path;
    }
    // Walks back to the entry's own popup. If it is not in the path, j ends at -1, the copied
    // range is empty and the result holds the entry alone.
    int j = static_cast<int>(old.size()) - 1;
    while (j >= 0 && old[static_cast<std::size_t>(j)]->getComponent() != parent)
        --j;
    MenuPath path(old.begin(), old.begin() + (j + 1));
    path.push_back(self);
    return path;
}

template <class Model>
void BasicMenuItemUI<Model>::onMouseEvent(const events::MouseEvent& event)
{
    auto item = std::dynamic_pointer_cast<MenuItem>(event.getSource());
    if (!item)
        return;
    switch (event.getType()) {
    case events::TAVIK_MOUSE_ENTERED: {
        item->setRollover(true);
        const MenuPath path = getPath(*item);
        MenuSelectionManager::defaultManager().setSelectedPath(path);
        break;
    }
    case events::TAVIK_MOUSE_EXITED:
        item->setRollover(false);
        // Leaving also drops the pressed state, so a press that is dragged off and back on no
        // longer counts as a click.
        item->setPressed(false);
        break;
    case events::TAVIK_MOUSE_PRESSED:
        if (event.getButtons() == 1)
            item->setPressed(true);
        break;
    case events::TAVIK_MOUSE_RELEASED: {
        if (event.getButtons() != 1)
            break;
        // The state is read before it is cleared, and cleared before the action runs, so an action
        // that throws does not leave the item looking pressed.
        const bool wasPressed = item->isPressed();
        item->setPressed(false);
        if (!wasPressed)
            break;
        if (!item->contains(event.getLocation())) {
            item->setRollover(false);
            break;
        }
        // Looked up before the action, and held as a shared pointer so the window is still there
        // for ClickEnd whatever the action does to the menu.
        auto window = item->getFirstContainer<Window>();
        // The menus close however the click ends: a throwing action included, like a listener.
        const ClickEnd end(window);
        if (item->action)
            item->action();
        // Disabled only while the action event is delivered; leaving this case destroys the
        // ClickEnd, which enables it again.
        if (window)
            window->setEnabled(false);
        item->sendActionEvent(item);
        break;
    }
    default:
        break;
    }
}

template <class Model>
Dimension BasicMenuUI<Model>::getPreferredSize(const AComponent& component) const
{
    return BasicMenuItemUI<Model>::getPreferredSize(component);
}

template <class Model>
void BasicMenuUI<Model>::installUI(AComponent& component)
{
    // Connects its own handler through the shared helper and skips the item's installUI, since
    // otherwise the item's click handling would run on menus as well.
    BasicMenuItemUI<Model>::connect(component, &BasicMenuUI::onMouseEvent);
    // These offsets go to the shared UI store and not to the menu, and are written at each menu's
    // installation.
    auto& manager = UIManager::instance();
    for (const auto& [key, value] : {std::pair<const char*, int>{"Menu.submenuPopupOffsetX", 150},
                                     {"Menu.submenuPopupOffsetY", 15},
                                     {"Menu.menuPopupOffsetX", 15},
                                     {"Menu.menuPopupOffsetY", 15}})
        manager.putProperty(key, vardun::com::ArbitraryType::create<int>(value));
}

template <class Model>
void BasicMenuUI<Model>::draw(const ContextPtr& context, AComponent& component)
{
    if (!BasicMenuItemUI<Model>::drawEntry(context, component))
        return;
    const Rectangle a = context->textExtents(">");
    // The context is still shifted 10 to the right by drawEntry, so the 20 here leaves 10 units at
    // the edge: with width 200 and a mark 8 wide, it starts at 172, that is 182 in the entry, and
    // ends at 190.
    context->moveTo(Point2D(component.getWidth() - a.getWidth() - 20, 0));
    context->setFillColor(ColorRGBA::getColorByName("grey"));
    context->textPath(">");
    context->fill();
}

template <class Model>
void BasicMenuUI<Model>::appendPopupMenu(Menu& menu)
{
    MenuPath selection = MenuSelectionManager::defaultManager().getSelectedPath();
    const auto self = std::dynamic_pointer_cast<IMenuElement>(menu.AComponent::getPtr());
    // By the time a delay has passed the pointer may have selected another entry, or the popup may
    // be in the path already; in both cases the menu is not last and nothing opens.
    if (selection.empty() || selection.back() != self)
        return;
    selection.push_back(menu.getPopupMenu());
    MenuSelectionManager::defaultManager().setSelectedPath(selection);
}

template <class Model>
void BasicMenuUI<Model>::openAfterDelay(Menu& menu)
{
    if (menu.getDelay() == 0) {
        appendPopupMenu(menu);
        return;
    }
    auto timer = ToolkitTimerType::create(menu.getDelay());
    timer->setRepetitions(0);
    timer->setInitialDelay(menu.getDelay());
    // The listener holds the menu weakly, so a pending timer neither keeps a removed menu alive
    // nor calls into a destroyed one.
    const std::weak_ptr<Menu> weak = std::dynamic_pointer_cast<Menu>(menu.AComponent::getPtr());
    timer->addEventListener([weak](void*, const TimerEvent&) {
        if (const auto alive = weak.lock())
            appendPopupMenu(*alive);
    });
    timer->start();
}

template <class Model>
void BasicMenuUI<Model>::onMouseEvent(const events::MouseEvent& event)
{
    auto menu = std::dynamic_pointer_cast<Menu>(event.getSource());
    if (!menu)
        return;
    switch (event.getType()) {
    case events::TAVIK_MOUSE_ENTERED: {
        menu->setRollover(true);
        const MenuPath path = BasicMenuItemUI<Model>::getPath(*menu);
        // Has to precede openAfterDelay: with a delay of 0 the popup is appended at once, and that
        // needs this menu at the end of the path.
        MenuSelectionManager::defaultManager().setSelectedPath(path);
        openAfterDelay(*menu);
        break;
    }
    case events::TAVIK_MOUSE_EXITED:
        menu->setRollover(false);
        menu->setPressed(false);
        break;
    case events::TAVIK_MOUSE_PRESSED:
        if (event.getButtons() == 1)
            menu->setPressed(true);
        break;
    case events::TAVIK_MOUSE_RELEASED: {
        if (event.getButtons() != 1)
            break;
        const bool wasPressed = menu->isPressed();
        menu->setPressed(false);
        // Unlike an item's click, this does not clear the selected path itself.
        if (wasPressed)
            menu->fireAction(menu);
        break;
    }
    default:
        break;
    }
}

// The member definitions live in this source file, so a further model type needs its own line here
// to link.
template class BasicMenuItemUI<DefaultButtonModell>;
template class BasicMenuUI<DefaultButtonModell>;
template class BasicPopupMenuUI<DefaultSingleSelectionModell>;

}  // namespace vardun::tavik::components::ui::basic
