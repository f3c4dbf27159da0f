#pragma once
// The dialog that picks one plug-in out of a shell module: a list of the contained plug-ins' names
// with "Ok" and "Cancel". "Ok" tells the listeners (the event's source is the dialog), which read
// the choice back with getSelectedPlugin, then closes; "Cancel" or closing otherwise tells nobody.
// Made by create, filled, then packed and opened by its user. Window thread only.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "processing/hosting/PluginInfo.h"
#include "vardun/com/events/EventSender.h"
#include "vardun/tavik/components/events/ActionEvent.h"
#include "vardun/tavik/components/lists/List.h"
#include "vardun/tavik/components/windows/FramedWindow.h"

namespace kel::gui::components {

class ShellPluginSelection : public vardun::tavik::components::FramedWindow,
                             public vardun::com::events::EventSender<vardun::tavik::components::events::ActionEvent> {
public:
    using Ptr = std::shared_ptr<ShellPluginSelection>;
    using ActionSender = vardun::com::events::EventSender<vardun::tavik::components::events::ActionEvent>;
    static constexpr const char* kTitleTail = " is a shell plugin, select a plugin to open:";

    static Ptr create(const vardun::tavik::components::Window::Ptr& parent);
    ~ShellPluginSelection() override;

    /// Appends (id, name): the name to the list, the id to the ids in the same place.
    void addEntry(const std::pair<std::string, std::string>& entry);
    /// Titles the dialog after the shell and keeps a copy of its description.
    void setShellPlugin(const ::processing::PluginInfo& info);
    /// The shell's description with the location naming the selected plug-in ("location@id", the
    /// location alone for an empty id); an empty location when nothing valid is selected.
    ::processing::PluginInfo getSelectedPlugin();

    std::shared_ptr<vardun::tavik::components::List<std::string>> getList() const { return m_list; }
    const std::shared_ptr<vardun::tavik::components::AComponent>& getOkButton() const { return m_ok; }
    const std::shared_ptr<vardun::tavik::components::AComponent>& getCancelButton() const { return m_cancel; }

    void postConstructor() override;

protected:
    explicit ShellPluginSelection(const vardun::tavik::components::Window::Ptr& parent);

private:
    void onOk();

    std::shared_ptr<vardun::tavik::components::List<std::string>> m_list;
    std::vector<std::string> m_ids;
    ::processing::PluginInfo m_shell;
    std::shared_ptr<vardun::tavik::components::AComponent> m_ok;
    std::shared_ptr<vardun::tavik::components::AComponent> m_cancel;
};

}  // namespace kel::gui::components
