#pragma once
// The circuit the demo loads into the plug-in: input → Volume → Pan → output, with settings that
// are plainly audible and tell the channels apart.

#include <string>
#include <vector>

#include "plugin/instance/CorvanePlug.h"

namespace corvane::demo {

inline constexpr float kDemoVolume = 0.6f;
/// The right channel's weight; the left one gets 1 − kDemoPan.
inline constexpr float kDemoPan = 0.75f;

/// Builds the circuit into `plug`'s empty circuit through its model controller.
void buildDemoCircuit(kel::processing::CorvanePlug& plug);

/// Builds input -> each hosted plug-in in turn -> output into `plug`'s empty circuit. A plug-in
/// without inputs (an instrument) starts the chain anew; one without outputs ends it. Creation
/// failures pass to the caller; a node made without its plug-in stays in the circuit (as a saved
/// one would) and is answered as "LOCATION: why", one line each.
std::vector<std::string> buildPluginChain(kel::processing::CorvanePlug& plug, const std::vector<std::string>& locations);

/// Adds a hosted plug-in by `location` from the input straight to the output, beside what else
/// runs between them (the output sums what reaches it). A node made without its plug-in stays, and
/// its "LOCATION: why" is returned (empty when the plug-in loaded).
std::string addPluginBeside(kel::processing::CorvanePlug& plug, const std::string& location);

/// The circuit of the first session a user builds in the editor (tools/demo-session.txt):
/// input -> each of `chain` in turn (hosted plug-ins or scripts by location, or built-ins by
/// type name "internal.NAME") -> output; host parameter 0 drives the parameter `knob0` of the
/// chain's element `knob0Of`, host parameter 1 `knob1` of `knob1Of` (empty names: no knob). The
/// graph's parameter-connection set keeps the knobs' connections, so the circuit's chunk holds them.
struct SessionCircuit {
    std::vector<std::string> chain;
    int knob0Of = -1;
    std::string knob0;
    int knob1Of = -1;
    std::string knob1;
};
void buildSessionCircuit(kel::processing::CorvanePlug& plug, const SessionCircuit& circuit);

}  // namespace corvane::demo
