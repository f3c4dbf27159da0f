#pragma once
// The circuit the demo loads into the plug-in: input → Volume → Pan → output, with settings that
// are plainly audible and tell the channels apart.

#include <string>
#include <vector>

#include "processing/CorvanePlug.h"

namespace corvane::demo {

inline constexpr float kDemoVolume = 0.6f;
/// The right channel's weight; the left one gets 1 − kDemoPan.
inline constexpr float kDemoPan = 0.75f;

/// Builds the circuit into `plug`'s empty circuit through its model controller.
void buildDemoCircuit(kel::processing::CorvanePlug& plug);

/// Builds input -> each hosted plug-in in turn -> output into `plug`'s empty circuit. A plug-in
/// without inputs (an instrument) starts the chain anew; one without outputs ends it. Creation
/// failures pass to the caller.
void buildPluginChain(kel::processing::CorvanePlug& plug, const std::vector<std::string>& locations);

}  // namespace corvane::demo
