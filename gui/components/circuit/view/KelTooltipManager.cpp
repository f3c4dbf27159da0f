#include "gui/components/circuit/view/KelTooltipManager.h"

#include <algorithm>
#include <cmath>

#include "gui/components/circuit/KelConnection.h"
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

/// The circuit component a part belongs to (the part itself when it is one); empty where the part has
/// a tooltip text of its own (the manager hears it directly) or lies in no circuit component.
std::shared_ptr<KelComponent> hintOwnerOf(const vardun::tavik::components::events::MouseEvent& event)
{
    const auto& source = event.getSource();
    if (!source || !source->getTooltipText().empty())
        return {};
    for (std::shared_ptr<vardun::tavik::components::AComponent> at = source; at; at = at->getParent()) {
        if (std::dynamic_pointer_cast<KelCircuidView>(at))
            return {};
        if (auto component = std::dynamic_pointer_cast<KelComponent>(at))
            return component;
    }
    return {};
}

/// What the status bar says of a circuit component: its tooltip text; without one (knobs, ports,
/// links have no help text) what the user knows it by: its ends for a link, else its name.
std::string hintTextOf(const KelComponent& component)
{
    if (!component.getTooltipText().empty())
        return component.getTooltipText();
    if (const auto* link = dynamic_cast<const KelConnection*>(&component))
        return link->getSource() && link->getTarget() ? link->getSource()->getName() + " -> " + link->getTarget()->getName()
                                                      : std::string();
    return component.getName();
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
        if (auto view = viewOf(event); view && !hintTextOf(*owner).empty())
            view->showHint(hintTextOf(*owner));
}

void KelTooltipManager::partExited(const vardun::tavik::components::events::MouseEvent& event)
{
    if (const auto owner = hintOwnerOf(event))
        if (auto view = viewOf(event))
            view->clearHint(hintTextOf(*owner));
}

}  // namespace kel::gui::components
