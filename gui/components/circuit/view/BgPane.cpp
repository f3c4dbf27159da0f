#include "gui/components/circuit/view/BgPane.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "gui/components/circuit/KelSelection.h"
#include "vardun/com/threads/TimedLock.h"
#include "vardun/tavik/cairo/CairoSurface.h"
#include "vardun/tavik/components/RootPane.h"
#include "vardun/tavik/components/ScratchGraphics.h"
#include "vardun/tavik/components/UiTrace.h"
#include "vardun/tavik/components/models/DefaultButtonModell.h"
#include "vardun/tavik/components/svgComponents/SvgComponent.h"
#include "vardun/tavik/components/ui/AComponentUI.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/components/windows/RedrawManager.h"
#include "vardun/tavik/drawing/ISurfacePattern.h"
#include "vardun/tavik/drawing/ITavikFactory.h"
#include "vardun/tavik/geometry/detail/RectangleUnion.h"
#include "vardun/tavik/resources/IResourceManager.h"

namespace kel::gui::components {

using vardun::tavik::Dimension;
using vardun::tavik::IPattern;
using vardun::tavik::ISurfacePattern;
using vardun::tavik::Point2D;
using vardun::tavik::Rectangle;
using vardun::tavik::components::AComponent;
using vardun::tavik::components::AContainer;
using vardun::tavik::components::SvgComponent;
using vardun::tavik::components::ComponentRef;
using vardun::tavik::components::RedrawManager;
using vardun::tavik::components::ScratchGraphics;
using vardun::tavik::components::UiTrace;
using vardun::tavik::components::Viewport;
using vardun::tavik::detail::overlap;
using vardun::tavik::detail::unite;

namespace {

bool isEmpty(const Rectangle& r)
{
    return !(r.getWidth() > 0) || !(r.getHeight() > 0);
}

/// Whether `inner` lies within `outer`.
bool holds(const Rectangle& outer, const Rectangle& inner)
{
    return outer.getX() <= inner.getX() && outer.getY() <= inner.getY() &&
           inner.getFarCorner().x <= outer.getFarCorner().x && inner.getFarCorner().y <= outer.getFarCorner().y;
}

/// Rectangles that only touch count as meeting (as the toolkit's child drawing counts them).
bool meets(const Rectangle& a, const Rectangle& b)
{
    return !(a.getX() + a.getWidth() < b.getX() || b.getX() + b.getWidth() < a.getX() ||
             a.getY() + a.getHeight() < b.getY() || b.getY() + b.getHeight() < a.getY());
}

/// `a` extended by `b`, where an empty rectangle adds nothing.
Rectangle extend(const Rectangle& a, const Rectangle& b)
{
    if (isEmpty(b))
        return a;
    return isEmpty(a) ? b : unite(a, b);
}

/// The delegate of `child` when all that `child` draws is the delegate's drawing (no border, no
/// background, no children of its own); empty otherwise.
std::shared_ptr<vardun::tavik::components::ui::AComponentUI> soleDrawer(const AComponent& child)
{
    const auto ui = child.getUI();
    if (!ui || child.getBorder() || child.isOpaque())
        return {};
    if (const auto* container = dynamic_cast<const AContainer*>(&child); container && container->getComponentCount() > 0)
        return {};
    return ui;
}

/// The single colour `child` draws in, when all it draws is its delegate's one colour.
bool singleInk(const AComponent& child, vardun::tavik::ColorRGBA& colour)
{
    const auto ui = soleDrawer(child);
    return ui && ui->getSingleInk(child, colour);
}

/// Whether `child`'s drawing may reach into `area` (pane coordinates): its delegate's word, where
/// the delegate draws all of it.
bool mayInk(const AComponent& child, const Rectangle& area)
{
    const auto ui = soleDrawer(child);
    return !ui || ui->mayInk(child, area);
}

/// Rectangles (pane coordinates, within its bounds) that hold all that `child` draws: its delegate's
/// cover where the delegate draws all of it and knows one, else the bounds.
void inkCover(const AComponent& child, std::vector<Rectangle>& cover)
{
    cover.clear();
    const Rectangle bounds = child.getBounds();
    if (const auto ui = soleDrawer(child)) {
        ui->getInkCover(child, cover);
        std::vector<Rectangle> inside;
        for (const auto& area : cover)
            if (const Rectangle part = overlap(area, bounds); !isEmpty(part))
                inside.push_back(part);
        cover.swap(inside);
        if (cover.empty() && !ui->mayInk(child, bounds))
            return;  // nothing drawn at all
    }
    if (cover.empty())
        cover.push_back(bounds);
}

/// Where two children may put down pixels both: the overlap of their bounds, grown to the pixels
/// it touches (bounds that only touch share the pixels of their common edge).
Rectangle sharedPixels(const Rectangle& a, const Rectangle& b)
{
    const double x0 = std::floor(std::max(a.getX(), b.getX())) - 1;
    const double y0 = std::floor(std::max(a.getY(), b.getY())) - 1;
    const double x1 = std::ceil(std::min(a.getFarCorner().x, b.getFarCorner().x)) + 1;
    const double y1 = std::ceil(std::min(a.getFarCorner().y, b.getFarCorner().y)) + 1;
    return Rectangle(x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0));
}

}  // namespace

BgPane::Ptr BgPane::create()
{
    return createComponent<BgPane>();
}

BgPane::~BgPane() = default;

void BgPane::postConstructor()
{
    Panel::postConstructor();
    m_logo = vardun::tavik::getResourceManager()->getImage(kLogoKey, Dimension(0, 0));
    m_parallaxFactor = 0.0;
    double factor = 0.0;
    if (vardun::tavik::components::ui::UIManager::instance().getProperty(kParallaxKey, factor))
        m_parallaxFactor = factor;
}

// ---- redraw requests ------------------------------------------------------------------------------

bool BgPane::keepsPictureOfChildren() const
{
    if (m_layerFailed || !m_underlayComplete)
        return false;
    const auto viewport = std::dynamic_pointer_cast<Viewport>(getParent());
    return viewport && !viewport->isBackingStoreEnabled() && viewport->getWidth() >= 1 &&
           viewport->getHeight() >= 1 && getFirstContainer<vardun::tavik::components::RootPane>() != nullptr;
}

void BgPane::redrawDocument()
{
    // The pane is transparent over the background document: without a layer, a change on it means
    // repainting the document, which paints the viewport and the pane with it. The whole document:
    // its lengths in percent are taken from the clip it is drawn in.
    if (auto document = getFirstContainer<SvgComponent>())
        document->redraw();
}

void BgPane::damageLayer(const Rectangle& area)
{
    const Rectangle stale = overlap(area, getVisibleArea());
    if (isEmpty(stale))
        return;
    // Kept apart, so that the links of a moved node, or many small marks changing at once, do not
    // make the whole box around them stale.
    m_layerDamage.add(stale);
}

void BgPane::redraw(const Rectangle& rectangle)
{
    if (!keepsPictureOfChildren()) {
        redrawDocument();
        return;
    }
    damageLayer(rectangle);
    Panel::redraw(rectangle);
}

void BgPane::redrawChild(const AComponent& child, const Rectangle& area)
{
    if (!keepsPictureOfChildren()) {
        redrawDocument();
        return;
    }
    if (isLive(child)) {
        m_lastLiveRequest = RedrawManager::clockMilliseconds();
        m_liveDamage.add(overlap(area, getVisibleArea()));
    } else {
        // The child's picture in the layer lies within `area` either way. A child that moved or
        // changed its size leaves it: only its old picture, where it was noted, needs redrawing.
        if (area != child.getBounds()) {
            damageInLayer(child, area);
            makeLive(child);
        } else {
            damageLayer(area);
        }
    }
    Panel::redraw(area);
}

void BgPane::childAreaDirty(const AComponent& child, const Rectangle& area)
{
    if (isLive(child)) {
        m_lastLiveRequest = RedrawManager::clockMilliseconds();
        m_liveDamage.add(overlap(area, getVisibleArea()));
    } else if (changesAgain(child, area)) {
        // A child that keeps changing where it is (a knob following a parameter, a step's marks)
        // costs a refresh of what lies under it at every change while it is in the layer; drawn over
        // it instead, it costs its own drawing. Lifted over all it put in the layer, once.
        damageInLayer(child, child.getBounds());
        makeLive(child);
        m_liveDamage.add(overlap(area, getVisibleArea()));
    } else {
        damageLayer(area);
    }
}

bool BgPane::changesAgain(const AComponent& child, const Rectangle& area)
{
    if (isEmpty(overlap(area, getVisibleArea())))
        return false;  // nothing of it shows: its picture in the layer is not redrawn either
    const std::int64_t now = RedrawManager::clockMilliseconds();
    const auto previous = std::find_if(m_inPlace.begin(), m_inPlace.end(),
                                       [&child](const InPlaceRequest& request) { return request.child == &child; });
    if (previous == m_inPlace.end()) {
        m_inPlace.push_back(InPlaceRequest{&child, now, m_paints});
        return false;
    }
    // Requests before one paint are one change (a knob's handle and its image ask apart).
    const bool again = previous->paint != m_paints && now - previous->at < kSettleMilliseconds;
    previous->at = now;
    previous->paint = m_paints;
    return again;
}

void BgPane::forgetInPlaceRequests(const AComponent* child)
{
    const std::int64_t now = RedrawManager::clockMilliseconds();
    m_inPlace.erase(std::remove_if(m_inPlace.begin(), m_inPlace.end(),
                                   [child, now](const InPlaceRequest& request) {
                                       return request.child == child || now - request.at >= kSettleMilliseconds;
                                   }),
                    m_inPlace.end());
}

AComponent::Ptr BgPane::addImpl(const ComponentRef& child, int index, const vardun::com::ArbitraryType::Ptr& constraint)
{
    auto added = Panel::addImpl(child, index, constraint);
    if (added)
        redraw(added->getBounds());
    return added;
}

void BgPane::remove(int index)
{
    const ComponentPtr child = index >= 0 && index < getComponentCount() ? getComponent(index) : ComponentPtr();
    Panel::remove(index);
    if (child) {
        m_live.erase(child.get());
        m_inkInLayer.erase(child.get());
        m_settled.erase(child.get());
        forgetInPlaceRequests(child.get());
        redraw(child->getBounds());
    }
}

void BgPane::removeAll()
{
    Panel::removeAll();
    m_live.clear();
    m_inkInLayer.clear();
    m_settled.clear();
    m_inPlace.clear();
    redraw(getVisibleArea());
}

void BgPane::noteInk(const AComponent& child)
{
    std::vector<Rectangle> cover;
    inkCover(child, cover);
    if (cover.size() == 1 && cover.front() == child.getBounds()) {
        m_inkInLayer.erase(&child);
        return;
    }
    auto& noted = m_inkInLayer[&child];
    noted.child = child.getPtr();
    noted.cover.swap(cover);
}

void BgPane::damageInLayer(const AComponent& child, const Rectangle& area)
{
    if (const auto settled = m_settled.find(&child); settled != m_settled.end()) {
        const bool same = settled->second.child.lock().get() == &child;
        if (same) {
            // Settled with the others: when the kept pixels still hold all over its ink, the layer
            // gets them back (what lay under the child, as it was before the settle drew it there).
            // Only all or nothing: with part of it restored and part redrawn, what crosses it is
            // redrawn under a clip of another shape, and cairo antialiases a line a few levels apart
            // under clips of different shapes.
            const Rectangle visible = getVisibleArea();
            const auto& cover = settled->second.cover;
            const bool kept = std::all_of(cover.begin(), cover.end(), [&](const Rectangle& part) {
                return isKept(overlap(part, area), visible);
            });
            for (const auto& part : cover) {
                const Rectangle lifted = overlap(part, area);
                if (isEmpty(lifted))
                    continue;
                if (kept)
                    m_restore.push_back(lifted);
                else
                    damageLayer(lifted);
            }
            m_inkInLayer.erase(&child);
        }
        m_settled.erase(settled);
        if (same)
            return;
    }
    const auto noted = m_inkInLayer.find(&child);
    if (noted == m_inkInLayer.end() || noted->second.child.lock().get() != &child) {
        damageLayer(area);
        return;
    }
    // The child changed already: where the layer shows it was noted when it was drawn there.
    for (const auto& part : noted->second.cover)
        damageLayer(overlap(part, area));
    m_inkInLayer.erase(noted);
}

bool BgPane::isLive(const AComponent& child) const
{
    return isLive(&child);
}

void BgPane::makeLive(const AComponent& child)
{
    m_live.emplace(&child, child.getPtr());
    m_lastLiveRequest = RedrawManager::clockMilliseconds();
}

// ---- drawing ------------------------------------------------------------------------------------

bool BgPane::collectAncestors(std::vector<Ancestor>& ancestors) const
{
    ancestors.clear();
    const auto root = getRootPane();
    if (!root)
        return false;
    Point2D origin(0, 0);
    ComponentPtr child = getPtr();
    for (auto parent = getParent(); parent; parent = parent->getParent()) {
        origin = origin - child->getLocation();
        ancestors.push_back(Ancestor{parent, parent->getComponentIndex(child), origin});
        if (parent == std::static_pointer_cast<AContainer>(root))
            break;
        child = parent;
    }
    if (ancestors.empty() || ancestors.back().container != std::static_pointer_cast<AContainer>(root))
        return false;
    std::reverse(ancestors.begin(), ancestors.end());
    return true;
}

void BgPane::drawChild(const ContextPtr& context, const ComponentPtr& child)
{
    const Rectangle bounds = child->getBounds();
    ScratchGraphics state(context);
    context->translate(bounds.getOrigin());
    context->clip(Rectangle(0, 0, bounds.getWidth(), bounds.getHeight()));
    context->setStrokeColor(child->getForegroundColor());
    child->draw(context);
}

void BgPane::drawOver(const ContextPtr& context, const std::vector<Ancestor>& ancestors)
{
    // The children a full paint draws after the way to the pane, from the innermost container out.
    for (auto ancestor = ancestors.rbegin(); ancestor != ancestors.rend(); ++ancestor) {
        const auto& container = ancestor->container;
        ScratchGraphics state(context);
        context->translate(ancestor->origin);
        context->clip(Rectangle(0, 0, container->getWidth(), container->getHeight()));
        const Rectangle clip = context->clipExtents();
        for (int index = ancestor->pathIndex - 1; index >= 0; --index) {
            const ComponentPtr sibling = container->getComponent(index);
            if (sibling && sibling->isVisible() && meets(clip, sibling->getBounds()))
                drawChild(context, sibling);
        }
    }
}

bool BgPane::forgetDepartedLiveChildren()
{
    for (auto entry = m_live.begin(); entry != m_live.end();) {
        const auto child = entry->second.lock();
        if (!child || child->getParent().get() != this)
            entry = m_live.erase(entry);
        else
            ++entry;
    }
    return !m_live.empty() && RedrawManager::clockMilliseconds() - m_lastLiveRequest >= kSettleMilliseconds;
}

void BgPane::settleLiveChildren(const Rectangle& visible)
{
    forgetKept();
    const auto& size = m_layer->getSize();
    try {
        if (!m_beforeSettle || m_beforeSettle->getSize() != size)
            m_beforeSettle = vardun::tavik::getTavikFactory()->createImageSurface(
                static_cast<std::int32_t>(size.getWidth()), static_cast<std::int32_t>(size.getHeight()));
    } catch (const std::exception&) {
        m_beforeSettle.reset();  // nothing kept: a lifted child's place is redrawn as before
    }
    if (m_beforeSettle) {
        auto layer = vardun::tavik::getTavikFactory()->createContext(m_layer);
        auto kept = vardun::tavik::getTavikFactory()->createContext(m_beforeSettle);
        std::vector<Rectangle> cover;
        for (const auto& [key, weak] : m_live) {
            const auto child = weak.lock();
            if (!child || !child->isVisible())
                continue;
            inkCover(*child, cover);
            for (const auto& part : cover) {
                const Rectangle pixels = toLayerPixels(overlap(part, visible), visible);
                if (isEmpty(pixels))
                    continue;
                m_beforeSettle->clear(pixels);
                layer->copyAreaTo(kept, pixels, pixels.getOrigin());
                m_keptPixels.push_back(pixels);
            }
            auto& settled = m_settled[key];
            settled.child = child;
            settled.cover = cover;
        }
    }
    // No child drawn after a live one shares a pixel with it, or it shares only their one colour
    // (keepOrder), so the layer with the live children drawn over it, in their order, is the
    // picture every paint has shown: nothing under them needs drawing again. For the same reason
    // the kept pixels with the settled children that are still in the layer drawn over them are
    // the layer without the ones lifted again.
    auto context = vardun::tavik::getTavikFactory()->createContext(m_layer);
    context->translate(m_layerShift - visible.getOrigin());
    getComponentGraphics(context);
    for (const InView& entry : childrenInView(visible)) {
        if (!isLive(entry.child))
            continue;
        const ComponentPtr child = childAt(entry.index);
        if (child && child.get() == entry.child && child->isVisible()) {
            drawChild(context, child);
            noteInk(*child);
        }
    }
    m_live.clear();
}

std::atomic<std::uint32_t> BgPane::s_viewRevision{0};

const std::vector<BgPane::InView>& BgPane::childrenInView(const Rectangle& visible)
{
    // Read before the children are: a change made meanwhile makes the next call look again.
    const std::uint64_t revision = getChildLayoutRevision();
    if (m_inViewKnown && revision == m_inViewRevision && m_inViewArea == visible)
        return m_inView;
    m_inView.clear();
    for (int index = getComponentCount() - 1; index >= 0; --index) {
        const ComponentPtr child = getComponent(index);
        if (!child)
            continue;
        const Rectangle bounds = child->getBounds();
        if (meets(bounds, visible))
            m_inView.push_back(InView{index, child.get(), bounds});
    }
    m_inViewRevision = revision;
    m_inViewArea = visible;
    m_inViewKnown = true;
    s_viewRevision.fetch_add(1, std::memory_order_acq_rel);
    return m_inView;
}

bool BgPane::liesOutOfView(const AComponent& child) const
{
    return m_inViewKnown && m_inViewRevision == getChildLayoutRevision() && !meets(child.getBounds(), m_inViewArea);
}

bool BgPane::liesOutOfItsPanesView(const AComponent& component)
{
    const auto pane = std::dynamic_pointer_cast<BgPane>(component.getParent());
    return pane && pane->liesOutOfView(component);
}

std::uint32_t BgPane::viewRevision() noexcept
{
    return s_viewRevision.load(std::memory_order_acquire);
}

BgPane::ComponentPtr BgPane::childAt(int index) const
{
    return index >= 0 && index < getComponentCount() ? getComponent(index) : ComponentPtr();
}

void BgPane::keepOrder(const Rectangle& visible)
{
    if (m_live.empty())
        return;
    struct Drawn {
        const AComponent* child;
        Rectangle bounds;
        bool single;
        vardun::tavik::ColorRGBA colour;
    };
    std::vector<Drawn> live;
    Rectangle liveBox(0, 0, 0, 0);
    for (const InView& entry : childrenInView(visible)) {
        // A child that is not live matters only where it meets a live one before it: the list tells.
        const bool isLiveChild = isLive(entry.child);
        if (!isLiveChild && (live.empty() || !meets(liveBox, overlap(entry.bounds, visible))))
            continue;
        const ComponentPtr child = childAt(entry.index);
        if (!child || child.get() != entry.child || !child->isVisible())
            continue;
        const Rectangle bounds = overlap(child->getBounds(), visible);
        if (isEmpty(bounds))
            continue;
        Drawn drawn{child.get(), bounds, false, {}};
        if (!isLiveChild) {
            bool inked = false;
            bool checked = false;
            bool conflict = false;
            for (const auto& other : live) {
                if (!meets(other.bounds, bounds))
                    continue;
                if (!checked) {
                    inked = singleInk(*child, drawn.colour);
                    checked = true;
                }
                if (inked && other.single && other.colour == drawn.colour)
                    continue;
                // Boxes meet often where the pictures do not (a slanted link's box is mostly empty).
                const Rectangle shared = sharedPixels(other.bounds, bounds);
                if (mayInk(*child, shared) && mayInk(*other.child, shared)) {
                    conflict = true;
                    break;
                }
            }
            if (!conflict)
                continue;
            // Drawn over the layer from now on, after the live children before it.
            damageInLayer(*child, child->getBounds());
            m_live.emplace(child.get(), child);
            drawn.single = inked;
        } else {
            drawn.single = singleInk(*child, drawn.colour);
        }
        live.push_back(drawn);
        liveBox = extend(liveBox, bounds);
    }
}

std::vector<Rectangle> BgPane::refreshLayer(const Rectangle& visible)
{
    const std::vector<Rectangle> damage = m_layerDamage.take();
    std::vector<Rectangle> stale;
    for (const auto& area : damage) {
        const Rectangle part = overlap(area, visible);
        if (!isEmpty(part))
            stale.push_back(part);
    }
    refreshLayer(stale, visible);
    // What changed there changed since the settle: the kept pixels no longer show it. A lift asked
    // for in the same paint was restored first and then refreshed over, so it still came out right.
    for (const auto& area : stale) {
        const Rectangle pixels = toLayerPixels(area, visible);
        m_keptPixels.erase(std::remove_if(m_keptPixels.begin(), m_keptPixels.end(),
                                          [&pixels](const Rectangle& kept) { return !isEmpty(overlap(kept, pixels)); }),
                           m_keptPixels.end());
    }
    return stale;
}

bool BgPane::isKept(const Rectangle& area, const Rectangle& visible) const
{
    const Rectangle pixels = toLayerPixels(overlap(area, visible), visible);
    return isEmpty(pixels) || std::any_of(m_keptPixels.begin(), m_keptPixels.end(),
                                          [&pixels](const Rectangle& kept) { return holds(kept, pixels); });
}

void BgPane::restoreLayer(const Rectangle& visible)
{
    std::vector<Rectangle> shown;
    for (const auto& area : m_restore)
        shown.push_back(overlap(area, visible));
    m_restore.clear();
    const std::vector<Rectangle> pixels = toLayerPixels(shown, visible);
    if (pixels.empty() || !m_beforeSettle)
        return;
    const ContextPtr context = refillLayer(m_beforeSettle, pixels);
    if (m_settled.empty())
        return;
    for (const auto& part : pixels)
        context->rect(part);
    context->clip();
    const Point2D toLayer = m_layerShift - visible.getOrigin();
    context->translate(toLayer);
    getComponentGraphics(context);
    std::vector<Rectangle> restored;
    for (const auto& part : pixels)
        restored.emplace_back(part.getX() - toLayer.x, part.getY() - toLayer.y, part.getWidth(), part.getHeight());
    for (const InView& entry : childrenInView(visible)) {
        const auto settled = m_settled.find(entry.child);
        if (settled == m_settled.end() || isLive(entry.child))
            continue;
        const ComponentPtr child = childAt(entry.index);
        if (!child || child.get() != entry.child || !child->isVisible() || settled->second.child.lock() != child)
            continue;
        const Rectangle bounds = child->getBounds();
        if (std::any_of(restored.begin(), restored.end(), [&bounds, &child](const Rectangle& area) {
                return meets(area, bounds) && mayInk(*child, sharedPixels(area, bounds));
            }))
            drawChild(context, child);
    }
}

void BgPane::forgetKept()
{
    m_keptPixels.clear();
    m_settled.clear();
    m_restore.clear();
}

void BgPane::refreshLayer(const std::vector<Rectangle>& stale, const Rectangle& visible)
{
    const std::vector<Rectangle> pixels = toLayerPixels(stale, visible);
    if (pixels.empty())
        return;
    const ContextPtr context = refillLayer(m_underlay, pixels);
    const Point2D toLayer = m_layerShift - visible.getOrigin();
    context->translate(toLayer);
    getComponentGraphics(context);
    // The cleared pixels, in the pane's coordinates: a child reaching into one of them is drawn.
    std::vector<Rectangle> cleared;
    for (const auto& part : pixels)
        cleared.emplace_back(part.getX() - toLayer.x, part.getY() - toLayer.y, part.getWidth(), part.getHeight());
    const auto clipTo = [&context](const Rectangle* const* areas, std::size_t count) {
        if (count == 1) {
            context->clip(*areas[0]);  // the context knows it for one box (a line's stroke needs that)
            return;
        }
        for (std::size_t i = 0; i < count; ++i)
            context->rect(*areas[i]);
        context->clip();
    };
    std::vector<const Rectangle*> met;
    for (const auto& area : cleared)
        met.push_back(&area);
    // The pane's own drawing, and each child that meets all the areas, under the clip of all of them.
    ScratchGraphics all(context);
    clipTo(met.data(), met.size());
    {
        ScratchGraphics own(context);
        drawComponent(context);
        drawBorder(context);
    }
    // A child that meets only some of them is drawn clipped to those: the same pixels (its own bounds
    // clip it anyway), but its drawing can pass over every shape outside that small clip without
    // shaping it. That clip is cut from no clip, not from the clip of all the areas: cairo makes a
    // clip of a few boxes at once, where it intersects them with a region of dozens at length.
    for (const InView& entry : childrenInView(visible)) {
        if (isLive(entry.child) ||
            std::none_of(cleared.begin(), cleared.end(), [&entry](const Rectangle& area) { return meets(area, entry.bounds); }))
            continue;
        const ComponentPtr child = childAt(entry.index);
        if (!child || child.get() != entry.child || !child->isVisible())
            continue;
        const Rectangle bounds = child->getBounds();
        const auto ui = soleDrawer(*child);
        met.clear();
        for (const auto& area : cleared)
            if (meets(area, bounds) && (!ui || ui->mayInk(*child, sharedPixels(area, bounds))))
                met.push_back(&area);
        if (met.empty())
            continue;
        if (met.size() == cleared.size()) {
            drawChild(context, child);
        } else {
            ScratchGraphics own(context);
            context->resetClip();
            clipTo(met.data(), met.size());
            drawChild(context, child);
        }
        noteInk(*child);
    }
}

Rectangle BgPane::toLayerPixels(const Rectangle& area, const Rectangle& visible) const
{
    const Point2D toLayer = m_layerShift - visible.getOrigin();
    const double x0 = std::max(0.0, std::floor(area.getX() + toLayer.x));
    const double y0 = std::max(0.0, std::floor(area.getY() + toLayer.y));
    const double x1 = std::min(double(m_layer->getSize().getWidth()), std::ceil(area.getFarCorner().x + toLayer.x));
    const double y1 = std::min(double(m_layer->getSize().getHeight()), std::ceil(area.getFarCorner().y + toLayer.y));
    return Rectangle(x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0));
}

std::vector<Rectangle> BgPane::toLayerPixels(const std::vector<Rectangle>& areas, const Rectangle& visible) const
{
    std::vector<Rectangle> pixels;
    for (const auto& area : areas)
        if (const Rectangle part = toLayerPixels(area, visible); !isEmpty(part))
            pixels.push_back(part);
    return pixels;
}

BgPane::ContextPtr BgPane::refillLayer(const vardun::tavik::IImageSurface::Ptr& source,
                                       const std::vector<Rectangle>& pixels)
{
    auto context = vardun::tavik::getTavikFactory()->createContext(m_layer);
    auto from = vardun::tavik::getTavikFactory()->createContext(source);
    for (const auto& part : pixels) {
        m_layer->clear(part);
        from->copyAreaTo(context, part, part.getOrigin());
    }
    return context;
}

void BgPane::takeUnderlay(const ContextPtr& context, const Rectangle& area, const Rectangle& visible,
                          const Point2D& device)
{
    // What the ancestors drew under the pane just before: the window's own pixels, taken as they are.
    const Rectangle pixels = toLayerPixels(area, visible);
    if (isEmpty(pixels))
        return;
    const Point2D origin(std::floor(device.x), std::floor(device.y));
    m_underlay->clear(pixels);
    auto underlay = vardun::tavik::getTavikFactory()->createContext(m_underlay);
    context->copyAreaTo(underlay, Rectangle(pixels.getOrigin() + origin, pixels.getWidth(), pixels.getHeight()),
                        pixels.getOrigin());
    if (m_underlayComplete)
        return;
    // Complete once one take covers every layer pixel that the pane can paint: what lies on the
    // surface within the clips of all its ancestors, which bound its own redraws as much as a paint
    // of the whole window.
    const Rectangle surface = context->getSurface()->getSize();
    Rectangle reach = overlap(Rectangle(-origin.x, -origin.y, surface.getWidth(), surface.getHeight()),
                              Rectangle(0, 0, m_layer->getSize().getWidth(), m_layer->getSize().getHeight()));
    if (const auto own = getDrawContext())
        reach = overlap(reach, toLayerPixels(overlap(own->clipExtents(), visible), visible));
    if (!isEmpty(reach) && holds(pixels, reach))
        m_underlayComplete = true;
}

void BgPane::draw(const ContextPtr& context)
{
    if (!context || !(getWidth() > 0) || !(getHeight() > 0))
        return;
    ++m_paints;
    const bool asRoot = RedrawManager::isDrawingRoot(*this);
    std::vector<Ancestor> ancestors;
    vardun::math::Matrix matrix = vardun::math::identity3();
    context->getMatrix(matrix);
    const bool translationOnly = vardun::math::is3x3(matrix) && matrix(0, 0) == 1.0 && matrix(1, 1) == 1.0 &&
                                 matrix(0, 1) == 0.0 && matrix(1, 0) == 0.0;
    const auto viewport = std::dynamic_pointer_cast<Viewport>(getParent());
    const bool layered = !m_layerFailed && translationOnly && viewport && !viewport->isBackingStoreEnabled() &&
                         collectAncestors(ancestors) &&
                         vardun::tavik::components::IRedrawManager::currentManager(*this) &&
                         dynamic_cast<vardun::tavik::CairoSurface*>(context->getSurface().get()) != nullptr;
    const Rectangle visible = getVisibleArea();
    // Where the visible part's origin lands on the device, split into whole pixels and the rest.
    const Point2D device(matrix(0, 2) + visible.getX(), matrix(1, 2) + visible.getY());
    const Point2D shift(device.x - std::floor(device.x), device.y - std::floor(device.y));
    const auto width = static_cast<std::int32_t>(std::ceil(visible.getWidth() + shift.x));
    const auto height = static_cast<std::int32_t>(std::ceil(visible.getHeight() + shift.y));
    const bool sameLayer = m_layer && m_layerArea == visible && m_layerShift == shift &&
                           m_layer->getSize().getWidth() == width && m_layer->getSize().getHeight() == height;
    if (!layered || (asRoot && (!sameLayer || !m_underlayComplete))) {
        dropLayer();
        if (asRoot)
            redrawDocument();  // nothing under the pane to draw on: the document draws it next time
        else
            Panel::draw(context);
        return;
    }
    UiTrace::Scope traced(*this, context);
    // The pane found its window's redraw manager above: every child it draws lies in that window.
    const DrawingInWindow inWindow;
    auto guard = VARDUN_TIMED_LOCK(getTreeLock(), vardun::com::kLockWaitDefault);
    if (!sameLayer) {
        try {
            if (!m_layer || m_layer->getSize().getWidth() != width || m_layer->getSize().getHeight() != height) {
                dropLayer();
                m_layer = vardun::tavik::getTavikFactory()->createImageSurface(width, height);
                m_underlay = vardun::tavik::getTavikFactory()->createImageSurface(width, height);
            }
        } catch (const std::exception&) {
            // No layer of this size: the pane paints as a plain panel from now on.
            m_layerFailed = true;
            dropLayer();
            Panel::draw(context);
            return;
        }
        m_layerArea = visible;
        m_layerShift = shift;
        m_layerDamage.clear();
        m_layerDamage.add(visible);
        forgetKept();
        m_underlayComplete = false;
    }
    const Rectangle clip = context->clipExtents();
    if (!asRoot) {
        // Painted in an ancestor's redraw: it has just drawn what lies under the pane here, and it
        // may have changed.
        takeUnderlay(context, overlap(clip, visible), visible, device);
        damageLayer(clip);
    }
    const bool settle = forgetDepartedLiveChildren();
    forgetInPlaceRequests(nullptr);
    keepOrder(visible);
    // What this paint changes on the window: where the layer is restored or refreshed, where live
    // children asked for redraws (what they showed there goes), and the live children drawn over
    // it. Elsewhere the layer (and what the window draws over the pane) shows the pixels the last
    // paint left.
    std::vector<Rectangle> changed = m_liveDamage.take();
    changed.insert(changed.end(), m_restore.begin(), m_restore.end());
    restoreLayer(visible);
    const std::vector<Rectangle> stale = refreshLayer(visible);
    changed.insert(changed.end(), stale.begin(), stale.end());
    if (settle)
        settleLiveChildren(visible);
    if (!asRoot) {
        // The whole clip went stale above: all of it changes.
        drawLayerAndLiveChildren(context, clip, visible, shift);
        return;
    }
    // As the root of its own redraws, the pane draws only where this paint changes the window, out
    // to whole pixels: elsewhere in the clip the window keeps what the last paint left, which is what
    // the layer with the live children over it shows there (a live child that asked for nothing
    // draws what it drew). A clip box around changes far apart holds many live children that did not
    // change, and a knob's drawing clipped to its handle takes the parts below from its picture.
    // Each area is drawn under a clip of its own box: cairo antialiases a line a few levels apart
    // under a clip of many boxes, and the full paint draws under one. Areas that meet are drawn as
    // their common box, so that nothing is drawn twice.
    std::vector<Rectangle> areas;
    for (const auto& area : changed)
        if (const Rectangle shown = overlap(area, clip); !isEmpty(shown))
            areas.push_back(vardun::tavik::detail::toWholePixels(shown, device - visible.getOrigin()));
    // Areas near each other (a node's two port marks, a knob's handle and the text of its flag) are
    // drawn as their common box too, when it adds fewer pixels than kNearbyPixels: each area copies
    // the layer and the pictures of the live children it meets once, so two areas a few pixels
    // apart cost more than the pixels between them.
    const auto pixels = [](const Rectangle& r) { return double(r.getWidth()) * double(r.getHeight()); };
    const auto drawnTogether = [&](const Rectangle& a, const Rectangle& b) {
        return !isEmpty(overlap(a, b)) || pixels(unite(a, b)) - pixels(a) - pixels(b) <= kNearbyPixels;
    };
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < areas.size() && !merged; ++i)
            for (std::size_t j = i + 1; j < areas.size(); ++j)
                if (drawnTogether(areas[i], areas[j])) {
                    areas[i] = unite(areas[i], areas[j]);
                    areas.erase(areas.begin() + std::ptrdiff_t(j));
                    merged = true;
                    break;
                }
    }
    for (const auto& area : areas) {
        ScratchGraphics own(context);
        context->clip(area);
        drawLayerAndLiveChildren(context, area, visible, shift);
    }
    drawOver(context, ancestors);
    RedrawManager::narrowDrawnArea(*context, areas);
}

void BgPane::drawLayerAndLiveChildren(const ContextPtr& context, const Rectangle& area, const Rectangle& visible,
                                      const Point2D& shift)
{
    {
        ScratchGraphics state(context);
        context->translate(visible.getOrigin() - shift);
        context->drawSurface(m_layer, 1.0);
    }
    for (const InView& entry : childrenInView(visible)) {
        if (!meets(area, entry.bounds) || !isLive(entry.child))
            continue;
        const ComponentPtr child = childAt(entry.index);
        if (child && child.get() == entry.child && child->isVisible())
            drawChild(context, child);
    }
}

void BgPane::dropLayer()
{
    // Painted without the layer, the pane no longer learns what lies in view.
    m_inViewKnown = false;
    forgetKept();
    m_liveDamage.clear();
    m_beforeSettle.reset();
    m_inkInLayer.clear();
    m_layer.reset();
    m_underlay.reset();
    m_underlayComplete = false;
    m_layerArea = Rectangle(0, 0, 0, 0);
}

// ---- hit test, parallax, geometry ------------------------------------------------------------------

Rectangle BgPane::getVisibleArea() const
{
    auto viewport = std::dynamic_pointer_cast<Viewport>(getParent());
    if (!viewport)
        return Rectangle(0, 0, 0, 0);
    const Point2D position = viewport->getViewPosition();
    return Rectangle(position.x, position.y, viewport->getWidth(), viewport->getHeight());
}

void BgPane::drawComponent(const ContextPtr& context)
{
    if (!m_logo || !context)
        return;
    const Rectangle visible = getVisibleArea();
    const Rectangle logo = m_logo->getSize();
    context->save();
    context->translate(Point2D(visible.getX() + visible.getWidth() / 2 - logo.getWidth() / 2,
                               visible.getY() + visible.getHeight() / 2 - logo.getHeight() / 2));
    context->drawSurface(m_logo, kLogoOpacity);
    context->restore();
}

namespace {

/// True for a part of an SVG button: the element that carries the button model, or one of the
/// parts its delegate listens to (classes ".tavik-button...").
bool isButton(const AComponent::Ptr& component)
{
    const auto dummy = std::dynamic_pointer_cast<SvgComponent::Dummy>(component);
    if (!dummy)
        return false;
    if (dummy->getModel<vardun::tavik::components::DefaultButtonModell>())
        return true;
    std::vector<std::string> classes;
    dummy->getClassNames(classes);
    for (const auto& name : classes)
        if (name.rfind(".tavik-button", 0) == 0)
            return true;
    return false;
}

}  // namespace

AComponent::Ptr BgPane::findComponentAt(const Point2D& point, bool includeSelf)
{
    auto guard = VARDUN_TIMED_LOCK(getTreeLock(), vardun::com::kLockWaitDefault);
    // The selection lies over what it holds and takes presses and drags for the whole group, but a
    // button beneath it (a selected node's editor button) takes its own click: a newly added node
    // comes selected, and its button must work at once.
    AComponent::Ptr over;
    for (const auto& reference : getComponents()) {
        auto child = reference.get();
        if (!child || !child->isVisible())
            continue;
        const Point2D inChild(point.x - child->getX(), point.y - child->getY());
        if (!child->contains(inChild))
            continue;
        bool inactive = false;
        if (child->getClientProperty(kInactiveProperty, inactive) && inactive)
            continue;
        auto container = std::dynamic_pointer_cast<AContainer>(child);
        AComponent::Ptr found = child;
        if (container) {
            found = container->findComponentAt(inChild, includeSelf);
            if (!found)
                continue;
        }
        if (!over && std::dynamic_pointer_cast<KelSelection>(child)) {
            over = found;
            continue;
        }
        if (!over || isButton(found))
            return found;
    }
    if (over)
        return over;
    if (includeSelf && contains(point))
        return AComponent::getPtr();
    return {};
}

void BgPane::onViewportMoved(const std::weak_ptr<Viewport>& weakViewport)
{
    auto viewport = weakViewport.lock();
    if (!viewport)
        return;
    std::shared_ptr<IPattern> fill;
    if (!getClientProperty(kFillProperty, fill) || !fill)
        return;
    if (!m_baseFillMatrixStored) {
        m_baseFillMatrix = fill->getMatrix();
        m_baseFillMatrixStored = true;
    }
    // Not a number and negative factors leave the fill alone, as 0 does.
    if (!(m_parallaxFactor > 0.0) || !vardun::math::is3x3(m_baseFillMatrix))
        return;
    const Point2D position = viewport->getViewPosition();
    vardun::math::Matrix shift = vardun::math::identity3();
    shift(0, 2) = m_parallaxFactor * position.x;
    shift(1, 2) = m_parallaxFactor * position.y;
    const vardun::math::Matrix moved = boost::numeric::ublas::prod(m_baseFillMatrix, shift);
    // The document's drawing fits a paint to its element once and rewrites that matrix at every
    // drawing, so a matrix set on the drawn paint would not last: the element gets a fresh paint of
    // the same tile with the moved matrix instead.
    auto tile = std::dynamic_pointer_cast<ISurfacePattern>(fill);
    auto document = getFirstContainer<SvgComponent>();
    auto element = document ? document->getDummyById(kBackgroundId) : SvgComponent::DummyPtr();
    if (!tile || !element) {
        fill->setMatrix(moved);
        return;
    }
    auto copy = vardun::tavik::getTavikFactory()->createSurfacePattern(tile->getSurface());
    copy->setExtend(tile->getExtend());
    copy->setOpacity(tile->getOpacity());
    copy->setMatrix(moved);
    element->setBackground(copy);
    putClientProperty<std::shared_ptr<IPattern>>(kFillProperty, copy);
}

}  // namespace kel::gui::components
