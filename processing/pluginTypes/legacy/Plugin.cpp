/*
 * Turns changes of the three editor parameters into property events of the node and stores those
 * parameters with the plug-in description. Construction and reading an archive both end in
 * connectEditorParameters, which ties the listeners to whichever parameter objects the node then
 * holds.
 */
#include "processing/pluginTypes/legacy/Plugin.h"

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/string.hpp>

#include "com/qebError/QEBError.h"
#include "processing/StatePointerShortcuts.h"
#include "processing/parameter/Parameter.h"
#include "vardun/tavik/geometry/Point2D.h"

namespace processing {

Plugin::Plugin() = default;

Plugin::Plugin(const std::shared_ptr<kel::processing::IHostInfo>& hostInfo, const std::string& location)
    : ProcessAdapter(hostInfo, 0, 0),
      m_editorX(parameter::Parameter::create(0)),
      m_editorY(parameter::Parameter::create(0)),
      m_editorVisibility(parameter::Parameter::create(0))
{
    m_info.location = location;
    m_editorX->setName("editor_X");
    m_editorY->setName("editor_Y");
    m_editorVisibility->setName("editor_visibility");
    m_editorX->setValue(0.72f);
    m_editorY->setValue(0.72f);
    m_editorVisibility->setValue(0.0f);
    // Connected last, so that setting the starting values above fires no events.
    connectEditorParameters();
}

Plugin::~Plugin() = default;

// Needed again after a load, because the archive brings its own parameter objects. Assigning to a
// scoped connection drops the one it held, so a second run replaces the listeners instead of
// doubling them.
void Plugin::connectEditorParameters()
{
    if (!m_editorX || !m_editorY || !m_editorVisibility)
        QEB_THROW(com::qebError::SerializationError, "older plug-in node without its editor parameters");
    auto onPosition = [this](void*, float) {
        // The event carries the whole point, whichever coordinate moved.
        const vardun::tavik::Point2D position(m_editorX->getValue(), m_editorY->getValue());
        firePropertyChanged("editor-position", position, position);
    };
    m_positionXConnection = m_editorX->addValueChangedListener(onPosition);
    m_positionYConnection = m_editorY->addValueChangedListener(onPosition);
    m_visibilityConnection = m_editorVisibility->addValueChangedListener([this](void*, float value) {
        // Exactly 0.5 still counts as closed, here and in the display text.
        const bool open = value > 0.5f;
        firePropertyChanged("editor-openstate", open, open);
    });
    m_displayConnection = m_editorVisibility->addValueChangedListener([](void* sender, float value) {
        static_cast<parameter::Parameter*>(sender)->setDisplayText(value > 0.5f ? "open" : "closed");
    });
}

template <class Archive>
void Plugin::serialize(Archive& ar, const unsigned int)
{
    // The same sequence writes and reads, so the order of these lines is the stored format.
    ar & boost::serialization::base_object<ProcessAdapter>(*this);
    ar & boost::serialization::base_object<MidiEventProcessor>(*this);
    ar & m_info;
    ar & m_vendor;
    ar & m_editorX;
    ar & m_editorY;
    ar & m_editorVisibility;
    if constexpr (Archive::is_loading::value)
        connectEditorParameters();
}

template void Plugin::serialize(boost::archive::text_oarchive&, const unsigned int);
template void Plugin::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace processing
