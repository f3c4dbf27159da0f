#pragma once
// The circuit component of a link between two other circuit components: an audio link between IOs,
// ports and processor nodes, or a parameter link. It holds both ends strongly (an end lives at least
// as long as a connection naming it), keeps its bounds on the box between the ends' centres, follows
// every bounds change of either end in the same step, and drops its listeners on an end that the
// circuit view is removing. The ends hold nothing of the connection: every listener the connection
// registers on them is tracked by its self pointer and ends with it.
//
// Window thread only.

#include <memory>
#include <string>

#include <boost/signals2/connection.hpp>
#include <boost/serialization/version.hpp>

#include "gui/components/circuit/KelComponent.h"

namespace kel::gui::components {

class KelConnection : public KelComponent {
public:
    using Ptr = std::shared_ptr<KelConnection>;

    ~KelConnection() override;

    /// With both ends set, "\"SOURCE\" to \"TARGET\"" from the ends' names when the first end was set
    /// or last set again; otherwise the component's own name (its kind's display name).
    const std::string& getName() const override;
    /// Stores the bounds and fires "size" (old, new) on every call, also without a change.
    void setBounds(const vardun::tavik::Rectangle& bounds) override;
    using KelComponent::setBounds;

    /// Sets one end (not empty): drops the listeners on the end it replaces, recomputes the geometry
    /// and follows the new end's bounds and removal.
    void setSource(const KelComponent::Ptr& source);
    void setTarget(const KelComponent::Ptr& target);
    const KelComponent::Ptr& getSource() const { return m_source.component; }
    const KelComponent::Ptr& getTarget() const { return m_target.component; }

    /// With both ends set, sets the bounds to the box spanned by the centres of the two ends.
    void updateGeometry();

protected:
    friend class vardun::tavik::components::AComponent;
    friend class boost::serialization::access;
    KelConnection();

private:
    struct End {
        KelComponent::Ptr component;
        boost::signals2::connection bounds;
        boost::signals2::connection removing;
    };
    void setEnd(End& end, const KelComponent::Ptr& component);
    /// Registers the removal handler, then the bounds listener, on `end`.
    void followEnd(End& end);
    /// An end leaves the view: the line stops following and the connection leaves with it, through
    /// the controller (model, map and view).
    void onEndRemoving(const OnRemoving& event);

    template <class Archive>
    void save(Archive& archive, const unsigned int version) const;
    template <class Archive>
    void load(Archive& archive, const unsigned int version);
    template <class Archive>
    void serialize(Archive& archive, const unsigned int version);

    // Built by getName from the ends' names; emptied whenever an end is set.
    mutable std::string m_pairName;
    End m_source;
    End m_target;
};

}  // namespace kel::gui::components

BOOST_CLASS_VERSION(kel::gui::components::KelConnection, 1)
