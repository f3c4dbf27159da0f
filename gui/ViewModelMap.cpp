#include "gui/ViewModelMap.h"

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/list.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include "processing/ModelObject.h"

namespace kel::gui {

ViewModelMap::~ViewModelMap() = default;

std::shared_ptr<ViewModelMap> ViewModelMap::create()
{
    return std::make_shared<ViewModelMap>();
}

std::shared_ptr<ViewModelMap> ViewModelMap::clone() const
{
    auto copy = create();
    copy->m_modelObjects = m_modelObjects;
    copy->m_locked = m_locked;
    copy->m_pairs = m_pairs;
    return copy;
}

template <class Archive>
void ViewModelMap::serialize(Archive& archive, const unsigned int)
{
    archive & boost::serialization::base_object<IViewModelMap>(*this);
    if constexpr (Archive::is_loading::value)
        m_pairs.clear();
    archive & m_modelObjects;
    archive & m_locked;
    archive & m_pairs;
}

template void ViewModelMap::serialize(boost::archive::text_oarchive&, const unsigned int);
template void ViewModelMap::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace kel::gui
