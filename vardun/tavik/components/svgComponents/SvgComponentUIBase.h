#pragma once
// The common base of delegates that draw their component from an SVG document: finds the SVG
// component around a component, its locked scene graph, and the proxy of the first element below the
// component's own element that carries a class key (breadth first, case-insensitive). Failures are
// std::runtime_error with the texts below; the delegates let them pass.

#include <memory>
#include <string>

#include "vardun/tavik/components/svgComponents/SvgComponent.h"
#include "vardun/tavik/components/ui/AComponentUI.h"

namespace vardun::tavik::components::ui {

class SvgComponentUIBase : public AComponentUI, public std::enable_shared_from_this<SvgComponentUIBase> {
public:
    using SceneGraphPtr = std::shared_ptr<svg::graphicElements::ISceneGraph>;

    /// "SvgComponentUIBase no svg parent found" when none.
    static SvgComponent::Ptr getSvgComponent(const AComponent::Ptr& component);
    /// "no related scenegraph" when the component has no wrapper.
    static SceneGraphPtr getSceneGraph(const SvgComponent::Ptr& svgComponent);
    /// The proxy of the first element below `component`'s element whose class keys include
    /// `selector` (a class key with its "."); empty `svgComponent` and `graph` are looked up.
    static SvgComponent::DummyPtr getDummyBySelector(const std::string& selector, const AComponent::Ptr& component,
                                                     SvgComponent::Ptr svgComponent = {}, SceneGraphPtr graph = {});
};

}  // namespace vardun::tavik::components::ui
