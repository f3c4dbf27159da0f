#pragma once
// How a processor kind's tag (gui/components/circuit/KelConcreteProcessor.h) becomes the editor's
// kind: registerProcessorView<Tag>() files the node class with the view factory under the kind's
// keys (for a built-in the engine row's type name, so the view key and the model type name are one
// text) and files the kind's look row (gui/components/circuit/ProcessorLooks.h) with the delegate
// the look and feel installs for it. The module runs it for every tag of processorTypes::Kinds while
// it loads; a test includes this header to file a kind of its own the same way.

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "gui/ViewFactory.h"
#include "gui/components/circuit/KelConcreteProcessor.h"
#include "gui/components/circuit/ProcessorLooks.h"
#include "gui/components/circuit/ui/KelProcessorNodeUI.h"
#include "gui/components/circuit/ui/svg/KelDualUI.h"
#include "gui/components/circuit/ui/svg/KelSvgPluginUI.h"
#include "gui/components/circuit/ui/svg/KelSvgProcessorUI.h"
#include "processing/concreteAdapter/BuiltinRegistration.h"

namespace kel::gui::components {

/// A tag of a built-in names its engine class; the others name their kind word and keys.
template <class Tag>
concept BuiltinTag = requires { typename Tag::Processor; };

template <class Tag>
bool registerProcessorView()
{
    using Component = KelConcreteProcessor<Tag>;
    ProcessorLook look{{}, {}, Tag::kDisplayName, Tag::kDescription, Tag::kHelpText ? Tag::kHelpText : "",
                       Tag::kImage ? Tag::kImage : "", typeid(Component), nullptr, {}};
    if constexpr (BuiltinTag<Tag>) {
        look.builtin = ::processing::findBuiltinKind(::processing::builtinKey<typename Tag::Processor>());
        if (!look.builtin)
            return false;  // the engine has no row for the class: nothing to show
        look.kind = look.builtin->type;
        look.viewKeys = {look.builtin->typeName()};
    } else {
        look.kind = Tag::kKind;
        look.viewKeys.assign(Tag::kViewKeys.begin(), Tag::kViewKeys.end());
    }
    for (const std::string& key : look.viewKeys)
        if (!ViewFactory::instance().registerClass<Component>(key, [] { return Component::create(); }))
            return false;
    using Svg = std::conditional_t<std::is_same_v<Tag, processorTypes::Plugin>, ui::KelSvgPluginUI, ui::KelSvgProcessorUI>;
    look.installDelegate = [](vardun::tavik::components::ui::ALookAndFeel& lookAndFeel) {
        lookAndFeel.registerComponentUI<Component, ui::KelDualUI<Svg, ui::KelProcessorNodeUI<Component>>>();
    };
    return addProcessorLook(std::move(look));
}

/// Files every tag of the list in its order, each only while every earlier one was filed.
template <class... Tags>
bool registerProcessorViews(processorTypes::KindList<Tags...>)
{
    return (registerProcessorView<Tags>() && ...);
}

}  // namespace kel::gui::components
