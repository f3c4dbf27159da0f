#include "gui/components/circuit/ui/svg/KelSvgIOUI.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <mutex>

#include "gui/components/circuit/KelIO.h"
#include "gui/components/circuit/view/BgPane.h"
#include "vardun/com/exceptions/Exception.h"
#include "vardun/com/exceptions/SourceName.h"
#include "vardun/tavik/svg/graphicElements/content/Text.h"

namespace kel::gui::components::ui {

KelSvgIOUI::~KelSvgIOUI() = default;

void KelSvgIOUI::installUI(AComponent& component)
{
    KelSvgNodeUI::installUI(component);
    auto* io = dynamic_cast<KelIO*>(&component);
    const auto graph = getSceneGraph(getImageComponent());
    m_displayElement = graph->getElementById(kDisplayId);
    if (io)
        setDisplayText(io->getDisplayText());
    const auto active = graph->getElementById(kActiveId);
    if (!active)
        return;
    m_activeElement = active;
    m_port = component.getPtr();
    const std::weak_ptr<SvgComponentUIBase> self = weak_from_this();
    component.PropertySender::addTrackedEventListener(
        [this](void*, const vardun::com::events::PropertyChanged& event) { onPropertyChanged(event); }, self);
    // The mark shows the port's state of the moment: a port made active before its look was
    // installed (a switch's position when the editor opens again) is marked from the start.
    const bool shown = io != nullptr && KelIO::isFlagSet(KelIO::kActiveBit, io->getFlags());
    graph->setVisible(active, shown);
    m_shownActive = shown ? 1 : 0;
    graph->clearProcessList();
    getImageComponent()->redraw();
}

void KelSvgIOUI::setDisplayText(const std::string& text)
{
    auto element = std::dynamic_pointer_cast<vardun::tavik::svg::graphicElements::Text>(m_displayElement.lock());
    if (!element)
        return;
    element->setText(text);
    if (auto image = getImageComponent()) {
        if (auto graph = image->getSceneGraph())
            graph->clearProcessList();
        image->redraw();
    }
}

void KelSvgIOUI::redrawActive()
{
    const auto image = getImageComponent();
    const auto active = m_activeElement.lock();
    const auto mark = image && active ? image->getDummy(active) : nullptr;
    const vardun::tavik::Rectangle box = mark ? mark->getBounds() : vardun::tavik::Rectangle();
    if (!(box.getWidth() > 0) || !(box.getHeight() > 0)) {
        if (image)
            image->redraw();
        return;
    }
    // The element's box holds its stroke; one pixel more on every side holds the antialiasing.
    const double x0 = std::floor(box.getX() - 1), y0 = std::floor(box.getY() - 1);
    const double x1 = std::ceil(box.getX() + box.getWidth() + 1), y1 = std::ceil(box.getY() + box.getHeight() + 1);
    image->redraw(vardun::tavik::Rectangle(x0, y0, x1 - x0, y1 - y0));
}

void KelSvgIOUI::showActive(const KelIO& port)
{
    const auto image = getImageComponent();
    const auto active = m_activeElement.lock();
    if (!image || !active)
        return;
    const auto graph = getSceneGraph(image);
    std::unique_lock lock(image->getTreeLock(), std::defer_lock);
    if (!lock.try_lock_for(std::chrono::seconds(30)))
        throw vardun::com::DeadLockException("deadlock exception", VARDUN_SOURCE, std::to_string(__LINE__));
    const bool shown = KelIO::isFlagSet(KelIO::kActiveBit, port.getFlags());
    // The drawing order stays: a hidden element's steps are passed over as it is drawn.
    graph->setVisible(active, shown);
    m_shownActive = shown ? 1 : 0;
}

bool KelSvgIOUI::showsFlags(const KelIO& port) const
{
    return m_shownActive == (KelIO::isFlagSet(KelIO::kActiveBit, port.getFlags()) ? 1 : 0);
}

void KelSvgIOUI::draw(const ContextPtr&, AComponent& component)
{
    const auto* port = dynamic_cast<const KelIO*>(&component);
    if (port == nullptr)
        return;
    // A change left unshown while the port lay out of view, or stored without an event, is shown
    // at this drawing.
    if (m_shownActive >= 0 && !showsFlags(*port))
        showActive(*port);
}

void KelSvgIOUI::onPropertyChanged(const vardun::com::events::PropertyChanged& event)
{
    if (event.getName() == KelIO::kState) {
        const auto image = getImageComponent();
        const auto port = std::dynamic_pointer_cast<KelIO>(m_port.lock());
        std::pair<std::uint32_t, std::uint32_t> flags;
        if (!image || !port || m_activeElement.expired() || !event.getValues(flags))
            return;
        // Nothing shows a port out of view (a step sequencer's marks far off in a large circuit):
        // its drawing shows the state it has then.
        if (BgPane::liesOutOfItsPanesView(*port))
            return;
        // The element's box is redrawn when the mark it shows changes, also one left unshown out
        // of view, whatever this change was.
        const bool changes = !showsFlags(*port);
        showActive(*port);
        if (changes)
            redrawActive();
    } else if (event.getName() == KelIO::kDisplayText) {
        std::pair<std::string, std::string> texts;
        if (event.getValues(texts))
            setDisplayText(texts.second);
    }
}

}  // namespace kel::gui::components::ui
