#include "vardun/tavik/components/svgComponents/SvgComponentUIBase.h"

#include <stdexcept>

namespace vardun::tavik::components::ui {

SvgComponent::Ptr SvgComponentUIBase::getSvgComponent(const AComponent::Ptr& component)
{
    SvgComponent::Ptr svgComponent = component ? component->getFirstContainer<SvgComponent>() : nullptr;
    if (!svgComponent)
        throw std::runtime_error("SvgComponentUIBase no svg parent found");
    return svgComponent;
}

SvgComponentUIBase::SceneGraphPtr SvgComponentUIBase::getSceneGraph(const SvgComponent::Ptr& svgComponent)
{
    SceneGraphPtr graph = svgComponent ? svgComponent->getSceneGraph() : nullptr;
    if (!graph)
        throw std::runtime_error("no related scenegraph");
    return graph;
}

SvgComponent::DummyPtr SvgComponentUIBase::getDummyBySelector(const std::string& selector,
                                                              const AComponent::Ptr& component,
                                                              SvgComponent::Ptr svgComponent, SceneGraphPtr graph)
{
    if (!svgComponent)
        svgComponent = getSvgComponent(component);
    if (!graph)
        graph = getSceneGraph(svgComponent);
    const auto element = SvgComponent::getSvgElement(component);
    if (!element)
        throw std::runtime_error("no related drawable for '" + (component ? component->getName() : std::string()) + "'");
    svg::graphicElements::ElementList found;
    graph->getRelativesByClass(element, selector, found, true);
    if (found.empty())
        throw std::runtime_error("SvgComponentUI: '" + selector + "' not found");
    const auto& first = found.front();
    auto dummy = svgComponent->getDummy(first);
    if (!dummy)
        throw std::runtime_error("no related dummy for '" + (first ? first->toString() : std::string()) + "'");
    return dummy;
}

}  // namespace vardun::tavik::components::ui
