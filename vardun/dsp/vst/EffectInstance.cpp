/*
 * Turns exceptions thrown while an effect is being created into a null result, so that the host
 * gets either an effect or nothing. startEffectInstance runs its two steps in order through
 * runStep, which shows the reason for a failure; pluginMain checks the host first and fails
 * silently.
 */
#include "vardun/dsp/vst/EffectInstance.h"

#include <exception>
#include <string>

#include "vardun/com/dialogs/MessageBox.h"

namespace vardun::dsp::vst {

namespace {

void reportFailure(const std::string& lead, const std::string& reason) noexcept
{
    try {
        int kind = 2;  // warning
        vardun::com::showMessageBox("Error", lead + reason, kind);
    } catch (...) {
        // Nothing may reach the host; with the box gone there is nobody left to tell.
    }
}

// Runs `step`; on failure reports `lead` with the reason and returns false.
template <class Step>
bool runStep(const Step& step, const char* lead) noexcept
{
    try {
        step();
        return true;
    } catch (const std::exception& error) {
        // Standard exceptions carry their own reason; anything else thrown gets a fixed text.
        reportFailure(lead, error.what());
    } catch (...) {
        reportFailure(lead, "unkonwn reason.");
    }
    return false;
}

}  // namespace

platform::vst2::AudioEffectX* startEffectInstance(const std::function<void()>& initiate,
                                                  const std::function<platform::vst2::AudioEffectX*()>& create) noexcept
{
    // An empty initiate is skipped, whereas an empty create throws when called and is reported
    // like any other failure.
    if (initiate && !runStep(initiate, "Initiation of plugin instance failed: "))
        return nullptr;
    platform::vst2::AudioEffectX* effect = nullptr;
    if (!runStep([&] { effect = create(); }, "Creating of plugin instance failed: "))
        return nullptr;
    return effect;
}

platform::vst2::AEffect* pluginMain(platform::vst2::HostCallback host,
                                    platform::vst2::AudioEffectX* (*createEffectInstance)(platform::vst2::HostCallback)) noexcept
{
    try {
        // The host is asked for its version before anything is built, so a refusal leaves nothing
        // to undo.
        if (host == nullptr || host(nullptr, platform::vst2::audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
            return nullptr;
        auto* effect = createEffectInstance(host);
        return effect != nullptr ? effect->getAeffect() : nullptr;
    } catch (...) {
        return nullptr;
    }
}

}  // namespace vardun::dsp::vst
