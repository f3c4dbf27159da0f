/*
 * Turns mouse events on the elements of an SVG node into corona fades, node drags and connector
 * gestures. installDefaults prepares the corona, the connector and the fade; installListeners
 * routes the events of the core, the corona and the image into onMouseEvent, which offers them to
 * the shared hover and click handling before it deals with presses, drags and releases itself. A
 * press stores the pointer's place in m_lastPoint and, on the image, the ring part in m_imagePart,
 * and the rest of the gesture relies on both.
 */
#include "gui/components/circuit/ui/svg/KelSvgNodeUI.h"

#include "gui/components/circuit/KelNode.h"
#include "vardun/tavik/components/ComponentWrapper.h"
#include "vardun/tavik/components/events/MouseEvent.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/svg/graphicElements/shapes/Line.h"
#include "vardun/tavik/svg/style/Style.h"

namespace kel::gui::components::ui {

using vardun::tavik::Rectangle;
using vardun::tavik::components::ui::UIManager;
using vardun::tavik::svg::Style;
namespace mouse = vardun::tavik::components::events;

namespace {

/// The proxy's bounds in the coordinates of `node` (the SVG component lies at (0, 0) in it).
Rectangle boundsIn(const vardun::tavik::components::AComponent* node, const vardun::tavik::components::AComponent& proxy)
{
    // The bounds start out relative to the proxy's parent, and the loop adds the location of each
    // container below the node. A proxy at (5, 5) in a group at (10, 0), in an image at (0, 0),
    // ends up at (15, 5). If the node is not among the parents, the walk goes on to the topmost
    // one.
    Rectangle bounds = proxy.getBounds();
    for (auto parent = proxy.getParent(); parent && parent.get() != node; parent = parent->getParent())
        bounds.setOrigin(bounds.getOrigin() + parent->getLocation());
    return bounds;
}

// Points on the edge count as outside: for a box from 0 to 10, x = 0 and x = 10 both miss, and a
// box without width or height contains nothing.
bool strictlyInside(const Rectangle& r, const vardun::tavik::Point2D& p)
{
    return p.x > r.getX() && p.x < r.getX() + r.getWidth() && p.y > r.getY() && p.y < r.getY() + r.getHeight();
}

}  // namespace

KelSvgNodeUI::~KelSvgNodeUI()
{
    // getCoronaAnimation hands out shared ownership, so the animation may outlive the delegate and
    // has to be stopped here.
    if (m_coronaAnimation)
        m_coronaAnimation->stop();
}

std::shared_ptr<KelSvgNodeUI> KelSvgNodeUI::getPtr() const
{
    // The result is null while no shared_ptr owns the delegate, for instance during construction.
    return std::dynamic_pointer_cast<KelSvgNodeUI>(std::const_pointer_cast<SvgComponentUIBase>(weak_from_this().lock()));
}

bool KelSvgNodeUI::contains(const AComponent& component, const Point2D& point) const
{
    // The ring belongs to the node also while it is faded out: a press straight on it, before any
    // hover has shown it, grabs the node.
    if (auto corona = m_corona.lock())
        return strictlyInside(boundsIn(&component, *corona), point);
    // Reached only when the corona is gone; as long as it exists, its box alone decides.
    if (auto core = m_core.lock())
        return strictlyInside(boundsIn(&component, *core), point);
    return false;
}

void KelSvgNodeUI::applyCoronaAlpha(const DummyPtr& proxy, double alpha)
{
    const auto image = proxy->getOwner();
    // Starting from the computed style keeps what the element gets from the document in the style
    // set below; just the two opacities differ. A proxy without an owning image falls back to its
    // own style.
    Style style = image ? image->getSceneGraph()->getComputedStyle(proxy->getElement()) : proxy->getStyle();
    style.setFillOpacity(alpha);
    style.setStrokeOpacity(alpha);
    proxy->setStyle(style);
    if (alpha < 0.1) {
        // Visibility is set only when it has to change, so the steps of a fade that stay on one
        // side of 0.1 do not set it again.
        if (proxy->isVisible())
            proxy->setVisible(false);
    } else if (!proxy->isVisible()) {
        proxy->setVisible(true);
    }
}

void KelSvgNodeUI::installDefaults(AComponent& component)
{
    KelSvgComponentUI::installDefaults(component);

    const auto corona = getCorona();
    const auto image = corona->getOwner();
    // Has to be read before applyCoronaAlpha writes 0 into the corona's style; afterwards the fade
    // would take that 0 as its target.
    const Style computed = image->getSceneGraph()->getComputedStyle(corona->getElement());
    // An opacity the document leaves open is the full one.
    const double opacity = computed.getFillOpacity();
    // A document opacity of 0.4 is kept, while -1 or 1.5 becomes 1.
    m_coronaOpacity = (opacity >= 0 && opacity <= 1) ? opacity : 1.0;
    applyCoronaAlpha(corona, 0.0);
    m_corona = corona;
    m_core = getDummyById("#core");

    m_connector = createConnector();
    m_connector->setForegroundColor(vardun::tavik::ColorRGBA(1, 0, 0, 1));
    Style connectorStyle;
    // Without this property the connector keeps the red foreground set above.
    if (UIManager::instance().getProperty("KelCircuidView.connector", connectorStyle))
        m_connector->setStyle(connectorStyle);

    m_coronaAnimation = detail::makeCoronaFade(m_coronaAnimation);
    // The delegate must already be held by a shared_ptr here, else getPtr gives null and the fade
    // gets no owner.
    m_coronaAnimation->setOwner(getPtr());
}

void KelSvgNodeUI::listenTo(const DummyPtr& proxy)
{
    if (!proxy)
        return;
    const std::weak_ptr<SvgComponentUIBase> self = weak_from_this();
    // The handler captures a bare this; the weak pointer passed for tracking is what ties the
    // connection to the delegate's lifetime.
    proxy->MouseSender::addTrackedEventListener([this](void*, const MouseEvent& event) { onMouseEvent(event); }, self);
}

void KelSvgNodeUI::installListeners(AComponent&)
{
    // By id: a subclass's getCore may name another element as the connection handle.
    listenTo(getDummyById("#core"));
    listenTo(getDummyById("#corona"));
    // Where the faded-out ring lies, the pointer meets the image itself.
    if (const auto image = getImageComponent()) {
        const std::weak_ptr<SvgComponentUIBase> self = weak_from_this();
        image->MouseSender::addTrackedEventListener([this](void*, const MouseEvent& event) { onMouseEvent(event); },
                                                    self);
    }
}

KelSvgNodeUI::RingPart KelSvgNodeUI::ringPartAt(const MouseEvent& event) const
{
    const auto image = getImageComponent();
    const auto node = image ? image->getParent() : nullptr;
    if (!node)
        return RingPart::None;
    // The event's location is relative to the image; adding the image's own location gives the
    // node coordinates that boundsIn uses.
    const Point2D inNode = event.getLocation() + image->getLocation();
    // The core is tested first because the boxes may overlap. With a core box from 10 to 30 inside
    // a corona box from 0 to 40 on both axes, (15, 15) is Core and (5, 5) is Corona.
    if (const auto core = getCore(); core && strictlyInside(boundsIn(node.get(), *core), inNode))
        return RingPart::Core;
    if (const auto corona = m_corona.lock(); corona && strictlyInside(boundsIn(node.get(), *corona), inNode))
        return RingPart::Corona;
    return RingPart::None;
}

KelSvgNodeUI::MouseEvent KelSvgNodeUI::onNode(const MouseEvent& event)
{
    MouseEvent copy(event);
    const auto& source = event.getSource();
    // The source becomes null when the event has none or no KelComponent holds it. The change is
    // made on a copy, since onMouseEvent still compares the original source with the proxies.
    copy.setSource(source ? std::static_pointer_cast<AComponent>(source->getFirstContainer<KelComponent>()) : nullptr);
    return copy;
}

void KelSvgNodeUI::onMouseEvent(const MouseEvent& event)
{
    const auto& source = event.getSource();
    // On the image, the part of the ring pressed decides, as if its element had been shown.
    const bool onImage = source && source == getImageComponent();
    // Settled at the press, so that a drag follows the part it began on even after the pointer has
    // left it. This comes before the hover and click handling, which may end the method early. A
    // press with other buttons clears the part.
    if (onImage && event.getType() == mouse::TAVIK_MOUSE_PRESSED)
        m_imagePart = event.getButtons() == 1 ? ringPartAt(event) : RingPart::None;
    // The check on source matters in both tests: a null source would otherwise equal an element
    // that is already gone.
    const bool onCore = source && (source == getCore() || (onImage && m_imagePart == RingPart::Core));
    const bool onCorona = source && (source == m_corona.lock() || (onImage && m_imagePart == RingPart::Corona));
    if (detail::handleHoverAndClick(*this, event, onNode))
        return;
    switch (event.getType()) {
    case mouse::TAVIK_MOUSE_PRESSED:
        onMousePressed(event);
        break;
    case mouse::TAVIK_MOUSE_DRAGGED:
        if (onCorona)
            dragNode(onNode(event));
        else if (onCore)
            dragConnection(onNode(event));
        break;
    case mouse::TAVIK_MOUSE_RELEASED:
        if (onCore)
            endConnection(onNode(event));
        // onCore was worked out above, so the connection has ended properly before the held part
        // is cleared for the next press.
        if (onImage)
            m_imagePart = RingPart::None;
        break;
    default:
        break;
    }
}

// A press on the corona needs no more than the stored m_lastPoint, which dragNode passes on with
// the first drag; a left press on the connection handle also starts the connector.
void KelSvgNodeUI::onMousePressed(const MouseEvent& event)
{
    // A node outside any circuit view has nothing to move in or connect to.
    if (!toContentPanel(event, m_lastPoint))
        return;
    const auto& source = event.getSource();
    const bool onCore = source == getCore() || (source == getImageComponent() && m_imagePart == RingPart::Core);
    if (event.getButtons() == 1 && source && onCore)
        beginConnection(onNode(event));
}

void KelSvgNodeUI::showCorona()
{
    if (!m_coronaAnimation)
        return;
    // The fade starts from the present alpha, not from 0: if the pointer comes back while the
    // corona is at 0.3 on its way out, it brightens again from 0.3 without a jump.
    m_coronaAnimation->retarget(getCoronaAlpha(), m_coronaOpacity);
    m_coronaAnimation->start();
}

void KelSvgNodeUI::hideCorona()
{
    if (!m_coronaAnimation)
        return;
    // Likewise starts from the present alpha, so leaving halfway through a fade-in does not flash
    // the corona to full opacity first.
    m_coronaAnimation->retarget(getCoronaAlpha(), 0.0);
    m_coronaAnimation->start();
}

void KelSvgNodeUI::setCoronaAlpha(double alpha)
{
    auto corona = m_corona.lock();
    if (!corona)
        return;
    applyCoronaAlpha(corona, alpha);
    // The proxy only carries the new style; the redraw is asked of the circuit node that holds it.
    if (auto node = corona->getFirstContainer<KelComponent>())
        node->redraw();
}

// This and the connection methods below expect an event that has passed through onNode, with the
// node as its source instead of the SVG element.
void KelSvgNodeUI::dragNode(const MouseEvent& event)
{
    dragNodeWithPointer(event, m_lastPoint);
}

void KelSvgNodeUI::beginConnection(const MouseEvent& event)
{
    beginConnector(m_connector.get(), event);
}

void KelSvgNodeUI::dragConnection(const MouseEvent& event)
{
    dragConnector(m_connector.get(), event);
}

void KelSvgNodeUI::endConnection(const MouseEvent& event)
{
    endConnector(m_connector.get(), event);
}

}  // namespace kel::gui::components::ui
