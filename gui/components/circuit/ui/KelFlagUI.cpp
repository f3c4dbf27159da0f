#include "gui/components/circuit/ui/KelFlagUI.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "gui/components/circuit/KelFlag.h"
#include "gui/components/circuit/KelNode.h"
#include "gui/components/circuit/KelProcessorNode.h"
#include "gui/components/circuit/view/BgPane.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "vardun/tavik/components/ScratchGraphics.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/drawing/ITavikFactory.h"
#include "vardun/tavik/text/FontCache.h"

namespace kel::gui::components::ui {

using vardun::tavik::Point2D;
using vardun::tavik::Rectangle;
using vardun::tavik::components::ScratchGraphics;
using vardun::com::events::PropertyChanged;

namespace {

constexpr double kFullCircle = 6.283185307179586;
/// Room between a name tag's texts and the input ports below them.
constexpr double kPortClearance = 2.0;

}  // namespace

KelFlagUI::~KelFlagUI() = default;

void KelFlagUI::installListeners(AComponent& component)
{
    KelComponentUI::installListeners(component);
    m_locationPending = true;
    auto flag = std::dynamic_pointer_cast<KelFlag>(component.getPtr());
    m_flag = flag;
    if (!flag)
        return;
    const std::weak_ptr<AComponentUI> self = getPtr();
    flag->PropertySender::addTrackedEventListener(
        [this](void*, const PropertyChanged& event) {
            if (event.getName() != KelFlag::kFlagTarget)
                return;
            std::pair<KelComponent::Ptr, KelComponent::Ptr> targets;
            if (!event.getValues(targets) || !targets.second || targets.second == targets.first)
                return;
            connectToTarget(targets.second);
            updateFlagSize();
        },
        self);
    if (flag->getTarget()) {
        updateFlagSize();
        connectToTarget(flag->getTarget());
    }
}

void KelFlagUI::connectToTarget(const std::shared_ptr<KelComponent>& target)
{
    m_targetChanges.disconnect();
    m_targetRemoving.disconnect();
    const std::weak_ptr<AComponentUI> self = getPtr();
    m_targetChanges = target->PropertySender::addTrackedEventListener(
        [this](void*, const PropertyChanged& event) {
            if (!m_flag.lock())
                return;
            if (event.getName() == AComponent::kSize) {
                updateFlagLocation();
                return;
            }
            if (event.getName() == KelComponent::kUpperFlagText || event.getName() == KelComponent::kLowerFlagText) {
                std::pair<std::string, std::string> texts;
                if (event.getValues(texts) && texts.first != texts.second) {
                    if (event.getName() == KelComponent::kLowerFlagText)
                        updateLowerText(texts.first);
                    else
                        updateFlagSize();
                }
            }
        },
        self);
    m_targetRemoving = target->RemovingSender::addTrackedEventListener(
        [this](void*, const OnRemoving&) {
            auto flag = m_flag.lock();
            if (!flag)
                return;
            if (auto view = flag->getFirstContainer<KelCircuidView>())
                view->remove(flag);
        },
        self);
}

void KelFlagUI::installDefaults(AComponent& component)
{
    KelComponentUI::installDefaults(component);
    auto flag = std::dynamic_pointer_cast<KelFlag>(component.getPtr());
    m_flag = flag;
    component.putClientProperty<bool>("KelCircuidView.inactive", true);
    vardun::tavik::components::ui::UIManager::instance().getProperty("KelFlag.style", m_style);
    m_pictures.clear();   // drawn in the style read before
    m_polePictures.clear();
    m_measuring.reset();  // it measured in the style read before
    m_extents.clear();
    m_nextExtent = 0;
    if (flag && flag->getTarget()) {
        m_poleX = 15;
        m_poleY = -30;
        m_textGap = 3;
        updateFlagSize();
        // A flag made after its target was placed would otherwise wait off screen for a draw that
        // never comes (only a drawn flag places itself) or for the target to move.
        updateFlagLocation();
    }
}

Point2D KelFlagUI::getLowerTextOrigin() const
{
    const double fs = std::isfinite(m_style.getFontSize()) ? double(m_style.getFontSize()) : 0.0;
    return Point2D(m_poleX, m_textGap + fs + 2);
}

const KelFlagUI::ContextPtr& KelFlagUI::measuringContext()
{
    // The style goes into the context once: setting its font again for each text to measure cost
    // more than the measuring (a flag's lower text changes at every step of a step node). Only the
    // current point changes in this context, and nothing measured here depends on it but the ink.
    if (!m_measuring) {
        m_measuring = vardun::tavik::getTavikFactory()->createContext(
            vardun::tavik::getTavikFactory()->createRecordingSurface(1, 1));
        m_style.intoContext(m_measuring);
        m_measuring->setStrokeWidth(0);
    }
    return m_measuring;
}

Rectangle KelFlagUI::textExtent(const std::string& text)
{
    for (const auto& [kept, extent] : m_extents)
        if (kept == text)
            return extent;
    const Rectangle extent = vardun::tavik::FontCache::instance().getTextBounds(measuringContext(), text);
    if (m_extents.size() < kKeptExtents) {
        m_extents.emplace_back(text, extent);
    } else {
        m_extents[m_nextExtent] = {text, extent};
        m_nextExtent = (m_nextExtent + 1) % kKeptExtents;
    }
    return extent;
}

bool KelFlagUI::fitToTexts(KelFlag& flag)
{
    const Rectangle upper = textExtent(flag.getTarget()->getUpperFlagText());
    const Rectangle lower = textExtent(flag.getTarget()->getLowerFlagText());
    const double width = std::abs(m_poleX) + std::max(upper.getWidth(), lower.getWidth());
    // Input ports standing right of the pole (two or more of them) would cover the texts: the pole
    // grows until the texts stand above them.
    const double extraRise = m_extraRise;
    m_extraRise = 0;
    if (auto node = std::dynamic_pointer_cast<KelProcessorNode>(flag.getTarget()))
        m_extraRise =
            std::max(0.0, node->getInputsReachRightOf(std::abs(m_poleX)) + kPortClearance - std::abs(m_poleY));
    const double height = m_textGap + upper.getHeight() + lower.getHeight() + std::abs(m_poleY) + m_extraRise;
    const bool same = flag.getWidth() == width && flag.getHeight() == height && m_extraRise == extraRise;
    const bool taller = flag.getHeight() != height;
    flag.setSize(width, height);
    // The flag grows upwards from the target's centre: a new height moves its top.
    if (taller)
        updateFlagLocation();
    return !same;
}

void KelFlagUI::updateFlagSize()
{
    auto flag = m_flag.lock();
    if (!flag || !flag->getTarget())
        return;
    fitToTexts(*flag);
    flag->redraw();
}

void KelFlagUI::updateLowerText(const std::string& oldText)
{
    auto flag = m_flag.lock();
    if (!flag || !flag->getTarget())
        return;
    if (fitToTexts(*flag)) {
        flag->redraw();
        return;
    }
    // A flag scrolled out of sight has nothing to redraw: its texts are drawn as they are when it
    // comes into sight again (the scroll redraws it).
    if (!flag->isAreaInSight(Rectangle(0, 0, flag->getWidth(), flag->getHeight())))
        return;
    // The flag keeps its size and its upper text: only the lower line changed, within the boxes
    // of its old and new glyphs (grown to the whole pixels they blend into, and one for safety).
    auto& fonts = vardun::tavik::FontCache::instance();
    const auto& measuring = measuringContext();
    const Point2D at = getLowerTextOrigin();
    measuring->moveTo(at);
    const Rectangle before = fonts.getInkBounds(measuring, oldText);
    measuring->moveTo(at);
    const Rectangle after = fonts.getInkBounds(measuring, flag->getTarget()->getLowerFlagText());
    const auto outwards = [](double value, bool up) { return up ? std::ceil(value) + 1.0 : std::floor(value) - 1.0; };
    double x0 = outwards(std::min(double(before.getX()), double(after.getX())), false);
    double y0 = outwards(std::min(double(before.getY()), double(after.getY())), false);
    double x1 = outwards(std::max(double(before.getFarCorner().x), double(after.getFarCorner().x)), true);
    double y1 = outwards(std::max(double(before.getFarCorner().y), double(after.getFarCorner().y)), true);
    x0 = std::max(0.0, x0);
    y0 = std::max(0.0, y0);
    x1 = std::min(double(flag->getWidth()), x1);
    y1 = std::min(double(flag->getHeight()), y1);
    if (x1 > x0 && y1 > y0)
        flag->KelComponent::redraw(Rectangle(x0, y0, x1 - x0, y1 - y0));
}

void KelFlagUI::updateFlagLocation()
{
    auto flag = m_flag.lock();
    if (!flag || !flag->getTarget())
        return;
    const Rectangle bounds = flag->getTarget()->getBounds();
    flag->setLocation(Point2D(bounds.getX() + bounds.getWidth() * 0.5,
                              bounds.getY() + bounds.getHeight() * 0.5 - flag->getHeight()));
}

Rectangle KelFlagUI::getTextArea(const AComponent& component) const
{
    const double width = std::max(0.0, component.getWidth() - std::abs(m_poleX));
    const double height = std::max(0.0, component.getHeight() - std::abs(m_poleY) - m_extraRise);
    return Rectangle(std::abs(m_poleX), 0, width, height);
}

bool KelFlagUI::Look::operator==(const Look& other) const
{
    return std::tie(width, height, fontSize, poleX, poleY, textGap, extraRise, node, centre.x, centre.y, radius,
                    upper, lower) == std::tie(other.width, other.height, other.fontSize, other.poleX, other.poleY,
                                              other.textGap, other.extraRise, other.node, other.centre.x,
                                              other.centre.y, other.radius, other.upper, other.lower);
}

bool KelFlagUI::PoleLook::operator==(const PoleLook& other) const
{
    return std::tie(width, height, fontSize, poleX, textGap, node, centre.x, centre.y, radius) ==
           std::tie(other.width, other.height, other.fontSize, other.poleX, other.textGap, other.node, other.centre.x,
                    other.centre.y, other.radius);
}

void KelFlagUI::draw(const ContextPtr& context, AComponent& component)
{
    if (m_locationPending) {
        m_locationPending = false;
        updateFlagLocation();
    }
    auto flag = m_flag.lock();
    if (!context || !flag || !flag->getTarget())
        return;
    Look look;
    look.width = component.getWidth();
    look.height = component.getHeight();
    look.fontSize = std::isfinite(m_style.getFontSize()) ? double(m_style.getFontSize()) : 0.0;
    look.poleX = m_poleX, look.poleY = m_poleY, look.textGap = m_textGap, look.extraRise = m_extraRise;
    if (const auto node = std::dynamic_pointer_cast<KelNode>(flag->getTarget())) {
        look.node = true;
        look.centre = node->getLocation() + node->getCenter() - component.getLocation();
        look.radius = node->getRadius();
    }
    look.upper = flag->getTarget()->getUpperFlagText();
    look.lower = flag->getTarget()->getLowerFlagText();

    vardun::tavik::DevicePlacement placement;
    if (!vardun::tavik::placeOnDevice(*context, Point2D(0, 0), Rectangle(0, 0, look.width, look.height),
                                      kMostPixels, placement)) {
        drawLook(context, component, look);
        return;
    }
    if (!m_pictures.paint(context, placement, look, [&](const ContextPtr& drawing) { drawLook(drawing, component, look); }))
        drawLook(context, component, look);
}

void KelFlagUI::drawLook(const ContextPtr& context, const AComponent& component, const Look& look)
{
    const double w = look.width, h = look.height, fs = look.fontSize;
    const Point2D centre = look.centre;
    const double radius = look.radius;
    m_style.intoContext(context);
    // Nothing of the flag is drawn over its node: what may cross it is drawn under a clip with the
    // node's disc cut out. The pole always; the texts only when the disc reaches their area (they
    // stand above the node in every style we ship), as under a clip with a hole cairo copies each
    // glyph through a mask.
    const auto cutOutNode = [&](const ContextPtr& into) {
        into->setFillRule(vardun::tavik::IDrawContext::FillRule::EVEN_ODD);
        into->rect(Rectangle(0, 0, w, h));
        into->newSubPath();
        into->arc(centre, radius, 0, kFullCircle);
        into->clip();
    };
    const auto discMeets = [&](const Rectangle& area) {
        const double nearX = std::clamp<double>(centre.x, area.getX(), area.getX() + area.getWidth());
        const double nearY = std::clamp<double>(centre.y, area.getY(), area.getY() + area.getHeight());
        // A pixel more than the radius: the disc's antialiased edge.
        return std::hypot(nearX - centre.x, nearY - centre.y) < radius + 1;
    };
    const auto drawPole = [&](const ContextPtr& into) {
        ScratchGraphics pole(into);
        if (look.node)
            cutOutNode(into);
        into->moveTo(Point2D(0, h));
        into->lineTo(Point2D(look.poleX, look.textGap + fs));
        into->lineTo(Point2D(w, look.textGap + fs));
        into->stroke();
    };
    // The pole stays while the texts change (a figure that follows a moving value): it is painted
    // from a picture of its own. Into the flag's picture, which starts clear, that is a copy: the
    // flag's pixels are those of the pole stroked in place.
    vardun::tavik::DevicePlacement placement;
    const PoleLook pole{w, h, fs, look.poleX, look.textGap, look.node, centre, radius};
    if (!vardun::tavik::placeOnDevice(*context, Point2D(0, 0), Rectangle(0, 0, w, h), kMostPixels, placement) ||
        !m_polePictures.paint(context, placement, pole, [&](const ContextPtr& drawing) {
            m_style.intoContext(drawing);
            drawPole(drawing);
        }))
        drawPole(context);
    ScratchGraphics texts(context);
    if (look.node && discMeets(getTextArea(component)))
        cutOutNode(context);
    context->setFillColor(context->getStrokeColor());
    context->setStrokeWidth(0);
    auto& fonts = vardun::tavik::FontCache::instance();
    context->moveTo(Point2D(look.poleX, fs * 0.5 - 2));
    fonts.drawText(context, look.upper);
    context->moveTo(getLowerTextOrigin());
    fonts.drawText(context, look.lower);
}

}  // namespace kel::gui::components::ui
