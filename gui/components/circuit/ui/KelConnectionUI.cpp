/*
 * Draws, hit-tests and bounds the straight link between two circuit components, and builds its
 * context menu. Drawing, hit test and ink queries all start from getLine, which works in the
 * parent's coordinates, so points are shifted by the component's origin where the two systems
 * meet. Mouse events flip m_hovered, which selects the style that draw, adjustBounds and
 * getSingleInk use. Menu entries call the controller when chosen, and the "remove operator"
 * submenu is found again through a client property so that it can be refilled.
 */
#include "gui/components/circuit/ui/KelConnectionUI.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "gui/KelControl.h"
#include "gui/components/circuit/KelNode.h"
#include "gui/components/circuit/ui/UIValues.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "gui/components/circuit/view/KelTooltipManager.h"
#include "vardun/tavik/components/events/MouseEvent.h"
#include "vardun/tavik/components/menus/MenuItem.h"
#include "vardun/tavik/components/menus/PopupMenu.h"
#include "vardun/tavik/components/ui/UIManager.h"

namespace kel::gui::components::ui {

using vardun::tavik::Point2D;
using vardun::tavik::Rectangle;
using vardun::tavik::components::Menu;
using vardun::tavik::components::MenuItem;
using vardun::tavik::components::ui::UIManager;
namespace mouse = vardun::tavik::components::events;

namespace {

// The centre is relative to the component: a location of (100, 50) and a centre of (20, 20) give
// (120, 70) in the parent.
Point2D centreOf(const KelComponent& end)
{
    return end.getLocation() + end.getCenter();
}

/// The radius of the circle an end draws when it is a node; 0 for other ends.
double nodeRadius(const std::shared_ptr<KelComponent>& end)
{
    const auto node = std::dynamic_pointer_cast<KelNode>(end);
    const double radius = node ? node->getRadius() : 0.0;
    // A NaN, infinite or negative radius counts 0 too, so it cannot spoil the lengths draw
    // computes from it.
    return std::isfinite(radius) && radius > 0 ? radius : 0.0;
}

/// A stroke width that can widen bounds: an unset (or otherwise unusable) width counts 0.
double usableWidth(double width)
{
    return std::isfinite(width) && width > 0 ? width : 0.0;
}

}  // namespace

bool KelConnectionUIBase::getLine(const KelConnection& connection, Line& line)
{
    const auto& source = connection.getSource();
    const auto& target = connection.getTarget();
    if (!source || !target)
        return false;
    line.start = centreOf(*source);
    line.end = centreOf(*target);
    return true;
}

void KelConnectionUIBase::adjustBounds(Rectangle& bounds, const std::shared_ptr<KelConnection>&)
{
    // A level link's two centres span a box without height, and the strict test in contains would
    // find no inside there; this growth supplies one. With a width of 3, a box at (10, 10) of 100
    // by 0 becomes (7, 7) of 106 by 6.
    const double w = usableWidth(getCurrentStyle().getStrokeWidth());
    bounds = Rectangle(bounds.getX() - w, bounds.getY() - w, bounds.getWidth() + 2 * w, bounds.getHeight() + 2 * w);
}

bool KelConnectionUIBase::contains(const AComponent& component, const Point2D& point) const
{
    const Rectangle& bounds = component.getBounds();
    // The point is relative to the component, the line to its parent; adding the origin brings
    // both into one system.
    const Point2D q = point + bounds.getOrigin();
    if (!(bounds.getX() < q.x && q.x < bounds.getX() + bounds.getWidth() && bounds.getY() < q.y &&
          q.y < bounds.getY() + bounds.getHeight()))
        return false;
    const double hitDistance = getConnectionHitDistance(10.0);
    const auto* connection = dynamic_cast<const KelConnection*>(&component);
    Line line;
    if (!connection || !getLine(*connection, line))
        return false;
    const Point2D d = line.end - line.start;
    const double length = std::sqrt(d.x * d.x + d.y * d.y);
    // Centres that coincide give no direction, and the division below would yield NaN or huge
    // values.
    if (length < 0.0001)
        return false;
    const Point2D u(d.x / length, d.y / length);
    const Point2D fromStart = q - line.start;
    // Distance of the point's foot along the line, not limited to the segment; the bounds test
    // above is what cuts the ends off. For a line from (0, 0) to (30, 40) and q at (26, 18), u is
    // (0.6, 0.8), t is 30, the foot is (18, 24) and the distance is 10, which misses at a hit
    // distance of 10 because the comparison is strict.
    const double t = u.x * fromStart.x + u.y * fromStart.y;
    const Point2D foot(line.start.x + t * u.x, line.start.y + t * u.y);
    const Point2D off = q - foot;
    return std::sqrt(off.x * off.x + off.y * off.y) < hitDistance;
}

void KelConnectionUIBase::draw(const ContextPtr& context, AComponent& component)
{
    auto* connection = dynamic_cast<KelConnection*>(&component);
    Line line;
    if (!context || !connection || !getLine(*connection, line))
        return;
    if (line.start.x == line.end.x && line.start.y == line.end.y)
        return;
    // The line stops at the circle of each end that is a node. It runs through the circles'
    // centres, so it is cut where it meets them (the stroke ends square there). A clip to the
    // connection's box minus the discs draws the same but composites a mask over the whole box,
    // which took a fifth of a full paint of the demo circuit.
    const Point2D d = line.end - line.start;
    const double length = std::hypot(d.x, d.y);
    const double startCut = nodeRadius(connection->getSource());
    const double endCut = nodeRadius(connection->getTarget());
    // Discs that touch or overlap leave no line between them. Without this return the two cuts
    // would pass each other and the stroke would run backwards inside the discs. Centres 100 apart
    // with radii 20 and 30 leave the stretch from 20 to 70.
    if (startCut + endCut >= length)
        return;
    const Point2D u(d.x / length, d.y / length);
    const Point2D origin = component.getLocation();
    context->moveTo(Point2D(line.start.x + u.x * startCut, line.start.y + u.y * startCut) - origin);
    context->lineTo(Point2D(line.end.x - u.x * endCut, line.end.y - u.y * endCut) - origin);
    // The style has to go into the context before getDash is asked, as the dash to shift is the
    // one this stroke will use.
    getCurrentStyle().intoContext(context);
    // Dashes keep the phase they have from the source's centre.
    if (const auto dash = context->getDash(); startCut > 0 && dash && !dash->dashes.empty()) {
        // The shift goes into a copy, so the object getDash returned keeps its own offset and
        // repeated paints do not add up. With a cut of 20 and an offset of 0, the line starts 20
        // units into the pattern.
        auto shifted = std::make_shared<vardun::tavik::Dash>(*dash);
        shifted->offset += startCut;
        context->setDash(shifted);
    }
    context->stroke();
}

bool KelConnectionUIBase::getSingleInk(const AComponent&, vardun::tavik::ColorRGBA& colour) const
{
    const auto& stroke = getCurrentStyle().getStrokePattern();
    if (!stroke)
        return false;
    const vardun::tavik::ColorRGBA solid = stroke->getColor();
    if (solid == vardun::tavik::ColorRGBA::NULL_COLOR || solid == vardun::tavik::ColorRGBA::NONE_COLOR)
        return false;
    // The colour is reported with opacity 1 whatever the stroke's own is. On the paths that return
    // false, `colour` stays untouched.
    colour = vardun::tavik::ColorRGBA(solid.getRed(), solid.getGreen(), solid.getBlue(), 1.0);
    return true;
}

double KelConnectionUIBase::inkMargin() const
{
    // Both styles count, not just the current one, so the margin stays the same when the pointer
    // enters or leaves. The corner of a square end lies half a width along and half a width
    // across, hence the root of 2. Widths of 2 and 4 give 4 / 2 * 1.414 + 1.5, about 4.33.
    const double width = std::max({usableWidth(m_style.getStrokeWidth()), usableWidth(m_hoverStyle.getStrokeWidth()), 2.0});
    return width / 2 * std::sqrt(2.0) + 1.5;
}

bool KelConnectionUIBase::mayInk(const AComponent& component, const Rectangle& area) const
{
    const auto* connection = dynamic_cast<const KelConnection*>(&component);
    Line line;
    // True is the cautious answer here: without a line to measure, ink cannot be ruled out.
    if (!connection || !getLine(*connection, line))
        return true;
    const double margin = inkMargin();
    const double x0 = area.getX() - margin, x1 = area.getX() + area.getWidth() + margin;
    const double y0 = area.getY() - margin, y1 = area.getY() + area.getHeight() + margin;
    // One NaN or infinity among the eight terms makes the whole sum non-finite, so a single test
    // covers them all.
    if (!std::isfinite(x0 + x1 + y0 + y1 + line.start.x + line.start.y + line.end.x + line.end.y))
        return true;
    // The part of the segment inside the widened area, one axis at a time: none left, no ink.
    double from = 0.0, to = 1.0;
    // Narrows the shared range from..to, in fractions of the segment, to what lies between low and
    // high on one axis. For a line from (0, 0) to (100, 100), x limits of 25 and 50 leave
    // 0.25..0.5; y limits of 60 and 80 then raise `from` to 0.6, past `to`, so there is no ink.
    const auto keep = [&from, &to](double start, double delta, double low, double high) {
        // A segment that does not move on this axis is inside or outside as a whole, and dividing
        // by its delta must be avoided.
        if (delta == 0.0)
            return low <= start && start <= high;
        double a = (low - start) / delta, b = (high - start) / delta;
        // A line running towards smaller coordinates meets the high limit first.
        if (a > b)
            std::swap(a, b);
        from = std::max(from, a);
        to = std::min(to, b);
        return from <= to;
    };
    return keep(line.start.x, line.end.x - line.start.x, x0, x1) && keep(line.start.y, line.end.y - line.start.y, y0, y1);
}

void KelConnectionUIBase::getInkCover(const AComponent& component, std::vector<Rectangle>& cover) const
{
    const auto* connection = dynamic_cast<const KelConnection*>(&component);
    Line line;
    if (!connection || !getLine(*connection, line))
        return;
    const Point2D d = line.end - line.start;
    if (!std::isfinite(d.x) || !std::isfinite(d.y))
        return;
    // Pieces pay where the line is slanted: each takes 1/n of the box's length and of its breadth.
    const double breadth = std::min(std::abs(d.x), std::abs(d.y));
    // One piece per 16 units of the shorter side: a link spanning 200 by 40 gets 3. Up to 16 it
    // stays at one piece, and then nothing is added to `cover`.
    const int pieces = std::clamp(int(std::ceil(breadth / 16.0)), 1, 8);
    if (pieces == 1)
        return;
    const double margin = inkMargin();
    for (int i = 0; i < pieces; ++i) {
        // Neighbouring pieces share an end point and the margin makes their boxes overlap, so no
        // gap opens between them. They run from centre to centre, ignoring the cuts draw makes at
        // node discs.
        const Point2D a(line.start.x + d.x * i / pieces, line.start.y + d.y * i / pieces);
        const Point2D b(line.start.x + d.x * (i + 1) / pieces, line.start.y + d.y * (i + 1) / pieces);
        const double x0 = std::min(a.x, b.x) - margin, y0 = std::min(a.y, b.y) - margin;
        cover.emplace_back(x0, y0, std::abs(b.x - a.x) + 2 * margin, std::abs(b.y - a.y) + 2 * margin);
    }
}

void KelConnectionUIBase::installDefaults(AComponent& component)
{
    // The base builds the menu through fillPopupMenu, which needs the constructor's settings but
    // not the styles, so these can be loaded afterwards.
    KelComponentUI::installDefaults(component);
    auto& store = UIManager::instance();
    store.getProperty(m_styleKey, m_style);
    store.getProperty(m_hoverStyleKey, m_hoverStyle);
}

void KelConnectionUIBase::installListeners(AComponent& component)
{
    // The handler keeps a bare `this`; tracking the delegate's own pointer ties the connection to
    // its life, so setSelf has to come before installUI.
    const std::weak_ptr<AComponentUI> self = getPtr();
    component.MouseSender::addTrackedEventListener(
        [this](void*, const mouse::MouseEvent& event) { onMouseEvent(event); }, self);
}

void KelConnectionUIBase::onMouseEvent(const mouse::MouseEvent& event)
{
    const auto& source = event.getSource();
    switch (event.getType()) {
    case mouse::TAVIK_MOUSE_CLICKED:
        if (source && source->getFirstContainer<KelCircuidView>())
            forwardMouseEventToControl(event);
        break;
    case mouse::TAVIK_MOUSE_ENTERED:
    case mouse::TAVIK_MOUSE_EXITED:
        // Set before the redraw below, so that the repaint already picks the new style. The flag
        // belongs to the delegate, so connections sharing one would light up together.
        m_hovered = event.getType() == mouse::TAVIK_MOUSE_ENTERED;
        if (m_hovered)
            KelTooltipManager::getInstance().partEntered(event);
        else
            KelTooltipManager::getInstance().partExited(event);
        // The line of either style, around the box it was laid out for with the other one.
        if (source)
            if (auto parent = source->getParent()) {
                const double w = std::max(usableWidth(m_style.getStrokeWidth()), usableWidth(m_hoverStyle.getStrokeWidth()));
                const Rectangle& b = source->getBounds();
                parent->redrawChild(*source, Rectangle(b.getX() - w, b.getY() - w, b.getWidth() + 2 * w, b.getHeight() + 2 * w));
            }
        break;
    default:
        break;
    }
}

void KelConnectionUIBase::fillPopupMenu(const MenuPtr& menu, const ViewPtr& view, const KelPtr& component)
{
    if (!menu)
        return;
    auto* control = getControlForComponent(view);
    if (m_removes == Removes::kLink) {
        KelComponentUI::fillPopupMenu(menu, view, component);
    } else {
        auto remove = MenuItem::create("remove");
        const bool source = m_removes == Removes::kSource;
        // The end is read from the link when the entry is chosen, not when the menu is built. A
        // link or end that is gone by then makes the entry do nothing.
        remove->action = control->createAction(view, component, [control, source](const ViewPtr& v, const KelPtr& c) {
            const auto link = std::dynamic_pointer_cast<KelConnection>(c);
            if (const KelPtr part = !link ? nullptr : source ? link->getSource() : link->getTarget())
                control->removeComponent(v, part);
        });
        menu->add(remove);
    }
    if (!m_parameterMenu)
        return;
    auto details = MenuItem::create("show details...");
    details->action = control->createAction(view, component, [control](const ViewPtr& v, const KelPtr& c) {
        control->showConnectionDetails(v, std::dynamic_pointer_cast<KelConnection>(c));
    });
    menu->add(details);

    auto addMenu = Menu::create("add operator");
    menu->add(addMenu);
    std::vector<std::string> names;
    // These names are read once, while the menu is built, unlike the entries of the "remove
    // operator" submenu.
    control->getOperatorNames(view, names);
    for (const std::string& name : names) {
        auto item = MenuItem::create(name);
        item->action = control->createAction(view, component, [control, name](const ViewPtr& v, const KelPtr& c) {
            control->addConnectionOperator(v, std::dynamic_pointer_cast<KelConnection>(c), name);
        });
        addMenu->add(item);
    }

    // Operators come and go after the menu was built: the submenu is filled anew before it opens.
    auto removeMenu = Menu::create("remove operator");
    menu->add(removeMenu);
    // refillRemoveOperatorMenu is static and finds the submenu through this property, so it must
    // be stored before the first fill at the end of this method.
    if (component)
        component->putClientProperty<Menu::Ptr>(kRemoveMenuKey, removeMenu);
    // The connection holds the submenu through its client property. An owning pointer to the
    // connection in the submenu's listener would close a cycle, and neither would be freed.
    const std::weak_ptr<KelCircuidView> weakView = view;
    const std::weak_ptr<KelConnection> weakConnection = std::dynamic_pointer_cast<KelConnection>(component);
    removeMenu->MouseSender::addEventListener([weakView, weakConnection](void*, const mouse::MouseEvent& event) {
        if (event.getType() == mouse::TAVIK_MOUSE_ENTERED)
            refillRemoveOperatorMenu(weakView.lock(), weakConnection.lock());
    });
    refillRemoveOperatorMenu(view, std::dynamic_pointer_cast<KelConnection>(component));
}

void KelConnectionUIBase::refillRemoveOperatorMenu(const ViewPtr& view, const std::shared_ptr<KelConnection>& connection)
{
    Menu::Ptr menu;
    if (!connection || !connection->getClientProperty(kRemoveMenuKey, menu) || !menu)
        return;
    // Emptied before anything can return, so a lost view or a failing controller leaves an empty
    // submenu rather than stale entries, and a refill makes no duplicates.
    menu->removeAll();
    if (!view)
        return;
    auto* control = getControlForComponent(view);
    std::vector<std::pair<unsigned, std::string>> operators;
    try {
        control->getConnectionOperators(view, connection, operators);
    } catch (const std::exception&) {
        return;  // no model behind the view: nothing to remove
    }
    for (const auto& [index, name] : operators) {
        auto item = MenuItem::create(name);
        // The action carries the operator's index, not its name, so two operators with the same
        // name stay distinct.
        const unsigned position = index;
        item->action = control->createAction(view, connection, [control, position](const ViewPtr& v, const KelPtr& c) {
            control->removeConnectionOperator(v, std::dynamic_pointer_cast<KelConnection>(c), position);
        });
        menu->add(item);
    }
}

}  // namespace kel::gui::components::ui
