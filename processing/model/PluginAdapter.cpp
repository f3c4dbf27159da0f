#include "processing/model/PluginAdapter.h"

#include <cmath>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>

#include "processing/hosting/APluginImpl.h"
#include "processing/model/IPlugin.h"
#include "processing/node/ProcessAdapter.h"
#include "processing/parameter/Parameter.h"
#include "vardun/tavik/components/windows/Window.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"

namespace kel::processing {

namespace {

namespace tc = vardun::tavik::components;
using vardun::tavik::Dimension;
using vardun::tavik::Point2D;

// Set while the adapter itself positions the window or writes the position parameters, so that the
// two directions do not feed each other.
const std::string kLockProperty = "lockEditorBoundsChanging";
constexpr int kRestoreDelayMs = 100;
/// Two stored positions this close name the same place (well under a pixel on any screen).
constexpr float kSamePlace = 1e-4f;

bool isLocked(const tc::Window& window)
{
    bool locked = false;
    return window.getClientProperty(kLockProperty, locked) && locked;
}

void setLocked(tc::Window& window, bool locked)
{
    window.putClientProperty(kLockProperty, locked);
}

/// The window's top-left corner against the whole desktop, as the two stored values.
std::pair<float, float> normalisedPosition(const tc::Window& window)
{
    const auto bounds = window.getWindowBounds();
    const Dimension screen = tc::WindowToolkit::getDefaultToolkit()->getScreenSize();
    const double w = bounds.getWidth(), h = bounds.getHeight();
    if (w + screen.width == 0 || h + screen.height == 0)
        return {0.0f, 0.0f};
    return {static_cast<float>((w + bounds.getOrigin().x) / (w + screen.width)),
            static_cast<float>((h + bounds.getOrigin().y) / (h + screen.height))};
}

Point2D restoredLocation(const tc::Window& window, double x, double y)
{
    const auto bounds = window.getWindowBounds();
    const Dimension screen = tc::WindowToolkit::getDefaultToolkit()->getScreenSize();
    const double w = bounds.getWidth(), h = bounds.getHeight();
    return Point2D(x * (screen.width + w) - w, y * (screen.height + h) - h);
}

void storePosition(IPlugin& plugin, tc::Window& window)
{
    const auto [x, y] = normalisedPosition(window);
    plugin.getEditorX()->setValue(x);
    plugin.getEditorY()->setValue(y);
}

// Window thread, 100 ms after the editor opened: the stored position wins; without one, the place
// the toolkit chose becomes the stored position.
void restoreEditorPosition(IPlugin& plugin, float x, float y, const std::weak_ptr<tc::Window>& weakWindow)
{
    auto window = weakWindow.lock();
    if (!window)
        return;
    if (x > 0.0f)
        window->setWindowLocation(restoredLocation(*window, x, y));
    else
        storePosition(plugin, *window);
    setLocked(*window, false);
}

// Window thread. A position event is applied later than it was sent: by then it may be the echo of
// our own storePosition, sent half-way (X written, Y still "not set") or stored at another window
// size. So the stored pair is read now, and the window moves only when that pair is set and names
// another place than the window's own.
void applyEditorEvent(const vardun::com::events::PropertyChanged& event, const std::weak_ptr<tc::Window>& weakWindow,
                      const std::weak_ptr<::processing::ProcessAdapter>& weakNode)
{
    auto window = weakWindow.lock();
    if (!window)
        return;
    if (event.getName() == "editor-size") {
        std::pair<Dimension, Dimension> size;
        if (event.getValues(size) && !size.second.isNone())
            window->setWindowSize(size.second);
    } else if (event.getName() == "editor-position") {
        const auto node = weakNode.lock();
        auto* plugin = node ? dynamic_cast<IPlugin*>(node.get()) : nullptr;
        if (plugin == nullptr || isLocked(*window))
            return;
        const float x = plugin->getEditorX()->getValue();
        const float y = plugin->getEditorY()->getValue();
        if (x < 0.0f || y < 0.0f)
            return;  // not set
        const auto [currentX, currentY] = normalisedPosition(*window);
        if (std::fabs(currentX - x) < kSamePlace && std::fabs(currentY - y) < kSamePlace)
            return;
        setLocked(*window, true);
        const Point2D target = restoredLocation(*window, x, y);
        if (target.isSet())
            window->setWindowLocation(target);
        setLocked(*window, false);
    }
}

}  // namespace

PluginAdapter::PluginAdapter() = default;
PluginAdapter::~PluginAdapter() = default;

std::shared_ptr<PluginAdapter> PluginAdapter::create()
{
    return makeModelObject<PluginAdapter>();
}

IPlugin* PluginAdapter::getPlugin() const
{
    return dynamic_cast<IPlugin*>(getProcessor().get());
}

std::shared_ptr<APluginImpl> PluginAdapter::getImpl() const
{
    auto* plugin = getPlugin();
    return plugin != nullptr ? plugin->getImpl() : nullptr;
}

// ---- ProcessorAdapter -----------------------------------------------------------------------
// A node that is no plug-in only comes from a damaged state; it answers neutrally.

std::string PluginAdapter::getName() const
{
    auto* plugin = getPlugin();
    if (plugin == nullptr)
        return {};
    std::string name = plugin->getName();
    if (isBridged())
        name += " - bridged";
    return name;
}

int PluginAdapter::getNumPrograms() const
{
    auto* plugin = getPlugin();
    return plugin != nullptr ? plugin->getNumPrograms() : 0;
}

std::string PluginAdapter::getProgramName(int program) const
{
    auto* plugin = getPlugin();
    return plugin != nullptr ? plugin->getProgramName(program) : std::string();
}

void PluginAdapter::setProgram(int program)
{
    if (auto* plugin = getPlugin())
        plugin->setProgram(program);
}

void PluginAdapter::deserialize(const std::string& state)
{
    if (auto* plugin = getPlugin())
        plugin->setStateText(state);
}

std::string PluginAdapter::serialize() const
{
    auto* plugin = getPlugin();
    return plugin != nullptr ? plugin->getStateText() : std::string();
}

// ---- IPluginAdapter -------------------------------------------------------------------------

void PluginAdapter::setEditorWindow(WindowPtr window)
{
    if (auto* plugin = getPlugin())
        plugin->setEditorWindow(std::move(window));
}

void PluginAdapter::openEditor(WindowPtr window)
{
    if (!window || !window->getWindowImpl())
        return;
    auto* plugin = getPlugin();
    auto node = getProcessor();
    if (plugin == nullptr || !node)
        return;
    const float x = plugin->getEditorX()->getValue();
    const float y = plugin->getEditorY()->getValue();
    setLocked(*window, true);
    auto* toolkit = tc::WindowToolkit::getDefaultToolkit();
    const std::weak_ptr<tc::Window> weakWindow = window;
    const std::weak_ptr<::processing::ProcessAdapter> weakNode = node;
    toolkit->invokeLater(
        [weakNode, weakWindow, x, y] {
            if (auto alive = weakNode.lock())
                if (auto* p = dynamic_cast<IPlugin*>(alive.get()))
                    restoreEditorPosition(*p, x, y, weakWindow);
        },
        kRestoreDelayMs, node);
    // The node's events come from whichever thread changed a parameter or the editor's size: the
    // window is moved or resized on the window thread only.
    using PropertySender = vardun::com::events::EventSender<vardun::com::events::PropertyChanged>;
    static_cast<PropertySender&>(*node).addTrackedEventListener(
        [weakWindow, weakNode](void*, const vardun::com::events::PropertyChanged& event) {
            if (event.getName() != "editor-size" && event.getName() != "editor-position")
                return;
            tc::WindowToolkit::getDefaultToolkit()->invokeLater(
                [event, weakWindow, weakNode] { applyEditorEvent(event, weakWindow, weakNode); }, 0, weakWindow.lock());
        },
        std::weak_ptr<tc::Window>(window));
    using BoundsSender = vardun::com::events::EventSender<tc::OnBoundsChanged>;
    static_cast<BoundsSender&>(*window->getWindowImpl())
        .addTrackedEventListener(
            [weakNode, weakWindow](void*, const tc::OnBoundsChanged&) {
                auto alive = weakNode.lock();
                auto current = weakWindow.lock();
                auto* p = alive ? dynamic_cast<IPlugin*>(alive.get()) : nullptr;
                if (!current || p == nullptr || isLocked(*current))
                    return;
                setLocked(*current, true);
                storePosition(*p, *current);
                setLocked(*current, false);
            },
            weakNode);
    plugin->openEditor(std::move(window));
}

void PluginAdapter::closeEditor(WindowPtr window)
{
    auto* plugin = getPlugin();
    if (!window || !window->getWindowImpl() || plugin == nullptr)
        return;
    plugin->closeEditor(std::move(window));
}

bool PluginAdapter::hasEditor() const
{
    auto* plugin = getPlugin();
    return plugin != nullptr && plugin->hasEditor();
}

void PluginAdapter::idleEditor()
{
    if (auto* plugin = getPlugin())
        plugin->editorIdle();
}

bool PluginAdapter::isReady() const
{
    auto* plugin = getPlugin();
    return plugin != nullptr && plugin->isReady();
}

std::string PluginAdapter::getPluginLocation() const
{
    auto impl = getImpl();
    return impl ? impl->getLocation() : std::string();
}

std::shared_ptr<tc::AWindowImpl> PluginAdapter::getBridgeWindow() const
{
    auto impl = getImpl();
    return impl ? impl->getEditorWindow() : nullptr;
}

bool PluginAdapter::isBridged() const
{
    auto impl = getImpl();
    return impl && impl->isBridged();
}

bool PluginAdapter::isScript() const
{
    auto impl = getImpl();
    return impl && impl->isScriptPlugin();
}

std::string PluginAdapter::sendMessage(const std::string& message)
{
    auto impl = getImpl();
    return impl ? impl->execute(message) : std::string();
}

template <class Archive>
void PluginAdapter::serialize(Archive& archive, const unsigned int)
{
    archive & boost::serialization::base_object<ProcessorAdapter>(*this);
}

template void PluginAdapter::serialize(boost::archive::text_oarchive&, const unsigned int);
template void PluginAdapter::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace kel::processing
