/*
 * Collects UI creators and installers of defaults in one process-wide registry and replays them:
 * the first install runs the defaults, and each install registers the creators filed so far.
 */
#include "vardun/tavik/components/ui/basic/BasicLookAndFeel.h"

#include <utility>

namespace vardun::tavik::components::ui::basic {

namespace {

struct Registry {
    std::vector<std::pair<std::type_index, ALookAndFeel::UICreator>> creators;
    std::vector<BasicLookAndFeel::DefaultsInstaller> defaults;
    bool defaultsInstalled = false;
};

Registry& registry()
{
    static Registry s_registry;
    return s_registry;
}

}  // namespace

void BasicLookAndFeel::install()
{
    auto& shared = registry();
    if (!shared.defaultsInstalled) {
        // Set before the loop, so an installer that leads back into install does not start the
        // defaults again.
        shared.defaultsInstalled = true;
        for (const auto& installer : shared.defaults)
            installer();
    }
    for (const auto& [componentClass, creator] : shared.creators)
        registerUI(componentClass, creator);
}

void BasicLookAndFeel::registerBasicUI(std::type_index componentClass, UICreator creator)
{
    registry().creators.emplace_back(componentClass, std::move(creator));
}

void BasicLookAndFeel::registerDefaults(DefaultsInstaller installer)
{
    auto& shared = registry();
    // The first install has already gone through the list and no later one does, so a latecomer
    // runs at once.
    if (shared.defaultsInstalled)
        installer();
    shared.defaults.push_back(std::move(installer));
}

}  // namespace vardun::tavik::components::ui::basic
