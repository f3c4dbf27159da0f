#pragma once
// A label that is also a bounded range model (0 .. 100, value 0): its delegate draws the text and,
// over it, a bar as wide as value × label width. The browser lists' cell renderer derives from it.
// Window thread only.

#include <memory>

#include "vardun/tavik/components/controls/Label.h"
#include "vardun/tavik/components/models/DefaultBoundedRangeModel.h"

namespace kel::gui::components {

class KelParameterLabel : public vardun::tavik::components::Label,
                          public vardun::tavik::components::DefaultBoundedRangeModel {
public:
    using Ptr = std::shared_ptr<KelParameterLabel>;

    static Ptr create() { return createComponent<KelParameterLabel>(); }
    ~KelParameterLabel() override;

    /// The delegate filed for KelParameterLabel.
    UIPtr createUI(const LookAndFeelPtr& lookAndFeel) override;
    void postConstructor() override {}

protected:
    friend class vardun::tavik::components::AComponent;
    KelParameterLabel();
};

}  // namespace kel::gui::components
