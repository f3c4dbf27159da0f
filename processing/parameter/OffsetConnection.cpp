/*
 * Shifts a value by how far one parameter lies from 0.5, and shifts it back by the same amount;
 * neither direction clamps, so a result may leave 0..1 until a parameter takes it.
 */
#include "processing/parameter/OffsetConnection.h"

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include "com/qebError/QEBError.h"
#include "processing/StatePointerShortcuts.h"
#include "processing/parameter/Parameter.h"

namespace processing::parameter {

OffsetConnection::OffsetConnection() : ConnectionOperator(getName()), m_offset(Parameter::create(0))
{
    m_offset->setName("offset");
    // A new parameter holds 0, which would shift every value by −0.5; 0.5 makes a new operator
    // neutral.
    m_offset->setValue(0.5f);
}

float OffsetConnection::transform(float x)
{
    const float shifted = x + m_offset->getValue();
    return shifted - 0.5f;
}

// With the offset at 0.75, transform turns 0.5 into 0.75 and this turns 0.75 back into 0.5.
float OffsetConnection::inverseTransform(float y)
{
    const float shifted = y - m_offset->getValue();
    return shifted + 0.5f;
}

template <class Archive>
void OffsetConnection::serialize(Archive& ar, const unsigned int)
{
    ar & boost::serialization::base_object<ConnectionOperator>(*this);
    ar & m_offset;
    // transform dereferences the offset.
    if (Archive::is_loading::value && !m_offset)
        QEB_THROW(com::qebError::SerializationError, getName() + " without its offset");
}

template void OffsetConnection::serialize(boost::archive::text_oarchive&, const unsigned int);
template void OffsetConnection::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace processing::parameter
