/*
 * Keeps a one-to-one pairing of views and models that can be searched from either side, and
 * carries it through a save in two halves. While the map is open the pairs sit in the bimap; lock
 * moves the models to a list and empties the bimap, and unlock joins that list by position to the
 * views it reads. Lookups and edits go through openAccess, which throws on a closed map, while
 * size, toString and clone work in both states.
 */
#include "gui/ViewModelMap.h"

#include <sstream>
#include <typeinfo>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/core/demangle.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/list.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include "processing/model/ModelObject.h"
#include "vardun/com/exceptions/Exception.h"
#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/com/threads/TimedLock.h"

namespace kel::gui {

using vardun::com::exceptions::IllegalStateException;

ViewModelMap::~ViewModelMap() = default;

std::shared_ptr<ViewModelMap> ViewModelMap::create()
{
    return std::make_shared<ViewModelMap>();
}

// The flag is tested only once the mutex is held, because lock and unlock change it under the same
// mutex. Returning the guard keeps other threads from closing the map while the caller holds it; a
// throw releases it.
std::unique_lock<std::recursive_timed_mutex> ViewModelMap::openAccess() const
{
    auto guard = VARDUN_TIMED_LOCK(m_mutex, vardun::com::kLockWaitDefault);
    if (m_locked)
        VARDUN_THROW(IllegalStateException, "tried to acces ViewModelMap in closed state.");
    return guard;
}

ViewModelMap::ModelPtr ViewModelMap::getModel(ViewPtr view)
{
    auto guard = openAccess();
    const auto found = m_pairs.left.find(view);
    return found != m_pairs.left.end() ? found->second : nullptr;
}

ViewModelMap::ViewPtr ViewModelMap::getView(ModelPtr model)
{
    auto guard = openAccess();
    const auto found = m_pairs.right.find(model);
    return found != m_pairs.right.end() ? found->second : nullptr;
}

bool ViewModelMap::registerPair(ViewPtr view, ModelPtr model)
{
    auto guard = openAccess();
    if (!view || !model)
        VARDUN_THROW(IllegalStateException, "tried to register NULL in ViewModelMap.");
    // Both sides are unique: with A-1 filed, inserting A-2 or B-1 changes nothing and gives false.
    return m_pairs.insert(Pairs::value_type(std::move(view), std::move(model))).second;
}

void ViewModelMap::unregisterPair(ViewPtr view, ModelPtr model)
{
    auto guard = openAccess();
    const auto found = m_pairs.left.find(view);
    // The model must match too, so a call that names a former partner leaves the view's present
    // pair alone.
    if (found != m_pairs.left.end() && found->second == model)
        m_pairs.left.erase(found);
}

bool ViewModelMap::isLocked() const
{
    auto guard = VARDUN_TIMED_LOCK(m_mutex, vardun::com::kLockWaitDefault);
    return m_locked;
}

std::size_t ViewModelMap::size() const
{
    auto guard = VARDUN_TIMED_LOCK(m_mutex, vardun::com::kLockWaitDefault);
    // A closed map has an empty bimap, so the kept models give its size.
    return m_locked ? m_modelObjects.size() : m_pairs.size();
}

std::string ViewModelMap::toString() const
{
    auto guard = VARDUN_TIMED_LOCK(m_mutex, vardun::com::kLockWaitDefault);
    std::ostringstream text;
    if (m_locked) {
        text << "locked\n";
        return text.str();
    }
    text << "size=" << m_pairs.size();
    for (const auto& [view, model] : m_pairs.left) {
        const auto& object = *model;
        text << '\n'
             << view->getViewName() << '(' << static_cast<const void*>(view.get()) << ')' << " <<==>> "
             << boost::core::demangle(typeid(object).name()) << '(' << static_cast<const void*>(model.get()) << ')';
    }
    return text.str();
}

std::shared_ptr<ViewModelMap> ViewModelMap::clone() const
{
    auto copy = create();
    auto guard = VARDUN_TIMED_LOCK(m_mutex, vardun::com::kLockWaitDefault);
    copy->m_modelObjects = m_modelObjects;
    copy->m_locked = m_locked;
    copy->m_pairs = m_pairs;
    return copy;
}

void ViewModelMap::lock(boost::archive::text_oarchive& archive)
{
    auto guard = VARDUN_TIMED_LOCK(m_mutex, vardun::com::kLockWaitDefault);
    std::list<ViewPtr> views;
    std::list<ModelPtr> models;
    // One pass fills both lists, so the nth view belongs to the nth model; unlock relies on that.
    for (const auto& [view, model] : m_pairs.left) {
        views.push_back(view);
        models.push_back(model);
    }
    archive << views;
    // Only once the views are written: a failed write leaves the map as it was.
    m_modelObjects.splice(m_modelObjects.end(), models);
    m_pairs.clear();
    m_locked = true;
}

void ViewModelMap::unlock(boost::archive::text_iarchive& archive)
{
    auto guard = VARDUN_TIMED_LOCK(m_mutex, vardun::com::kLockWaitDefault);
    if (!m_locked)
        VARDUN_THROW(IllegalStateException, "map not locked.");
    std::list<ViewPtr> views;
    archive >> views;
    // Tested before any pair is made, so a mismatch leaves the kept models and the flag untouched.
    if (views.size() != m_modelObjects.size())
        VARDUN_THROW(IllegalStateException, "map unlock failed.");
    auto model = m_modelObjects.begin();
    for (const auto& view : views) {
        if (view && *model)
            m_pairs.insert(Pairs::value_type(view, *model));  // a side already paired is skipped
        // Advances past a skipped null as well, or later pairs would shift: views A, null, C with
        // models 1, 2, 3 give A-1 and C-3.
        ++model;
    }
    m_modelObjects.clear();
    m_locked = false;
}

void ViewModelMap::reopen()
{
    auto guard = VARDUN_TIMED_LOCK(m_mutex, vardun::com::kLockWaitDefault);
    if (!m_locked)
        return;
    m_modelObjects.clear();
    m_locked = false;
}

template <class Archive>
void ViewModelMap::serialize(Archive& archive, const unsigned int)
{
    archive & boost::serialization::base_object<IViewModelMap>(*this);
    if constexpr (Archive::is_loading::value)
        m_pairs.clear();
    // Text archives store these values in sequence without names, so saving and loading must share
    // this order; changing it would make stored states unreadable.
    archive & m_modelObjects;
    archive & m_locked;
    archive & m_pairs;
}

template void ViewModelMap::serialize(boost::archive::text_oarchive&, const unsigned int);
template void ViewModelMap::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace kel::gui
