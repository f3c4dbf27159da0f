#pragma once
// What the editor's components see of the view-model map: the pairing of circuit views with the
// model objects they show. Stored as an empty record ahead of the map's own fields.

#include <boost/serialization/access.hpp>
#include <boost/serialization/assume_abstract.hpp>

namespace kel::gui {

class IViewModelMap {
public:
    virtual ~IViewModelMap() = default;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive&, const unsigned int)
    {
    }
};

}  // namespace kel::gui
