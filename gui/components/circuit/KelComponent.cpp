#include "gui/components/circuit/KelComponent.h"

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/weak_ptr.hpp>

#include "gui/components/circuit/RectangleArchive.h"
#include "vardun/tavik/components/ui/ALookAndFeel.h"

namespace kel::gui::components {

KelComponent::KelComponent()
{
    AContainer::setName("");
    setUpperFlagText("");
}

KelComponent::~KelComponent() = default;

KelComponent::UIPtr KelComponent::createUI(const LookAndFeelPtr& lookAndFeel)
{
    return lookAndFeel ? lookAndFeel->createComponentUI<KelComponent>() : UIPtr();
}

void KelComponent::postConstructor()
{
    if (m_upperFlagText.empty())
        setUpperFlagText(getName());
    setLayout({});
}

void KelComponent::setName(const std::string& name)
{
    AContainer::setName(name);
    setUpperFlagText(name);
}

std::string KelComponent::getViewName() const
{
    return getName();
}

void KelComponent::setUpperFlagText(const std::string& text)
{
    const std::string old = m_upperFlagText;
    m_upperFlagText = text;
    firePropertyChanged(kUpperFlagText, old, m_upperFlagText);
}

void KelComponent::setLowerFlagText(const std::string& text)
{
    const std::string old = m_lowerFlagText;
    m_lowerFlagText = text;
    firePropertyChanged(kLowerFlagText, old, m_lowerFlagText);
}

// ---- archive record ----------------------------------------------------------------------------
// Version 0: base, self, upper and lower flag text, name, bounds. Version 1 adds the type name after
// the name, version 2 the visible flag after the bounds.

template <class Archive>
void KelComponent::save(Archive& archive, const unsigned int) const
{
    m_archivedSelf = getKelPtr();
    archive << boost::serialization::base_object<ViewObject>(*this);
    archive << m_archivedSelf;
    archive << m_upperFlagText;
    archive << m_lowerFlagText;
    const std::string name = getName();
    archive << name;
    archive << m_typeName;
    const vardun::tavik::Rectangle bounds = getBounds();
    archive << bounds;
    const bool visible = isVisible();
    archive << visible;
}

template <class Archive>
void KelComponent::load(Archive& archive, const unsigned int version)
{
    archive >> boost::serialization::base_object<ViewObject>(*this);
    archive >> m_archivedSelf;
    archive >> m_upperFlagText;
    archive >> m_lowerFlagText;
    std::string name;
    archive >> name;
    if (version >= 1)
        archive >> m_typeName;
    setSelfPointer(m_archivedSelf.lock());
    setName(name);
    postConstructor();
    vardun::tavik::Rectangle bounds;
    archive >> bounds;
    setBounds(bounds);
    if (version >= 2) {
        bool visible = true;
        archive >> visible;
        setVisible(visible);
    }
}

template <class Archive>
void KelComponent::serialize(Archive& archive, const unsigned int version)
{
    boost::serialization::split_member(archive, *this, version);
}

template void KelComponent::serialize(boost::archive::text_oarchive&, const unsigned int);
template void KelComponent::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace kel::gui::components
