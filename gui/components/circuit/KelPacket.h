#pragma once
// A node that stands for a group of circuit components. Packing hides the components on the
// packet's centre and remembers where each lay relative to the group; while packed they follow every
// bounds change of the packet (so connections to them converge on it). Unpacking puts the group back
// centred on the packet, shows them and adds them to the view's selection. The packet holds
// its components strongly and unpacks them once more when it is destroyed, so no road loses them.
//
// Window thread only; setLocation takes each moved component's tree lock.

#include <list>
#include <memory>
#include <utility>

#include <boost/serialization/version.hpp>

#include "gui/components/circuit/KelNode.h"

namespace kel::gui::components {

class KelPacket : public KelNode {
public:
    using Ptr = std::shared_ptr<KelPacket>;
    /// A packed component and its origin's offset from the group's origin ((0, 0) before pack).
    using Packed = std::pair<KelComponent::Ptr, vardun::tavik::Point2D>;

    static constexpr const char* kTypeName = "kel.gui.internal.Packet";

    static Ptr create() { return createComponent<KelPacket>(); }
    /// Unpacks first.
    ~KelPacket() override;

    /// The delegate filed for exactly KelPacket.
    UIPtr createUI(const LookAndFeelPtr& lookAndFeel) override;
    /// Follows its own "size" changes with recentre and sets the type name.
    void postConstructor() override;

    /// Takes a visible component (offset (0, 0)); an empty or hidden one is not taken.
    void add(const KelComponent::Ptr& component);
    /// Centres every taken component on the packet and hides it, keeping its offset in the group.
    void pack();
    /// Puts every component back, the group centred on the packet (each at its offset from the
    /// group's corner), shows it and appends it
    /// to the selection of the circuit view holding the packet (when there is one). The packet keeps
    /// its components.
    void unpack();
    /// The bounding box of the components' bounds.
    static vardun::tavik::Rectangle getPackedBounds(const std::list<Packed>& packed);
    /// Moves `component` so that its centre lies on the packet's centre.
    void centreOnPacket(const vardun::tavik::components::AComponent::Ptr& component);
    void recentre();

    const std::list<Packed>& getPackedComponents() const { return m_packedComponents; }
    std::size_t getCount() const { return m_packedComponents.size(); }

protected:
    friend class vardun::tavik::components::AComponent;
    friend class boost::serialization::access;
    KelPacket() = default;

private:
    template <class Archive>
    void serialize(Archive& archive, const unsigned int version);

    std::list<Packed> m_packedComponents;
};

}  // namespace kel::gui::components
