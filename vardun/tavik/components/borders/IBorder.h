#pragma once
// A border drawn around a component; its insets take room from the component's content.

#include <memory>

#include "vardun/tavik/drawing/IDrawContext.h"
#include "vardun/tavik/geometry/Dimension.h"
#include "vardun/tavik/geometry/Rectangle.h"

namespace vardun::tavik::components {

class AComponent;

class IBorder {
public:
    virtual ~IBorder() = default;
    /// Left and top at the origin, right and bottom at the far corner.
    virtual Rectangle getBorderInsets(const AComponent& component) const = 0;
    virtual bool isBorderOpaque() const = 0;
    virtual void paintBorder(const AComponent& component, const std::shared_ptr<IDrawContext>& context,
                             const Rectangle& rectangle) = 0;
};

}  // namespace vardun::tavik::components
