#pragma once
// The label that draws one browser cell: background, icon and text as a label, and, while its range
// model's value is not 0, a translucent bar from the left edge whose width is the value times the
// cell's width (1 fills the cell). A node's draw callback sets that value to show a parameter.
// Painted through the list's renderer pane, so it never revalidates or redraws itself.
// Window thread only.

#include <memory>

#include "vardun/tavik/components/controls/Label.h"
#include "vardun/tavik/components/models/DefaultBoundedRangeModel.h"

namespace kel::gui::components {

class BrowserCellLabel : public vardun::tavik::components::Label {
public:
    using Ptr = std::shared_ptr<BrowserCellLabel>;
    static constexpr const char* kBarStyleKey = "KelParameterLabel.style";

    ~BrowserCellLabel() override;

    /// Value 0, extent 0, range 0 to 100.
    vardun::tavik::components::DefaultBoundedRangeModel& getRangeModel() { return m_range; }

    void invalidate() override {}
    void validate() override {}
    void revalidate() override {}
    void redraw() override {}
    void redraw(const vardun::tavik::Rectangle&) override {}

protected:
    friend class vardun::tavik::components::AComponent;
    BrowserCellLabel();
    void drawComponent(const ContextPtr& context) override;

private:
    vardun::tavik::components::DefaultBoundedRangeModel m_range{0.0, 0.0, 0.0, 100.0};
};

}  // namespace kel::gui::components
