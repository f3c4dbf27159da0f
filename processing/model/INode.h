#pragma once
// Model object of one end of an audio connection: a processor's input or output, or an entry or exit
// of the graph. Adds nothing to ModelObject; it marks the kind (see NodeAdapter).

#include <boost/serialization/base_object.hpp>

#include "processing/model/ModelObject.h"

namespace kel::processing {

class INode : public ModelObject {
public:
    ~INode() override = default;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& archive, const unsigned int)
    {
        archive& boost::serialization::base_object<ModelObject>(*this);
    }
};

}  // namespace kel::processing

BOOST_SERIALIZATION_ASSUME_ABSTRACT(kel::processing::INode)
