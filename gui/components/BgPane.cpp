#include "gui/components/BgPane.h"

#include <cmath>
#include <string>
#include <vector>

#include "vardun/com/TimedLock.h"
#include "vardun/tavik/IResourceManager.h"
#include "vardun/tavik/ISurfacePattern.h"
#include "vardun/tavik/ITavikFactory.h"
#include "gui/components/KelSelection.h"
#include "vardun/tavik/components/DefaultButtonModell.h"
#include "vardun/tavik/components/SvgComponent.h"
#include "vardun/tavik/components/ui/UIManager.h"

namespace kel::gui::components {

using vardun::tavik::Dimension;
using vardun::tavik::IPattern;
using vardun::tavik::ISurfacePattern;
using vardun::tavik::Point2D;
using vardun::tavik::Rectangle;
using vardun::tavik::components::AComponent;
using vardun::tavik::components::AContainer;
using vardun::tavik::components::SvgComponent;
using vardun::tavik::components::Viewport;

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

void BgPane::redraw(const Rectangle&)
{
    // The pane is transparent over the background document: any change on it means repainting the
    // document, which paints the viewport and the pane with it.
    if (auto document = getFirstContainer<SvgComponent>())
        document->redraw();
}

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
