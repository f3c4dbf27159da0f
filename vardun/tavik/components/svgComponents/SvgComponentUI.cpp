#include "vardun/tavik/components/svgComponents/SvgComponentUI.h"

#include <cmath>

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
        const double r = s_maxDegree.get(270) * value * M_PI / 180;
        math::Matrix m(3, 3);
        m(0, 0) = std::cos(r), m(0, 1) = -std::sin(r), m(0, 2) = 0;
        m(1, 0) = std::sin(r), m(1, 1) = std::cos(r), m(1, 2) = 0;
        m(2, 0) = 0, m(2, 1) = 0, m(2, 2) = 1;
        graph->setTransformation(SvgComponent::getSvgElement(handle), m);
        svg->redraw();
    } catch (...) {  // a knob whose proxy left its component simply stops turning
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
