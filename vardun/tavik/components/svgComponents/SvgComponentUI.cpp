#include "vardun/tavik/components/svgComponents/SvgComponentUI.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "vardun/math/Transform2D.h"
#include "vardun/tavik/components/ui/CachedUIProperty.h"

namespace vardun::tavik::components::ui {

namespace {

CachedUIProperty<Coordinate> s_range("Knob.range");
CachedUIProperty<Coordinate> s_wheelIncrement("Knob.wheelIncrement");
CachedUIProperty<Coordinate> s_maxDegree("SvgKnob.maxDegree");

/// Pixels of travel for the whole range: a value of 0, below 0 or not finite would divide by
/// nothing or run backwards, so it reads as the default.
double knobRange()
{
    const double range = s_range.get(200);
    return std::isfinite(range) && range > 0 ? range : 200;
}

class KnobHitStrategy : public HitStrategy {
public:
    bool contains(const AComponent& component, const Point2D& point) const override
    {
        const double w = component.getWidth();
        const double h = component.getHeight();
        const double dx = point.x - w / 2;
        const double dy = point.y - h / 2;
        const double radius = 0.7 * h / 2;
        return dx * dx + dy * dy <= radius * radius;
    }
};

/// The box of both sets of corners, out to the whole pixels their edges blend into and one more
/// for safety.
Rectangle pixelsAround(const Point2D (&a)[4], const Point2D (&b)[4])
{
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    for (const auto* corners : {&a, &b})
        for (const Point2D& p : *corners) {
            x0 = std::min(x0, double(p.x));
            y0 = std::min(y0, double(p.y));
            x1 = std::max(x1, double(p.x));
            y1 = std::max(y1, double(p.y));
        }
    x0 = std::floor(x0) - 1, y0 = std::floor(y0) - 1;
    x1 = std::ceil(x1) + 1, y1 = std::ceil(y1) + 1;
    return Rectangle(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace

std::shared_ptr<HitStrategy> getKnobHitStrategy()
{
    static const std::shared_ptr<HitStrategy> strategy = std::make_shared<KnobHitStrategy>();
    return strategy;
}

// ---- model following ----------------------------------------------------------------------------

template <class Model>
void SvgComponentUI<Model>::installModel(const AComponent::Ptr& component)
{
    const auto proxy = std::dynamic_pointer_cast<SvgComponent::Dummy>(component);
    const auto model = proxy ? proxy->template getModel<Model>() : nullptr;
    if (!model)
        throw std::runtime_error("SvgComponentUI: wrong model");
    m_model = model;
    onModelChanged();
    component->AComponent::PropertySender::addTrackedEventListener(
        [this](void*, const vardun::com::events::PropertyChanged& event) { onPropertyChanged(event); }, tracked());
}

template <class Model>
void SvgComponentUI<Model>::onPropertyChanged(const vardun::com::events::PropertyChanged& event)
{
    if (event.getName() != "property model")
        return;
    std::pair<vardun::com::ArbitraryType::Ptr, vardun::com::ArbitraryType::Ptr> values;
    event.getValues(values);
    const auto holder = values.second;
    if (!holder)
        throw std::runtime_error("SvgComponentUI model property null");
    std::shared_ptr<Model> model;
    if (!vardun::com::ArbitraryType::get(holder, model) || !model)
        return;
    m_model = model;
    onModelChanged();
}

template class SvgComponentUI<DefaultButtonModell>;
template class SvgComponentUI<DefaultBoundedRangeModel>;

// ---- button -------------------------------------------------------------------------------------

void SvgButtonUI::installUI(AComponent& component)
{
    AComponentUI::installUI(component);
    const auto proxy = std::dynamic_pointer_cast<SvgComponent::Dummy>(component.getPtr());
    if (!proxy)
        throw std::runtime_error("SvgButtonUI: wrong component");
    m_button = proxy;
    installModel(proxy);
    m_handle = getDummyBySelector(".tavik-button-handle", proxy);
    m_idle = getDummyBySelector(".tavik-button-handle-idle", proxy);
    m_rollover = getDummyBySelector(".tavik-button-handle-rollover", proxy);
    m_pressed = getDummyBySelector(".tavik-button-handle-pressed", proxy);
    getRollover()->setVisible(false);
    getPressed()->setVisible(false);
    installListeners(component);
}

void SvgButtonUI::onModelChanged()
{
    getModel()->ChangeSender::addTrackedEventListener(
        [this](void*, const DefaultButtonModell::ChangeEvent&) { updateState(); }, tracked());
}

void SvgButtonUI::installListeners(AComponent&)
{
    installMouseListeners();
}

void SvgButtonUI::installMouseListeners()
{
    for (const auto& part : {getHandle(), getIdle(), getRollover(), getPressed()})
        part->AComponent::MouseSender::addTrackedEventListener(
            [this](void*, const events::MouseEvent& event) { onMouseEvent(event); }, tracked());
}

void SvgButtonUI::updateState()
{
    const auto button = lock(m_button, false);
    if (!button || !button->isVisible())
        return;
    const auto model = getModel();
    const auto idle = getIdle(), rollover = getRollover(), pressed = getPressed();
    if (model->isPressed()) {
        pressed->setVisible(true);
        rollover->setVisible(false);
        idle->setVisible(false);
    } else if (model->isRollover()) {
        rollover->setVisible(true);
        idle->setVisible(false);
        pressed->setVisible(false);
    } else {
        idle->setVisible(true);
        pressed->setVisible(false);
        rollover->setVisible(false);
    }
}

void SvgButtonUI::onMouseEvent(const events::MouseEvent& event)
{
    const auto model = getModel();
    switch (event.getType()) {
    case events::TAVIK_MOUSE_ENTERED:
        model->setRollover(true);
        break;
    case events::TAVIK_MOUSE_EXITED:
        model->setRollover(false);
        model->setPressed(false);
        break;
    case events::TAVIK_MOUSE_PRESSED:
        if (event.getButtons() == 1)
            model->setPressed(true);
        break;
    case events::TAVIK_MOUSE_RELEASED:
        if (event.getButtons() == 1) {
            const bool wasPressed = model->isPressed();
            model->setPressed(false);
            if (wasPressed)
                model->fireAction(getButton());
        }
        break;
    default:
        break;
    }
}

// ---- knob ---------------------------------------------------------------------------------------

void SvgKnobUI::installUI(AComponent& component)
{
    AComponentUI::installUI(component);
    const auto proxy = std::dynamic_pointer_cast<SvgComponent::Dummy>(component.getPtr());
    if (!proxy)
        throw std::runtime_error("SvgKnobUI: wrong component");
    installModel(proxy);
    proxy->setHitStrategy(getKnobHitStrategy());
    const auto handle = getDummyBySelector(".tavik-knob-handle", proxy);
    handle->setHitStrategy(getKnobHitStrategy());
    m_handle = handle;
    // The handle is all that turns: what lies below it is painted from a picture.
    getSvgComponent(handle)->setPictureBelow(SvgComponent::getSvgElement(handle));
    const auto model = getModel();
    model->setMaximum(1.0);
    model->setMinimum(0.0);
    proxy->setMouseWheelEventsEnabled(true);
    handle->setMouseWheelEventsEnabled(true);
    installListeners(component);
}

void SvgKnobUI::onModelChanged()
{
    getModel()->ChangeSender::addTrackedEventListener(
        [this](void*, const DefaultBoundedRangeModel::ChangeEvent&) {
            if (const auto model = m_model.lock())
                updateRotation(model->getValue());
        },
        tracked());
    updateRotation(getModel()->getValue());
}

void SvgKnobUI::installListeners(AComponent&)
{
    installMouseListeners();
}

void SvgKnobUI::installMouseListeners()
{
    getHandle(true)->AComponent::MouseSender::addTrackedEventListener(
        [this](void*, const events::MouseEvent& event) { onMouseEvent(event); }, tracked());
}

void SvgKnobUI::updateRotation(double value)
{
    try {
        const auto handle = getHandle(false);
        if (!handle)
            return;
        const auto svg = getSvgComponent(handle);
        const auto graph = getSceneGraph(svg);
        const auto element = SvgComponent::getSvgElement(handle);
        const Dimension size = svg->getSize();
        const double r = s_maxDegree.get(270) * value * M_PI / 180;
        const bool known = knows(element, size);
        // However small, a turn can change pixels: cairo cuts the handle's curves into straight
        // pieces whose ends turn with it. Only the same angle again leaves the picture as it is.
        if (known && r == m_turning.shownAngle)
            return;
        Point2D before[4], after[4];
        if (known) {
            cornersAt(m_turning.shownAngle, before);
            cornersAt(r, after);
        } else {
            measure(graph, element, size);
        }
        math::Matrix m(3, 3);
        m(0, 0) = std::cos(r), m(0, 1) = -std::sin(r), m(0, 2) = 0;
        m(1, 0) = std::sin(r), m(1, 1) = std::cos(r), m(1, 2) = 0;
        m(2, 0) = 0, m(2, 1) = 0, m(2, 2) = 1;
        graph->setTransformation(element, m);
        if (known)
            svg->redraw(pixelsAround(before, after));
        else
            svg->redraw();
        m_turning.shownAngle = r;
    } catch (...) {  // a knob whose proxy left its component simply stops turning
    }
}

bool SvgKnobUI::knows(const IDrawable::Ptr& element, const Dimension& size) const
{
    return element && m_turning.element == element.get() && !m_turning.alive.expired() && m_turning.size == size;
}

bool SvgKnobUI::measure(const SceneGraphPtr& graph, const IDrawable::Ptr& element, const Dimension& size)
{
    m_turning.element = nullptr;
    m_turning.alive.reset();
    if (!element || !(size.width > 0) || !(size.height > 0))
        return false;
    // The way from the root down to the handle: the transformations above it, outermost first, map
    // the handle's parent space to the component's.
    std::vector<IDrawable::Ptr> path;
    const std::function<bool(const IDrawable::Ptr&)> find = [&](const IDrawable::Ptr& at) {
        path.push_back(at);
        if (at == element)
            return true;
        svg::graphicElements::ElementList children;
        graph->getRelatives(at, children, false);
        for (const auto& child : children)
            if (child && find(child))
                return true;
        path.pop_back();
        return false;
    };
    const auto root = graph->getRootElement();
    if (!root || !find(root))
        return false;
    math::Matrix above = math::identity3();
    for (std::size_t i = 0; i + 1 < path.size(); ++i)
        if (const auto own = graph->getTransformationRef(path[i]); own && math::is3x3(*own))
            above = math::multiply3(above, *own);
    const double a = above(0, 0), b = above(1, 0), c = above(0, 1), d = above(1, 1), e = above(0, 2), f = above(1, 2);
    const double det = a * d - b * c;
    if (!(std::abs(det) > 0) || !std::isfinite(det) || !std::isfinite(e) || !std::isfinite(f))
        return false;
    // The box of the handle unturned, as a layout would measure it: turned, the box of a turned box
    // would hold it, a box grown at every turn.
    graph->setTransformation(element, math::identity3());
    graph->clearBoundingBoxes();
    graph->updateBoundingBoxes(size.width, size.height);
    const Rectangle box = graph->getBoundingBox(element);
    if (!box.isSet() || !std::isfinite(box.getX()) || !std::isfinite(box.getY()) || !std::isfinite(box.getWidth()) ||
        !std::isfinite(box.getHeight()) || box.getWidth() < 0 || box.getHeight() < 0)
        return false;
    m_turning.parent[0] = a, m_turning.parent[1] = b, m_turning.parent[2] = c;
    m_turning.parent[3] = d, m_turning.parent[4] = e, m_turning.parent[5] = f;
    m_turning.inverse[0] = d / det, m_turning.inverse[1] = -b / det;
    m_turning.inverse[2] = -c / det, m_turning.inverse[3] = a / det;
    m_turning.inverse[4] = (c * f - d * e) / det, m_turning.inverse[5] = (b * e - a * f) / det;
    const Point2D o = box.getOrigin(), far = box.getFarCorner();
    m_turning.corners[0] = o;
    m_turning.corners[1] = Point2D(far.x, o.y);
    m_turning.corners[2] = far;
    m_turning.corners[3] = Point2D(o.x, far.y);
    m_turning.size = size;
    m_turning.element = element.get();
    m_turning.alive = element;
    return true;
}

void SvgKnobUI::cornersAt(double angle, Point2D (&out)[4]) const
{
    // Back into the handle's parent space, turned there, out again: the box holds the unturned
    // handle, so the turned box holds it at `angle`.
    const double* p = m_turning.parent;
    const double* q = m_turning.inverse;
    const double cs = std::cos(angle), sn = std::sin(angle);
    for (int i = 0; i < 4; ++i) {
        const double x = m_turning.corners[i].x, y = m_turning.corners[i].y;
        const double u = q[0] * x + q[2] * y + q[4], v = q[1] * x + q[3] * y + q[5];
        const double tu = cs * u - sn * v, tv = sn * u + cs * v;
        out[i] = Point2D(p[0] * tu + p[2] * tv + p[4], p[1] * tu + p[3] * tv + p[5]);
    }
}

void SvgKnobUI::onMouseEvent(const events::MouseEvent& event)
{
    const auto model = getModel();
    switch (event.getType()) {
    case events::TAVIK_MOUSE_PRESSED:
        if (event.getButtons() == 1) {
            m_pressPoint = event.getLocation();
            m_startValue = model->getValue();
            m_range = knobRange();
            m_valuePerPixel = (model->getMaximum() - model->getMinimum()) / m_range;
            m_lastPoint = m_pressPoint;
        }
        break;
    case events::TAVIK_MOUSE_DRAGGED:
        if (event.getButtons() == 1) {
            double value = model->getValue();
            const Point2D p = event.getLocation();
            if (!(p == m_lastPoint)) {
                m_lastPoint = p;
                value = m_startValue + ((p.x - m_pressPoint.x) - (p.y - m_pressPoint.y)) * m_valuePerPixel;
            }
            model->setValue(value);
        }
        break;
    case events::TAVIK_MOUSE_WHEEL: {
        double increment = s_wheelIncrement.get(0.1);
        if (event.getWheelRotation() > 0)
            increment = -increment;
        model->setValue(model->getValue() + increment);
        break;
    }
    default:
        break;
    }
}

// ---- initializers -------------------------------------------------------------------------------

void initButtonDummy(const SvgComponent::DummyPtr& proxy)
{
    if (!proxy->getModel<DefaultButtonModell>())
        proxy->setModel(std::make_shared<DefaultButtonModell>());
    proxy->setCustomUI(std::make_shared<SvgButtonUI>());
    proxy->setName("SvgComponent::Dummy(#tavik-button)");
}

void initKnobDummy(const SvgComponent::DummyPtr& proxy)
{
    if (!proxy->getModel<DefaultBoundedRangeModel>())
        proxy->setModel(std::make_shared<DefaultBoundedRangeModel>(0, 0, 0, 100));
    proxy->setCustomUI(std::make_shared<SvgKnobUI>());
    proxy->setName("SvgComponent::Dummy(#tavik-knob)");
}

}  // namespace vardun::tavik::components::ui
