#pragma once
// The controller behind the scene browser: fills the column browser of a KelMainBrowser with the
// sections of what can be added to the circuit (built-in processors, knobs, plug-ins from the
// collection, its history and favourites, remote channels) and runs the entries: a folder's action
// runs when it is selected, any other entry's when "add to scene" is pressed. Adding goes through the
// IBrowserCircuit the circuit controller hands over (creators and placement).
//
// Threads: window thread, except onValueChanged, which a parameter's value change reaches on any
// thread (the audio thread included): it only sets an atomic dirty flag that a 100 ms toolkit timer
// reads to redraw the browser. No exception leaves a handler into the toolkit's dispatch: it is
// shown in one "Error:" box.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "gui/components/browsers/BrowserNodeData.h"
#include "gui/components/browsers/IKelColumnBrowserCtrl.h"
#include "processing/hosting/PluginInfo.h"
#include "vardun/tavik/components/windows/ToolkitTimer.h"

namespace kel::processing {
class IParameter;
class IProcessor;
}  // namespace kel::processing

namespace kel::gui::components {

class IBrowserCircuit;
class KelCircuidView;
class KelComponent;
class KelMainBrowser;

class KelMainBrowserCtrl : public IKelColumnBrowserCtrl {
public:
    using Ptr = std::shared_ptr<KelMainBrowserCtrl>;
    using NodeIndex = unsigned int;
    using Result = BrowserNodeData::ActionResult;
    enum HistoryType : int { kHistory = 0, kFavourites = 1 };
    static constexpr const char* kAddedTail = " added to scene.";
    static constexpr int kRefreshMs = 100;
    static constexpr int kChannelPollMs = 3000;

    static Ptr create();
    ~KelMainBrowserCtrl() override;

    /// The creators and the placement the entries use; without one, add actions raise.
    void setCircuit(const std::shared_ptr<IBrowserCircuit>& circuit) { m_circuit = circuit; }

    void installBrowser(const std::shared_ptr<KelColumnBrowser>& window) override;
    /// Subject: the circuit view. Builds the tree.
    void setSubject(const std::shared_ptr<vardun::tavik::components::AComponent>& subject,
                    const std::shared_ptr<KelColumnBrowser>& window) override;

    /// The section nodes, for tests and the details browsers.
    struct Sections {
        NodeIndex mainScene = 0, plugins = 0, parameter = 0, addParameter = 0, parameterConnections = 0,
                  addPlugin = 0, internal = 0, history = 0, favourites = 0, remoteChannels = 0;
    };
    const Sections& getSections() const { return m_sections; }

    /// Any thread, no lock, no allocation: marks the browser for the next refresh tick.
    void onValueChanged() noexcept { m_dirty->store(true, std::memory_order_relaxed); }
    /// Window thread: redraws the browser when a value changed since the last call; true when it did.
    bool refreshIfDirty();

    // ---- entry actions (window thread) ----
    Result addProcessor(const std::string& typeName);
    Result addRemoteReceiver(const std::string& channel);
    Result addKnob();
    Result addHostKnob(int hostParameter);
    Result addPlugin(const ::processing::PluginInfo& plugin);
    Result addConnectedKnob(const std::weak_ptr<KelComponent>& component,
                            const std::weak_ptr<processing::IParameter>& parameter);
    static Result selectPreset(const std::weak_ptr<KelColumnBrowser>& window,
                               const std::weak_ptr<processing::IProcessor>& processor, int preset);
    void onParameterDrag(float value, const std::weak_ptr<processing::IParameter>& parameter);
    void drawParameterCell(const std::shared_ptr<BrowserCellLabel>& renderer,
                           const std::weak_ptr<processing::IParameter>& parameter);

    /// Runs `work`; an exception is shown in one "Error:" box and goes no further.
    static void guarded(const std::function<void()>& work);

protected:
    KelMainBrowserCtrl();

    std::shared_ptr<KelColumnBrowser> lockWindow() const { return m_window.lock(); }
    std::shared_ptr<KelCircuidView> lockView() const { return m_view.lock(); }
    void storeSubject(const std::shared_ptr<vardun::tavik::components::AComponent>& subject,
                      const std::shared_ptr<KelColumnBrowser>& window);
    /// A parameter entry: kind "parameter"; with a parameter, its value is drawn, dragged and watched.
    BrowserNodeData parameterEntry(const std::string& name, const std::shared_ptr<processing::IParameter>& parameter,
                                   BrowserNodeData::Action action);
    /// Lists the component's parameters under `node` ("." directly, other groups as folders in
    /// ascending order), then its presets in a "presets" folder.
    void fillComponentNode(const std::shared_ptr<KelComponent>& component, NodeIndex node);
    void fillPresets(const std::shared_ptr<KelComponent>& component, NodeIndex node);
    std::weak_ptr<KelMainBrowserCtrl> m_self;

private:
    void buildTree();
    void fillAddParameter();
    void fillInternal();
    void fillPluginFolder(NodeIndex node, std::int64_t folderId);
    void fillHistory(NodeIndex node, int type);
    void watchRemoteChannels();
    void refreshRemoteChannels();
    void listScene();
    /// Lists a component the view shows under its section (once "Main Scene" was listed).
    void listComponent(const std::shared_ptr<KelComponent>& component, bool changed);
    NodeIndex listSceneNode(const std::shared_ptr<KelComponent>& component, NodeIndex section, bool lazy);
    void onComponentRemoving(NodeIndex node);
    void onSelectionPathChanged(const std::weak_ptr<KelColumnBrowser>& window);
    void onAddToSceneButton();
    void recordHistory(const ::processing::PluginInfo& plugin);
    void openShellPluginSelection(const ::processing::PluginInfo& plugin,
                                  const std::vector<std::pair<std::string, std::string>>& plugins);
    void onShellPluginSelected(const std::shared_ptr<vardun::tavik::components::AComponent>& source);
    void showMessage(const std::string& text) const;
    void updateLists() const;
    void startRefreshTimer();
    std::shared_ptr<IBrowserCircuit> requireCircuit(const char* what) const;
    using Creator = std::function<std::shared_ptr<KelComponent>(IBrowserCircuit&, const std::shared_ptr<KelCircuidView>&)>;
    /// Creates through the circuit, then adds it as a node or places it; raises without a view.
    Result addComponent(const char* what, const Creator& create, bool node);
    BrowserNodeData pluginEntry(const ::processing::PluginInfo& plugin, const std::string& suffix);

    std::weak_ptr<KelColumnBrowser> m_window;
    std::weak_ptr<KelCircuidView> m_view;
    std::shared_ptr<IBrowserCircuit> m_circuit;
    Sections m_sections;
    std::vector<std::string> m_lastChannels;
    bool m_channelsListed = false;
    bool m_sceneListed = false;
    // Parameter connections by component, held weakly: a new component at a reused address is
    // never taken for the old one, and a record goes when its connection goes.
    std::vector<std::pair<std::weak_ptr<KelComponent>, NodeIndex>> m_connectionNodes;
    std::shared_ptr<vardun::tavik::components::ToolkitTimerType> m_channelTimer;
    std::shared_ptr<vardun::tavik::components::ToolkitTimerType> m_refreshTimer;
    // Shared with the value listeners, which may outlive the controller on another thread.
    std::shared_ptr<std::atomic<bool>> m_dirty = std::make_shared<std::atomic<bool>>(false);
    std::vector<boost::signals2::scoped_connection> m_connections;
};

}  // namespace kel::gui::components
