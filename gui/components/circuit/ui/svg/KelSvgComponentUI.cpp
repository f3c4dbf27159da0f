/*
 * Installs an SVG picture as the child of a circuit component and gives the component its tooltip
 * and context menu. installUI remembers the component, loads the document named after its type,
 * hooks the picture's parts to the tooltip manager and then runs the hooks for listeners and
 * defaults. The picture is kept twice: as a member for lookups by id, and as a weak client
 * property through which a later install or uninstall finds the child to remove. Failures leave as
 * exceptions, with the finished steps still in place.
 */
#include "gui/components/circuit/ui/svg/KelSvgComponentUI.h"

#include <stdexcept>

#include "com/Settings.h"
#include "gui/components/circuit/KelComponent.h"
#include "gui/components/circuit/ui/KelComponentUI.h"
#include "gui/components/circuit/view/HelpTexts.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "gui/components/circuit/view/KelTooltipManager.h"
#include "vardun/tavik/components/menus/PopupMenu.h"
#include "vardun/tavik/svg/DocumentFolder.h"

namespace kel::gui::components::ui {

namespace {

// Works from a list of allowed characters: "node-1.a" passes, while "a/b", "a..b" and the empty
// name fail. Letters outside ASCII fail too.
bool isPlainName(const std::string& name)
{
    if (name.empty() || name.find("..") != std::string::npos)
        return false;
    for (const char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '.' || c == '-';
        if (!plain)
            return false;
    }
    return true;
}

}  // namespace

KelSvgComponentUI::~KelSvgComponentUI() = default;

std::string KelSvgComponentUI::documentPath(const std::string& styleFolder, const std::string& typeName)
{
    if (!isPlainName(typeName))
        return {};
    const std::string path = styleFolder + "/" + typeName + ".svg";
    // A second check, on the joined path: the name test looks at characters only, not at where the
    // path leads.
    if (!vardun::tavik::svg::DocumentFolder::isInside(styleFolder, path))
        return {};
    return path;
}

void KelSvgComponentUI::installUI(AComponent& component)
{
    // Must come first, because setImageComponent adds the picture to this component. For a
    // component that is no container the reference stays empty, and the picture is kept but added
    // nowhere.
    m_component = std::dynamic_pointer_cast<AContainer>(component.getPtr());
    installImageComponent(component);
    listenForHints();
    installListeners(component);
    installDefaults(component);
}

void KelSvgComponentUI::uninstallUI(AComponent& component)
{
    auto container = std::dynamic_pointer_cast<AContainer>(component.getPtr());
    if (!container)
        return;
    // The dual delegate also calls this after an installUI that threw, so the property may be
    // unset or its image gone; then there is no child to remove.
    std::weak_ptr<AComponent> imageRef;
    if (container->getClientProperty(kImageComponentKey, imageRef))
        if (auto image = imageRef.lock())
            container->remove(image);
    SvgComponentUIBase::uninstallUI(component);
}

void KelSvgComponentUI::installImageComponent(AComponent& component)
{
    auto* kel = dynamic_cast<KelComponent*>(&component);
    if (!kel)
        return;
    const std::string styleFolder = com::Settings::instance().getStylePath();
    const std::string path = documentPath(styleFolder, kel->getTypeName());
    // A refused name still yields a readable path for the error text. It is stored before anything
    // can throw, so that getDummyById can name the document later.
    const std::string shown = path.empty() ? styleFolder + "/" + kel->getTypeName() + ".svg" : path;
    component.putClientProperty(kSvgPathKey, shown);
    if (path.empty())
        throw std::runtime_error(shown + ": not a document of the style folder");
    auto image = SvgComponent::create();
    image->setSvgPath(path);
    // A node's or a port's look takes only a few states (a mark shown or not, a ring faded in),
    // and a live display steps among them: each is painted from its picture once drawn.
    image->setDrawnFromPictures(true);
    setImageComponent(image);
}

void KelSvgComponentUI::setImageComponent(const SvgComponent::Ptr& image)
{
    m_imageComponent = image;
    auto component = m_component.lock();
    if (!component)
        return;
    // The previous picture goes out before the new one comes in, so the two are never children
    // together. A null image stops after this removal and leaves the component's size as it was.
    std::weak_ptr<AComponent> oldRef;
    if (component->getClientProperty(kImageComponentKey, oldRef))
        if (auto old = oldRef.lock())
            component->remove(old);
    if (!image)
        return;
    // The document decides the size: one of 80 by 40 makes both picture and component 80 by 40,
    // whatever the component measured before.
    const vardun::tavik::Dimension size = image->getSvgSize();
    image->setSize(size.width, size.height);
    component->setSize(size.width, size.height);
    component->add(image, -1);
    component->putClientProperty(kImageComponentKey, std::weak_ptr<AComponent>(image));
}

KelSvgComponentUI::SvgComponent::DummyPtr KelSvgComponentUI::getDummyById(const std::string& idKey) const
{
    const auto image = getImageComponent();
    if (!image)
        throw std::runtime_error("KelSvgNodeUI: missing image component");
    if (auto dummy = image->getDummyById(idKey))
        return dummy;
    // The path stays empty if the component is gone by now; the message then names only the
    // element.
    std::string path;
    if (auto component = m_component.lock())
        component->getClientProperty(kSvgPathKey, path);
    throw std::runtime_error(path + ": missing " + idKey + " element");
}

void KelSvgComponentUI::listenForHints()
{
    const auto image = getImageComponent();
    if (!image)
        return;
    // The pointer lands on the image or on one of its elements, never on the component that carries
    // the tooltip text; each of them reports to the tooltip manager for it.
    const std::weak_ptr<SvgComponentUIBase> self = weak_from_this();
    // The listener is registered with a weak reference to this delegate and captures nothing
    // itself, so it does not keep the delegate alive.
    const auto listen = [&self](AComponent& part) {
        part.MouseSender::addTrackedEventListener(
            [](void*, const vardun::tavik::components::events::MouseEvent& event) {
                namespace mouse = vardun::tavik::components::events;
                if (event.getType() == mouse::TAVIK_MOUSE_ENTERED)
                    KelTooltipManager::getInstance().partEntered(event);
                else if (event.getType() == mouse::TAVIK_MOUSE_EXITED)
                    KelTooltipManager::getInstance().partExited(event);
            },
            self);
    };
    listen(*image);
    for (const auto& entry : image->getComponents())
        if (const auto part = entry.get())
            listen(*part);
}

void KelSvgComponentUI::installHelpText(AComponent& component)
{
    // A text set earlier wins. typeid on the reference gives the object's dynamic class, so a
    // subclass is looked up under its own type.
    if (component.getTooltipText().empty())
        component.setTooltipText(getHelpText(typeid(component)));
}

void KelSvgComponentUI::installDefaults(AComponent& component)
{
    // Both pointers may be null, for a component of another kind or one not yet placed in a
    // circuit view; they are passed on as they are. The view is looked up once, at install time.
    auto kel = std::dynamic_pointer_cast<KelComponent>(component.getPtr());
    const ViewPtr view = component.getFirstContainer<KelCircuidView>();
    if (auto menu = createPopupMenu(kel, view))
        component.setComponentPopupMenu(menu);
    installHelpText(component);
}

// An empty hook. It runs after the picture is in place, so an override can already reach elements
// through getDummyById.
void KelSvgComponentUI::installListeners(AComponent&) {}

KelSvgComponentUI::MenuPtr KelSvgComponentUI::createPopupMenu(const KelPtr& component, const ViewPtr& view)
{
    // The callback holds its arguments by reference and so must run before this call returns. It
    // goes through the virtual fillPopupMenu, which lets a subclass change the rows without
    // rebuilding the menu.
    return createTitledPopupMenu(component, [&](const MenuPtr& menu) { fillPopupMenu(menu, view, component); });
}

void KelSvgComponentUI::fillPopupMenu(const MenuPtr& menu, const ViewPtr& view, const KelPtr& component)
{
    addRemoveEntry(menu, view, component);
}

}  // namespace kel::gui::components::ui
