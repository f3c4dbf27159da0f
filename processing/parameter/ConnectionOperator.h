#pragma once
// One step of a parameter connection's chain: a forward transform from the source side to the target
// side and its inverse back. Operators that have settings own them as parameters (HasParameter), which
// the circuit shows as knobs on the connection.
//
// Threads: the transforms run on whichever thread passes a value along the connection; what they read
// (parameter values, the slope factor) is atomic, and nothing locks.

#include <string>

#include <boost/serialization/access.hpp>
#include <boost/serialization/assume_abstract.hpp>

#include "processing/OwnedWhileReading.h"

namespace processing::parameter {

class ConnectionOperator {
    CORVANE_OWNED_FROM_CONSTRUCTION

    explicit ConnectionOperator(std::string displayName) : m_displayName(std::move(displayName)) {}
    virtual ~ConnectionOperator() = default;

    /// Source side to target side.
    virtual float transform(float x) = 0;
    /// Target side back to the source side.
    virtual float inverseTransform(float y) = 0;

    const std::string& getDisplayName() const noexcept { return m_displayName; }

private:
    friend class boost::serialization::access;
    // The display name is set by each constructor and not stored.
    template <class Archive>
    void serialize(Archive&, const unsigned int)
    {
    }

    std::string m_displayName;
};

}  // namespace processing::parameter

BOOST_SERIALIZATION_ASSUME_ABSTRACT(processing::parameter::ConnectionOperator)
