#pragma once
// The hover marker: a selection of its own class (so the look and feel can give it its own
// delegate) that carries components just added to the circuit under the pointer until the next
// click. Everything else is the selection's. Window thread only.

#include <memory>

#include "gui/components/circuit/KelSelection.h"

namespace kel::gui::components {

class KelHover : public KelSelection {
public:
    using Ptr = std::shared_ptr<KelHover>;

    /// Hidden, empty, named "KelHover", with a vertical formatter.
    static Ptr create() { return createComponent<KelHover>(); }
    ~KelHover() override;

    /// The delegate filed for exactly KelHover.
    UIPtr createUI(const LookAndFeelPtr& lookAndFeel) override;

protected:
    friend class vardun::tavik::components::AComponent;
    friend class boost::serialization::access;
    KelHover();

private:
    template <class Archive>
    void serialize(Archive& archive, const unsigned int);
};

}  // namespace kel::gui::components
