/*
 * Fills the browser with a tree whose nodes carry their own actions, and turns a selection or a
 * press of the add button into a run of the selected node's action. setSubject stores window and
 * view, listens to the view and builds the fixed sections; some are filled at once, others when
 * their folder is selected. Adding goes through the circuit, which must be set by then. Components
 * the view reports as added are listed too, but only after "Main Scene" has been selected once.
 */
#include "gui/components/browsers/KelMainBrowserCtrl.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <set>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/regex.hpp>

#include "gui/ViewFactory.h"
#include "gui/ViewOwnerRegistry.h"
#include "gui/components/browsers/BrowserCellLabel.h"
#include "gui/components/browsers/IBrowserCircuit.h"
#include "gui/components/browsers/KelMainBrowser.h"
#include "gui/components/browsers/ProcessorDescriptions.h"
#include "gui/components/browsers/ShellPluginSelection.h"
#include "gui/components/circuit/KelComponent.h"
#include "gui/components/circuit/KelConcreteConnection.h"
#include "gui/components/circuit/KelConcreteProcessor.h"
#include "gui/components/circuit/KelParameter.h"
#include "gui/components/circuit/view/BgPane.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "processing/collection/PluginCollection.h"
#include "processing/hosting/ShellPluginException.h"
#include "processing/interprocess/RemoteChannelManager.h"
#include "processing/model/IParameter.h"
#include "processing/model/IProcessor.h"
#include "processing/model/ModelController.h"
#include "processing/model/ModelObject.h"
#include "processing/model/ParameterAdapter.h"
#include "vardun/com/dialogs/MessageBox.h"
#include "vardun/com/exceptions/Exceptions.h"

namespace kel::gui::components {

namespace vtc = vardun::tavik::components;
using vardun::com::exceptions::IllegalStateException;

namespace {

// The part after the last slash: "/plug/fx/Echo.so" gives "Echo.so". A location without a slash
// comes back whole, and one that ends in a slash gives an empty name. Only the forward slash
// counts as a separator.
std::string fileName(const std::string& location)
{
    const auto slash = location.find_last_of('/');
    return slash == std::string::npos ? location : location.substr(slash + 1);
}

// Cuts the type name after its first dot before asking for the display name: "internal.Volume" is
// looked up as "Volume", and "a.b.c" as "b.c". A name that ends at its first dot, such as
// "internal.", is looked up whole, so the lookup never gets an empty string because of the cut.
std::string displayNameOf(const std::string& typeName)
{
    std::string kind = typeName;
    const auto dot = kind.find('.');
    if (dot != std::string::npos && dot + 1 < kind.size())
        kind = kind.substr(dot + 1);
    return getProcessorDisplayName(kind);
}

}  // namespace

// ---- life ---------------------------------------------------------------------------------------

KelMainBrowserCtrl::KelMainBrowserCtrl() = default;

// Either timer may never have been made: the refresh timer comes with the first subject, the
// channel timer with the first look at the remote channels.
KelMainBrowserCtrl::~KelMainBrowserCtrl()
{
    if (m_channelTimer)
        m_channelTimer->stop();
    if (m_refreshTimer)
        m_refreshTimer->stop();
}

// m_self has to be set before the controller is installed anywhere, because the listeners are
// tracked against it. The constructor cannot do this, as no shared pointer to the object exists
// yet at that point.
KelMainBrowserCtrl::Ptr KelMainBrowserCtrl::create()
{
    Ptr controller(new KelMainBrowserCtrl());
    controller->m_self = controller;
    return controller;
}

// Handlers called by the toolkit's events and timers do their work through here, so an exception
// ends in a message box and does not travel on into the event dispatch. A new handler should be
// wrapped in the same way.
void KelMainBrowserCtrl::guarded(const std::function<void()>& work)
{
    int kind = 2;
    try {
        work();
    } catch (const std::exception& error) {
        vardun::com::showMessageBox("Error:", error.what(), kind);
    } catch (...) {
        vardun::com::showMessageBox("Error:", "unknown error", kind);
    }
}

// Binds only to a KelMainBrowser or a window derived from it, since other column browser windows
// have no add button; for those it does nothing.
void KelMainBrowserCtrl::installBrowser(const std::shared_ptr<KelColumnBrowser>& window)
{
    const auto browser = std::dynamic_pointer_cast<KelMainBrowser>(window);
    if (!browser)
        return;
    const std::weak_ptr<KelMainBrowserCtrl> self = m_self;
    browser->getAddButton()->vtc::DefaultButtonModell::ActionSender::addTrackedEventListener(
        [this](void*, const vtc::events::ActionEvent&) { guarded([this] { onAddToSceneButton(); }); }, self);
    // The column browser stores this listener and the window holds the column browser, so a strong
    // pointer here would form a ring that is never released.
    const std::weak_ptr<KelColumnBrowser> weakWindow = window;
    m_connections.emplace_back(browser->getColumnBrowser()->addSelectionPathListener(
        KelBrowser::PathSender::Listener([this, weakWindow](void*, const vtc::SelectionPathChanged&) {
            guarded([this, weakWindow] { onSelectionPathChanged(weakWindow); });
        })));
}

// Keeps the window and view for later calls and starts the refresh timer. A subject that is not a
// circuit view leaves m_view empty, and setSubject then stops before it builds a tree.
void KelMainBrowserCtrl::storeSubject(const std::shared_ptr<vtc::AComponent>& subject,
                                      const std::shared_ptr<KelColumnBrowser>& window)
{
    m_window = window;
    m_view = std::dynamic_pointer_cast<KelCircuidView>(subject);
    startRefreshTimer();
}

void KelMainBrowserCtrl::setSubject(const std::shared_ptr<vtc::AComponent>& subject,
                                    const std::shared_ptr<KelColumnBrowser>& window)
{
    storeSubject(subject, window);
    const auto view = lockView();
    if (!lockWindow() || !view)
        return;
    const std::weak_ptr<KelMainBrowserCtrl> self = m_self;
    view->ViewEventSender::addTrackedEventListener(
        [this](void*, const KelCircuidViewEvent& event) {
            // An added component is listed as new. An operator change passes changed as true,
            // which makes listComponent replace the node of a parameter connection it already
            // shows. Other event types have no effect on the tree.
            if (event.type != KelCircuidViewEvent::kAdded && event.type != KelCircuidViewEvent::kOperatorAdded)
                return;
            const auto component = event.component;
            const bool changed = event.type == KelCircuidViewEvent::kOperatorAdded;
            guarded([this, component, changed] { listComponent(component, changed); });
        },
        self);
    // The listener above is already in place, yet nothing is listed twice: listComponent ignores
    // events until listScene has run, and listScene reads whatever is in the view by then.
    buildTree();
    updateLists();
}

// One timer serves the controller for its whole life, so a further subject finds it running and
// leaves it alone.
void KelMainBrowserCtrl::startRefreshTimer()
{
    if (m_refreshTimer)
        return;
    m_refreshTimer = vtc::ToolkitTimerType::create(kRefreshMs);
    m_refreshTimer->setRepetitions(-1);
    const std::weak_ptr<KelMainBrowserCtrl> self = m_self;
    m_refreshTimer->addTrackedEventListener(
        [this](void*, const vtc::TimerEvent&) { guarded([this] { refreshIfDirty(); }); }, self);
    m_refreshTimer->start();
}

bool KelMainBrowserCtrl::refreshIfDirty()
{
    // Reading and clearing in one step loses no change: one that arrives during the redraw sets
    // the flag again and is drawn at the next tick. However many values change between two ticks,
    // they cost one redraw. Relaxed order is enough because the flag carries no data; the cells
    // read the current values when they are drawn.
    if (!m_dirty->exchange(false, std::memory_order_relaxed))
        return false;
    const auto window = lockWindow();
    if (!window)
        return false;
    // Cells only: the tree is unchanged, so the lists are redrawn, not refilled.
    const auto columns = window->getColumnBrowser()->getColumnView();
    for (int i = 0; i < columns->getListCount(); ++i)
        if (const auto list = columns->getList(i))
            list->redraw();
    return true;
}

// ---- the tree -----------------------------------------------------------------------------------

void KelMainBrowserCtrl::updateLists() const
{
    if (const auto window = lockWindow())
        window->getColumnBrowser()->updateLists();
}

// Lays out the fixed sections under the root. The window must be alive, which setSubject has
// checked just before the call, since its pointer is used here without a test.
void KelMainBrowserCtrl::buildTree()
{
    const auto browser = lockWindow()->getColumnBrowser();
    // The node actions hold a plain pointer and, unlike the listeners, are not tracked. The
    // controller must therefore outlive the nodes; the window sees to that by holding it.
    KelMainBrowserCtrl* self = this;
    auto add = [&](NodeIndex parent, const std::string& name, const std::string& kind, BrowserNodeData::Action action) {
        const NodeIndex node = browser->addNode(parent);
        browser->setNode(node, BrowserNodeData(name, kind, std::move(action)));
        return node;
    };
    // A reference, so every index is in m_sections as soon as it is assigned. fillAddParameter and
    // fillInternal read their parent node from there and must stay below the lines that set
    // s.addParameter and s.internal.
    Sections& s = m_sections;
    s.mainScene = add(browser->getRootNode(), "Main Scene", BrowserKind::folder, [self] {
        self->listScene();
        return Result();
    });
    s.plugins = add(s.mainScene, "Plugins", BrowserKind::folder, {});
    s.parameter = add(s.mainScene, "Parameter", BrowserKind::folder, {});
    s.addParameter = add(s.parameter, "Add Parameter", BrowserKind::addContent, {});
    fillAddParameter();
    s.parameterConnections = add(s.parameter, "Parameter Connections", BrowserKind::folder, {});
    // Made in two steps because the action needs the node's own index, which addNode has to hand
    // out first. History, Favourites and the plug-in subfolders follow the same pattern.
    s.addPlugin = browser->addNode(s.plugins);
    browser->setNode(s.addPlugin, BrowserNodeData("Add Plugin", BrowserKind::addContent, [self, node = s.addPlugin] {
                         self->fillPluginFolder(node, 1);
                         return Result();
                     }));
    s.internal = add(s.plugins, "Internal", BrowserKind::addContent, {});
    fillInternal();
    s.history = browser->addNode(s.plugins);
    browser->setNode(s.history, BrowserNodeData("History", BrowserKind::historyFolder, [self, node = s.history] {
                         self->fillHistory(node, kHistory);
                         return Result();
                     }));
    s.favourites = browser->addNode(s.history);
    browser->setNode(s.favourites, BrowserNodeData("Favourites", BrowserKind::folder, [self, node = s.favourites] {
                         self->fillHistory(node, kFavourites);
                         return Result();
                     }));
    s.remoteChannels = add(s.mainScene, "Remote Channel Receivers", BrowserKind::folder, [self] {
        self->watchRemoteChannels();
        return Result();
    });
}

// Builds the entry for a parameter: its label, its action for the add button, and the callbacks
// that draw and drag its value. An empty parameter gives a plain entry without callbacks, as "Free
// Parameter" needs, because its knob does not exist yet.
BrowserNodeData KelMainBrowserCtrl::parameterEntry(const std::string& name,
                                                   const std::shared_ptr<processing::IParameter>& parameter,
                                                   BrowserNodeData::Action action)
{
    BrowserNodeData entry(name, BrowserKind::parameter, std::move(action));
    if (!parameter)
        return entry;
    if (auto* sender = parameter->getValueChangedSender()) {
        // Runs on the changing thread, the audio thread included: one relaxed store, nothing more.
        const std::shared_ptr<std::atomic<bool>> dirty = m_dirty;
        // The listener captures the shared flag and not the controller, so a call from another
        // thread touches no window state and finds the flag alive even while the controller is
        // being destroyed.
        m_connections.emplace_back(sender->addValueChangedListener(
            [dirty](void*, const float&) { dirty->store(true, std::memory_order_relaxed); }));
    }
    // Weak, so an entry in the browser does not keep the parameter of a removed component alive.
    // Once it is gone, the cell shows only its label and a drag does nothing.
    const std::weak_ptr<processing::IParameter> weak = parameter;
    KelMainBrowserCtrl* self = this;
    entry.onDrawCell = [self, weak](const std::shared_ptr<BrowserCellLabel>& renderer) {
        self->drawParameterCell(renderer, weak);
    };
    entry.onDragValue = [self, weak](float value) { guarded([&] { self->onParameterDrag(value, weak); }); };
    return entry;
}

void KelMainBrowserCtrl::fillAddParameter()
{
    const auto window = lockWindow();
    const auto view = lockView();
    if (!window || !view)
        return;
    const auto browser = window->getColumnBrowser();
    KelMainBrowserCtrl* self = this;
    browser->addNode(m_sections.addParameter, parameterEntry("Free Parameter", {}, [self] { return self->addKnob(); }));
    const NodeIndex host = browser->addNode(m_sections.addParameter, BrowserNodeData("Host Parameter", true, {}));
    // The host parameters come from the model controller that belongs to the view. Without one,
    // "Host Parameter" stays an empty folder while "Free Parameter" can still be added.
    const auto controller = gui::getModelControllerForComponent(view);
    if (!controller)
        return;
    const int count = controller->getNumHostParameters();
    // Entries count from 0, so three host parameters give "Host Parameter: 0" to "Host Parameter:
    // 2". The same n goes to getHostParameter and later to addHostKnob, which keeps the label, the
    // value shown and the knob made in step.
    for (int n = 0; n < count; ++n)
        browser->addNode(host, parameterEntry("Host Parameter: " + std::to_string(n),
                                              controller->getHostParameter(static_cast<std::uint32_t>(n)),
                                              [self, n] { return self->addHostKnob(n); }));
}

void KelMainBrowserCtrl::fillInternal()
{
    const auto window = lockWindow();
    if (!window)
        return;
    const auto browser = window->getColumnBrowser();
    std::vector<std::string> names;
    ViewFactory::instance().getTypeNames(names);
    // regex_match tests the whole name, so "internal.Volume" passes, while "my.internal.Volume"
    // and "internalVolume" do not. Being static, the expression is compiled once.
    static const boost::regex kInternal("internal\\..*");
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const std::string& name) { return !boost::regex_match(name, kInternal); }),
                names.end());
    // Sorted by type name, not by the display name the user sees, so the two orders can differ.
    std::sort(names.begin(), names.end());
    KelMainBrowserCtrl* self = this;
    for (const std::string& name : names)
        browser->addNode(m_sections.internal, BrowserNodeData(displayNameOf(name), BrowserKind::processor,
                                                              [self, name] { return self->addProcessor(name); }));
}

// Labels a plug-in by its file name, a failure mark and the given suffix: "/plug/Echo.so" with
// access 2 and the suffix " x" reads "Echo.so<FAILED> x". The mark changes only the label; such an
// entry can still be selected and added.
BrowserNodeData KelMainBrowserCtrl::pluginEntry(const ::processing::PluginInfo& plugin, const std::string& suffix)
{
    std::string label = fileName(plugin.location);
    if (plugin.access == 2)
        label += "<FAILED>";
    label += suffix;
    KelMainBrowserCtrl* self = this;
    // The action keeps a copy of the plug-in's data, because the list it was read from ends with
    // the method that fills the folder.
    return BrowserNodeData(label, plugin.is_synth ? BrowserKind::pluginInstrument : BrowserKind::plugin,
                           [self, plugin] { return self->addPlugin(plugin); });
}

// Lists one folder of the plug-in collection: subfolders first, then plug-ins. Each subfolder's
// action calls this method again with its own node and id, so the collection is read one level at
// a time as the user goes down.
void KelMainBrowserCtrl::fillPluginFolder(NodeIndex node, std::int64_t folderId)
{
    const auto window = lockWindow();
    if (!window || !lockView())
        return;
    const auto browser = window->getColumnBrowser();
    // Children mean that the folder has been read, and selecting it again must not list them
    // twice. A folder without children is asked for again at each selection.
    if (browser->getNumChildren(node) > 0)
        return;
    try {
        const auto collection = ::com::PluginCollection::instance();
        ::com::PluginCollection::FolderList folders;
        collection->getFolders(folderId, folders);
        KelMainBrowserCtrl* self = this;
        for (const auto& folder : folders) {
            const NodeIndex child = browser->addNode(node);
            browser->setNode(child, BrowserNodeData(folder.name, true, [self, child, id = folder.id] {
                                 self->fillPluginFolder(child, id);
                                 return Result();
                             }));
        }
        ::com::PluginCollection::PluginList plugins;
        collection->getPlugins(folderId, plugins, true);
        for (const auto& plugin : plugins)
            browser->addNode(node, pluginEntry(plugin, {}));
    } catch (...) {
        // An unreadable collection leaves what was listed so far.
    }
    // Stands after the handler so that entries added before a failure also appear.
    browser->updateLists();
}

// Fills "History" with the recently used plug-ins or "Favourites" with the most used ones. Unlike
// a plug-in folder it reads again at each selection, since adding a plug-in changes the answer.
void KelMainBrowserCtrl::fillHistory(NodeIndex node, int type)
{
    const auto window = lockWindow();
    if (!window || !lockView())
        return;
    const auto browser = window->getColumnBrowser();
    // Each selection replaces the previous answer; "History" keeps its "Favourites" folder.
    std::vector<NodeIndex> children;
    browser->getChildren(node, children);
    for (const NodeIndex child : children)
        if (child != m_sections.favourites)
            browser->removeNode(child);
    try {
        const auto collection = ::com::PluginCollection::instance();
        ::com::PluginCollection::PluginList plugins;
        ::com::PluginCollection::Labels labels;
        if (type == kHistory)
            collection->getRecentlyUsed(plugins, labels);
        else if (type == kFavourites)
            collection->getMostUsed(plugins, labels);
        // Labels and plug-ins are walked side by side, the first label for the first plug-in. If
        // the labels run out, the remaining plug-ins get an empty text, so their names end in a
        // single space.
        auto label = labels.begin();
        for (const auto& plugin : plugins) {
            const std::string text = label != labels.end() ? *label++ : std::string();
            browser->addNode(node, pluginEntry(plugin, " " + text));
        }
    } catch (...) {
        // As with the folders: what was listed stays.
    }
    browser->updateLists();
}

// Runs at each selection of the channels folder. Clearing m_channelsListed forces a new listing
// even if the names are unchanged; the timer is made only the first time and from then on looks
// for changes.
void KelMainBrowserCtrl::watchRemoteChannels()
{
    m_channelsListed = false;
    refreshRemoteChannels();
    if (m_channelTimer)
        return;
    m_channelTimer = vtc::ToolkitTimerType::create(kChannelPollMs);
    m_channelTimer->setRepetitions(-1);
    const std::weak_ptr<KelMainBrowserCtrl> self = m_self;
    m_channelTimer->addTrackedEventListener(
        [this](void*, const vtc::TimerEvent&) { guarded([this] { refreshRemoteChannels(); }); }, self);
    m_channelTimer->start();
}

void KelMainBrowserCtrl::refreshRemoteChannels()
{
    // The table carries no change word of its own: the listed names are the comparison.
    std::vector<std::string> channels;
    auto& manager = processing::interprocess::RemoteChannelManager::instance();
    manager.listChannels(channels);
    // An empty table is a valid answer and equals the initial m_lastChannels, so the flag is
    // needed to tell "listed, none found" from "not listed yet".
    if (m_channelsListed && channels == m_lastChannels)
        return;
    const auto window = lockWindow();
    if (!window)
        return;
    // Recorded only once a window is there to show the names; a return above leaves them marked as
    // not listed.
    m_lastChannels = channels;
    m_channelsListed = true;
    const auto browser = window->getColumnBrowser();
    browser->removeChildren(m_sections.remoteChannels);
    KelMainBrowserCtrl* self = this;
    // The entry shows the channel's label, but its action keeps the channel name, which is what
    // the circuit needs to make the receiver.
    for (const std::string& channel : channels)
        browser->addNode(m_sections.remoteChannels,
                         BrowserNodeData(manager.getChannelLabel(channel), BrowserKind::processor,
                                         [self, channel] { return self->addRemoteReceiver(channel); }));
    browser->updateLists();
}

// Adds a component's parameters, by group, and then its presets below the given node. It does not
// clear the node, so callers make sure it is empty, and they also update the lists. Without a
// circuit or a model for the component nothing is added.
void KelMainBrowserCtrl::fillComponentNode(const std::shared_ptr<KelComponent>& component, NodeIndex node)
{
    const auto view = lockView();
    const auto window = lockWindow();
    if (!view || !window || !component || !m_circuit)
        return;
    const auto model = m_circuit->findModel(view, component);
    if (!model)
        return;
    const auto browser = window->getColumnBrowser();
    std::set<std::string> groups;
    model->getParameterGroups(groups);
    const std::weak_ptr<KelComponent> weakComponent = component;
    KelMainBrowserCtrl* self = this;
    for (const std::string& group : groups) {
        // The group named "." stands for no group: its parameters go directly under the component,
        // while those of a group "Filter" go into a folder "Filter".
        const NodeIndex parent = group == "." ? node : browser->addNode(node, BrowserNodeData(group, true, {}));
        processing::ModelObject::ParameterList parameters;
        model->getParameters(group, parameters);
        for (const auto& parameter : parameters) {
            if (!parameter)
                continue;
            // The action holds component and parameter weakly, as the entry may still be selected
            // when the component has left the scene; addConnectedKnob then finds nothing to
            // connect.
            const std::weak_ptr<processing::IParameter> weakParameter = parameter;
            browser->addNode(parent, parameterEntry(parameter->getName(), parameter, [self, weakComponent, weakParameter] {
                                 return self->addConnectedKnob(weakComponent, weakParameter);
                             }));
        }
    }
    fillPresets(component, node);
}

void KelMainBrowserCtrl::fillPresets(const std::shared_ptr<KelComponent>& component, NodeIndex node)
{
    const auto view = lockView();
    const auto window = lockWindow();
    if (!view || !window || !m_circuit)
        return;
    // The cast gives empty both for a missing model and for a model that is not a processor, such
    // as one without programs to offer, so one test covers both.
    const auto processor = std::dynamic_pointer_cast<processing::IProcessor>(m_circuit->findModel(view, component));
    if (!processor)
        return;
    const int count = processor->getNumPrograms();
    if (count <= 0)
        return;
    const auto browser = window->getColumnBrowser();
    const NodeIndex presets = browser->addNode(node, BrowserNodeData("presets", true, {}));
    const std::weak_ptr<KelColumnBrowser> weakWindow = window;
    const std::weak_ptr<processing::IProcessor> weakProcessor = processor;
    for (int i = 0; i < count; ++i) {
        // The preset's index is kept, not its name, so two presets with the same name stay
        // distinct. selectPreset uses only what is captured here and needs no controller.
        BrowserNodeData preset(processor->getProgramName(i), BrowserKind::preset,
                               [weakWindow, weakProcessor, i] { return selectPreset(weakWindow, weakProcessor, i); });
        preset.isFolder = true;  // selecting a preset applies it at once
        browser->addNode(presets, preset);
    }
}

// ---- the scene ----------------------------------------------------------------------------------

void KelMainBrowserCtrl::listScene()
{
    if (m_sceneListed)
        return;
    // Has to be set before the loop, because listComponent returns at once while it is false.
    m_sceneListed = true;
    const auto view = lockView();
    if (!view || !lockWindow())
        return;
    // Nodes and knobs stand between the connection-target layers; ports and links above them.
    const auto panel = view->getContentPanel();
    // A negative index is raised to 0; the cast to an unsigned type below would otherwise turn it
    // into a huge position.
    int index = std::max(0, view->getIndexForZOrder(connectionTargetMinLayer));
    const auto children = panel->getComponents();
    for (; index < static_cast<int>(children.size()); ++index) {
        const auto child = children[static_cast<std::size_t>(index)].get();
        float z = std::numeric_limits<float>::min();
        child->getClientProperty(kZOrderKey, z);
        // Ends the walk and does not just skip the child, so it relies on the children standing in
        // z order. A child at exactly 5.0 is still listed; the first one above it, say at 5.5,
        // ends the listing.
        if (z > 5.0f)
            break;
        if (const auto component = std::dynamic_pointer_cast<KelComponent>(child))
            listComponent(component, false);
    }
    updateLists();
}

// Finds the section for a component by its type, adds its node and arranges for the node to go
// when the component does. It serves both the first listing and later view events. A type that
// matches no branch is not listed.
void KelMainBrowserCtrl::listComponent(const std::shared_ptr<KelComponent>& component, bool changed)
{
    if (!m_sceneListed || !component || !lockWindow())
        return;
    // The largest index marks "no node", since 0 could be a real one.
    constexpr NodeIndex kNone = std::numeric_limits<NodeIndex>::max();
    NodeIndex node = kNone;
    // The first matching type decides, so the plug-in test must stay above the general processor
    // test. Only this branch asks for a lazy node.
    if (std::dynamic_pointer_cast<KelConcreteProcessor<processorTypes::Plugin>>(component)) {
        node = listSceneNode(component, m_sections.plugins, true);
    } else if (std::dynamic_pointer_cast<KelProcessorNode>(component)) {
        node = listSceneNode(component, m_sections.plugins, false);
    } else if (std::dynamic_pointer_cast<KelParameter>(component)) {
        const auto view = lockView();
        // A knob is listed only if the circuit knows a parameter for it, because that parameter
        // supplies the entry's name and value.
        const auto parameter = view && m_circuit
                                   ? std::dynamic_pointer_cast<processing::IParameter>(m_circuit->findModel(view, component))
                                   : nullptr;
        if (parameter) {
            BrowserNodeData entry = parameterEntry(parameter->getName(), parameter, {});
            // With the component set, the cell shows the component's current name while it lives,
            // so a renamed knob needs no new entry.
            entry.setComponent(component);
            node = lockWindow()->getColumnBrowser()->addNode(m_sections.parameter, entry);
        }
    } else if (std::dynamic_pointer_cast<KelConcreteConnection<connectionTypes::Parameter>>(component)) {
        const auto browser = lockWindow()->getColumnBrowser();
        // Drop records of connections that are gone; an operator change lists the connection anew.
        m_connectionNodes.erase(std::remove_if(m_connectionNodes.begin(), m_connectionNodes.end(),
                                               [&](const auto& record) {
                                                   // With records for A and B, an operator change on A
                                                   // removes A's node and record and keeps B's; A is
                                                   // then added below with a new node. For a connection
                                                   // that no longer exists only the record is dropped
                                                   // here, as its removal listener deals with the node.
                                                   const auto known = record.first.lock();
                                                   if (known && !(changed && known == component))
                                                       return false;
                                                   if (known)
                                                       browser->removeNode(record.second);
                                                   return true;
                                               }),
                                m_connectionNodes.end());
        node = listSceneNode(component, m_sections.parameterConnections, false);
        m_connectionNodes.emplace_back(component, node);
    }
    if (node == kNone)
        return;
    const std::weak_ptr<KelMainBrowserCtrl> self = m_self;
    // The listener keeps the node's index and not the component. That is enough to find the entry,
    // and it does not make the component own itself through its own listener.
    component->RemovingSender::addTrackedEventListener(
        [this, node](void*, const OnRemoving&) { guarded([this, node] { onComponentRemoving(node); }); }, self);
    updateLists();
}

// Adds a folder node for a scene component and fills it either now or, if lazy, when it is first
// selected. Callers must have checked that the window is alive.
KelMainBrowserCtrl::NodeIndex KelMainBrowserCtrl::listSceneNode(const std::shared_ptr<KelComponent>& component,
                                                                NodeIndex section, bool lazy)
{
    const auto browser = lockWindow()->getColumnBrowser();
    const NodeIndex node = browser->addNode(section);
    BrowserNodeData data(component->getName(), BrowserKind::folder, {});
    data.setComponent(component);
    if (lazy) {
        // A hosted plug-in reads its parameters when its node is first opened.
        KelMainBrowserCtrl* self = this;
        const std::weak_ptr<KelComponent> weak = component;
        data.action = [self, weak, node] {
            const auto shown = self->lockWindow();
            const auto target = weak.lock();
            // The test for children keeps a second selection from listing the parameters again. A
            // node that got none is tried once more at the next selection.
            if (shown && target && shown->getColumnBrowser()->getNumChildren(node) == 0) {
                self->fillComponentNode(target, node);
                self->updateLists();
            }
            return Result();
        };
    } else {
        fillComponentNode(component, node);
        const auto view = lockView();
        if (const auto processor = view && m_circuit
                                       ? std::dynamic_pointer_cast<processing::IProcessor>(m_circuit->findModel(view, component))
                                       : nullptr) {
            const std::weak_ptr<KelComponent> weak = component;
            const std::weak_ptr<KelMainBrowserCtrl> tracked = m_self;
            // When the processor's inputs or outputs change, its parameters may have changed too,
            // so the children are thrown away and read anew. The node itself stays, which keeps
            // its index valid for the removal listener. The arguments of the call are not needed.
            processor->addIOChangedListener(
                [this, weak, node](auto&&...) {
                    guarded([this, weak, node] {
                        const auto window = lockWindow();
                        const auto target = weak.lock();
                        if (!window || !target)
                            return;
                        window->getColumnBrowser()->removeChildren(node);
                        fillComponentNode(target, node);
                        updateLists();
                    });
                },
                std::weak_ptr<void>(tracked));
        }
    }
    // The data is set last, when the action that needs the node's index is complete. The caller
    // refreshes the lists afterwards, so the node is not meant to be shown before this.
    browser->setNode(node, data);
    return node;
}

void KelMainBrowserCtrl::onComponentRemoving(NodeIndex node)
{
    const auto window = lockWindow();
    if (!window)
        return;
    const auto browser = window->getColumnBrowser();
    // The tree hangs from the root, so the root is never removed, whatever index arrives.
    if (node != browser->getRootNode())
        browser->removeNode(node);
    browser->updateLists();
}

// ---- selection and the add button ---------------------------------------------------------------

void KelMainBrowserCtrl::onSelectionPathChanged(const std::weak_ptr<KelColumnBrowser>& weakWindow)
{
    // Taken from the window that sent the event and not from lockWindow, so a selection made
    // before a subject is set is handled as well.
    const auto window = weakWindow.lock();
    if (!window)
        return;
    const auto browser = window->getColumnBrowser();
    const auto& path = browser->getSelectionPath();
    if (path.empty())
        return;
    // A copy: the action may change the tree.
    const BrowserNodeData node = browser->getNode(path.back());
    const auto main = std::dynamic_pointer_cast<KelMainBrowser>(window);
    if (!main)
        return;
    // A node marked as a folder acts on selection and leaves the add button disabled; any other
    // node enables the button and waits for it to be pressed.
    main->getAddButton()->setEnabled(!node.isFolder);
    // A node without a text of its own leaves the button's label as it was.
    if (!node.actionText.empty())
        main->getAddButton()->setText(node.actionText);
    main->getAddButton()->redraw();
    if (node.isFolder)
        node.runAction();
}

// Runs the action of the last node in the selection path. The selection is read again at the press
// and not remembered from the selection event, so an entry that has changed since then is used in
// its present state.
void KelMainBrowserCtrl::onAddToSceneButton()
{
    const auto window = lockWindow();
    if (!window || !lockView())
        return;
    const auto browser = window->getColumnBrowser();
    const auto& path = browser->getSelectionPath();
    // A path of a single node is ignored; an addable entry lies at least one level deeper.
    if (path.size() < 2)
        return;
    // A copy, because the action can change the tree and with it the storage behind a reference.
    const BrowserNodeData node = browser->getNode(path.back());
    node.runAction();
}

// ---- adding -------------------------------------------------------------------------------------

std::shared_ptr<IBrowserCircuit> KelMainBrowserCtrl::requireCircuit(const char* what) const
{
    // Throws where other methods return quietly, because the user has asked for something to be
    // added and should learn that it failed. The text names what was to be added, and the
    // handler's message box shows it.
    if (!lockView())
        VARDUN_THROW(IllegalStateException, std::string("tried to add ") + what + " with KelCircuidViewPtr == NULL");
    if (!m_circuit)
        VARDUN_THROW(IllegalStateException, std::string("tried to add ") + what + " without a circuit controller");
    return m_circuit;
}

void KelMainBrowserCtrl::showMessage(const std::string& text) const
{
    if (const auto window = lockWindow())
        window->showMessage(text);
}

// The common path for everything but plug-ins and connected knobs: check, create, place, report.
// The node flag chooses between addNode for processors and placeComponent for knobs. If the
// creator answers empty, nothing is placed and no message appears.
KelMainBrowserCtrl::Result KelMainBrowserCtrl::addComponent(const char* what, const Creator& create, bool node)
{
    const auto circuit = requireCircuit(what);
    // Locked again to hold the view for the whole call; requireCircuit only tested that it exists.
    const auto view = lockView();
    if (const auto component = create(*circuit, view)) {
        if (node)
            circuit->addNode(view, component);
        else
            circuit->placeComponent(view, component);
        showMessage(component->getName() + kAddedTail);
    }
    return {};
}

KelMainBrowserCtrl::Result KelMainBrowserCtrl::addProcessor(const std::string& typeName)
{
    return addComponent(
        "processor", [&](IBrowserCircuit& c, const auto& view) { return c.createProcessor(view, typeName); }, true);
}

KelMainBrowserCtrl::Result KelMainBrowserCtrl::addRemoteReceiver(const std::string& channel)
{
    return addComponent(
        "processor", [&](IBrowserCircuit& c, const auto& view) { return c.createRemoteReceiver(view, channel); }, true);
}

KelMainBrowserCtrl::Result KelMainBrowserCtrl::addKnob()
{
    return addComponent("knob", [](IBrowserCircuit& c, const auto& view) { return c.createFreeKnob(view); }, false);
}

KelMainBrowserCtrl::Result KelMainBrowserCtrl::addHostKnob(int hostParameter)
{
    return addComponent(
        "knob", [&](IBrowserCircuit& c, const auto& view) { return c.createHostKnob(view, hostParameter); }, false);
}

// Differs from addComponent in two ways: a shell module leads to a choice of its plug-ins, and a
// success is recorded in the history.
KelMainBrowserCtrl::Result KelMainBrowserCtrl::addPlugin(const ::processing::PluginInfo& plugin)
{
    const auto circuit = requireCircuit("plugin");
    const auto view = lockView();
    std::shared_ptr<KelComponent> node;
    try {
        node = circuit->createPlugin(view, plugin);
    } catch (const ::processing::ShellPluginException& shell) {
        // Nothing has been added at this point. The dialog's selection comes back through
        // onShellPluginSelected, which calls addPlugin again with a location that names one
        // plug-in.
        openShellPluginSelection(plugin, shell.getPlugins());
        return {};
    }
    if (!node)
        return {};
    // Placed before the history is written, so a failing history cannot cost the user the plug-in;
    // in that case only the status message is missing.
    circuit->addNode(view, node);
    recordHistory(plugin);
    showMessage(node->getName() + kAddedTail);
    return {};
}

void KelMainBrowserCtrl::recordHistory(const ::processing::PluginInfo& plugin)
{
    std::shared_ptr<::com::PluginCollection> collection;
    try {
        // Only opening the collection is covered by this handler; the insertion below is left
        // outside it on purpose, so the two failures are treated differently.
        collection = ::com::PluginCollection::instance();
    } catch (...) {
        return;  // no collection: the plug-in stays added, nothing is recorded
    }
    // A failing insertion passes to the handler's "Error:" box; the node stays in the circuit.
    collection->addToHistory(plugin);
}

// Shows the plug-ins of a shell module in a dialog and returns without a result; the choice
// arrives later as an action event. Entries, listener and module are all set before the dialog is
// packed and opened, so it is sized with its content.
void KelMainBrowserCtrl::openShellPluginSelection(const ::processing::PluginInfo& plugin,
                                                  const std::vector<std::pair<std::string, std::string>>& plugins)
{
    const auto view = lockView();
    if (!view)
        return;
    const auto parent = view->getFirstContainer<vtc::Window>();
    const auto dialog = ShellPluginSelection::create(parent);
    for (const auto& entry : plugins)
        dialog->addEntry(entry);
    const std::weak_ptr<KelMainBrowserCtrl> self = m_self;
    dialog->ShellPluginSelection::ActionSender::addTrackedEventListener(
        [this](void*, const vtc::events::ActionEvent& event) {
            const auto source = event.getSource();
            guarded([this, source] { onShellPluginSelected(source); });
        },
        self);
    dialog->setShellPlugin(plugin);
    dialog->pack();
    dialog->centerTo({});
    dialog->open();
}

void KelMainBrowserCtrl::onShellPluginSelected(const std::shared_ptr<vtc::AComponent>& source)
{
    const auto dialog = std::dynamic_pointer_cast<ShellPluginSelection>(source);
    if (!dialog || !lockView())
        return;
    const ::processing::PluginInfo chosen = dialog->getSelectedPlugin();
    // An empty location means that nothing was chosen, so there is nothing to add.
    if (chosen.location.empty())
        return;
    addPlugin(chosen);
}

// Returns quietly if the component, its parameter, the view or the circuit is gone, unlike the
// other add actions, which throw when view or circuit is missing. It also leaves both the creation
// and the placing of the knob to the circuit.
KelMainBrowserCtrl::Result KelMainBrowserCtrl::addConnectedKnob(const std::weak_ptr<KelComponent>& component,
                                                                const std::weak_ptr<processing::IParameter>& parameter)
{
    const auto view = lockView();
    const auto target = component.lock();
    const auto model = parameter.lock();
    if (!view || !target || !model || !m_circuit)
        return {};
    m_circuit->connectParameter(view, target, model);
    showMessage(model->getName() + kAddedTail);
    return {};
}

KelMainBrowserCtrl::Result KelMainBrowserCtrl::selectPreset(const std::weak_ptr<KelColumnBrowser>& window,
                                                            const std::weak_ptr<processing::IProcessor>& processor,
                                                            int preset)
{
    const auto model = processor.lock();
    if (!model)
        return {};
    model->setProgram(preset);
    // The preset is applied whether or not the window still exists; only the message depends on
    // it.
    if (const auto shown = window.lock())
        shown->showMessage("set " + model->getProgramName(preset) + ".");
    return {};
}

// The value is the pointer's share of the list's width: a drag at x = 50 in a list 200 wide
// arrives as 0.25 and is set as it is.
void KelMainBrowserCtrl::onParameterDrag(float value, const std::weak_ptr<processing::IParameter>& parameter)
{
    const auto window = lockWindow();
    const auto model = parameter.lock();
    if (!window || !model)
        return;
    model->setValue(value);
    // Read after the value is set, so the message shows what the parameter made of it.
    window->showMessage(model->getName() + ": " + model->getDisplay());
}

void KelMainBrowserCtrl::drawParameterCell(const std::shared_ptr<BrowserCellLabel>& renderer,
                                           const std::weak_ptr<processing::IParameter>& parameter)
{
    const auto model = parameter.lock();
    if (!model || !renderer)
        return;
    // The renderer already holds the entry's name, so "Gain" with a display of "0.5" becomes
    // "Gain:0.5". Text and bar are both set back by the cell renderer for the next cell, which is
    // why this may append and need not clean up.
    renderer->setText(renderer->getText() + ":" + model->getDisplay());
    renderer->getRangeModel().setValue(model->getValue());
}

}  // namespace kel::gui::components
