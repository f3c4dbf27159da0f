/*
 * Chooses the tooltip manager from two process-wide slots, a factory and a default getter, which
 * the setters fill and getTooltipManager reads.
 */
#include "vardun/tavik/components/tooltips/ITooltipManager.h"

namespace vardun::tavik::components {

namespace {

TooltipManagerFactory& factory()
{
    static TooltipManagerFactory s_factory;
    return s_factory;
}

// A function static is ready even when another file's static initialiser sets it.
DefaultTooltipManagerGetter& defaultGetter()
{
    static DefaultTooltipManagerGetter s_getter = nullptr;
    return s_getter;
}

}  // namespace

ITooltipManager* getTooltipManager()
{
    // The factory runs on every lookup, and its answer stands even when null.
    if (const auto& make = factory())
        return make();
    const auto getter = defaultGetter();
    return getter ? getter() : nullptr;
}

void setTooltipManagerFactory(const TooltipManagerFactory& newFactory)
{
    factory() = newFactory;
}

bool hasTooltipManagerFactory()
{
    return static_cast<bool>(factory());
}

void setDefaultTooltipManager(DefaultTooltipManagerGetter getter)
{
    defaultGetter() = getter;
}

}  // namespace vardun::tavik::components
