/*
 * Implements a tag that stays tied to one target component through two listeners registered on
 * that target. Both setTarget and load end in connectToTarget, which drops the old listeners
 * before it registers new ones. From then on the target's visibility events are copied onto the
 * flag, and its removal event takes the flag out of the same view.
 */
#include "gui/components/circuit/KelFlag.h"

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/split_member.hpp>

#include "gui/components/circuit/view/KelCircuidView.h"
#include "vardun/tavik/components/ui/ALookAndFeel.h"

namespace kel::gui::components {

using vardun::tavik::components::AComponent;

KelFlag::KelFlag() = default;
KelFlag::~KelFlag() = default;

KelFlag::Ptr KelFlag::attach(KelCircuidView& view, const KelComponent::Ptr& target)
{
    auto flag = create();
    // The target is set before the flag joins the view, so the flag already follows it when the
    // view takes it in.
    flag->setTarget(target);
    view.addAtZOrder(flag, overlayLayer, true);
    return flag;
}

KelFlag::UIPtr KelFlag::createUI(const LookAndFeelPtr& lookAndFeel)
{
    return lookAndFeel ? lookAndFeel->createComponentUI<KelFlag>() : UIPtr();
}

void KelFlag::redraw()
{
    if (auto parent = getParent())
        parent->redrawChild(*this, getBounds());
}

void KelFlag::setTarget(const KelComponent::Ptr& target)
{
    // This copy keeps the previous target alive until the event has carried it to the listeners.
    auto old = m_target;
    m_target = target;
    firePropertyChanged(kFlagTarget, old, m_target);
    connectToTarget();
}

void KelFlag::connectToTarget()
{
    m_removingConnection.disconnect();
    m_propertyConnection.disconnect();
    if (!m_target)
        return;
    // The lambdas capture a bare this; tracking by this weak pointer keeps them from being called
    // once the flag is gone.
    const std::weak_ptr<AComponent> self = AComponent::getPtr();
    m_removingConnection = m_target->RemovingSender::addTrackedEventListener(
        [this](void*, const OnRemoving& event) { onTargetRemoving(event); }, self);
    m_propertyConnection = m_target->PropertySender::addTrackedEventListener(
        [this](void*, const vardun::com::events::PropertyChanged& event) { onTargetPropertyChanged(event); }, self);
}

void KelFlag::onTargetRemoving(const OnRemoving& event)
{
    // A flag without a parent is already out of the view, so there is nothing to remove.
    if (event.view && getParent() != nullptr)
        event.view->remove(AComponent::getPtr());
}

void KelFlag::onTargetPropertyChanged(const vardun::com::events::PropertyChanged& event)
{
    if (event.getName() != AComponent::kVisibility)
        return;
    std::pair<bool, bool> values;
    // The pair holds (old, new); a target going from shown to hidden gives (true, false), and the
    // flag takes the false.
    if (event.getValues(values))
        setVisible(values.second);
}

template <class Archive>
void KelFlag::save(Archive& archive, const unsigned int) const
{
    archive << boost::serialization::base_object<KelComponent>(*this);
    archive << m_target;
}

template <class Archive>
void KelFlag::load(Archive& archive, const unsigned int)
{
    archive >> boost::serialization::base_object<KelComponent>(*this);
    archive >> m_target;
    // A record without its target (a view archive cut short or edited) would show a loose tag.
    if (!m_target)
        setVisible(false);
    // The connections are not archived, so they are made again from the restored target.
    connectToTarget();
}

template <class Archive>
void KelFlag::serialize(Archive& archive, const unsigned int version)
{
    boost::serialization::split_member(archive, *this, version);
}

template void KelFlag::serialize(boost::archive::text_oarchive&, const unsigned int);
template void KelFlag::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace kel::gui::components
