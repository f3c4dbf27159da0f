/*
 * Loads an SVG document, lays proxy components over its marked elements, and paints the document
 * either directly or from cached pictures. Loading replaces the image and rebuilds the proxies;
 * each layout then scales the document, moves the proxies to the new bounding boxes and numbers
 * them for hit testing. Proxies reach their element through the owner's single scene-graph
 * wrapper, whose change count and look also decide whether a cached picture still fits. Whatever
 * changes the document without going through the wrapper, as loading and layout do here, has to
 * drop the pictures itself.
 */
#include "vardun/tavik/components/svgComponents/SvgComponent.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "vardun/com/threads/TimedLock.h"
#include "vardun/math/Transform2D.h"
#include "vardun/tavik/components/models/DefaultBoundedRangeModel.h"
#include "vardun/tavik/components/models/DefaultButtonModell.h"
#include "vardun/tavik/components/svgComponents/SvgComponentUI.h"
#include "vardun/tavik/drawing/ITavikFactory.h"
#include "vardun/tavik/svg/SvgRoot.h"
#include "vardun/tavik/svg/graphicElements/SceneGraph.h"

namespace vardun::tavik::components {

namespace {

// Thirty seconds, used for every tree lock taken below.
constexpr std::int64_t kLockWait = 30'000'000;  // microseconds
constexpr const char* kNoDocument = "SvgComponent::getSvgObject NULL_PTR";
constexpr const char* kNoElement = "SvgComponent::Dummy related object == NULL";

// All four values must be NONE; a box with even one real value counts as set and is applied to the
// proxy.
bool isNotSet(const Rectangle& box)
{
    return box.getX() == NONE && box.getY() == NONE && box.getWidth() == NONE && box.getHeight() == NONE;
}

}  // namespace

// ---- component --------------------------------------------------------------------------------

SvgComponent::SvgComponent()
{
    setName("SvgComponent");
}

SvgComponent::~SvgComponent() = default;

// No layout manager is wanted because doLayout places the proxies from the document. The class
// handlers go in here, before a document can be set, so that the first proxies already find them.
void SvgComponent::postConstructor()
{
    AContainer::postConstructor();
    setLayout(nullptr);
    installClassHandlers();
}

// Proxies that already exist are not equipped again; only those made later see the new handler. An
// empty handler switches the class off, since applyClassHandlers skips it.
void SvgComponent::setClassHandler(const std::string& classKey, ClassHandler handler)
{
    m_classHandlers[classKey] = std::move(handler);
}

void SvgComponent::setSvgPath(const std::string& path)
{
    setDocument([&path](svg::Image& image) { image.load(path); });
}

void SvgComponent::setSvgString(const std::string& text)
{
    setDocument([&text](svg::Image& image) { image.loadString(text); });
}

void SvgComponent::setDocument(const std::function<void(svg::Image&)>& load)
{
    // A failed load must not leave the new image behind the old proxies: swap only on success.
    auto image = svg::Image::create();
    // An exception leaves the function here, before any member has changed.
    load(*image);
    m_image = std::move(image);
    // The wrapper belongs to the old graph; getSceneGraph makes one for the new document when it
    // is next asked for.
    m_sceneGraph.reset();
    m_pictureBelow = PictureBelow();  // its element belongs to the old document
    m_wholePictures.clear();
    installSvg();
}

// The map is keyed by the addresses of the old document's elements, so it has to be emptied before
// proxies for the new document are entered.
void SvgComponent::installSvg()
{
    removeAll();
    m_elements.clear();
    createDummies();
    setPreferredSize(getSvgSize());
}

svg::SvgObject::Ptr SvgComponent::getSvgObject() const
{
    if (!m_image || !m_image->getSvgObject())
        throw std::runtime_error(kNoDocument);
    return m_image->getSvgObject();
}

// A root that is not an SvgRoot counts as size (0, 0) rather than as an error.
Dimension SvgComponent::getSvgSize() const
{
    const auto root = std::dynamic_pointer_cast<svg::SvgRoot>(getSvgObject());
    return root ? Dimension(root->getWidth(), root->getHeight()) : Dimension(0, 0);
}

svg::graphicElements::SceneGraph::Ptr SvgComponent::documentGraph() const
{
    getSvgObject();  // raises without a document
    auto graph = m_image->getSceneGraph();
    if (!graph)
        throw std::runtime_error(kNoDocument);
    return graph;
}

// Made on first use and then shared by the component and its proxies, so that changes made through
// different proxies add up in one count.
std::shared_ptr<SyncedSceneGraph> SvgComponent::getSceneGraph()
{
    if (!m_sceneGraph)
        m_sceneGraph = std::make_shared<SyncedSceneGraph>(documentGraph());
    return m_sceneGraph;
}

// Empty when the element is empty, was never given a proxy, or its proxy no longer exists.
SvgComponent::DummyPtr SvgComponent::getDummy(const IDrawable::Ptr& element) const
{
    if (!element)
        return {};
    const auto found = m_elements.find(element.get());
    return found == m_elements.end() ? DummyPtr() : found->second.second.lock();
}

SvgComponent::DummyPtr SvgComponent::getDummyById(const std::string& idKey) const
{
    return getDummy(documentGraph()->getElementById(idKey));
}

// The result is appended to, not cleared, and elements without a proxy are left out.
void SvgComponent::getDummiesByClass(const std::string& classKey, std::vector<DummyPtr>& result) const
{
    svg::graphicElements::ElementList elements;
    documentGraph()->getElementsByClass(classKey, elements);
    for (const auto& element : elements)
        if (auto dummy = getDummy(element))
            result.push_back(std::move(dummy));
}

IDrawable::Ptr SvgComponent::getSvgElement(const AComponent::Ptr& component)
{
    if (!component)
        return {};
    // The property holds a weak pointer, so a proxy does not keep its element alive and the result
    // is empty once the element is gone.
    std::weak_ptr<IDrawable> element;
    if (!component->getClientProperty(kElementProperty, element))
        return {};
    return element.lock();
}

// Runs on installation and again at every layout. Existing proxies are reused, so a repeated call
// mainly moves them to their current boxes and adds proxies for newly matching elements.
void SvgComponent::createDummies()
{
    const auto graph = documentGraph();
    svg::graphicElements::ElementList elements;
    graph->getElementsBySelector(".tavik", elements);
    for (const auto& element : elements) {
        const auto dummy = getOrCreateDummy(element);
        if (!dummy)
            continue;
        const Rectangle box = graph->getBoundingBox(element);
        // An element without a box leaves its proxy at its previous bounds.
        if (!isNotSet(box))
            dummy->setBounds(box);
    }
}

SvgComponent::DummyPtr SvgComponent::getOrCreateDummy(const IDrawable::Ptr& element)
{
    if (!element)
        return {};
    const auto found = m_elements.find(element.get());
    // The key is a bare address, which a new element may reuse after an old one was freed. The
    // expired weak pointer reveals that case, and the entry is then overwritten with a new proxy.
    if (found != m_elements.end() && !found->second.first.expired())
        return found->second.second.lock();
    auto dummy = createDummy(element);
    // Adding and registering come before the handlers, because a handler that asks the proxy for
    // its style needs its owner, and getDummy should already find it.
    addImpl(ComponentRef(std::static_pointer_cast<AComponent>(dummy)), -1, {});
    m_elements[element.get()] = {element, dummy};
    std::vector<std::string> classKeys;
    documentGraph()->getClassNames(element, classKeys);
    applyClassHandlers(dummy, classKeys);
    return dummy;
}

SvgComponent::DummyPtr SvgComponent::createDummy(const IDrawable::Ptr& element)
{
    auto dummy = Dummy::create();
    dummy->putClientProperty(kElementProperty, std::weak_ptr<IDrawable>(element));
    dummy->m_element = element;
    const auto graph = documentGraph();
    std::vector<std::string> classKeys;
    graph->getClassNames(element, classKeys);
    // A tag g with id k1 and classes a and b gives "<g id='k1' class='a b '/>", including the
    // blank after the last class.
    std::string name = "<" + graph->getTagName(element) + " id='" + graph->getIdName(element) + "' class='";
    for (const auto& key : classKeys)
        name += key + " ";
    dummy->setName(name + "'/>");
    return dummy;
}

// An element with several registered classes gets each of their handlers, in the order of its
// class names.
void SvgComponent::applyClassHandlers(const DummyPtr& dummy, const std::vector<std::string>& classKeys)
{
    for (const auto& key : classKeys) {
        const auto handler = m_classHandlers.find(key);
        if (handler != m_classHandlers.end() && handler->second)
            handler->second(dummy);
    }
}

// Numbers the proxies in the order of the process list, the lowest number being topmost for
// findComponentAt. Steps without a proxy use no number: for steps A, B and C with proxies for B
// and C only, B gets 0 and C gets 1.
void SvgComponent::updateZOrder()
{
    const auto graph = documentGraph();
    int counter = 0;
    for (const auto& step : graph->getProcessList()) {
        if (!step)
            continue;
        if (const auto dummy = getDummy(step->getDrawable()))
            dummy->putClientProperty<int>(kZProperty, counter++);
    }
}

// Call this after the document is set, since setDocument clears the element. The wrapper is told
// to leave this element's transformation out of its count; otherwise each turn of a knob would
// make the picture below out of date.
void SvgComponent::setPictureBelow(const IDrawable::Ptr& element)
{
    m_pictureBelow = PictureBelow();
    m_pictureBelow.element = element;
    if (m_image && m_image->getSvgObject())
        getSceneGraph()->setUncounted(element);
}

void SvgComponent::setDrawnFromPictures(bool fromPictures)
{
    m_fromPictures = fromPictures;
    m_wholePictures.clear();
}

void SvgComponent::drawComponent(const ContextPtr& context)
{
    if (!m_image || !m_image->getSvgObject() || !context)
        return;
    auto guard = VARDUN_TIMED_LOCK(getTreeLock(), kLockWait);
    const auto graph = m_image->getSceneGraph();
    // An element is only taken when there is a graph, which the dereference of the graph below
    // relies on.
    const auto element = graph ? m_pictureBelow.element.lock() : IDrawable::Ptr();
    // The ways to paint are tried from the cheapest on: a finished picture of everything, then a
    // picture of the lower part with the rest drawn live, then the whole document. Each one that
    // returns false leaves the work to the next.
    if (m_fromPictures && paintWholePicture(context, graph.get(), element))
        return;
    if (element && paintPictureBelow(context, *graph, element)) {
        graph->drawPart(context, element, svg::graphicElements::SceneGraph::Part::FROM);
        return;
    }
    m_image->draw(context);
}

bool SvgComponent::placePicture(const ContextPtr& context, DevicePlacement& placement) const
{
    // Big enough for any knob or node at any zoom; anything larger is drawn as it stands.
    constexpr double kMostPixels = 1 << 20;
    // The component clips its drawing to its box.
    return placeOnDevice(*context, Point2D(0, 0), Rectangle(0, 0, getWidth(), getHeight()), kMostPixels, placement);
}

bool SvgComponent::paintPictureBelow(const ContextPtr& context, svg::graphicElements::SceneGraph& graph,
                                     const IDrawable::Ptr& element)
{
    DevicePlacement placement;
    if (!placePicture(context, placement))
        return false;
    // The count is read before drawing, so a change that arrives meanwhile leaves the picture with
    // an older count and it is made again at the next paint.
    const std::uint64_t changes = getSceneGraph()->changeCount();
    PictureBelow& picture = m_pictureBelow;
    if (!picture.image || changes != picture.changes || !placement.sameDrawing(picture.placement) ||
        picture.size != getSize()) {
        // The old image goes first and the new one is stored only after it is fully drawn. If no
        // context can be had or drawing throws, no outdated or half-drawn picture remains.
        picture.image.reset();
        const auto image = getTavikFactory()->createImageSurface(placement.width, placement.height);
        const auto drawing = pictureContext(image, placement);
        if (!drawing)
            return false;
        graph.drawPart(drawing, element, svg::graphicElements::SceneGraph::Part::BELOW);
        picture.image = image;
        picture.placement = placement;
        picture.size = getSize();
        picture.changes = changes;
    }
    // The current placement is used, not the stored one: a component moved by 10 whole device
    // pixels keeps its picture but needs it painted at the new place.
    paintOnDevice(context, picture.image, placement);
    return true;
}

bool SvgComponent::paintWholePicture(const ContextPtr& context, svg::graphicElements::SceneGraph* graph,
                                     const IDrawable::Ptr& element)
{
    DevicePlacement placement;
    if (!placePicture(context, placement))
        return false;
    WholeLook look;
    // The look leaves out the transformation of the element above the picture, so that is added to
    // the key separately below. Without it, a turned knob would be painted at its old angle.
    look.look = getSceneGraph()->look();
    look.size = getSize();
    if (element) {
        const math::Matrix m = getSceneGraph()->getTransformation(element);
        if (!math::is3x3(m))
            return false;
        // The linear part comes first, then the shift: a pure move by (5, 7) gives 1, 0, 0, 1, 5,
        // 7.
        const double turn[6] = {m(0, 0), m(0, 1), m(1, 0), m(1, 1), m(0, 2), m(1, 2)};
        std::copy(turn, turn + 6, look.turn);
    }
    // The function draws only when no stored picture fits. Even then the part below the element
    // can come from its own picture, so a knob at a new angle redraws just the element and what
    // follows it.
    return m_wholePictures.paint(context, placement, look, [&](const ContextPtr& drawing) {
        if (element && graph && paintPictureBelow(drawing, *graph, element))
            graph->drawPart(drawing, element, svg::graphicElements::SceneGraph::Part::FROM);
        else
            m_image->draw(drawing);
    });
}

// The order matters: the document is scaled first, because the bounding boxes that createDummies
// reads depend on it, and numbering comes last so that proxies made in this pass are included.
void SvgComponent::doLayout()
{
    if (!m_image || !m_image->getSvgObject())
        return;
    auto guard = VARDUN_TIMED_LOCK(getTreeLock(), kLockWait);
    m_pictureBelow.image.reset();  // the layout sets the document's size and scale directly
    m_wholePictures.clear();
    m_image->setSize(getSize(), m_stretch);
    createDummies();
    updateZOrder();
}

AComponent::Ptr SvgComponent::findComponentAt(const Point2D& point, bool includeSelf)
{
    AComponent::Ptr held;
    int heldZ = INT_MAX;
    for (const auto& ref : getComponents()) {
        const auto child = ref.get();
        // The point is shifted into the child's own coordinates: (50, 30) over a child at (40, 20)
        // is tested as (10, 10).
        if (!child || !child->isVisible() || !child->isEnabled() || !child->contains(point - child->getLocation()))
            continue;
        // A proxy that was never numbered keeps INT_MAX and so loses to any numbered one; among
        // equals the first child found stays.
        int z = INT_MAX;
        child->getClientProperty(kZProperty, z);
        if (!held || z < heldZ) {
            held = child;
            heldZ = z;
        }
    }
    if (held)
        return held;
    return includeSelf ? AComponent::getPtr() : AComponent::Ptr();
}

// ---- proxy ------------------------------------------------------------------------------------

SvgComponent::Dummy::Dummy()
{
    setName("SvgComponent::Dummy");
}

SvgComponent::Dummy::~Dummy() = default;

// Hands the element back as a shared pointer, which keeps it alive while the caller works with it.
std::shared_ptr<SyncedSceneGraph> SvgComponent::Dummy::graphOrThrow(IDrawable::Ptr& element) const
{
    element = m_element.lock();
    const auto owner = getOwner();
    if (!element || !owner)
        throw std::runtime_error(kNoElement);
    return owner->getSceneGraph();
}

svg::Style SvgComponent::Dummy::getStyle() const
{
    IDrawable::Ptr element;
    const auto graph = graphOrThrow(element);
    return graph->getComputedStyle(element);
}

svg::Style::Ptr SvgComponent::Dummy::getStyleRef() const
{
    IDrawable::Ptr element;
    const auto graph = graphOrThrow(element);
    return graph->getStyleRef(element);
}

// Unlike getStyle, this does not throw for a proxy without owner but returns an empty string.
std::string SvgComponent::Dummy::getIdName() const
{
    const auto owner = getOwner();
    return owner ? owner->getSceneGraph()->getIdName(m_element.lock()) : std::string();
}

void SvgComponent::Dummy::getClassNames(std::vector<std::string>& result) const
{
    if (const auto owner = getOwner())
        owner->getSceneGraph()->getClassNames(m_element.lock(), result);
}

// The element's state decides; the component's own flag counts only while the element or the owner
// is missing.
bool SvgComponent::Dummy::isVisible() const
{
    const auto owner = getOwner();
    const auto element = m_element.lock();
    if (!owner || !element)
        return AContainer::isVisible();
    return owner->getSceneGraph()->isVisible(element);
}

void SvgComponent::Dummy::setVisible(bool shown)
{
    if (shown == isVisible())
        return;
    const auto owner = getOwner();
    if (const auto element = m_element.lock(); owner && element) {
        owner->getSceneGraph()->setVisible(element, shown);
        // The proxy draws nothing itself, so the owner has to repaint for the change to show.
        owner->redraw();
    }
    // The toolkit's own visibility change (its test would read the element's state, now equal).
    if (shown)
        show();
    else
        hide();
    if (const auto parent = getParent())
        parent->redraw(getBounds());
    revalidate();
    // The old value can be given as !shown because an unchanged state has already returned at the
    // top.
    firePropertyChanged(kVisibility, !shown, shown);
}

void SvgComponent::Dummy::setStyle(const svg::Style& style)
{
    IDrawable::Ptr element;
    const auto graph = graphOrThrow(element);
    {
        // The lock covers only the write to the document and is released before the colours are
        // set and the redraw is requested.
        auto guard = VARDUN_TIMED_LOCK(getTreeLock(), kLockWait);
        graph->setStyle(element, style);
    }
    const auto fill = style.getFillPattern();
    if (fill != AComponent::getBackground()) {
        // The base class is called by name here and below: the proxy's own setBackground and
        // setForeground end in setStyle and would recurse without end.
        AComponent::setBackground(fill);
        m_backgroundCache = fill;
    }
    const auto stroke = style.getStrokePattern();
    if (stroke != AComponent::getForeground()) {
        AComponent::setForeground(stroke);
        m_foregroundCache = stroke;
    }
    if (const auto owner = getOwner())
        owner->redraw();
}

// Read from the element's style on first use. An element without a fill gives an empty pattern,
// which is not remembered, so the style is asked again next time.
AComponent::PatternPtr SvgComponent::Dummy::getBackground() const
{
    if (!m_backgroundCache)
        m_backgroundCache = getStyle().getFillPattern();
    return m_backgroundCache;
}

AComponent::PatternPtr SvgComponent::Dummy::getForeground() const
{
    if (!m_foregroundCache) {
        m_foregroundCache = getStyle().getStrokePattern();
        // A missing stroke becomes opaque black for callers that need a foreground; this is kept
        // in the proxy and not written to the element.
        if (!m_foregroundCache)
            m_foregroundCache = getTavikFactory()->createSolidPattern(ColorRGBA(0, 0, 0, 1));
    }
    return m_foregroundCache;
}

// Starts from the element's current style so that replacing the fill keeps the other settings.
// Like setStyle, it throws when the element or the owner is gone.
void SvgComponent::Dummy::setBackground(const PatternPtr& pattern)
{
    svg::Style style = getStyle();
    style.setFillPattern(pattern);
    setStyle(style);
}

void SvgComponent::Dummy::setForeground(const PatternPtr& pattern)
{
    svg::Style style = getStyle();
    style.setStrokePattern(pattern);
    setStyle(style);
}

}  // namespace vardun::tavik::components

namespace vardun::tavik::components {

// The keys carry their leading dot because applyClassHandlers compares them exactly with the
// graph's class names. A later setClassHandler call with the same key replaces these defaults.
void SvgComponent::installClassHandlers()
{
    setClassHandler(".tavik-knob", &ui::initKnobDummy);
    setClassHandler(".tavik-button", &ui::initButtonDummy);
}

}  // namespace vardun::tavik::components
