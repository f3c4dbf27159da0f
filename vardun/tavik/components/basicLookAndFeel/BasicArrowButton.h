#pragma once
// The arrow buttons of the scroll bar: a Button that draws a triangle pointing up (0), left (1),
// down (2) or right (3); any other direction draws only the box. Always 20 x 20.

#include <cstdint>
#include <memory>

#include "vardun/tavik/components/controls/Button.h"

namespace vardun::tavik::components::ui::basic {

class BasicArrowButton : public Button {
public:
    using Ptr = std::shared_ptr<BasicArrowButton>;
    static constexpr std::int32_t kUp = 0;
    static constexpr std::int32_t kLeft = 1;
    static constexpr std::int32_t kDown = 2;
    static constexpr std::int32_t kRight = 3;

    static Ptr create(std::int32_t direction) { return createComponent<BasicArrowButton>(direction); }
    ~BasicArrowButton() override;

    std::int32_t getDirection() const { return m_direction; }
    UIPtr createUI(const LookAndFeelPtr& lookAndFeel) override;
    /// 20 x 20: neither the delegate nor a stored size is asked.
    Dimension getPreferredSize() override { return Dimension(20, 20); }

protected:
    friend class vardun::tavik::components::AComponent;
    explicit BasicArrowButton(std::int32_t direction);

private:
    std::int32_t m_direction;
};

}  // namespace vardun::tavik::components::ui::basic
