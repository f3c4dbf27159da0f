#pragma once
// The pairs of circuit views and the model objects they show, one map per plug-in instance. The
// component factory and the circuit controller register pairs; removals unregister them.
//
// Across a save and load the pairing travels through the view archive: `lock` writes the views
// into it and keeps the models in a list stored with the plug-in state (the map is then closed);
// `unlock` reads the views back and pairs them with the stored models in the same order.
//
// Threads: the window thread and the threads that save or load the state. Every operation but
// the archive record takes the map's recursive timed mutex (30 s, DeadLockException); a writer of
// the state locks a clone, so editing never sees a closed map.

#include <list>
#include <memory>
#include <mutex>

#include <boost/bimap.hpp>
#include <boost/bimap/unordered_set_of.hpp>

#include "gui/IViewModelMap.h"
#include "gui/ViewObject.h"
#include "processing/OwnedWhileReading.h"

namespace boost::archive {
class text_oarchive;
class text_iarchive;
}  // namespace boost::archive

namespace kel::gui {

class ViewModelMap : public IViewModelMap {
    CORVANE_OWNED_FROM_CONSTRUCTION

    using Pairs = boost::bimap<boost::bimaps::unordered_set_of<ViewPtr>, boost::bimaps::unordered_set_of<ModelPtr>>;

    /// An empty, unlocked map.
    static std::shared_ptr<ViewModelMap> create();
    ViewModelMap() = default;
    ~ViewModelMap() override;

    ModelPtr getModel(ViewPtr view) override;
    ViewPtr getView(ModelPtr model) override;
    bool registerPair(ViewPtr view, ModelPtr model) override;
    void unregisterPair(ViewPtr view, ModelPtr model) override;
    bool isLocked() const override;
    std::size_t size() const override;
    std::string toString() const override;

    /// Takes the map's mutex for the caller's scope, so that the map's calls made under it (on this
    /// thread: the mutex is recursive) neither wait nor find the map closed. "tried to acces
    /// ViewModelMap in closed state." on a closed map, DeadLockException after 30 s.
    std::unique_lock<std::recursive_timed_mutex> hold() const { return openAccess(); }

    /// A new map with the same pairs, model objects and lock state (nothing deep-copied).
    virtual std::shared_ptr<ViewModelMap> clone() const;

    /// Writes the views of the pairs into `archive`, keeps their models in order and closes the map.
    void lock(boost::archive::text_oarchive& archive);
    /// Reads the views written by `lock` and pairs them with the kept models; "map not locked." on
    /// an open map, "map unlock failed." (still locked) when the counts differ.
    void unlock(boost::archive::text_iarchive& archive);
    /// Opens a closed map without its views: the kept models are dropped (the view archive that held
    /// their views could not be read, so a new view starts without pairs). Nothing on an open map.
    void reopen();

    /// The pairs and kept models as they are; for the state writer and tests.
    const Pairs& getPairs() const noexcept { return m_pairs; }
    const std::list<ModelPtr>& getModelObjects() const noexcept { return m_modelObjects; }

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& archive, const unsigned int version);

    /// Takes the mutex and refuses a closed map.
    std::unique_lock<std::recursive_timed_mutex> openAccess() const;

    std::list<ModelPtr> m_modelObjects;
    // Guards the pairs, the kept models and the locked flag; window thread and state threads.
    mutable std::recursive_timed_mutex m_mutex;
    bool m_locked = false;
    Pairs m_pairs;
};

}  // namespace kel::gui
