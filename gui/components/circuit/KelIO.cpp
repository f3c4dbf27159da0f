#include "gui/components/circuit/KelIO.h"

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/string.hpp>

namespace kel::gui::components {

KelIO::KelIO() = default;

KelIO::~KelIO() = default;

void KelIO::setDisplayText(const std::string& text)
{
    const std::string old = m_displayText;
    m_displayText = text;
    firePropertyChanged(kDisplayText, old, m_displayText);
}

void KelIO::setFlag(unsigned bit, bool on)
{
    const std::uint32_t old = m_flags;
    storeFlag(bit, on);
    // Each delegate redraws what its look shows of the flags: the drawn one the port, the SVG one
    // the box of its active element.
    firePropertyChanged(kState, old, m_flags);
}

void KelIO::storeFlag(unsigned bit, bool on)
{
    const std::uint32_t mask = std::uint32_t(1) << (bit % 32);
    m_flags = on ? (m_flags | mask) : (m_flags & ~mask);
}

// Version 0 has no display text.
template <class Archive>
void KelIO::serialize(Archive& archive, const unsigned int version)
{
    archive & boost::serialization::base_object<KelNode>(*this);
    archive & m_flags;
    if (Archive::is_saving::value || version >= 1)
        archive & m_displayText;
}

template void KelIO::serialize(boost::archive::text_oarchive&, const unsigned int);
template void KelIO::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace kel::gui::components
