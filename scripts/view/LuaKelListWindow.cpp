#include "scripts/view/LuaKelListWindow.h"

#include <stdexcept>

#include "vardun/tavik/components/borders/SolidBorder.h"
#include "vardun/tavik/components/controls/Button.h"
#include "vardun/tavik/components/layout/BorderLayout.h"
#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/scrolling/ScrollPane.h"
#include "vardun/tavik/components/windows/FramedWindow.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"

namespace kel::scripts {

namespace {
using vardun::tavik::components::BorderLayout;
}

std::shared_ptr<LuaKelListWindow> LuaKelListWindow::create(lua_State* L, const ParentPtr& parent)
{
    std::shared_ptr<LuaKelListWindow> window(new LuaKelListWindow);
    window->createLuaObject(L, "list_window");
    window->createWindow(parent);
    return window;
}

LuaKelListWindow::~LuaKelListWindow() = default;

void LuaKelListWindow::createWindow(const ParentPtr& parent)
{
    LuaKelWindow::createWindow(parent);
    const auto content = getWindow()->getContentPane();
    content->setLayout(BorderLayout::create());
    m_list = vardun::tavik::components::List<std::string>::create();
    m_scrollPane = vardun::tavik::components::ScrollPane::create(m_list);
    m_scrollPane->setBorder(vardun::tavik::components::SolidBorder::create());
    content->add(m_scrollPane, BorderLayout::CENTER, -1);
    content->add(createButtonPanel(), BorderLayout::SOUTH, -1);
}

std::shared_ptr<vardun::tavik::components::Panel> LuaKelListWindow::createButtonPanel()
{
    m_buttonPanel = vardun::tavik::components::Panel::create();
    return m_buttonPanel;
}

LuaKelListWindow::ListPtr LuaKelListWindow::requireList() const
{
    if (!m_list)
        throw std::runtime_error("list not accessable");
    return m_list;
}

void LuaKelListWindow::add(lua_State*, const std::string& text)
{
    // Only posts: allowed on any thread.
    const std::weak_ptr<LuaKelListWindow> weak = std::static_pointer_cast<LuaKelListWindow>(shared_from_this());
    vardun::tavik::components::WindowToolkit::getDefaultToolkit()->invokeLater(
        [weak, text] {
            if (auto alive = weak.lock()) {
                try {
                    alive->addElements(text);
                } catch (...) {
                    // Rows that cannot be shown are dropped.
                }
            }
        },
        kAddDelay, weak);
}

void LuaKelListWindow::addElements(const std::string& text)
{
    const auto list = requireList();
    if (!m_scrollPane)
        throw std::runtime_error("list not accessable");
    std::string::size_type begin = 0;
    while (true) {
        const auto end = text.find('\n', begin);
        list->add(text.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
        if (end == std::string::npos)
            break;
        begin = end + 1;
    }
    m_scrollPane->revalidate();
    list->ensureIndexIsVisible(list->Model::getSize() - 1);
    list->revalidate();
    list->redraw();
}

void LuaKelListWindow::remove(lua_State*, const std::string& text)
{
    requireOwnThread();
    handled([&] {
        const auto list = requireList();
        for (int i = 0; i < list->Model::getSize(); ++i) {
            if (list->getElementAt(i) == text) {
                list->Model::remove(i);
                break;
            }
        }
        list->redraw();
    });
}

std::string LuaKelListWindow::getSelection(lua_State*)
{
    requireOwnThread();
    return handled([&] {
        const auto list = requireList();
        const int index = list->getSelectedIndex();
        return index >= 0 && index < list->Model::getSize() ? list->getElementAt(index) : std::string();
    });
}

int LuaKelListWindow::getNumElements(lua_State*)
{
    requireOwnThread();
    return handled([&] { return requireList()->Model::getSize(); });
}

std::string LuaKelListWindow::getElementAt(lua_State*, int position)
{
    requireOwnThread();
    return handled([&] {
        const auto list = requireList();
        if (position < 1 || position > list->Model::getSize())
            throw std::runtime_error("out of bounds");
        return list->getElementAt(position - 1);
    });
}

void LuaKelListWindow::addButton(lua_State* L, const std::string& label, const std::string& code)
{
    requireOwnThread();
    handled([&] {
        if (!m_buttonPanel)
            throw std::runtime_error("buttons not accessable");
        auto button = vardun::tavik::components::Button::create(label);
        const std::weak_ptr<void> tracked = weak_from_this();
        button->addActionListener([L, code, tracked](void*, const auto&) {
            if (tracked.lock())
                runListenerCode(L, code, __FILE__, __LINE__);
        });
        m_buttonPanel->add(button, -1);
        getWindow()->getContentPane()->revalidate();
    });
}

void LuaKelListWindow::addSelectionListener(lua_State* L, const std::string& code)
{
    requireOwnThread();
    const auto list = requireList();
    const std::weak_ptr<void> tracked = weak_from_this();
    list->addListSelectionListener([L, code, tracked](void*, const auto&) {
        if (tracked.lock())
            runListenerCode(L, code, __FILE__, __LINE__);
    });
}

int LuaKelListWindow::getSelectedIndex(lua_State*)
{
    requireOwnThread();
    return handled([&] {
        const auto list = requireList();
        const int index = list->getSelectedIndex();
        return index >= 0 ? index + 1 : 0;
    });
}

void LuaKelListWindow::removeElementAt(lua_State*, int position)
{
    requireOwnThread();
    handled([&] {
        const auto list = requireList();
        if (position < 1 || position > list->Model::getSize())
            return;
        list->Model::remove(position - 1);
        list->redraw();
    });
}

}  // namespace kel::scripts
