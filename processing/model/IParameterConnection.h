#pragma once
// Model object of a parameter connection: the source parameter drives the target through a chain
// of connection operators, first operator first.

#include <string>

#include <boost/serialization/base_object.hpp>

#include "processing/model/IConnection.h"

namespace kel::processing {

class IParameterConnection : public IConnection {
public:
    ~IParameterConnection() override = default;

    virtual int getNumOperators() const = 0;
    /// Removes the operator at `index`; nothing for an index outside the chain.
    virtual void removeOperatorAt(int index) = 0;
    /// Display name of the operator at `index`.
    virtual std::string getOperatorName(int index) const = 0;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& archive, const unsigned int)
    {
        archive& boost::serialization::base_object<IConnection>(*this);
    }
};

}  // namespace kel::processing

BOOST_SERIALIZATION_ASSUME_ABSTRACT(kel::processing::IParameterConnection)
