#pragma once
// The plain, opaque container used wherever components are grouped; centred flow layout with gaps
// of 5 until setLayout replaces it.

#include "vardun/tavik/components/AContainer.h"

namespace vardun::tavik::components {

class Panel : public AContainer {
public:
    static std::shared_ptr<Panel> create() { return createComponent<Panel>(); }

    /// The delegate filed under the Panel class, also for subclasses that do not replace it.
    UIPtr createUI(const LookAndFeelPtr& lookAndFeel) override;

protected:
    friend class AComponent;
    Panel();
};

}  // namespace vardun::tavik::components
