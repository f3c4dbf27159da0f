#pragma once
// The style a bench draws in: its rows are only worth their figures in the style a user sees, so a
// row whose style is missing (a build that did not copy it) is skipped with the reason instead of
// timing a fallback look.

#include <benchmark/benchmark.h>

#include <exception>
#include <string>

#include "com/Settings.h"
#include "vardun/tavik/components/svgComponents/SvgComponent.h"

namespace corvane::bench {

/// Why the style's background document cannot be loaded as a view loads it; empty when it can.
/// The module must be started (its settings name the style).
inline std::string missingStyle()
{
    try {
        vardun::tavik::components::SvgComponent::create()->setSvgPath(com::Settings::instance().getStylePath() + "/bg.svg");
        return {};
    } catch (const std::exception& error) {
        return error.what();
    }
}

/// False, with the row skipped and the reason given, when the style is missing.
inline bool haveStyle(benchmark::State& state)
{
    static const std::string missing = missingStyle();
    if (!missing.empty())
        state.SkipWithError(("the style's background is missing: " + missing).c_str());
    return missing.empty();
}

}  // namespace corvane::bench
