#pragma once
// The toolkit's one-line text component: the text (and the component's icon, when set), drawn by
// its delegate left-aligned and centred vertically. Opaque, black foreground, named "Label"; the
// base of the list cell renderers, which inherit its delegate.

#include <memory>
#include <string>

#include "vardun/tavik/components/AComponent.h"

namespace vardun::tavik::components {

class Label : public AComponent {
public:
    using Ptr = std::shared_ptr<Label>;
    static constexpr const char* kLabelText = "labeltext";

    static Ptr create() { return createComponent<Label>(); }
    static Ptr create(const std::string& text)
    {
        auto label = create();
        label->setText(text);
        return label;
    }
    ~Label() override;

    UIPtr createUI(const LookAndFeelPtr& lookAndFeel) override;
    /// Stores the text under the tree lock, fires "labeltext" (also when unchanged), invalidates and
    /// redraws.
    virtual void setText(const std::string& text);
    virtual const std::string& getText() const { return m_text; }

protected:
    friend class AComponent;
    Label();

private:
    std::string m_text;
};

}  // namespace vardun::tavik::components
