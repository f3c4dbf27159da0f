#pragma once
// A check box: a button that draws a box (crossed when selected) followed by its text. No colours
// of its own; the delegate filed for CheckBox draws it.

#include <memory>
#include <string>

#include "vardun/tavik/components/controls/AButton.h"
#include "vardun/tavik/components/models/DefaultButtonModell.h"

namespace vardun::tavik::components {

/// A two-state button: a click selects it (with action), the next click deselects it (without).
class CheckBox : public AButton<DefaultButtonModell> {
public:
    using Ptr = std::shared_ptr<CheckBox>;

    static Ptr create() { return createComponent<CheckBox>(); }
    static Ptr create(const std::string& text)
    {
        auto box = create();
        box->setText(text);
        return box;
    }
    ~CheckBox() override;

    UIPtr createUI(const LookAndFeelPtr& lookAndFeel) override;

protected:
    friend class AComponent;
    CheckBox();
};

}  // namespace vardun::tavik::components
