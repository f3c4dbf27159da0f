#pragma once
// The bridge program's scan mode: Corvane.bridge --scan LOCATION PARENT-PID probes one plug-in
// file in this process for the scanning process PARENT-PID (processing/collection/IsolatedProbe.h) and writes the
// answer (processing/collection/ProbeAnswer.h) to descriptor 3. It ends when that process is gone.

namespace corvane::plugin {

/// Runs the scan mode for `argv` (program, "--scan", location, parent pid); the exit status (2 for
/// wrong arguments). After the answer the process ends at once, so that no plug-in's clean-up can hang it.
int runBridgeScan(int argc, char** argv);

}  // namespace corvane::plugin
