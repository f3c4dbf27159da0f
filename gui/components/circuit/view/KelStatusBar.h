#pragma once
// The circuit view's one-line message strip: a text with an optional icon that tells the kind of the
// message ("hint", "default", "warning"). A message stays until the next one replaces it. The view
// creates the bar, shows it below the circuit and forwards its status calls here. Window thread only.

#include <memory>
#include <string>

#include "vardun/tavik/components/controls/Label.h"
#include "vardun/tavik/components/layout/Panel.h"

namespace kel::gui::components {

class KelStatusBar : public vardun::tavik::components::Panel {
public:
    using Ptr = std::shared_ptr<KelStatusBar>;

    static constexpr const char* kStyleKey = "StatusMessage.style";
    static constexpr const char* kIconKeyPrefix = "StatusMessage.icon.";
    static constexpr const char* kDefaultStyle = "stroke-width: 1; stroke: black;font-size: 13; font-family: arial";

    /// A built bar showing "Ready" as a hint.
    static Ptr create();
    ~KelStatusBar() override;

    /// Shows `message`; an empty `kind` shows it without icon, any other kind with the image filed
    /// under "StatusMessage.icon." + kind (none when nothing is filed). Passes on the label's
    /// deadlock exception when its tree lock stays taken.
    void setStatus(const std::string& message, const std::string& kind);
    /// The kind of the message shown ("" for none).
    const std::string& getKind() const { return m_kind; }
    /// The message label; its text is the message shown.
    std::shared_ptr<vardun::tavik::components::Label> getLabel() const { return m_label; }

protected:
    friend class vardun::tavik::components::AComponent;
    KelStatusBar() = default;
    void postConstructor() override;
    /// Border and font from "StatusMessage.style" (else the default style), a left flow layout and
    /// the message label.
    virtual void initStatusBar();

private:
    std::shared_ptr<vardun::tavik::components::Label> m_label;
    std::string m_kind;
};

}  // namespace kel::gui::components
