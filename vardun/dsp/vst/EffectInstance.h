#pragma once
// Creating one effect instance for a host: the entry point's host check, module start-up and the
// construction of the wrapper, with the two failure paths that show a box and give the host nothing.

#include <functional>

#include "platform/vst2/AudioEffectX.h"

namespace vardun::dsp::vst {

/// Runs `initiate` (module start-up: resources, settings, toolkit), then `create` (builds the
/// wrapper). A failure of `initiate` shows "Initiation of plugin instance failed: " with the reason,
/// one of `create` "Creating of plugin instance failed: " with the reason, in a warning box captioned
/// "Error"; then the result is null. Never throws. Host's thread that creates instances.
platform::vst2::AudioEffectX* startEffectInstance(const std::function<void()>& initiate,
                                                  const std::function<platform::vst2::AudioEffectX*()>& create) noexcept;

/// The body of the module's entry point: null when `host` is missing or answers no interface
/// version, else the record of the effect `createEffectInstance` makes (null when that fails).
/// Never throws.
platform::vst2::AEffect* pluginMain(platform::vst2::HostCallback host,
                                    platform::vst2::AudioEffectX* (*createEffectInstance)(platform::vst2::HostCallback)) noexcept;

}  // namespace vardun::dsp::vst
