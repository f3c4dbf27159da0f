#include "vardun/tavik/components/ui/ALookAndFeel.h"

namespace vardun::tavik::components::ui {

AComponentUI::Ptr ALookAndFeel::getUI(std::type_index componentClass) const
{
    const auto found = m_creators.find(componentClass);
    if (found == m_creators.end() || !found->second)
        return {};
    return found->second();
}

void ALookAndFeel::registerUI(std::type_index componentClass, UICreator creator)
{
    m_creators[componentClass] = std::move(creator);
}

}  // namespace vardun::tavik::components::ui
