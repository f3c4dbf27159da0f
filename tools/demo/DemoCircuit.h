#pragma once
// The circuit the demo loads into the plug-in: input → Volume → Pan → output, with settings that
// are plainly audible and tell the channels apart.

#include "processing/CorvanePlug.h"

namespace corvane::demo {

inline constexpr float kDemoVolume = 0.6f;
/// The right channel's weight; the left one gets 1 − kDemoPan.
inline constexpr float kDemoPan = 0.75f;

/// Builds the circuit into `plug`'s empty circuit through its model controller.
void buildDemoCircuit(kel::processing::CorvanePlug& plug);

}  // namespace corvane::demo
