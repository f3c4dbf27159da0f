/*
 * Gathers components into one node and later lays them out again. Components enter through add,
 * pack records each one's offset from the group's corner and hides it on the packet's centre, and
 * unpack turns the offsets back into locations around wherever the packet then lies. In between, a
 * listener on the packet's own size event calls recentre, which moves the components but leaves
 * the offsets alone. The list outlives unpack, and the destructor calls unpack again.
 */
#include "gui/components/circuit/KelPacket.h"

#include <cstdio>
#include <exception>
#include <limits>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/list.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/utility.hpp>

#include "gui/components/circuit/KelSelection.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "vardun/tavik/components/ui/ALookAndFeel.h"

namespace boost::serialization {

// Defined in the library's namespace so that archiving the pairs of the packed list finds it for
// their offsets.
template <class Archive>
void serialize(Archive& archive, vardun::tavik::Point2D& point, const unsigned int)
{
    // Written as two plain doubles, as before coordinates were a type of their own.
    archive & point.x.value();
    // The order x, then y is the record's layout; swapping the lines would swap the coordinates of
    // records already written.
    archive & point.y.value();
}

}  // namespace boost::serialization

namespace kel::gui::components {

using vardun::tavik::Point2D;
using vardun::tavik::Rectangle;
using vardun::tavik::components::AComponent;

KelPacket::~KelPacket()
{
    // Destructors must not throw; a component that cannot be put back is reported and left.
    try {
        unpack();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "packet: unpacking on destruction failed: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "packet: unpacking on destruction failed: unknown error\n");
    }
}

KelPacket::UIPtr KelPacket::createUI(const LookAndFeelPtr& lookAndFeel)
{
    return lookAndFeel ? lookAndFeel->createComponentUI<KelPacket>() : UIPtr();
}

void KelPacket::postConstructor()
{
    // The handler is tracked by the packet's own weak pointer, so it cannot run on a destroyed
    // packet and does not keep the packet alive.
    PropertySender::addTrackedEventListener(
        [this](void*, const vardun::com::events::PropertyChanged& event) {
            if (event.getName() == AComponent::kSize)
                recentre();
        },
        std::weak_ptr<AComponent>(AComponent::getPtr()));
    setTypeName(kTypeName);
}

void KelPacket::add(const KelComponent::Ptr& component)
{
    if (component && component->isVisible())
        m_packedComponents.emplace_back(component, Point2D(0, 0));
}

Rectangle KelPacket::getPackedBounds(const std::list<Packed>& packed)
{
    constexpr double kLargest = std::numeric_limits<float>::max();
    // The corners start inverted, so the first component's bounds replace both; an empty list
    // leaves them at these values.
    Point2D low(kLargest, kLargest);
    Point2D high(-kLargest, -kLargest);
    for (const auto& [component, offset] : packed) {
        const Rectangle& bounds = component->getBounds();
        low = vardun::tavik::minimize(low, bounds.getOrigin());
        high = vardun::tavik::maximize(high, bounds.getFarCorner());
    }
    return vardun::tavik::spanning(low, high);
}

void KelPacket::pack()
{
    const Rectangle group = getPackedBounds(m_packedComponents);
    for (auto& [component, offset] : m_packedComponents) {
        // The location is read before centreOnPacket overwrites it. With the group's corner at
        // (100, 50), a component at (130, 70) gets the offset (30, 20).
        const Point2D location = component->getLocation();
        centreOnPacket(component);
        offset = location - group.getOrigin();
        component->setVisible(false);
    }
}

void KelPacket::unpack()
{
    if (m_packedComponents.empty())
        return;
    std::shared_ptr<KelSelection> selection;
    // A packet outside a circuit view still puts its components back; only the selection step is
    // skipped.
    if (auto view = getFirstContainer<KelCircuidView>())
        selection = view->getSelection();
    // The group comes back centred on the packet: a packet that was not moved gives every
    // component its place from before packing.
    Point2D extent(0, 0);
    for (const auto& [component, offset] : m_packedComponents)
        extent = vardun::tavik::maximize(extent, offset + Point2D(component->getWidth(), component->getHeight()));
    // Two 20 by 20 components at offsets (0, 0) and (80, 0) span (100, 20). With the packet's
    // centre at (230, 230) the origin is (180, 220), and they land at (180, 220) and (260, 220).
    const Point2D origin = getLocation() + getCenter() - extent * 0.5;
    for (const auto& [component, offset] : m_packedComponents) {
        component->setLocation(origin + offset);
        component->setVisible(true);
        if (selection) {
            selection->getMembers().push_back(component);
            // The component has been placed and shown by now, so the selection's bounds are
            // updated with it in its final position.
            selection->updateBounds();
            selection->setVisible(true);
        }
    }
}

void KelPacket::centreOnPacket(const AComponent::Ptr& component)
{
    if (!component)
        return;
    component->setLocation(getLocation() + getCenter() -
                           Point2D(component->getWidth() * 0.5, component->getHeight() * 0.5));
}

void KelPacket::recentre()
{
    for (const auto& packed : m_packedComponents)
        centreOnPacket(packed.first);
}

template <class Archive>
void KelPacket::serialize(Archive& archive, const unsigned int)
{
    archive & boost::serialization::base_object<KelNode>(*this);
    // The offsets are stored beside the components, so a packet loaded while packed can unpack
    // without packing again.
    archive & m_packedComponents;
}

template void KelPacket::serialize(boost::archive::text_oarchive&, const unsigned int);
template void KelPacket::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace kel::gui::components
