/*
 * Supplies the shared behaviour of model objects: neutral defaults for names and parameters, the
 * removal sequence and the saving of the object's own pointer. remove() first asks the remove
 * listeners, then lets removeFrom do the work, and tells the removed listeners only after success.
 * Signals and archive both rely on the weak m_self.
 */
#include "processing/model/ModelObject.h"

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/split_free.hpp>

#include "vardun/com/exceptions/Exceptions.h"

namespace kel::processing {

ModelObject::ModelObject() = default;
ModelObject::~ModelObject() = default;

void ModelObject::setName(const std::string&) {}

std::string ModelObject::getName() const
{
    return {};
}

bool ModelObject::notifyRemove()
{
    // Holding the pointer keeps the object alive while listeners run. An object without an owner
    // throws even if nobody listens.
    const std::shared_ptr<ModelObject> self = m_self.lock();
    if (!self)
        VARDUN_THROW(vardun::com::exceptions::IllegalStateException, "Null Pointer Exception.");
    // A listener whose tracked object has ended no longer counts, so it cannot block a removal.
    if (m_removeSignal.empty())
        return true;
    return m_removeSignal(self);
}

boost::signals2::connection ModelObject::addRemoveListener(RemoveListener listener, std::weak_ptr<void> tracked)
{
    if (!listener)
        return {};
    // Tracking disconnects the listener once the tracked object has ended, and keeps that object
    // alive during a call.
    return m_removeSignal.connect(RemoveSignal::slot_type(std::move(listener)).track_foreign(tracked));
}

boost::signals2::connection ModelObject::addRemoveListener(RemoveListener listener)
{
    if (!listener)
        return {};
    return m_removeSignal.connect(RemoveSignal::slot_type(std::move(listener)));
}

void ModelObject::notifyRemoved()
{
    // Unlike notifyRemove, an unowned object is passed over silently here.
    if (const std::shared_ptr<ModelObject> self = m_self.lock())
        m_removedSignal(self);
}

boost::signals2::connection ModelObject::addRemovedListener(RemovedListener listener)
{
    if (!listener)
        return {};
    return m_removedSignal.connect(std::move(listener));
}

bool ModelObject::remove(std::shared_ptr<IModelController> controller)
{
    if (!controller)
        return false;
    // A listener's objection stops the removal before anything has changed.
    if (!notifyRemove())
        return false;
    if (!removeFrom(std::move(controller)))
        return false;
    notifyRemoved();
    return true;
}

void ModelObject::getParameterGroups(std::set<std::string>&) const {}

void ModelObject::getParameters(const std::string&, ParameterList&) const {}

template <class Archive>
void ModelObject::serialize(Archive& archive, const unsigned int)
{
    // Without an owner an empty pointer is written.
    std::shared_ptr<ModelObject> self = m_self.lock();
    archive & self;
    // Only loading sets m_self; it is weak, so the object does not own itself.
    if constexpr (Archive::is_loading::value)
        m_self = self;
}

// The template's body is visible only here, so another archive type needs its own instantiation.
template void ModelObject::serialize(boost::archive::text_oarchive&, const unsigned int);
template void ModelObject::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace kel::processing
