/*
 * Supplies the hover marker's hidden start state, its own delegate lookup and its archive code,
 * leaving all other behaviour to KelSelection.
 */
#include "gui/components/circuit/KelHover.h"

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>

#include "vardun/tavik/components/ui/ALookAndFeel.h"

namespace kel::gui::components {

KelHover::KelHover()
{
    setName("KelHover");
    setVisible(false);
}

KelHover::~KelHover() = default;

KelHover::UIPtr KelHover::createUI(const LookAndFeelPtr& lookAndFeel)
{
    return lookAndFeel ? lookAndFeel->createComponentUI<KelHover>() : UIPtr();
}

template <class Archive>
void KelHover::serialize(Archive& archive, const unsigned int)
{
    // The marker has no state of its own, so its record holds just the base part.
    archive & boost::serialization::base_object<KelSelection>(*this);
}

// The template body is visible only here, so both archive types are instantiated explicitly.
template void KelHover::serialize(boost::archive::text_oarchive&, const unsigned int);
template void KelHover::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace kel::gui::components
