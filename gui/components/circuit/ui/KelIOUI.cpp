/*
 * Paints the circuit's ports and loads their looks from the UI store. One shared delegate serves
 * the four kinds, told apart by a small record holding a store prefix, a style switch and a radius
 * reader. Installation fetches colours, label style, image and the active mark's gradient before
 * it hands over to the node delegate. Drawing then stacks the layers from the bottom up: the
 * node's corona, the image or circle, the active mark, the label.
 */
#include "gui/components/circuit/ui/KelIOUI.h"

#include <cstdint>
#include <utility>

#include "gui/components/circuit/KelIO.h"
#include "gui/components/circuit/ui/UIValues.h"
#include "vardun/com/events/PropertyChanged.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/drawing/IRadialPattern.h"
#include "vardun/tavik/drawing/ITavikFactory.h"
#include "vardun/tavik/resources/IResourceManager.h"
#include "vardun/tavik/text/FontCache.h"

namespace kel::gui::components::ui {

using vardun::tavik::ColorRGBA;
using vardun::tavik::Point2D;
using vardun::tavik::components::ui::UIManager;
using vardun::tavik::svg::Style;

namespace {

constexpr double kFullCircle = 6.283185307179586;
constexpr unsigned kActiveBit = 1;

// The colour is taken by value, so the caller's copy keeps its own alpha and can serve for several
// gradient stops.
ColorRGBA withAlpha(ColorRGBA colour, double alpha)
{
    colour[3] = alpha;
    return colour;
}

}  // namespace

template <>
const IOKind& ioKind<ioTypes::Input>()
{
    static const IOKind kind{"ProcessorInput", true, &getProcessorInputRadius};
    return kind;
}

template <>
const IOKind& ioKind<ioTypes::Output>()
{
    static const IOKind kind{"ProcessorOutput", true, &getProcessorOutputRadius};
    return kind;
}

template <>
const IOKind& ioKind<ioTypes::Entry>()
{
    // Without a display style of their own, entries and exits write their labels in
    // Style::DEFAULT_STYLE.
    static const IOKind kind{"Entry", false, &getEntryRadius};
    return kind;
}

template <>
const IOKind& ioKind<ioTypes::Exit>()
{
    // Exits share the entries' radius key.
    static const IOKind kind{"Exit", false, &getEntryRadius};
    return kind;
}

void drawGlyphText(const vardun::tavik::IDrawContext::Ptr& context, const std::string& text)
{
    vardun::tavik::FontCache::instance().drawText(context, text);
}

vardun::tavik::Rectangle getGlyphTextBounds(const vardun::tavik::IDrawContext::Ptr& context, const std::string& text)
{
    return vardun::tavik::FontCache::instance().getTextBounds(context, text);
}

void KelIOUIBase::installUI(AComponent& component)
{
    auto& store = UIManager::instance();
    ColorRGBA activeColour(0, 0, 0, 1);
    store.getProperty("ProcessorIO.stateActiveColor", activeColour);
    double activeRadius = 0;
    store.getProperty("ProcessorIO.stateActiveRadius", activeRadius);
    auto pattern = vardun::tavik::getTavikFactory()->createRadialPattern(Point2D(0, 0), 0, Point2D(0, 0), activeRadius);
    // The alpha peaks at 85% of the radius and falls to nothing at the centre and at the rim,
    // which makes a ring: with a radius of 20 it is strongest 17 from the centre.
    pattern->addColorStop(withAlpha(activeColour, 0), 1.0);
    pattern->addColorStop(withAlpha(activeColour, 0.5), 0.85);
    pattern->addColorStop(withAlpha(activeColour, 0), 0.0);
    m_activePattern = pattern;

    const std::string prefix = m_kind.prefix;
    ColorRGBA colour(0, 0, 0, 1);
    store.getProperty(prefix + ".bgColor", colour);
    component.setBackgroundColor(colour);
    store.getProperty(prefix + ".fgColor", colour);
    component.setForegroundColor(colour);
    Style style = Style::DEFAULT_STYLE;
    if (m_kind.hasDisplayStyle)
        store.getProperty(prefix + ".displayStyle", style);
    m_displayStyle = style;
    // getRadius() answers from this image when there is one, so it is set before the base
    // installation runs.
    setIcon(vardun::tavik::getResourceManager()->getImage(prefix + ".image", vardun::tavik::Dimension(0, 0)));
    KelNodeUI::installUI(component);
    // The active mark fills the port's disc: a change of the flags redraws the port.
    const std::weak_ptr<AComponentUI> self = getPtr();
    // A raw pointer will do here: the event is sent by the port itself, so the port exists
    // whenever the callback runs.
    AComponent* port = &component;
    component.PropertySender::addTrackedEventListener(
        [port](void*, const vardun::com::events::PropertyChanged& event) {
            std::pair<std::uint32_t, std::uint32_t> flags;
            if (event.getName() == KelIO::kState && event.getValues(flags) && flags.first != flags.second)
                port->redraw();
        },
        self);
}

double KelIOUIBase::getRadius(const AComponent&) const
{
    if (const auto& icon = getIcon())
        return icon->getSize().getWidth() * 0.5;
    // The reader returns a reference, but the number is copied out while the temporary 0.0 passed
    // to it still exists.
    return m_kind.radius(0.0);
}

void KelIOUIBase::draw(const ContextPtr& context, AComponent& component)
{
    if (!context)
        return;
    KelNodeUI::draw(context, component);
    // A component that is not a KelIO still gets its circle or image, but neither mark nor label.
    auto* io = dynamic_cast<KelIO*>(&component);
    if (getIcon()) {
        context->save();
        drawIcon(context, component);
        context->restore();
    } else {
        const Point2D centre(component.getWidth() * 0.5, component.getHeight() * 0.5);
        const double r = getRadius(component);
        context->arc(centre, r, 0, kFullCircle);
        context->setStrokeColor(component.getForegroundColor());
        context->stroke();
        // Stroking uses up the path, so the circle is laid again. Filling second covers the inner
        // half of the outline when the background is opaque.
        context->arc(centre, r, 0, kFullCircle);
        context->setFillColor(component.getBackgroundColor());
        context->fill();
    }
    if (!io)
        return;
    if (io->testFlag(kActiveBit) && m_activePattern) {
        context->save();
        // The gradient was made around (0, 0), so the origin has to move to the port's centre for
        // the ring to sit there.
        context->translate(Point2D(component.getWidth() * 0.5, component.getHeight() * 0.5));
        context->arc(Point2D(0, 0), component.getWidth() * 0.5, 0, kFullCircle);
        context->setFillPattern(m_activePattern);
        context->fill();
        context->restore();
    }
    drawDisplayText(context, *io);
}

void KelIOUIBase::drawDisplayText(const ContextPtr& context, KelIO& io)
{
    const std::string& label = io.getDisplayText();
    if (label.empty())
        return;
    // The style goes in before measuring, since the bounds depend on its font. It is not undone
    // afterwards, which is why draw() leaves the label until last.
    m_displayStyle.intoContext(context);
    const vardun::tavik::Rectangle bounds = getGlyphTextBounds(context, label);
    // Half of the space left over goes before the label: in a port 65 wide, a label 15 wide starts
    // at x = 25.
    context->moveTo(Point2D((io.getWidth() - bounds.getWidth()) / 2, (io.getHeight() - bounds.getHeight()) / 2));
    drawGlyphText(context, label);
    context->fill();
}

}  // namespace kel::gui::components::ui
