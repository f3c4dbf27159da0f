#include "gui/components/circuit/view/HelpTexts.h"

#include <map>
#include <typeindex>

#include "gui/components/circuit/KelConcreteIO.h"
#include "gui/components/circuit/KelConcreteProcessor.h"
#include "gui/components/circuit/view/KelCircuidView.h"

namespace kel::gui::components {

namespace {

std::map<std::type_index, std::string>& helpTexts()
{
    static std::map<std::type_index, std::string> texts;
    return texts;
}

const std::string& emptyText()
{
    static const std::string empty;
    return empty;
}

}  // namespace

void initHelpTexts()
{
    using namespace processorTypes;
    std::map<std::type_index, std::string> texts{
        {typeid(KelConcreteIO<ioTypes::Input>), ""},
        {typeid(KelConcreteIO<ioTypes::Output>), ""},
        {typeid(KelConcreteIO<ioTypes::Entry>), "Main signal entry."},
        {typeid(KelConcreteIO<ioTypes::Exit>), "Main signal exit."},
        {typeid(KelCircuidView), "Use the contextmenu."},
        {typeid(KelConcreteProcessor<Plugin>), "Plugin"},
        {typeid(KelConcreteProcessor<Volume>), "Volume"},
        {typeid(KelConcreteProcessor<Pan>), "Pan"},
        {typeid(KelConcreteProcessor<InStep>), "InStep"},
        {typeid(KelConcreteProcessor<OutStep>), "OutStep"},
        {typeid(KelConcreteProcessor<InSwitch>), "InSwitch"},
        {typeid(KelConcreteProcessor<OutSwitch>), "OutSwitch"},
        {typeid(KelConcreteProcessor<ADSR>), "ADSRNode"},
        {typeid(KelConcreteProcessor<PeakTracker>), "PeakTracker"},
    };
    helpTexts() = std::move(texts);
}

const std::string& getHelpText(const std::type_info& componentClass)
{
    auto& texts = helpTexts();
    if (texts.empty())
        initHelpTexts();
    const auto found = texts.find(std::type_index(componentClass));
    return found == texts.end() ? emptyText() : found->second;
}

}  // namespace kel::gui::components
