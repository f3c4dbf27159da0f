#pragma once
// The About window: the version, the web address, the authors and the versions of the libraries the
// build uses, over the product logo and a slowly drifting tiled background. A top-most popup without
// a title bar; a click anywhere closes it. Window thread only.

#include <memory>
#include <string>
#include <vector>

#include "vardun/com/threads/Stopwatch.h"
#include "vardun/math/Matrix.h"
#include "vardun/tavik/components/windows/ToolkitTimer.h"
#include "vardun/tavik/components/windows/Window.h"
#include "vardun/tavik/geometry/Dimension.h"
#include "vardun/tavik/geometry/Rectangle.h"

namespace kel::gui::components {

class About : public vardun::tavik::components::Window {
public:
    using Ptr = std::shared_ptr<About>;
    static constexpr double kWidth = 330;
    static constexpr double kHeight = 250;
    static constexpr int kAnimationMs = 50;
    /// Room around the logo, which is never drawn higher than kLogoMaxHeight.
    static constexpr double kLogoMargin = 10;
    static constexpr double kLogoMaxHeight = 90;

    /// The window over `parent` (may be empty), built but not opened.
    static Ptr create(const vardun::tavik::components::Window::Ptr& parent);
    ~About() override;

    /// Builds the panel: logo, tiled background and its animation, the text lines, the click.
    virtual void createContent();
    /// Replaces `lines` by the window's nine lines.
    virtual void getTextLines(std::vector<std::string>& lines) const;
    /// The background pattern's matrix `milliseconds` after the window was made: a translation by
    /// 0.01 t both ways, times a scale by sin(0.000003 t), times a rotation by sin(0.000045 t) degrees.
    static vardun::math::Matrix patternTransform(double milliseconds);
    /// The size the logo is drawn at: its own, shrunk with its proportions kept where it would not
    /// fit `room`; (0, 0) for an empty image or room.
    static vardun::tavik::Dimension logoSizeIn(const vardun::tavik::Rectangle& image,
                                               const vardun::tavik::Dimension& room);

protected:
    friend class vardun::tavik::components::Window;
    explicit About(const vardun::tavik::components::Window::Ptr& parent);
    void postConstructor() override;

private:
    void animate();

    vardun::com::Stopwatch m_stopwatch;
    std::shared_ptr<vardun::tavik::components::ToolkitTimerType> m_timer;
};

}  // namespace kel::gui::components
