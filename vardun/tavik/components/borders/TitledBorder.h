#pragma once
// A border that frames the component with an inner border (a SolidBorder unless another is set) and
// cuts the component's name into the frame as a title at (10, 8). When the title does not fit, the
// inner border alone is drawn over the whole area.

#include <memory>
#include <string>

#include "vardun/tavik/components/borders/IBorder.h"
#include "vardun/tavik/svg/style/Style.h"

namespace vardun::tavik::components {

class TitledBorder : public IBorder {
public:
    using Ptr = std::shared_ptr<TitledBorder>;
    /// What the frame is inset by inside the component's area, on every side.
    static constexpr Coordinate kFrameInset = 2.5;

    /// Title style: stroke black, no fill, width 2, arial 12.
    TitledBorder();
    static Ptr create() { return std::make_shared<TitledBorder>(); }

    /// The inner border; a SolidBorder is made on first use.
    std::shared_ptr<IBorder> getBorder() const;
    void setBorder(const std::shared_ptr<IBorder>& border) { m_border = border; }
    void setStyle(const svg::Style& style) { m_titleStyle = style; }
    const svg::Style& getStyle() const { return m_titleStyle; }

    Rectangle getBorderInsets(const AComponent& component) const override;
    bool isBorderOpaque() const override;
    void paintBorder(const AComponent& component, const std::shared_ptr<IDrawContext>& context,
                     const Rectangle& rectangle) override;

    /// The component's name.
    std::string getTitle(const AComponent& component) const;
    /// The baseline origin of the title: (10, 8).
    Point2D getTitlePosition() const { return Point2D(10, 8); }
    /// Moves the context's current point to the title position; the ink box of the title there.
    Rectangle getTitleBounds(const std::shared_ptr<IDrawContext>& context, const AComponent& component) const;

private:
    mutable std::shared_ptr<IBorder> m_border;
    svg::Style m_titleStyle;
};

}  // namespace vardun::tavik::components
