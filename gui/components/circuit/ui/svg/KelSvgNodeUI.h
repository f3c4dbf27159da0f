#pragma once
// Delegate base of the circuit nodes drawn from SVG documents. Two elements of the document have a
// role: "#core", the node's body (a left press and a drag draw a connector line; the release asks the
// circuit controller to connect this node with the node under the pointer), and "#corona", a halo
// that is transparent and hidden at rest and fades to the opacity the document gives it while the
// pointer is over the node's elements; dragging the corona moves the node. Clicks go to the circuit
// controller. Both elements are looked up by id while installing: a missing one fails the install.
// Window thread only; the fade runs on toolkit timers of the same thread.

#include <memory>

#include "gui/components/circuit/ui/KelNodeUI.h"
#include "gui/components/circuit/ui/svg/KelSvgComponentUI.h"

namespace kel::gui::components::ui {

class KelSvgNodeUI : public KelSvgComponentUI {
public:
    using MouseEvent = vardun::tavik::components::events::MouseEvent;
    using Point2D = vardun::tavik::Point2D;
    using Connector = KelNodeUI::Connector;
    using DummyPtr = SvgComponent::DummyPtr;

    /// The fade's updater: hands every value to the delegate's setCoronaAlpha while it lives.
    struct SetCoronaAlpha {
        void operator()(KelSvgNodeUI& ui, double alpha) const { ui.setCoronaAlpha(alpha); }
    };
    template <class T>
    using CoronaAlpha = typename detail::CoronaFade<KelSvgNodeUI, SetCoronaAlpha>::template Updater<T>;
    using CoronaAnimation = vardun::tavik::components::Animation<double, vardun::tavik::components::defaultTweens::DynamicTween,
                                                                 CoronaAlpha, vardun::tavik::components::ToolkitTimerType>;

    ~KelSvgNodeUI() override;

    /// Strictly inside the corona's bounds, shown or faded out (strictly inside the core's for a
    /// document without one).
    bool contains(const AComponent& component, const Point2D& point) const override;
    /// Base defaults, then the corona (made transparent and hidden), the connector and the fade.
    void installDefaults(AComponent& component) override;
    /// The mouse events of "#core", "#corona" and of the image, which the pointer meets where the
    /// faded-out corona lies.
    void installListeners(AComponent& component) override;

    virtual void dragNode(const MouseEvent& event);
    virtual void beginConnection(const MouseEvent& event);
    virtual void dragConnection(const MouseEvent& event);
    virtual void endConnection(const MouseEvent& event);
    virtual void nodeHook(int) {}
    /// Fill and stroke opacity of the corona; hidden below 0.1, shown from 0.1.
    virtual void setCoronaAlpha(double alpha);
    virtual DummyPtr getCorona() const { return getDummyById("#corona"); }
    /// The element whose left press draws connections.
    virtual DummyPtr getCore() const { return getDummyById("#core"); }

    std::shared_ptr<KelSvgNodeUI> getPtr() const;
    void onMouseEvent(const MouseEvent& event);
    void onMousePressed(const MouseEvent& event);
    void showCorona();
    void hideCorona();
    /// Connects the proxy's mouse events to onMouseEvent for as long as the delegate lives.
    void listenTo(const DummyPtr& proxy);

    double getCoronaOpacity() const { return m_coronaOpacity; }
    double getCoronaAlpha() const { return m_coronaAnimation ? m_coronaAnimation->getAlpha() : 0.0; }
    const std::shared_ptr<Connector>& getConnector() const { return m_connector; }
    const std::shared_ptr<CoronaAnimation>& getCoronaAnimation() const { return m_coronaAnimation; }

protected:
    KelSvgNodeUI() = default;
    /// Sets fill and stroke opacity of the proxy's computed style and shows it from 0.1 on.
    static void applyCoronaAlpha(const DummyPtr& proxy, double alpha);

private:
    enum class RingPart { None, Core, Corona };

    /// A copy of the event whose source is the node holding the proxy that sent it.
    static MouseEvent onNode(const MouseEvent& event);
    /// The connection handle or the corona under an event of the image, hidden or not.
    RingPart ringPartAt(const MouseEvent& event) const;

    Point2D m_lastPoint{0, 0};
    /// The ring part a left press on the image took hold of, until the release.
    RingPart m_imagePart = RingPart::None;
    std::shared_ptr<Connector> m_connector;
    std::weak_ptr<SvgComponent::Dummy> m_corona;
    std::weak_ptr<SvgComponent::Dummy> m_core;
    double m_coronaOpacity = 0;
    std::shared_ptr<CoronaAnimation> m_coronaAnimation;
};

}  // namespace kel::gui::components::ui
