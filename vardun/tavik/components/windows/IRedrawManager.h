#pragma once
// What components ask of the redraw manager of their window: queue a redraw of a rectangle, file a
// validate root for later validation, and draw a component now. The window layer installs the
// resolver that finds a component's manager; a component outside any window has none, and then it
// neither draws nor queues redraws.

#include <functional>
#include <memory>

#include "vardun/tavik/drawing/IDrawContext.h"
#include "vardun/tavik/geometry/Dimension.h"
#include "vardun/tavik/geometry/Rectangle.h"

namespace vardun::tavik::components {

class AComponent;
class AContainer;

class IRedrawManager {
public:
    using Ptr = std::shared_ptr<IRedrawManager>;
    using Resolver = std::function<Ptr(const AComponent&)>;

    virtual ~IRedrawManager() = default;

    /// Queues a redraw of `rectangle` (in the component's coordinates).
    virtual void addDirtyRegion(const std::shared_ptr<AComponent>& component, const Rectangle& rectangle) = 0;
    /// Files the validate root of `component` for validation before the next paint.
    virtual void addInvalidComponent(const std::shared_ptr<AComponent>& component) = 0;
    /// Forgets a filed validate root.
    virtual void removeInvalidComponent(const std::shared_ptr<AContainer>& root) = 0;
    /// Draws `component` (through `bufferComponent`) into `context` within `rectangle`, now.
    virtual void draw(const std::shared_ptr<AComponent>& component, const std::shared_ptr<AComponent>& bufferComponent,
                      const std::shared_ptr<IDrawContext>& context, const Rectangle& rectangle) = 0;

    /// The manager of the window that holds `component`, or empty. Any thread.
    static Ptr currentManager(const AComponent& component);
    /// Installs the lookup behind currentManager (the window layer; tests install fakes). An empty
    /// resolver means no component has a manager. Any thread.
    static void setResolver(Resolver resolver);
};

}  // namespace vardun::tavik::components
