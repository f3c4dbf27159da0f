#include "gui/components/circuit/KelConnection.h"

#include "gui/KelControl.h"

#include "gui/components/circuit/ui/KelConnectionUI.h"

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/string.hpp>

namespace kel::gui::components {

using vardun::tavik::Point2D;
using vardun::tavik::Rectangle;
using vardun::tavik::components::AComponent;

KelConnection::KelConnection()
{
    KelComponent::setName("KelConnection");
    // A new delegate may draw the line with another margin.
    addPropertyChangeListener([this](void*, const vardun::com::events::PropertyChanged& event) {
        if (event.getName() == AComponent::kUI)
            updateGeometry();
    });
}

KelConnection::~KelConnection() = default;

const std::string& KelConnection::getName() const
{
    if (!m_source.component || !m_target.component)
        return KelComponent::getName();
    if (m_pairName.empty())
        m_pairName = "\"" + m_source.component->getName() + "\" to \"" + m_target.component->getName() + "\"";
    return m_pairName;
}

void KelConnection::setBounds(const Rectangle& bounds)
{
    const Rectangle old = getBounds();
    KelComponent::setBounds(bounds);
    // The toolkit stays silent about equal bounds; the connection's delegates expect every call.
    if (old == bounds)
        firePropertyChanged(AComponent::kSize, old, bounds);
}

void KelConnection::setSource(const KelComponent::Ptr& source)
{
    setEnd(m_source, source);
}

void KelConnection::setTarget(const KelComponent::Ptr& target)
{
    setEnd(m_target, target);
}

void KelConnection::setEnd(End& end, const KelComponent::Ptr& component)
{
    end.bounds.disconnect();
    end.removing.disconnect();
    end.component = component;
    updateGeometry();
    followEnd(end);
    m_pairName.clear();
}

void KelConnection::followEnd(End& end)
{
    if (!end.component)
        return;
    const std::weak_ptr<AComponent> self = AComponent::getPtr();
    end.removing = end.component->RemovingSender::addTrackedEventListener(
        [this](void*, const OnRemoving& event) { onEndRemoving(event); }, self);
    end.bounds = end.component->PropertySender::addTrackedEventListener(
        [this](void*, const vardun::com::events::PropertyChanged& event) {
            if (event.getName() == AComponent::kSize)
                updateGeometry();
        },
        self);
}

void KelConnection::onEndRemoving(const OnRemoving& event)
{
    // An end on its way out of the view no longer moves the line.
    m_source.bounds.disconnect();
    m_target.bounds.disconnect();
    if (!event.view || getParent() == nullptr)
        return;
    auto self = std::dynamic_pointer_cast<KelComponent>(AComponent::getPtr());
    getControlForComponent(self)->removeComponent(event.view, self);
}

void KelConnection::updateGeometry()
{
    if (!m_source.component || !m_target.component)
        return;
    const auto anchor = [](const KelComponent& end) {
        return end.getLocation() + Point2D(end.getWidth() * 0.5, end.getHeight() * 0.5);
    };
    Rectangle bounds = vardun::tavik::spanning(anchor(*m_source.component), anchor(*m_target.component));
    // The delegate's line needs room beyond the box of the two centres.
    if (auto ui = std::dynamic_pointer_cast<ui::KelConnectionUIBase>(getUI()))
        ui->adjustBounds(bounds, std::dynamic_pointer_cast<KelConnection>(AComponent::getPtr()));
    setBounds(bounds);
}

// ---- archive record ----------------------------------------------------------------------------
// Version 0 has no pair name; the name is then built from the ends when it is asked for.

template <class Archive>
void KelConnection::save(Archive& archive, const unsigned int) const
{
    archive << boost::serialization::base_object<KelComponent>(*this);
    archive << m_source.component;
    archive << m_target.component;
    archive << m_pairName;
}

template <class Archive>
void KelConnection::load(Archive& archive, const unsigned int version)
{
    archive >> boost::serialization::base_object<KelComponent>(*this);
    archive >> m_source.component;
    archive >> m_target.component;
    if (version >= 1)
        archive >> m_pairName;
    followEnd(m_source);
    followEnd(m_target);
}

template <class Archive>
void KelConnection::serialize(Archive& archive, const unsigned int version)
{
    boost::serialization::split_member(archive, *this, version);
}

template void KelConnection::serialize(boost::archive::text_oarchive&, const unsigned int);
template void KelConnection::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace kel::gui::components
