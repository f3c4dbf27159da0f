#pragma once
// Model object of an audio connection between two node adapters (see NodeConnection).

#include <boost/serialization/base_object.hpp>

#include "processing/model/IConnection.h"

namespace kel::processing {

class INodeConnection : public IConnection {
public:
    ~INodeConnection() override = default;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& archive, const unsigned int)
    {
        archive& boost::serialization::base_object<IConnection>(*this);
    }
};

}  // namespace kel::processing

BOOST_SERIALIZATION_ASSUME_ABSTRACT(kel::processing::INodeConnection)
