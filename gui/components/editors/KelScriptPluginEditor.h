#pragma once
// A script plug-in's editor: the plug-in's log as a list in a scroll pane, and a "reload script"
// button below it, filling the content pane of the plug-in editor window. Lines may be appended from
// any thread: appendLog only copies the text and posts the work to the window thread 50 ms later,
// where it is dropped when the editor is gone by then. Past 500 entries the 251 oldest go before the
// next append. The script plug-in makes one through ScriptLogViewFactory each time its editor opens;
// this file files the maker when the program starts.

#include <functional>
#include <memory>
#include <string>

#include "processing/pluginTypes/script/IScriptLogView.h"
#include "vardun/tavik/geometry/Dimension.h"

namespace vardun::tavik::components {
class Button;
class ScrollPane;
class Window;
template <class T>
class List;
}  // namespace vardun::tavik::components

namespace kel::gui::components {

class KelScriptPluginEditor : public kel::processing::IScriptLogView {
public:
    using Ptr = std::shared_ptr<KelScriptPluginEditor>;
    using LogList = vardun::tavik::components::List<std::string>;

    static constexpr int kMaxEntries = 500;
    static constexpr int kTrimmed = 251;
    static constexpr int kAppendDelayMs = 50;

    /// The editor over `window`'s content pane at `size`, with the circuit look and feel on the
    /// window's root pane. Without a window nothing is built.
    static Ptr create(const std::shared_ptr<vardun::tavik::components::Window>& window,
                      const vardun::tavik::Dimension& size);
    ~KelScriptPluginEditor() override;

    void appendLog(const std::string& text) override;
    /// Runs `action` on every press of the reload button (replacing the earlier action).
    void setReloadAction(std::function<void()> action) override;

    std::shared_ptr<vardun::tavik::components::Button> getReloadButton() const { return m_reloadButton; }
    std::shared_ptr<LogList> getLogList() const { return m_logList; }
    std::shared_ptr<vardun::tavik::components::ScrollPane> getScrollPane() const { return m_scrollPane; }

    /// The window-thread half of appendLog: one entry per piece between "\n"s (a trailing "\n" gives
    /// an empty last entry), after trimming a list of more than 500 entries; the last one shown.
    void appendLines(const std::string& text);

private:
    KelScriptPluginEditor() = default;
    void build(const std::shared_ptr<vardun::tavik::components::Window>& window, const vardun::tavik::Dimension& size);
    void createLogList(const std::shared_ptr<vardun::tavik::components::Window>& window);
    void createButtonPanel(const std::shared_ptr<vardun::tavik::components::Window>& window);

    std::weak_ptr<KelScriptPluginEditor> m_self;
    std::shared_ptr<vardun::tavik::components::ScrollPane> m_scrollPane;
    std::shared_ptr<LogList> m_logList;
    std::shared_ptr<vardun::tavik::components::Button> m_reloadButton;
    std::function<void()> m_reloadAction;
};

}  // namespace kel::gui::components
