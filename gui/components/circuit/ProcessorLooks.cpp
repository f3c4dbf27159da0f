#include "gui/components/circuit/ProcessorLooks.h"

#include <utility>

namespace kel::gui::components {

namespace {

std::deque<ProcessorLook>& rows()
{
    static std::deque<ProcessorLook> looks;
    return looks;
}

}  // namespace

const std::deque<ProcessorLook>& processorLooks()
{
    return rows();
}

bool addProcessorLook(ProcessorLook look)
{
    if (findProcessorLook(look.kind) || findProcessorLook(look.component))
        return false;
    rows().push_back(std::move(look));
    return true;
}

const ProcessorLook* findProcessorLook(const std::string& kind)
{
    for (const ProcessorLook& look : rows())
        if (look.kind == kind)
            return &look;
    return nullptr;
}

const ProcessorLook* findProcessorLook(std::type_index component)
{
    for (const ProcessorLook& look : rows())
        if (look.component == component)
            return &look;
    return nullptr;
}

}  // namespace kel::gui::components
