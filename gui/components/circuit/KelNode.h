#pragma once
// Base of every node of the circuit: processors and hosted plug-ins, inputs, outputs, entries and
// exits, parameter knobs, packets. A node keeps the children it is asked to centre on its own centre
// (the knob of a parameter node), redraws itself through its parent, and answers its radius, which
// connections and flags draw around.
//
// Window thread only; no lock of its own (the toolkit setters take the tree lock).

#include <memory>
#include <unordered_map>

#include <boost/signals2/connection.hpp>

#include "gui/components/circuit/KelComponent.h"

namespace kel::gui::components {

class KelNode : public KelComponent {
public:
    using Ptr = std::shared_ptr<KelNode>;

    /// Client property that an SVG delegate leaves on its node: a weak pointer to the node's image
    /// component (std::weak_ptr<AComponent>).
    static constexpr const char* kImageComponentKey = "imageComponent";

    ~KelNode() override;

    /// The delegate filed for exactly KelNode.
    UIPtr createUI(const LookAndFeelPtr& lookAndFeel) override;
    /// Asks the parent to redraw the node's bounds; nothing without a parent.
    void redraw() override;
    using KelComponent::redraw;
    /// The toolkit's setBounds, then every child is centred again, in child order.
    void setBounds(const vardun::tavik::Rectangle& bounds) override;
    using KelComponent::setBounds;
    /// Drops the listener that kept `component` centred, then removes it.
    void remove(const AComponent::Ptr& component) override;
    using KelComponent::remove;

    /// Moves `component` so that its centre lies on the node's centre; nothing for an empty pointer.
    virtual void centreComponent(const AComponent::Ptr& component);
    /// Centres the component again when `event` is its "size" change.
    virtual void onComponentPropertyChanged(void* source, const vardun::com::events::PropertyChanged& event,
                                            const std::weak_ptr<AComponent>& component);
    /// Adds `component` as the last child, centres it and keeps it centred on each of its "size"
    /// changes (one listener per child, also when added twice).
    virtual void addCentred(const AComponent::Ptr& component);
    /// Half the width of the "#core" element of the node's SVG image, 0 without one.
    virtual double getRadius();

protected:
    friend class vardun::tavik::components::AComponent;
    friend class boost::serialization::access;
    KelNode();

private:
    template <class Archive>
    void serialize(Archive& archive, const unsigned int version);

    // One entry per child added with addCentred, keyed by the child's address.
    std::unordered_map<const AComponent*, boost::signals2::scoped_connection> m_centredListeners;
};

}  // namespace kel::gui::components
