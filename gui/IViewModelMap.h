#pragma once
// What the editor's components see of the view-model map: the pairing of circuit views with the
// model objects they show. Stored as an empty record ahead of the map's own fields.

#include <cstddef>
#include <memory>
#include <string>

#include <boost/serialization/access.hpp>
#include <boost/serialization/assume_abstract.hpp>

namespace kel::processing {
class ModelObject;
}

namespace kel::gui {

class ViewObject;

class IViewModelMap {
public:
    using ViewPtr = std::shared_ptr<ViewObject>;
    using ModelPtr = std::shared_ptr<processing::ModelObject>;

    virtual ~IViewModelMap() = default;

    /// The model paired with `view`, or empty. The closed-state error while locked.
    virtual ModelPtr getModel(ViewPtr view) = 0;
    /// The view paired with `model`, or empty. The closed-state error while locked.
    virtual ViewPtr getView(ModelPtr model) = 0;
    /// False, changing nothing, when either side is already paired; an empty side throws.
    virtual bool registerPair(ViewPtr view, ModelPtr model) = 0;
    /// Drops the pair only when `view` is paired with exactly `model`.
    virtual void unregisterPair(ViewPtr view, ModelPtr model) = 0;
    virtual bool isLocked() const = 0;
    /// Pairs while open; stored model objects while locked.
    virtual std::size_t size() const = 0;
    virtual std::string toString() const = 0;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive&, const unsigned int)
    {
    }
};

}  // namespace kel::gui
