/*
 * Looks up UI creators by exact component type and makes delegates from them; toString lists the
 * same map with readable type names.
 */
#include "vardun/tavik/components/ui/ALookAndFeel.h"

#include <boost/core/demangle.hpp>

namespace vardun::tavik::components::ui {

std::string demangledTypeName(const std::type_info& type)
{
    return boost::core::demangle(type.name());
}

std::string ALookAndFeel::toString() const
{
    std::string text;
    for (const auto& [componentClass, creator] : m_creators) {
        text += boost::core::demangle(componentClass.name());
        text += " => ";
        text += creator ? creator->getUITypeName() : std::string();
        text += '\n';
    }
    return text;
}

AComponentUI::Ptr ALookAndFeel::createComponentUI(std::type_index componentClass) const
{
    // An absent entry and a null creator both end as an empty delegate, so callers need only one
    // check.
    const auto creator = getCreator(componentClass);
    return creator ? creator->createUI() : AComponentUI::Ptr();
}

ALookAndFeel::CreatorPtr ALookAndFeel::getCreator(std::type_index componentClass) const
{
    // find, unlike operator[], adds no empty entry for an unknown class.
    const auto found = m_creators.find(componentClass);
    return found == m_creators.end() ? CreatorPtr() : found->second;
}

}  // namespace vardun::tavik::components::ui
