#include "gui/components/browsers/ShellPluginSelection.h"

#include "gui/components/KelLookAndFeel.h"
#include "processing/model/ObjectAddress.h"
#include "vardun/tavik/components/RootPane.h"
#include "vardun/tavik/components/controls/Button.h"
#include "vardun/tavik/components/layout/BorderLayout.h"
#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/scrolling/ScrollPane.h"
#include "vardun/tavik/components/ui/UIManager.h"

namespace kel::gui::components {

namespace vtc = vardun::tavik::components;

ShellPluginSelection::ShellPluginSelection(const vtc::Window::Ptr& parent) : vtc::FramedWindow(parent) {}

ShellPluginSelection::~ShellPluginSelection() = default;

ShellPluginSelection::Ptr ShellPluginSelection::create(const vtc::Window::Ptr& parent)
{
    return finishCreate(Ptr(new ShellPluginSelection(parent)));
}

void ShellPluginSelection::postConstructor()
{
    vtc::FramedWindow::postConstructor();
    vtc::ui::UIManager::instance().installLookAndFeel(getRootPane(), ui::KelLookAndFeel::create());

    const auto content = getContentPane();
    m_list = vtc::List<std::string>::create();
    auto scroll = vtc::ScrollPane::create(m_list);
    scroll->setPreferredSize(vardun::tavik::Dimension(450, 300));
    content->add(scroll, vtc::BorderLayout::CENTER);

    auto panel = vtc::Panel::create();
    auto ok = vtc::Button::create("Ok");
    auto cancel = vtc::Button::create("Cancel");
    const std::weak_ptr<vtc::AComponent> self = AComponent::getPtr();
    ok->vtc::DefaultButtonModell::ActionSender::addTrackedEventListener(
        [this](void*, const vtc::events::ActionEvent&) { onOk(); }, self);
    cancel->vtc::DefaultButtonModell::ActionSender::addTrackedEventListener(
        [this](void*, const vtc::events::ActionEvent&) { close(); }, self);
    panel->add(ok, -1);
    panel->add(cancel, -1);
    content->add(panel, vtc::BorderLayout::SOUTH);
    m_ok = ok;
    m_cancel = cancel;
}

void ShellPluginSelection::addEntry(const std::pair<std::string, std::string>& entry)
{
    // The model's add announces the interval [n, n] itself.
    m_list->vtc::List<std::string>::Model::add(entry.second);
    m_ids.push_back(entry.first);
    m_list->redraw();
}

void ShellPluginSelection::setShellPlugin(const ::processing::PluginInfo& info)
{
    setTitle(info.name + kTitleTail);
    m_shell = info;
}

::processing::PluginInfo ShellPluginSelection::getSelectedPlugin()
{
    ::processing::PluginInfo result = m_shell;
    const int selected = m_list->getSelectedIndex();
    if (selected < 0 || selected >= static_cast<int>(m_ids.size()))
        result.location.clear();
    else
        result.location = kel::processing::makePluginLocation(m_shell.location,
                                                              m_ids[static_cast<std::size_t>(selected)]);
    return result;
}

void ShellPluginSelection::onOk()
{
    const auto self = AComponent::getPtr();  // keeps the dialog alive while listeners run
    ActionSender::fireEvent(static_cast<void*>(this), vtc::events::ActionEvent(self));
    close();
}

}  // namespace kel::gui::components
