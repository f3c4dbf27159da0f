/*
 * Implements a node that keeps chosen children centred on itself. Two paths lead to
 * centreComponent: setBounds runs it for the children when the node changes, and a listener
 * registered by addCentred runs it when such a child changes size. The listeners sit in a map
 * keyed by child address, which remove clears before the child leaves. The radius is worked out on
 * demand from whichever delegate or image the node has.
 */
#include "gui/components/circuit/KelNode.h"

#include "gui/components/circuit/ui/KelNodeUI.h"
#include "gui/components/circuit/ui/svg/AKelDualUI.h"

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>

#include "vardun/tavik/components/svgComponents/SvgComponent.h"
#include "vardun/tavik/components/ui/ALookAndFeel.h"

namespace kel::gui::components {

using vardun::tavik::components::AComponent;

KelNode::KelNode()
{
    KelComponent::setName("KelNode");
}

KelNode::~KelNode() = default;

KelNode::UIPtr KelNode::createUI(const LookAndFeelPtr& lookAndFeel)
{
    return lookAndFeel ? lookAndFeel->createComponentUI<KelNode>() : UIPtr();
}

void KelNode::redraw()
{
    if (auto parent = getParent())
        parent->redrawChild(*this, getBounds());
}

void KelNode::setBounds(const vardun::tavik::Rectangle& bounds)
{
    // The base stores the new bounds first, because centring reads the node's width and height.
    KelComponent::setBounds(bounds);
    // A copy: centring a child may run listeners that change the child list.
    const Children children = getComponents();
    for (const auto& child : children)
        centreComponent(child.get());
}

void KelNode::remove(const AComponent::Ptr& component)
{
    // Erasing the scoped connection disconnects it; otherwise a later size change would still move
    // a child that has left the node.
    if (component)
        m_centredListeners.erase(component.get());
    KelComponent::remove(component);
}

void KelNode::centreComponent(const AComponent::Ptr& component)
{
    if (!component)
        return;
    // In a node 40 wide, a child 10 wide gets x = 15; a child 60 wide gets x = -10 and overhangs
    // equally on both sides.
    component->setLocation((getWidth() - component->getWidth()) * 0.5, (getHeight() - component->getHeight()) * 0.5);
}

void KelNode::onComponentPropertyChanged(void*, const vardun::com::events::PropertyChanged& event,
                                         const std::weak_ptr<AComponent>& component)
{
    if (event.getName() == AComponent::kSize)
        centreComponent(component.lock());
}

void KelNode::addCentred(const AComponent::Ptr& component)
{
    if (!component)
        return;
    addImpl(component, -1, {});
    centreComponent(component);
    // The listener is stored in the child's own signal, so a strong pointer here would make the
    // child keep itself alive.
    std::weak_ptr<AComponent> weakComponent = component;
    // Tracked by the node: a child shared with others must not call a node that is gone.
    auto connection = component->PropertySender::addTrackedEventListener(
        [this, weakComponent](void* source, const vardun::com::events::PropertyChanged& event) {
            onComponentPropertyChanged(source, event, weakComponent);
        },
        std::weak_ptr<AComponent>(getPtr()));
    // Assigning over an existing entry disconnects the earlier listener, which leaves one per
    // child after a repeated add.
    m_centredListeners[component.get()] = boost::signals2::scoped_connection(connection);
}

double KelNode::getRadius()
{
    // A node delegate knows the radius it draws.
    if (auto ui = std::dynamic_pointer_cast<ui::KelNodeUI>(getUI()))
        return ui->getRadius(*this);
    // A dual delegate whose active delegate is a drawn node delegate.
    if (auto dual = std::dynamic_pointer_cast<ui::AKelDualUI>(getUI()))
        if (auto active = std::dynamic_pointer_cast<ui::KelNodeUI>(dual->getActiveUI()))
            return active->getRadius(*this);
    // The SVG image that a delegate leaves on the node.
    std::weak_ptr<AComponent> imageRef;
    if (!getClientProperty(kImageComponentKey, imageRef))
        return 0;
    // The property holds a weak pointer, so lock gives an empty pointer when the image is gone,
    // and the radius is then 0.
    auto image = std::dynamic_pointer_cast<vardun::tavik::components::SvgComponent>(imageRef.lock());
    if (!image)
        return 0;
    auto core = image->getDummyById("#core");
    // A core 24 wide gives a radius of 12.
    return core ? core->getWidth() * 0.5 : 0;
}

template <class Archive>
void KelNode::serialize(Archive& archive, const unsigned int)
{
    archive & boost::serialization::base_object<KelComponent>(*this);
}

template void KelNode::serialize(boost::archive::text_oarchive&, const unsigned int);
template void KelNode::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace kel::gui::components
