#pragma once
// The circuit view's content panel: the 10000 by 10000 plane inside the view's viewport that holds
// every circuit component, in ascending z order. Besides a plain panel it draws the style's logo in
// the middle of its visible part, turns every redraw request into a redraw of the background
// document around it (the pane is transparent, so the document shows through), moves the fill of
// the document's "#background" element with the scroll position (parallax), and passes over
// children marked inactive in its hit test.
//
// Owned by the viewport that shows it; the viewport's change listener holds it weakly. Window thread only.

#include <memory>

#include "vardun/math/Matrix.h"
#include "vardun/tavik/ISurface.h"
#include "vardun/tavik/components/Panel.h"
#include "vardun/tavik/components/Viewport.h"

namespace kel::gui::components {

class BgPane : public vardun::tavik::components::Panel {
public:
    using Ptr = std::shared_ptr<BgPane>;

    /// Client property of the pane: the background's fill paint (shared IPattern) moved by the parallax.
    static constexpr const char* kFillProperty = "svg.fill";
    /// Client property of a child: true passes the child over in the hit test.
    static constexpr const char* kInactiveProperty = "KelCircuidView.inactive";
    /// UI store key: the resource manager's image key of the logo.
    static constexpr const char* kLogoKey = "KelCircuidView.logo";
    /// The logo is a watermark under the circuit, never as strong as the nodes drawn over it.
    static constexpr double kLogoOpacity = 0.2;
    /// UI store key (double): how much faster than the circuit the background fill moves.
    static constexpr const char* kParallaxKey = "KelCircuidView.bg.parallaxEffect";
    /// The background document's element whose fill the parallax moves.
    static constexpr const char* kBackgroundId = "#background";

    static Ptr create();
    ~BgPane() override;

    /// Redraws the whole background document that contains the pane, whatever `rectangle` says;
    /// nothing outside one.
    void redraw(const vardun::tavik::Rectangle& rectangle) override;
    using Panel::redraw;
    /// The logo, centred in the visible part.
    void drawComponent(const ContextPtr& context) override;
    /// The toolkit's hit test without invisible and inactive children; children earlier in the list
    /// (lower z order) win, except that an SVG button under the selection takes the point from it.
    /// Throws DeadLockException when the tree lock stays taken for 30 s.
    vardun::tavik::components::AComponent::Ptr findComponentAt(const vardun::tavik::Point2D& point,
                                                              bool includeSelf) override;
    using Panel::findComponentAt;

    /// The parallax step, run on every change of the viewport: the fill's matrix becomes the matrix
    /// it had at the first move, times a translation by factor × view position. A tiled fill of the
    /// "#background" element is replaced by a fresh paint of the same tile with that matrix (the
    /// document's drawing keeps the matrix it fitted to a paint once), and "svg.fill" names it.
    void onViewportMoved(const std::weak_ptr<vardun::tavik::components::Viewport>& viewport);

    /// The part of the pane its viewport shows, in pane coordinates; (0, 0, 0, 0) outside a viewport.
    vardun::tavik::Rectangle getVisibleArea() const;
    double getParallaxFactor() const { return m_parallaxFactor; }
    vardun::tavik::ISurface::Ptr getLogo() const { return m_logo; }

protected:
    friend class vardun::tavik::components::AComponent;
    BgPane() = default;
    /// Takes the logo and the parallax factor from the look and feel's values.
    void postConstructor() override;

private:
    vardun::tavik::ISurface::Ptr m_logo;
    double m_parallaxFactor = 0.0;
    vardun::math::Matrix m_baseFillMatrix;
    bool m_baseFillMatrixStored = false;
};

}  // namespace kel::gui::components
