#pragma once
// The name tag of a circuit node: a component of its own beside its target that shows the target's
// upper and lower flag texts (drawn by KelFlagUI). It follows the target's visibility and leaves the
// circuit view with it. The factory and the controller make one per processor, receiver and knob.
// Window thread only.

#include <memory>

#include <boost/signals2/connection.hpp>

#include "gui/components/circuit/KelComponent.h"

namespace kel::gui::components {

class KelCircuidView;

class KelFlag : public KelComponent {
public:
    using Ptr = std::shared_ptr<KelFlag>;

    /// Fired by setTarget with (old target, new target) as KelComponent pointers.
    static constexpr const char* kFlagTarget = "flag_target";

    static Ptr create() { return createComponent<KelFlag>(); }
    /// A new flag on `target`, added to `view` on the overlay layer (1.0) shifted by the view
    /// position. When adding throws, the flag is not in the view.
    static Ptr attach(KelCircuidView& view, const KelComponent::Ptr& target);
    ~KelFlag() override;

    UIPtr createUI(const LookAndFeelPtr& lookAndFeel) override;
    /// Asks the parent to repaint the flag's box, so the area around the thin pole is redrawn too.
    void redraw() override;
    using KelComponent::redraw;

    void setTarget(const KelComponent::Ptr& target);
    const KelComponent::Ptr& getTarget() const { return m_target; }
    /// Follows the target's removal and visibility (again after a load). A flag read without a
    /// target has nothing to follow and stays hidden.
    void connectToTarget();

protected:
    friend class vardun::tavik::components::AComponent;
    friend class boost::serialization::access;
    KelFlag();

private:
    void onTargetRemoving(const OnRemoving& event);
    void onTargetPropertyChanged(const vardun::com::events::PropertyChanged& event);

    template <class Archive>
    void save(Archive& archive, const unsigned int version) const;
    template <class Archive>
    void load(Archive& archive, const unsigned int version);
    template <class Archive>
    void serialize(Archive& archive, const unsigned int version);

    boost::signals2::scoped_connection m_removingConnection;
    boost::signals2::scoped_connection m_propertyConnection;
    KelComponent::Ptr m_target;
};

}  // namespace kel::gui::components
