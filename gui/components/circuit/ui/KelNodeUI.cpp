/*
 * Turns mouse gestures on a circuit node into moves and connections, and fades a corona around the
 * node in and out. A press decides the gesture by where it lands: the inner disc starts a
 * connection, the ring around it starts a move. The drag mode chosen there steers the following
 * drags until the release clears it. Positions are compared in the coordinates of the view's
 * content panel, so a node outside a circuit view starts no gesture. The free functions carry out
 * the gestures on an event and a connector handed to them, while the class keeps the state between
 * events.
 */
#include "gui/components/circuit/ui/KelNodeUI.h"

#include <cmath>

#include "gui/KelControl.h"
#include "gui/components/circuit/KelNode.h"
#include "gui/components/circuit/NodeKinds.h"
#include "gui/components/circuit/ui/UIValues.h"
#include "gui/components/circuit/view/BgPane.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "vardun/tavik/components/ComponentWrapper.h"
#include "vardun/tavik/svg/graphicElements/shapes/Line.h"

namespace kel::gui::components::ui {

using vardun::tavik::ColorRGBA;
using vardun::tavik::components::AComponent;
namespace mouse = vardun::tavik::components::events;

namespace {

constexpr double kFullCircle = 6.283185307179586;

std::shared_ptr<KelCircuidView> viewOf(const KelNodeUI::MouseEvent& event)
{
    const auto& source = event.getSource();
    return source ? source->getFirstContainer<KelCircuidView>() : nullptr;
}

}  // namespace

// Only the kinds of the two nodes count. A knob pairs with nothing but another knob; otherwise one
// end must be a signal source and the other a signal target, and the drag may have started at
// either. A null node connects to nothing.
bool canConnect(const std::shared_ptr<KelNode>& source, const std::shared_ptr<KelNode>& target)
{
    if (!source || !target)
        return false;
    const NodeKind a = nodeKindOf(*source);
    const NodeKind b = nodeKindOf(*target);
    if (a == NodeKind::Knob || b == NodeKind::Knob)
        return a == b;
    return (isSignalSource(a) && isSignalTarget(b)) || (isSignalTarget(a) && isSignalSource(b));
}

// When there is no view, the result is false and `out` keeps its old value.
bool toContentPanel(const KelNodeUI::MouseEvent& event, vardun::tavik::Point2D& out)
{
    const auto view = viewOf(event);
    if (!view)
        return false;
    out = view->getContentPanel()->convertPointFromScreen(event.getLocationOnScreen());
    return true;
}

void dragNodeWithPointer(const KelNodeUI::MouseEvent& event, vardun::tavik::Point2D& last)
{
    const auto view = viewOf(event);
    const auto& node = event.getSource();
    if (!view || !node)
        return;
    const auto& content = view->getContentPanel();
    // The node moves by the pointer's step since the last event, not to the pointer itself, so it
    // keeps the offset at which it was grabbed. From a last point of (100, 50) to (108, 53) it
    // moves by (8, 3).
    const vardun::tavik::Point2D motion = content->convertPointFromScreen(event.getLocationOnScreen()) - last;
    node->setLocation(node->getLocation() + motion);
    view->panToFollow(node->getBounds(), motion);
    // Read after the pan: the pointer's point has moved with the view, the node has not.
    last = content->convertPointFromScreen(event.getLocationOnScreen());
}

NodeConnectionTarget findNodeConnectionTarget(const KelNodeUI::MouseEvent& event)
{
    NodeConnectionTarget result;
    const auto view = viewOf(event);
    if (!view)
        return result;
    result.source = std::dynamic_pointer_cast<KelNode>(event.getSource());
    result.point = view->getContentPanel()->convertPointFromScreen(event.getLocationOnScreen());
    // The search is limited to a range of layers. Empty space, or a component that is not a
    // KelNode, leaves the target null, while source and point stay filled in.
    result.target = std::dynamic_pointer_cast<KelNode>(view->getComponentAt(
        result.point, connectionTargetMinLayer, connectionTargetMaxLayer));
    return result;
}

void showConnectingStatus(KelCircuidView& view, const NodeConnectionTarget& found)
{
    std::string text;
    std::string kind = "default";
    // Over a node named "gain" the message reads "connecting to...gain", or "unable connecting
    // to...gain" as a warning when the kinds do not match. Over empty space it ends after the
    // dots.
    if (found.target && !canConnect(found.source, found.target)) {
        text = "unable ";
        kind = "warning";
    }
    text += "connecting to...";
    if (found.target)
        text += found.target->getName();
    view.showStatusMessage(text, kind);
}

std::shared_ptr<KelNodeUI::Connector> createConnector()
{
    auto connector = KelNodeUI::Connector::create();
    connector->setName("connector");
    const auto& line = connector->getElement();
    // Pixel units let the drag code write content panel coordinates straight into the line's ends.
    line->p1.x.type = line->p1.y.type = line->p2.x.type = line->p2.y.type =
        vardun::tavik::svg::units::Unit::PIXEL;
    return connector;
}

KelNodeUI::KelNodeUI() = default;

KelNodeUI::~KelNodeUI()
{
    if (m_coronaAnimation)
        m_coronaAnimation->stop();
}

bool KelNodeUI::isInNode(const AComponent& component, const Point2D& point) const
{
    // Distances are compared squared, which saves the root, and the edge counts as inside. With a
    // radius of 25, a point 20 right of and 10 below the centre is in (500 <= 625), one 20 and 20
    // away is out (800).
    const Point2D d = point - Point2D(component.getWidth() * 0.5, component.getHeight() * 0.5);
    const double r = getRadius(component);
    return d.x * d.x + d.y * d.y <= r * r;
}

bool KelNodeUI::isInCorona(const AComponent& component, const Point2D& point) const
{
    const Point2D d = point - Point2D(component.getWidth() * 0.5, component.getHeight() * 0.5);
    const double r = getCoronaRadius(component);
    return d.x * d.x + d.y * d.y <= r * r;
}

bool KelNodeUI::contains(const AComponent& component, const Point2D& point) const
{
    // The ring is the node's also before a hover has shown it: a press straight on it moves the node.
    return isInCorona(component, point);
}

double KelNodeUI::getRadius(const AComponent&) const
{
    return 25.0;
}

double KelNodeUI::getCoronaAlpha() const
{
    // Until installDefaults() has made the animation, the corona counts as fully transparent.
    return m_coronaAnimation ? m_coronaAnimation->getAlpha() : 0.0;
}

void KelNodeUI::showCorona()
{
    if (m_coronaShown || !m_coronaAnimation)
        return;
    // The fade starts from the alpha reached so far, so turning round halfway causes no jump:
    // hidden at 0.2, the corona fades from 0.2 to 0.
    m_coronaAnimation->retarget(getCoronaAlpha(), 0.5);
    m_coronaAnimation->setEndValue(0.5);
    m_coronaAnimation->start();
    // This records where the fade is heading, not what is visible yet. Repeated calls during a
    // fade return early instead of restarting it.
    m_coronaShown = true;
}

void KelNodeUI::hideCorona()
{
    if (!m_coronaShown || !m_coronaAnimation)
        return;
    m_coronaAnimation->retarget(getCoronaAlpha(), 0.0);
    m_coronaAnimation->setEndValue(0.0);
    m_coronaAnimation->start();
    m_coronaShown = false;
}

void KelNodeUI::draw(const ContextPtr& context, AComponent& component)
{
    if (isCoronaEnabled() && m_coronaAnimation && getCoronaAlpha() != 0)
        drawCorona(context, component);
}

void KelNodeUI::drawCorona(const ContextPtr& context, AComponent& component)
{
    if (!context)
        return;
    ColorRGBA colour = getNodeCoronaColor(ColorRGBA(0, 0, 0, 1));
    // The animation's alpha replaces whatever alpha the stored colour has.
    colour[3] = getCoronaAlpha();
    const Point2D centre(component.getWidth() * 0.5, component.getHeight() * 0.5);
    const double r = getRadius(component);
    const double outer = getCoronaRadius(component);
    context->save();
    clipToRing(context, centre, r, outer);
    context->arc(centre, outer, 0, kFullCircle);
    context->setFillColor(colour);
    context->fill();
    context->restore();
}

void KelNodeUI::clipToRing(const ContextPtr& context, const Point2D& centre, double inner, double outer)
{
    // Under the even-odd rule the inner disc is enclosed twice and drops out, leaving the ring.
    // Each circle starts its own subpath, as otherwise a line would join the two. Rule and clip
    // remain set on return, so the caller needs save() and restore() around the call.
    context->setFillRule(vardun::tavik::IDrawContext::FillRule::EVEN_ODD);
    context->newSubPath();
    context->arc(centre, outer, 0, kFullCircle);
    context->newSubPath();
    context->arc(centre, inner, 0, kFullCircle);
    context->clip();
}

void KelNodeUI::installDefaults(AComponent& component)
{
    KelComponentUI::installDefaults(component);
    // The corona's diameter plus 5 leaves 2.5 free on each side: a corona radius of 30 gives a
    // side of 65.
    const double side = 2 * getCoronaRadius(component) + 5;
    component.setSize(side, side);

    m_connector = createConnector();
    m_connector->setForegroundColor(ColorRGBA(1, 0, 0, 1));

    m_coronaAnimation = detail::makeCoronaFade(m_coronaAnimation);
    m_coronaAnimation->setOwner(component.getPtr());
    // Left true from an earlier installation, this would make the next showCorona() return without
    // a fade.
    m_coronaShown = false;
}

void KelNodeUI::installListeners(AComponent& component)
{
    const std::weak_ptr<AComponentUI> self = getPtr();
    component.MouseSender::addTrackedEventListener(
        [this](void*, const MouseEvent& event) { onMouseEvent(event); }, self);
}

void KelNodeUI::onMouseEvent(const MouseEvent& event)
{
    // Events used up by the hover and click handling never reach the drag logic.
    if (detail::handleHoverAndClick(*this, event))
        return;
    switch (event.getType()) {
    case mouse::TAVIK_MOUSE_PRESSED:
        onMousePressed(event);
        break;
    case mouse::TAVIK_MOUSE_DRAGGED:
        if (m_dragMode == kMoveNode)
            dragNode(event);
        else if (m_dragMode == kDrawConnection)
            dragConnection(event);
        break;
    case mouse::TAVIK_MOUSE_RELEASED:
        if (m_dragMode == kDrawConnection)
            endConnection(event);
        // Cleared for either gesture, so later drag events do nothing until a new press picks a
        // mode.
        m_dragMode = kNoDrag;
        break;
    default:
        break;
    }
}

void KelNodeUI::onMousePressed(const MouseEvent& event)
{
    // A node outside any circuit view has nothing to move in or connect to.
    if (!toContentPanel(event, m_lastPoint))
        return;
    if (event.getButtons() != 1)
        return;
    m_dragMode = getHitRegion(event);
    if (m_dragMode == kDrawConnection)
        beginConnection(event);
}

int KelNodeUI::getHitRegion(const MouseEvent& event)
{
    const auto& source = event.getSource();
    if (!source)
        return kNoDrag;
    // The disc is tested first because the corona test measures from the same centre and has no
    // hole: asked first, it would claim the disc's points as well.
    if (isInNode(*source, event.getLocation()))
        return kDrawConnection;
    if (isInCorona(*source, event.getLocation()))
        return kMoveNode;
    return kNoDrag;
}

void KelNodeUI::dragNode(const MouseEvent& event)
{
    dragNodeWithPointer(event, m_lastPoint);
}

void beginConnector(KelNodeUI::Connector* connector, const KelNodeUI::MouseEvent& event)
{
    const auto view = viewOf(event);
    const auto& node = event.getSource();
    if (!view || !node || !connector)
        return;
    // The connector joins the view on its first drag and is reused afterwards, being added again
    // only if its parent is no longer this content panel.
    if (connector->getParent() != std::static_pointer_cast<vardun::tavik::components::AContainer>(view->getContentPanel()))
        view->addAtZOrder(connector->getPtr(), overlayLayer);
    const vardun::tavik::Point2D centre =
        node->getLocation() + vardun::tavik::Point2D(node->getWidth() * 0.5, node->getHeight() * 0.5);
    const auto& line = connector->getElement();
    // Both ends start at the node's centre, so no line from an earlier drag shows up. From here on
    // only p2 follows the pointer.
    line->p1.x.value = line->p2.x.value = centre.x;
    line->p1.y.value = line->p2.y.value = centre.y;
    connector->updateBounds();
    connector->setVisible(true);
}

void dragConnector(KelNodeUI::Connector* connector, const KelNodeUI::MouseEvent& event)
{
    const auto view = viewOf(event);
    if (!view || !connector)
        return;
    const NodeConnectionTarget found = findNodeConnectionTarget(event);
    showConnectingStatus(*view, found);
    const auto& line = connector->getElement();
    line->p2.x.value = found.point.x;
    line->p2.y.value = found.point.y;
    // The old bounds are copied before the update because both areas need redrawing: the old one
    // to wipe the previous line, the new one to show the current one.
    const auto old = connector->getBounds();
    connector->updateBounds();
    if (auto parent = connector->getParent()) {
        parent->redrawChild(*connector, old);
        parent->redrawChild(*connector, connector->getBounds());
    }
}

void endConnector(KelNodeUI::Connector* connector, const KelNodeUI::MouseEvent& event)
{
    const auto view = viewOf(event);
    if (!view)
        return;
    view->showStatusMessage("", "default");
    if (connector) {
        connector->setVisible(false);
        if (auto parent = connector->getParent())
            parent->redraw(connector->getBounds());
    }
    const NodeConnectionTarget found = findNodeConnectionTarget(event);
    // Released over empty space, the gesture ends here without a connection; the message and the
    // line are already gone by then.
    if (found.source && found.target) {
        getControlForComponent(view)->connect(view, found.source, found.target);
        view->redraw();
    }
}

void KelNodeUI::beginConnection(const MouseEvent& event)
{
    beginConnector(m_connector.get(), event);
}

KelNodeUI::ConnectionTarget KelNodeUI::findConnectionTarget(const MouseEvent& event) const
{
    return findNodeConnectionTarget(event);
}

void KelNodeUI::dragConnection(const MouseEvent& event)
{
    dragConnector(m_connector.get(), event);
}

void KelNodeUI::endConnection(const MouseEvent& event)
{
    endConnector(m_connector.get(), event);
}

}  // namespace kel::gui::components::ui
