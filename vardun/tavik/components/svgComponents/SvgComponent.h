#pragma once
// A container that shows one SVG document and keeps a proxy component (SvgComponent::Dummy) for
// every element of class "tavik". Proxies follow their elements' bounding boxes, take mouse events
// and delegates like any component, and read and write their element's style and visibility
// through the locked scene-graph wrapper, so that a change made through a proxy shows in the
// drawing. Proxies are made in the document's link order of ".tavik" (parts before the control that
// holds them); class handlers for ".tavik-knob" and ".tavik-button" equip new proxies.
//
// Setting a document loads it into a new image first: a failed load leaves the old document, its
// proxies and its size in force. A component without a document draws nothing and skips its layout.
// Window thread for everything but the proxies' scene-graph operations (serialised by the wrapper).

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "vardun/com/ArbitraryType.h"
#include "vardun/tavik/components/AContainer.h"
#include "vardun/tavik/components/svgComponents/SyncedSceneGraph.h"
#include "vardun/tavik/drawing/DevicePicture.h"
#include "vardun/tavik/drawing/IImageSurface.h"
#include "vardun/tavik/svg/Image.h"
#include "vardun/tavik/svg/style/Style.h"

namespace vardun::tavik::components {

class SvgComponent : public AContainer {
public:
    using Ptr = std::shared_ptr<SvgComponent>;
    using SyncedSceneGraph = components::SyncedSceneGraph;
    class Dummy;
    using DummyPtr = std::shared_ptr<Dummy>;
    using ClassHandler = std::function<void(const DummyPtr&)>;

    static constexpr const char* kElementProperty = "svg.element";
    static constexpr const char* kZProperty = "svg.z";

    static Ptr create() { return createComponent<SvgComponent>(); }
    ~SvgComponent() override;

    void setSvgPath(const std::string& path);
    void setSvgString(const std::string& text);
    /// Takes effect at the next layout.
    void setStretchToFit(bool stretch) { m_stretch = stretch; }

    /// Runtime error "SvgComponent::getSvgObject NULL_PTR" without a document (also the next three).
    svg::SvgObject::Ptr getSvgObject() const;
    Dimension getSvgSize() const;
    std::shared_ptr<SyncedSceneGraph> getSceneGraph();

    /// The proxy of `element`; never makes one.
    DummyPtr getDummy(const IDrawable::Ptr& element) const;
    /// `idKey` with its "#".
    DummyPtr getDummyById(const std::string& idKey) const;
    /// Appends the proxies of the elements of `classKey` (with its "."), in link order.
    void getDummiesByClass(const std::string& classKey, std::vector<DummyPtr>& result) const;
    /// The element a proxy stands for, read from its "svg.element" property.
    static IDrawable::Ptr getSvgElement(const AComponent::Ptr& component);

    /// Draws the document from `element` on over a picture of what it draws before that element,
    /// made for the component's size, the context's scale and the place's fraction of a device pixel,
    /// and made again after a change the scene-graph wrapper counts, a layout or a new document (the
    /// transformation of `element` itself is not counted: it is drawn at every paint). A full paint and
    /// a repaint of a part use the same picture, so they agree exactly. Changes made to the document's
    /// objects other than through the wrapper are not seen. Empty, or an element the document does not
    /// draw, draws the whole document at every paint.
    void setPictureBelow(const IDrawable::Ptr& element);
    /// Draws the whole document from pictures of it, one for each of the last kWholePictures looks
    /// (SyncedSceneGraph::Look, and the transformation of the element of the picture below, when
    /// one is set) with the context's scale and the place's fraction of a device pixel: a look that
    /// comes back (a mark shown, hidden and shown again, a stepped knob's angle) is painted from its
    /// picture without drawing. A picture with an element is drawn as setPictureBelow draws. As
    /// with the picture below, every paint uses the pictures, so a full paint and a repaint of a
    /// part agree exactly, and changes made other than through the wrapper are not seen.
    void setDrawnFromPictures(bool fromPictures);
    /// Enough for a step sequencer's knob of 8 steps.
    static constexpr std::size_t kWholePictures = 8;
    /// How many pictures of the whole document were drawn (for tests and benches).
    std::uint64_t wholePicturesDrawn() const { return m_wholePictures.drawn(); }

    void drawComponent(const ContextPtr& context) override;
    void doLayout() override;
    /// The topmost visible, enabled proxy under the point (smallest "svg.z"); no descent into it.
    AComponent::Ptr findComponentAt(const Point2D& point, bool includeSelf) override;
    using AContainer::findComponentAt;

    /// Registers (replaces) the handler that equips new proxies of elements with `classKey`.
    void setClassHandler(const std::string& classKey, ClassHandler handler);

protected:
    friend class AComponent;
    SvgComponent();
    void postConstructor() override;

private:
    svg::graphicElements::SceneGraph::Ptr documentGraph() const;
    void setDocument(const std::function<void(svg::Image&)>& load);
    void installSvg();
    void createDummies();
    DummyPtr getOrCreateDummy(const IDrawable::Ptr& element);
    DummyPtr createDummy(const IDrawable::Ptr& element);
    void applyClassHandlers(const DummyPtr& dummy, const std::vector<std::string>& classKeys);
    void installClassHandlers();
    void updateZOrder();

    /// What lies below the picture's element, drawn into an image whose pixels line up with the
    /// device's; `key` holds what it was drawn for: the context's linear part, the place's fraction
    /// of a pixel, the size, the wrapper's count of changes.
    struct PictureBelow {
        std::weak_ptr<IDrawable> element;
        IImageSurface::Ptr image;
        DevicePlacement placement;
        Dimension size;
        std::uint64_t changes = 0;
    };
    /// Paints the picture (made first when out of date); false when the context's transformation or
    /// the picture's size leave no picture to use.
    bool paintPictureBelow(const ContextPtr& context, svg::graphicElements::SceneGraph& graph,
                           const IDrawable::Ptr& element);

    /// Where a picture of the component lies for the context, with the component's size it is
    /// drawn for; false when the transformation or the size leave no picture to use.
    bool placePicture(const ContextPtr& context, DevicePlacement& placement) const;

    /// What a picture of the whole document is drawn for besides its placement: the wrapper's
    /// look, the size and the transformation of the element of the picture below (xx, xy, yx, yy,
    /// x, y; zero without one).
    struct WholeLook {
        SyncedSceneGraph::Look look;
        Dimension size;
        double turn[6] = {};
        bool operator==(const WholeLook& other) const
        {
            return look == other.look && size == other.size && std::equal(turn, turn + 6, other.turn);
        }
    };
    /// Paints the picture of the current look (made first, in place of the one used longest ago,
    /// when there is none); false as placePicture. `element`: that of the picture below, or empty.
    bool paintWholePicture(const ContextPtr& context, svg::graphicElements::SceneGraph* graph,
                           const IDrawable::Ptr& element);

    PictureBelow m_pictureBelow;
    bool m_fromPictures = false;
    DevicePictures<WholeLook> m_wholePictures{kWholePictures};
    std::shared_ptr<SyncedSceneGraph> m_sceneGraph;
    std::unordered_map<std::string, ClassHandler> m_classHandlers;
    bool m_stretch = false;
    std::unordered_map<const IDrawable*, std::pair<std::weak_ptr<IDrawable>, std::weak_ptr<Dummy>>> m_elements;
    svg::Image::Ptr m_image;
};

class SvgComponent::Dummy : public AContainer {
public:
    static DummyPtr create() { return createComponent<Dummy>(); }
    ~Dummy() override;

    /// Runtime error "SvgComponent::Dummy related object == NULL" when the element is gone or the
    /// proxy has no owner (also setStyle and getStyleRef).
    svg::Style getStyle() const;
    svg::Style::Ptr getStyleRef() const;
    /// Stores the style as the element's own and brings the proxy's colours in line.
    void setStyle(const svg::Style& style);
    std::string getIdName() const;
    void getClassNames(std::vector<std::string>& result) const;

    bool isVisible() const override;
    void setVisible(bool shown) override;
    PatternPtr getBackground() const override;
    PatternPtr getForeground() const override;
    void setBackground(const PatternPtr& pattern) override;
    void setForeground(const PatternPtr& pattern) override;
    /// A proxy draws nothing: its owner draws the whole document.
    void drawComponent(const ContextPtr&) override {}
    /// Without a border and children of its own, nothing at all.
    bool drawsNothing() const override { return !getBorder() && getComponentCount() == 0; }

    IDrawable::Ptr getElement() const { return m_element.lock(); }
    SvgComponent::Ptr getOwner() const { return getFirstContainer<SvgComponent>(); }

    template <class T>
    std::shared_ptr<T> getModel() const
    {
        std::shared_ptr<T> model;
        if (m_model)
            vardun::com::ArbitraryType::get(m_model, model);
        return model;
    }
    template <class T>
    void setModel(const std::shared_ptr<T>& model)
    {
        const auto old = m_model;
        m_model = vardun::com::ArbitraryType::create<std::shared_ptr<T>>(model);
        firePropertyChanged("property model", old, m_model);
    }
    bool hasModel() const { return m_model != nullptr; }

protected:
    friend class AComponent;
    friend class SvgComponent;
    Dummy();

private:
    /// The owner's wrapper and the element, or the runtime error.
    std::shared_ptr<SyncedSceneGraph> graphOrThrow(IDrawable::Ptr& element) const;

    mutable PatternPtr m_backgroundCache;
    mutable PatternPtr m_foregroundCache;
    std::weak_ptr<IDrawable> m_element;
    vardun::com::ArbitraryType::Ptr m_model;
};

}  // namespace vardun::tavik::components
