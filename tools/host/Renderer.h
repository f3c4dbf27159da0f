#pragma once
// Runs audio through a hosted effect block by block, the way a host's audio thread does.

#include <cstdint>
#include <vector>

#include "tools/host/AudioFiles.h"
#include "tools/host/HostedPlugin.h"

namespace corvane::host {

/// MIDI for a render: `frame` counts from the start of the whole run.
using MidiSchedule = std::vector<MidiMessage>;

/// Feeds `input` through `plugin` in blocks of `blockSize` (the last one shorter) and returns its
/// outputs. Input channel i goes to effect input i, repeating the input's channels when it has
/// fewer; effect inputs beyond are silent. Each block first gets the MIDI messages that fall into it.
/// The plug-in must be open, with its sample rate and block size set and processing resumed. With
/// `realTime` each block starts one block period after the one before (a real-time engine's pace);
/// otherwise blocks follow each other as fast as the effect returns (an offline render).
AudioBuffer render(HostedPlugin& plugin, const AudioBuffer& input, std::int32_t blockSize, const MidiSchedule& midi = {},
                   bool realTime = false);

}  // namespace corvane::host
