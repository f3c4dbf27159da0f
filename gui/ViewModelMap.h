#pragma once
// The pairs of circuit views and the model objects they show, one map per plug-in instance. It is
// stored in the state after the graph, and the editor rebuilds its circuit view from it.
//
// Threads: the editor's window thread and the state writer and reader.

#include <list>
#include <memory>

#include <boost/bimap.hpp>
#include <boost/bimap/unordered_set_of.hpp>

#include "gui/IViewModelMap.h"
#include "gui/ViewObject.h"

namespace kel::processing {
class ModelObject;
}

namespace kel::gui {

class ViewModelMap : public IViewModelMap {
public:
    using ViewPtr = std::shared_ptr<ViewObject>;
    using ModelPtr = std::shared_ptr<processing::ModelObject>;
    using Pairs = boost::bimap<boost::bimaps::unordered_set_of<ViewPtr>, boost::bimaps::unordered_set_of<ModelPtr>>;

    /// An empty, unlocked map.
    static std::shared_ptr<ViewModelMap> create();
    ViewModelMap() = default;
    ~ViewModelMap() override;

    /// A new map with the same pairs, model objects and lock state.
    virtual std::shared_ptr<ViewModelMap> clone() const;

    const Pairs& getPairs() const noexcept { return m_pairs; }
    const std::list<ModelPtr>& getModelObjects() const noexcept { return m_modelObjects; }
    bool isLocked() const noexcept { return m_locked; }

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& archive, const unsigned int version);

    std::list<ModelPtr> m_modelObjects;
    bool m_locked = false;
    Pairs m_pairs;
};

}  // namespace kel::gui
