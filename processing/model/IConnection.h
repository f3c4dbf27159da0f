#pragma once
// Model object of a connection between two model objects: an audio connection between node
// adapters or a parameter connection between parameter adapters.

#include <memory>

#include <boost/serialization/base_object.hpp>

#include "processing/model/ModelObject.h"

namespace kel::processing {

class IConnection : public ModelObject {
public:
    ~IConnection() override = default;

    /// The model object at the source end (a NodeAdapter or a ParameterAdapter).
    virtual std::shared_ptr<ModelObject> getSource() const = 0;
    /// The model object at the destination end.
    virtual std::shared_ptr<ModelObject> getTarget() const = 0;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& archive, const unsigned int)
    {
        archive& boost::serialization::base_object<ModelObject>(*this);
    }
};

}  // namespace kel::processing

BOOST_SERIALIZATION_ASSUME_ABSTRACT(kel::processing::IConnection)
