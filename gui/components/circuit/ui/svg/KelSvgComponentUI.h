#pragma once
// Base of the delegates that show a circuit component through an SVG document of the selected
// style: installing loads "<style folder>/<type name>.svg" into an SvgComponent, adds it as the
// component's only image child (client properties "svgPath" and "imageComponent") and sizes both to
// the document. It draws nothing itself; subclasses reach the document's ".tavik" elements through
// the SvgComponent's proxies. Context menu and help text as the drawn delegates have them.
//
// A type name comes from a chunk: only a plain name ([A-Za-z0-9_.-], no "..") that stays inside the
// style folder is looked up; anything else counts as a missing document. A missing document or a
// missing element makes installUI throw, which the dual delegate answers with the drawn look.
// Window thread only.

#include <memory>
#include <string>

#include "vardun/tavik/components/svgComponents/SvgComponent.h"
#include "vardun/tavik/components/svgComponents/SvgComponentUIBase.h"

namespace vardun::tavik::components {
class PopupMenu;
}

namespace kel::gui::components {
class KelCircuidView;
class KelComponent;
}  // namespace kel::gui::components

namespace kel::gui::components::ui {

class KelSvgComponentUI : public vardun::tavik::components::ui::SvgComponentUIBase {
public:
    using AComponent = vardun::tavik::components::AComponent;
    using AContainer = vardun::tavik::components::AContainer;
    using SvgComponent = vardun::tavik::components::SvgComponent;
    using MenuPtr = std::shared_ptr<vardun::tavik::components::PopupMenu>;
    using ViewPtr = std::shared_ptr<KelCircuidView>;
    using KelPtr = std::shared_ptr<KelComponent>;

    static constexpr const char* kSvgPathKey = "svgPath";
    static constexpr const char* kImageComponentKey = "imageComponent";

    ~KelSvgComponentUI() override;

    /// installImageComponent, the image's parts reporting to the tooltip manager (so the pointer on
    /// any of them shows the component's hint), installListeners, installDefaults; failures pass out
    /// unchanged.
    void installUI(AComponent& component) override;
    /// Takes the image child out; the component keeps its size and its client properties.
    void uninstallUI(AComponent& component) override;

    /// Adds "remove" after the title row.
    virtual void fillPopupMenu(const MenuPtr& menu, const ViewPtr& view, const KelPtr& component);
    /// Context menu and help text.
    virtual void installDefaults(AComponent& component);
    virtual void installListeners(AComponent& component);
    /// Loads the kind's document and makes it the image component; throws when it cannot be read.
    virtual void installImageComponent(AComponent& component);
    virtual MenuPtr createPopupMenu(const KelPtr& component, const ViewPtr& view);
    virtual SvgComponent::Ptr getImageComponent() const { return m_imageComponent; }

    /// Replaces the component's image child by `image`, both sized to the document.
    void setImageComponent(const SvgComponent::Ptr& image);
    /// The image's proxy of the element with that id ("#core"); throws "KelSvgNodeUI: missing image
    /// component" without a document, else "<svgPath>: missing <id> element".
    SvgComponent::DummyPtr getDummyById(const std::string& idKey) const;
    /// A component without tooltip text gets the help text of its run-time class.
    void installHelpText(AComponent& component);

    /// "<style folder>/<typeName>.svg", or empty when the name is no plain file name or the path
    /// leaves the style folder.
    static std::string documentPath(const std::string& styleFolder, const std::string& typeName);

    /// The component the delegate was installed on, when it is a container.
    std::shared_ptr<AContainer> getComponent() const { return m_component.lock(); }

protected:
    KelSvgComponentUI() = default;

private:
    void listenForHints();

    std::weak_ptr<AContainer> m_component;
    SvgComponent::Ptr m_imageComponent;
};

}  // namespace kel::gui::components::ui
