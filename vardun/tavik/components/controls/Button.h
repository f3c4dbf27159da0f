#pragma once
// The push button: white background, black foreground, named "Button"; drawn by the delegate filed
// for Button (BasicButtonUI in the basic look and feel).

#include <memory>
#include <string>

#include "vardun/tavik/components/controls/AButton.h"
#include "vardun/tavik/components/models/DefaultButtonModell.h"

namespace vardun::tavik::components {

class Button : public AButton<DefaultButtonModell> {
public:
    using Ptr = std::shared_ptr<Button>;

    static Ptr create() { return createComponent<Button>(); }
    static Ptr create(const std::string& text)
    {
        auto button = create();
        button->setText(text);
        return button;
    }
    ~Button() override;

    /// The text, ", ", then the component's own parameters.
    std::string paramString() const override;
    UIPtr createUI(const LookAndFeelPtr& lookAndFeel) override;

protected:
    friend class AComponent;
    Button();
};

}  // namespace vardun::tavik::components
