#pragma once
// Delegate base of the circuit nodes (processors, ports, entries and exits, knobs): a node is a
// circle of getRadius around the component's centre, with a corona ring 10 wider that fades in while
// the pointer is over the node. A left press in the ring and a drag move the node; a left press on the
// body and a drag draw a connector line to the pointer and, on release, ask the circuit controller
// to connect the node with the node under the pointer; clicks go to the controller (context menu).
// Window thread only; the fade runs on toolkit timers of the same thread.

#include <memory>
#include <tuple>

#include "gui/components/circuit/ui/KelComponentUI.h"
#include "gui/components/circuit/ui/NodeUIDetail.h"
#include "vardun/tavik/components/AComponent.h"
#include "vardun/tavik/components/animation/Animation.h"
#include "vardun/tavik/components/animation/DynamicTween.h"
#include "vardun/tavik/components/windows/ToolkitTimer.h"

namespace vardun::tavik::components {
template <class Element>
class ComponentWrapper;
}
namespace vardun::tavik::svg::graphicElements {
class Line;
}

namespace kel::gui::components {
class KelNode;
}

namespace kel::gui::components::ui {

/// Whether a connection may be drawn from `source` to `target` (signal producer to consumer either
/// way, parameter to parameter).
bool canConnect(const std::shared_ptr<KelNode>& source, const std::shared_ptr<KelNode>& target);

/// Where a connection being drawn would end: the event's source as a node, the node under the
/// pointer in the connection-target band and the pointer in content-panel coordinates.
struct NodeConnectionTarget {
    std::shared_ptr<KelNode> source;
    std::shared_ptr<KelNode> target;
    vardun::tavik::Point2D point{0, 0};
};

/// The event's screen position in the content panel of the source's circuit view; false without view.
bool toContentPanel(const vardun::tavik::components::events::MouseEvent& event, vardun::tavik::Point2D& out);
/// Moves the event's source node with the pointer from `last` (content coordinates), the view panning
/// along where the node passes the visible edge; `last` becomes the pointer's point afterwards.
/// Nothing without a circuit view.
void dragNodeWithPointer(const vardun::tavik::components::events::MouseEvent& event, vardun::tavik::Point2D& last);
/// Empty (no source, no target, point (0, 0)) when the source lies in no circuit view.
NodeConnectionTarget findNodeConnectionTarget(const vardun::tavik::components::events::MouseEvent& event);
/// "connecting to..." and the target's name in the view's status bar, "unable " first and kind
/// "warning" when the two cannot be connected.
void showConnectingStatus(KelCircuidView& view, const NodeConnectionTarget& found);
/// The connector line of a connection being drawn from the event's source node: added to the view
/// (overlay layer) the first time and shown from the node's centre; its end follows the pointer with
/// the status text; at the end it hides, the status clears and the controller is asked to connect
/// the source with the node under the pointer.
void beginConnector(vardun::tavik::components::ComponentWrapper<vardun::tavik::svg::graphicElements::Line>* connector,
                    const vardun::tavik::components::events::MouseEvent& event);
void dragConnector(vardun::tavik::components::ComponentWrapper<vardun::tavik::svg::graphicElements::Line>* connector,
                   const vardun::tavik::components::events::MouseEvent& event);
void endConnector(vardun::tavik::components::ComponentWrapper<vardun::tavik::svg::graphicElements::Line>* connector,
                  const vardun::tavik::components::events::MouseEvent& event);
/// The connector line (named "connector", pixel units), not yet in any view.
std::shared_ptr<vardun::tavik::components::ComponentWrapper<vardun::tavik::svg::graphicElements::Line>> createConnector();

class KelNodeUI : public KelComponentUI {
public:
    using MouseEvent = vardun::tavik::components::events::MouseEvent;
    using Point2D = vardun::tavik::Point2D;
    using Connector = vardun::tavik::components::ComponentWrapper<vardun::tavik::svg::graphicElements::Line>;

    static constexpr double kCoronaWidth = 10.0;
    enum DragMode { kNoDrag = 0, kMoveNode = 1, kDrawConnection = 2 };

    /// The fade's updater: stores each value as the corona's opacity and redraws the node while it lives.
    struct RedrawNode {
        void operator()(AComponent& node, double) const { node.redraw(); }
    };
    template <class T>
    using CoronaAlpha = typename detail::CoronaFade<AComponent, RedrawNode>::template Updater<T>;
    using CoronaAnimation = vardun::tavik::components::Animation<double, vardun::tavik::components::defaultTweens::DynamicTween,
                                                                 CoronaAlpha, vardun::tavik::components::ToolkitTimerType>;

    using ConnectionTarget = NodeConnectionTarget;

    KelNodeUI();
    ~KelNodeUI() override;

    /// Inside the corona radius, shown or not.
    bool contains(const AComponent& component, const Point2D& point) const override;
    /// The corona when it is visible.
    void draw(const ContextPtr& context, AComponent& component) override;
    /// Base defaults, the box around the corona, the connector, the fade.
    void installDefaults(AComponent& component) override;
    void installListeners(AComponent& component) override;

    virtual void clipToRing(const ContextPtr& context, const Point2D& centre, double inner, double outer);
    virtual void drawCorona(const ContextPtr& context, AComponent& component);
    /// 0 outside, 1 in the corona ring, 2 on the node body.
    virtual int getHitRegion(const MouseEvent& event);
    virtual void dragNode(const MouseEvent& event);
    virtual void beginConnection(const MouseEvent& event);
    virtual void dragConnection(const MouseEvent& event);
    virtual void endConnection(const MouseEvent& event);
    virtual void nodeHook(int) {}
    virtual bool isCoronaEnabled() const { return true; }
    virtual double getRadius(const AComponent& component) const;
    virtual double getCoronaRadius(const AComponent& component) const { return getRadius(component) + kCoronaWidth; }

    std::shared_ptr<KelNodeUI> getNodePtr() const { return std::dynamic_pointer_cast<KelNodeUI>(getPtr()); }
    vardun::tavik::ISurface::Ptr getImage() const { return getIcon(); }
    void showCorona();
    void hideCorona();
    bool isCoronaShown() const { return m_coronaShown; }
    double getCoronaAlpha() const;
    bool isInNode(const AComponent& component, const Point2D& point) const;
    bool isInCorona(const AComponent& component, const Point2D& point) const;
    void onMouseEvent(const MouseEvent& event);
    void onMousePressed(const MouseEvent& event);
    ConnectionTarget findConnectionTarget(const MouseEvent& event) const;
    int getDragMode() const { return m_dragMode; }
    const std::shared_ptr<Connector>& getConnector() const { return m_connector; }
    const std::shared_ptr<CoronaAnimation>& getCoronaAnimation() const { return m_coronaAnimation; }

private:
    int m_dragMode = kNoDrag;
    Point2D m_lastPoint{0, 0};
    std::shared_ptr<Connector> m_connector;
    bool m_coronaShown = false;
    std::shared_ptr<CoronaAnimation> m_coronaAnimation;
};

}  // namespace kel::gui::components::ui
