#pragma once
// Base of every circuit view that the view-model map pairs with a model object. The circuit's view
// components derive from it and store their own fields after this empty record.

#include <string>

#include <boost/serialization/access.hpp>
#include <boost/serialization/assume_abstract.hpp>

namespace kel::gui {

class ViewObject {
public:
    /// The view's name as a person reads it (a circuit component answers a copy of its name).
    virtual std::string getViewName() const = 0;
    virtual ~ViewObject() = default;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive&, const unsigned int)
    {
    }
};

}  // namespace kel::gui

BOOST_SERIALIZATION_ASSUME_ABSTRACT(kel::gui::ViewObject)
