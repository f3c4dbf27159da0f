#include "gui/components/circuit/NodeKinds.h"

#include <typeindex>

#include "gui/components/circuit/KelConcreteIO.h"
#include "gui/components/circuit/KelConcreteParameter.h"

namespace kel::gui::components {

NodeKind nodeKindOf(const KelComponent& component)
{
    const std::type_index type(typeid(component));
    if (type == typeid(KelConcreteIO<ioTypes::Input>))
        return NodeKind::Input;
    if (type == typeid(KelConcreteIO<ioTypes::Output>))
        return NodeKind::Output;
    if (type == typeid(KelConcreteIO<ioTypes::Entry>))
        return NodeKind::Entry;
    if (type == typeid(KelConcreteIO<ioTypes::Exit>))
        return NodeKind::Exit;
    if (type == typeid(KelConcreteParameter<contollerTypes::StdKnob>))
        return NodeKind::Knob;
    return NodeKind::Other;
}

}  // namespace kel::gui::components
