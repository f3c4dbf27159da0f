#include "gui/components/circuit/view/KelTooltipManager.h"

#include <algorithm>
#include <cmath>

#include "gui/components/circuit/view/KelCircuidView.h"
#include "vardun/com/SingletonHolder.h"
#include "vardun/tavik/components/borders/SolidBorder.h"
#include "vardun/tavik/components/controls/Label.h"
#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/tooltips/TooltipWindow.h"
#include "vardun/tavik/svg/style/Style.h"

namespace kel::gui::components {

namespace {

std::shared_ptr<KelCircuidView> viewOf(const vardun::tavik::components::events::MouseEvent& event)
{
    const auto& source = event.getSource();
    return source ? source->getFirstContainer<KelCircuidView>() : nullptr;
}

/// The nearest component above a part without a tooltip text that has one; empty where the part has
/// one itself (the manager hears it directly) or nothing above it has.
std::shared_ptr<vardun::tavik::components::AComponent> hintOwnerOf(const vardun::tavik::components::events::MouseEvent& event)
{
    const auto& source = event.getSource();
    if (!source || !source->getTooltipText().empty())
        return {};
    for (std::shared_ptr<vardun::tavik::components::AComponent> above = source->getParent(); above;
         above = above->getParent()) {
        if (std::dynamic_pointer_cast<KelCircuidView>(above))
            return {};
        if (!above->getTooltipText().empty())
            return above;
    }
    return {};
}

}  // namespace

KelTooltipManager& KelTooltipManager::getInstance()
{
    return vardun::com::SingletonHolder<KelTooltipManager>::instance();
}

void KelTooltipManager::onMouseEvent(void* source, const vardun::tavik::components::events::MouseEvent& event)
{
    DefaultTooltipManager::onMouseEvent(source, event);
    // The window opens after the delay, at the place the last event left.
    m_tooltipLocation = event.getLocationOnScreen() + vardun::tavik::Point2D(kPointerOffsetX, kPointerOffsetY);
}

void KelTooltipManager::showTooltip(const ComponentPtr& component)
{
    const auto shown = getCurrentTooltipWindow();
    DefaultTooltipManager::showTooltip(component);
    const auto window = getCurrentTooltipWindow();
    const auto label = window ? window->getLabel() : nullptr;
    if (!label || window == shown)
        return;  // nothing new opened (disabled, or no window around the component)
    // Whole pixels, so that the frame's bottom and right lines lie inside the window; the label
    // keeps off the frame and lets the pane's colour through.
    const vardun::tavik::Rectangle text = label->getBounds();
    label->setOpaque(false);
    label->setBounds(vardun::tavik::Rectangle(kPadding, 1, text.getWidth(), std::max(0.0, text.getHeight() - 2)));
    window->setWindowSize(vardun::tavik::Dimension(std::ceil(text.getWidth() + 2 * kPadding), std::ceil(text.getHeight())));
    auto frame = vardun::tavik::components::SolidBorder::create();
    frame->setStyle(vardun::tavik::svg::Style::fromString("stroke: #6b7178; stroke-width: 1; fill: none"));
    const auto content = window->getContentPane();
    content->setBackgroundColor(vardun::tavik::ColorRGBA(0.97, 0.97, 0.95, 1));
    content->setBorder(frame);
}

void KelTooltipManager::mouseEntered(const vardun::tavik::components::events::MouseEvent& event)
{
    if (auto view = viewOf(event)) {
        view->showHint(event.getSource()->getTooltipText());
        return;
    }
    DefaultTooltipManager::mouseEntered(event);
}

void KelTooltipManager::mouseExited(const vardun::tavik::components::events::MouseEvent& event)
{
    // A hint describes what lies under the pointer: once the pointer has left, it goes, unless a
    // message of another kind or the next component's hint has taken its place.
    if (auto view = viewOf(event)) {
        view->clearHint(event.getSource()->getTooltipText());
        return;
    }
    DefaultTooltipManager::mouseExited(event);
}

void KelTooltipManager::partEntered(const vardun::tavik::components::events::MouseEvent& event)
{
    if (const auto owner = hintOwnerOf(event))
        if (auto view = viewOf(event))
            view->showHint(owner->getTooltipText());
}

void KelTooltipManager::partExited(const vardun::tavik::components::events::MouseEvent& event)
{
    if (const auto owner = hintOwnerOf(event))
        if (auto view = viewOf(event))
            view->clearHint(owner->getTooltipText());
}

}  // namespace kel::gui::components
