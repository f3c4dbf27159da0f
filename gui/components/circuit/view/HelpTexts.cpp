/*
 * Finds the help text of a component class by its run-time type: first in a small table filled on
 * the first lookup, then in the processor look rows, else one shared empty text. Callers get
 * references to strings that outlive the call.
 */
#include "gui/components/circuit/view/HelpTexts.h"

#include <map>
#include <typeindex>

#include "gui/components/circuit/KelConcreteIO.h"
#include "gui/components/circuit/ProcessorLooks.h"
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
    std::map<std::type_index, std::string> texts{
        {typeid(KelConcreteIO<ioTypes::Input>), ""},
        {typeid(KelConcreteIO<ioTypes::Output>), ""},
        {typeid(KelConcreteIO<ioTypes::Entry>), "Main signal entry."},
        {typeid(KelConcreteIO<ioTypes::Exit>), "Main signal exit."},
        {typeid(KelCircuidView), "Use the contextmenu."},
    };
    // Replaces the whole table, so a second call gives the same entries, not more of them.
    helpTexts() = std::move(texts);
}

const std::string& getHelpText(const std::type_info& componentClass)
{
    auto& texts = helpTexts();
    // An empty table means that it was not filled yet; initHelpTexts leaves entries in it, so
    // later lookups skip this.
    if (texts.empty())
        initHelpTexts();
    const auto found = texts.find(std::type_index(componentClass));
    if (found != texts.end())
        return found->second;
    // The processor kinds carry theirs in their look rows.
    const ProcessorLook* look = findProcessorLook(std::type_index(componentClass));
    return look ? look->helpText : emptyText();
}

}  // namespace kel::gui::components
