#pragma once
// The circuit view's content panel: the 10000 by 10000 plane inside the view's viewport that holds
// every circuit component, in ascending z order. Besides a plain panel it draws the style's logo in
// the middle of its visible part, moves the fill of the document's "#background" element with the
// scroll position (parallax), passes over children marked inactive in its hit test, and keeps a
// picture of what it shows, so that a paint costs what changed rather than the whole circuit.
//
// The picture (the layer) is an image of the visible part as a full paint of the window draws it:
// what the window's components draw under the pane (the background document, taken from the window's
// own pixels whenever an ancestor paints there: the underlay), the logo, and every child that is
// not live. A child that moves or changes its size becomes live, and so does one that asks again
// for a redraw where it is (in the visible part) within kSettleMilliseconds of its last such request
// in an earlier paint (a knob following a parameter, a switch's marks stepping): its first one only
// makes the layer stale there. From then on every paint copies the layer and draws the live children
// over it, each in its place in the child order; a child drawn after a live one that overlaps it
// becomes live too, unless both put down the same single colour (ui::AComponentUI::getSingleInk),
// which gives the same picture in either order. Once no
// live child has asked for a redraw for kSettleMilliseconds, the live children go back into the
// layer: drawn into it over what it shows, in their order, as every paint had drawn them (no child
// drawn after a live one shares a pixel with it, or it shares only their one colour). A redraw
// request marks the layer stale where a child that is not live asks (or anyone asks without naming
// a child); a paint of the pane within an ancestor's redraw marks what it paints stale too, since
// the ancestor may have changed under it. Once the underlay covers the visible part, the pane is
// the root of its own redraws: the window's redraw manager paints the pane over the damaged area
// (with what the window draws over it), not the document around it.
//
// As its redraws' root, a paint draws only where the window changes (the layer's stale and restored
// areas, where live children asked), each such area out to whole pixels under a clip of its own box
// (areas that meet, or lie so near that their common box adds few pixels, as that box); elsewhere
// the window keeps what the last paint left there.
//
// A settle keeps the layer's pixels as they were before, where the settled children went: when one
// of them is lifted again (a node that lay still starts to move), the layer gets those pixels back
// and the settled children still in it are drawn over them, instead of everything the lifted one
// covered being redrawn. A stale area refreshed since then is no longer kept.
//
// Three images per pane (layer, underlay and the kept pixels), of its viewport's size, freed with
// the pane or when it cannot keep them. Without a viewport (or one that paints through a backing
// store), outside a window, or under a transformation other than a plain translation, every request
// redraws the whole background document and the pane paints as a plain panel.
//
// Owned by the viewport that shows it; the viewport's change listener holds it weakly. Window thread only.

#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "vardun/math/Matrix.h"
#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/scrolling/Viewport.h"
#include "vardun/tavik/drawing/IImageSurface.h"
#include "vardun/tavik/drawing/ISurface.h"
#include "vardun/tavik/geometry/DirtyAreas.h"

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
    /// How long (on the redraw clock) live children stay still before they go back into the layer.
    static constexpr std::int64_t kSettleMilliseconds = 1000;
    /// How many stale areas of the layer are kept apart at most; past that, an added area merges with
    /// the one its box grows least with (vardun::tavik::DirtyAreas).
    static constexpr std::size_t kMaxLayerDamage = 64;
    /// Two areas a paint changes are drawn as their common box when that holds at most this many
    /// pixels more than the two.
    static constexpr double kNearbyPixels = 2048;

    static Ptr create();
    ~BgPane() override;

    // ---- redraw requests ---------------------------------------------------------------------

    /// Redraws `rectangle` (pane coordinates): over the layer, which becomes stale there; without
    /// one, the whole background document that contains the pane (nothing outside one).
    void redraw(const vardun::tavik::Rectangle& rectangle) override;
    using Panel::redraw;
    /// As redraw, but the layer goes stale only where a child that is not live asks; a child that
    /// asks for an area other than its bounds (it moved or changed its size) becomes live.
    void redrawChild(const vardun::tavik::components::AComponent& child,
                     const vardun::tavik::Rectangle& area) override;
    /// True while the pane keeps a layer: it lies in a viewport (without a backing store) in a window,
    /// and the underlay covers the visible part.
    bool keepsPictureOfChildren() const override;
    /// The layer goes stale over `area` unless `child` is live; a child that asked for a redraw where
    /// it is within kSettleMilliseconds, before an earlier paint, becomes live.
    void childAreaDirty(const vardun::tavik::components::AComponent& child,
                        const vardun::tavik::Rectangle& area) override;
    /// Adds as a panel does and redraws the child's bounds, so it shows at the next paint.
    AComponent::Ptr addImpl(const vardun::tavik::components::ComponentRef& child, int index,
                            const vardun::com::ArbitraryType::Ptr& constraint) override;
    /// Removes as a panel does and redraws where the child was.
    void remove(int index) override;
    using Panel::remove;
    void removeAll() override;

    // ---- drawing -----------------------------------------------------------------------------

    /// Brings the stale part of the layer up to date, copies the layer over the clip and draws the
    /// live children; as the redraw manager's root, only where the window changes, and also what the
    /// window draws over the pane there.
    /// Without a layer (see above), the plain panel's drawing; as the root without an underlay to
    /// draw on, nothing but a redraw request for the document.
    void draw(const ContextPtr& context) override;
    /// The logo, centred in the visible part.
    void drawComponent(const ContextPtr& context) override;

    /// Whether `child` lay outside the part of the pane that the last paint showed, with nothing
    /// moved, added, removed or scrolled since: what the window shows holds nothing of it. False
    /// while the pane does not know (before a paint, or after such a change until the next one).
    /// Window thread.
    bool liesOutOfView(const vardun::tavik::components::AComponent& child) const;
    /// liesOutOfView of `component` in the pane that holds it; false for one held by anything else.
    static bool liesOutOfItsPanesView(const vardun::tavik::components::AComponent& component);
    /// Raised whenever a pane finds anew which of its children lie in view (after a scroll, a move,
    /// an addition, at its first paint): what was left as it was out of view is to be looked at
    /// again. Any thread.
    static std::uint32_t viewRevision() noexcept;

    /// Whether `child` is drawn over the layer at every paint (for tests and benches).
    bool isLive(const vardun::tavik::components::AComponent& child) const;
    bool isLive(const vardun::tavik::components::AComponent* child) const { return m_live.count(child) != 0; }
    /// The layer, empty before the first paint that could keep one (for tests and benches).
    vardun::tavik::IImageSurface::Ptr getLayer() const { return m_layer; }

    // ---- hit test, parallax, geometry ----------------------------------------------------------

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
    using ComponentPtr = vardun::tavik::components::AComponent::Ptr;

    /// One container between the outermost root pane and the pane: the index of the child on the
    /// way to the pane and the container's origin in pane coordinates.
    struct Ancestor {
        std::shared_ptr<vardun::tavik::components::AContainer> container;
        int pathIndex = -1;
        vardun::tavik::Point2D origin;
    };

    /// The containers from the outermost root pane down to the viewport; false outside a root pane.
    bool collectAncestors(std::vector<Ancestor>& ancestors) const;
    /// What the ancestors draw after the pane, innermost first.
    static void drawOver(const ContextPtr& context, const std::vector<Ancestor>& ancestors);
    /// One child as a container draws it: moved to its place, clipped to its bounds.
    static void drawChild(const ContextPtr& context, const ComponentPtr& child);
    /// Copies the layer over the context's clip and draws over it the live children that meet
    /// `area` (pane coordinates, holding the clip), in their order.
    void drawLayerAndLiveChildren(const ContextPtr& context, const vardun::tavik::Rectangle& area,
                                  const vardun::tavik::Rectangle& visible, const vardun::tavik::Point2D& shift);
    /// The whole background document redrawn (what the pane asks for without a layer).
    void redrawDocument();
    /// The layer is stale over `area` (pane coordinates).
    void damageLayer(const vardun::tavik::Rectangle& area);
    void makeLive(const vardun::tavik::components::AComponent& child);
    /// Notes an in-place request of `child` (not live) over `area`; true when it asked for one
    /// already within kSettleMilliseconds and `area` shows.
    bool changesAgain(const vardun::tavik::components::AComponent& child, const vardun::tavik::Rectangle& area);
    /// Forgets the in-place requests of `child` and those older than kSettleMilliseconds.
    void forgetInPlaceRequests(const vardun::tavik::components::AComponent* child);
    /// Notes where `child`, just drawn into the layer, put its ink, when that is less than its bounds.
    void noteInk(const vardun::tavik::components::AComponent& child);
    /// The layer is stale where it shows `child` within `area`: where its ink was noted, else all of
    /// `area`; the child is out of the layer from then on.
    void damageInLayer(const vardun::tavik::components::AComponent& child, const vardun::tavik::Rectangle& area);
    /// Live children that left the pane are forgotten; true when the rest go back into the layer:
    /// kSettleMilliseconds passed without a request from one of them.
    bool forgetDepartedLiveChildren();
    /// Draws the live children into the up-to-date layer, over what it shows, and makes them part of
    /// it; what the layer showed where they went is kept first.
    void settleLiveChildren(const vardun::tavik::Rectangle& visible);
    /// Whether the kept pixels still show the layer without the settled children all over `area`.
    bool isKept(const vardun::tavik::Rectangle& area, const vardun::tavik::Rectangle& visible) const;
    /// Gives the layer its kept pixels back where settled children were lifted since the last paint,
    /// and draws the settled children that are still in the layer over them, in their order.
    void restoreLayer(const vardun::tavik::Rectangle& visible);
    /// Forgets what the last settle kept.
    void forgetKept();
    /// The children whose bounds meet `visible`, shown or not, from the last index (drawn first) to
    /// index 0, each with its address and its bounds. Found again only when a child was added,
    /// removed, moved, resized, shown or hidden, or `visible` changed: a paint then passes over what
    /// lies in view, not over every child of a large circuit, and tells from the list alone which of
    /// those it needs to read. Under the tree lock.
    struct InView {
        int index;
        const vardun::tavik::components::AComponent* child;  // a key only: read through childAt
        vardun::tavik::Rectangle bounds;                      // the child's bounds when it was found
    };
    const std::vector<InView>& childrenInView(const vardun::tavik::Rectangle& visible);
    /// The child at `index` when the index is still in the list, else empty.
    ComponentPtr childAt(int index) const;
    /// Makes live every child drawn after a live one that overlaps it in `visible` and does not
    /// share its single colour.
    void keepOrder(const vardun::tavik::Rectangle& visible);
    /// Redraws the stale parts of the layer: the underlay copied, the logo and the children that are
    /// not live drawn over it. Answers those parts (pane coordinates).
    std::vector<vardun::tavik::Rectangle> refreshLayer(const vardun::tavik::Rectangle& visible);
    /// The same for the stale areas (pane coordinates) in one pass: each child that meets one of
    /// them is drawn once, clipped to those it meets (live displays make many small areas at a time).
    void refreshLayer(const std::vector<vardun::tavik::Rectangle>& stale, const vardun::tavik::Rectangle& visible);
    /// The whole layer pixels that `area` (pane coordinates) touches.
    vardun::tavik::Rectangle toLayerPixels(const vardun::tavik::Rectangle& area,
                                           const vardun::tavik::Rectangle& visible) const;
    /// The same for each of `areas`, leaving out those that touch no pixel of the layer.
    std::vector<vardun::tavik::Rectangle> toLayerPixels(const std::vector<vardun::tavik::Rectangle>& areas,
                                                        const vardun::tavik::Rectangle& visible) const;
    /// A context on the layer with `pixels` (layer pixels) cleared and filled again from `source`, an
    /// image of the layer's size (the underlay, or what a settle kept).
    ContextPtr refillLayer(const vardun::tavik::IImageSurface::Ptr& source,
                           const std::vector<vardun::tavik::Rectangle>& pixels);
    /// Copies what `context`'s surface shows over `area` into the underlay; `device` is where the
    /// visible part's origin lies on that surface.
    void takeUnderlay(const ContextPtr& context, const vardun::tavik::Rectangle& area,
                      const vardun::tavik::Rectangle& visible, const vardun::tavik::Point2D& device);
    void dropLayer();

    vardun::tavik::ISurface::Ptr m_logo;
    double m_parallaxFactor = 0.0;
    vardun::math::Matrix m_baseFillMatrix;
    bool m_baseFillMatrixStored = false;

    // The layer shows m_layerArea (pane coordinates); its pixel (0, 0) lies at m_layerArea's origin
    // minus m_layerShift, the fraction of a device pixel at which the pane's drawing lands. The
    // underlay, on the same pixels, holds what the window drew under the pane the last time an
    // ancestor painted there; complete once it was taken over the whole visible part.
    vardun::tavik::IImageSurface::Ptr m_layer;
    vardun::tavik::IImageSurface::Ptr m_underlay;
    bool m_underlayComplete = false;
    vardun::tavik::Rectangle m_layerArea{0, 0, 0, 0};
    vardun::tavik::Point2D m_layerShift{0, 0};
    vardun::tavik::DirtyAreas m_layerDamage{kMaxLayerDamage};
    // Where live children asked for redraws since the last paint: the window changes there although
    // the layer does not (what a live child showed, or will show, lies over it).
    vardun::tavik::DirtyAreas m_liveDamage{kMaxLayerDamage};
    bool m_layerFailed = false;
    std::unordered_map<const vardun::tavik::components::AComponent*, std::weak_ptr<vardun::tavik::components::AComponent>>
        m_live;
    std::int64_t m_lastLiveRequest = 0;
    // What childrenInView last found, and for which revision of the children's layout and area.
    std::vector<InView> m_inView;
    std::uint64_t m_inViewRevision = 0;
    vardun::tavik::Rectangle m_inViewArea{0, 0, 0, 0};
    bool m_inViewKnown = false;
    static std::atomic<std::uint32_t> s_viewRevision;
    // When each child that is not live last asked for a redraw where it is, in the visible part,
    // within kSettleMilliseconds, and before which paint (a few at a time: those changing in view;
    // the key is only compared, never followed). m_paints counts the pane's paints.
    struct InPlaceRequest {
        const vardun::tavik::components::AComponent* child;
        std::int64_t at;
        std::uint64_t paint;
    };
    std::vector<InPlaceRequest> m_inPlace;
    std::uint64_t m_paints = 0;
    // Where the children the layer shows put their ink, for those whose delegates know a cover
    // tighter than the bounds, as they were drawn there (a moved child's cover has moved with it).
    struct NotedInk {
        std::weak_ptr<vardun::tavik::components::AComponent> child;
        std::vector<vardun::tavik::Rectangle> cover;
    };
    std::unordered_map<const vardun::tavik::components::AComponent*, NotedInk> m_inkInLayer;
    // What the last settle kept: the layer's pixels before it (m_beforeSettle, on the layer's
    // pixels), the layer pixels where they still show the layer without the settled children
    // (m_keptPixels: a stale area refreshed since takes its part away), the settled children still
    // in the layer with where they put their ink (pane coordinates), and the areas (pane
    // coordinates) where the next paint gives the layer its kept pixels back.
    vardun::tavik::IImageSurface::Ptr m_beforeSettle;
    std::vector<vardun::tavik::Rectangle> m_keptPixels;
    std::unordered_map<const vardun::tavik::components::AComponent*, NotedInk> m_settled;
    std::vector<vardun::tavik::Rectangle> m_restore;
};

}  // namespace kel::gui::components
