#pragma once
// Adapts a plug-in object to a VST 2 host: the wrapper is the host's effect (AudioEffectX), the
// plug-in object itself (a base, so both live and die together) and the plug-in object's view of
// the host (IHost). Every host call is forwarded to the plug-in object on the caller's thread; the
// plug-in object does its own locking.
//
//   Plugin          the plug-in object; derives from vardun::dsp::PluginProcessorBase
//   UniqueId        the effect's unique identifier
//   Traits          vardun::dsp::StdPluginTraits<inputs, outputs, instrument, parameters>
//   EditorPolicy    static create(wrapper) -> the editor handed to the host, or null
//   ConstructPolicy static construct<Traits>(effect): sets up the effect record from the traits
//   CanDo           CanDoList<tags...>: the canDo texts answered with 1

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/vst2/AudioEffectX.h"
#include "vardun/dsp/HostTimeInfo.h"
#include "vardun/dsp/IHost.h"
#include "vardun/dsp/vst/CanDoTags.h"

namespace vardun::dsp::vst {

/// The editor policy of a build without an editor.
struct NoEditorPolicy {
    template <class Wrapper>
    static platform::vst2::AEffEditor* create(Wrapper&)
    {
        return nullptr;
    }
};

/// What a host sees of the product, common to every build.
struct ProductFacts {
    static constexpr std::string_view kVendor = "https://corvane.org";
    static constexpr std::string_view kProduct = "Corvane";
    static constexpr std::int32_t kVendorVersion = 1072;
    /// Parameter names reach the host cut to this many characters.
    static constexpr std::size_t kParameterNameLength = 16;
};

/// Copies at most `maxChars` characters of `text` into `buffer`, then a terminating zero.
inline void copyCut(std::string_view text, char* buffer, std::size_t maxChars) noexcept
{
    const auto n = std::min(text.size(), maxChars);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
}

template <class Plugin, std::int32_t UniqueId, class Traits, class EditorPolicy, class ConstructPolicy, class CanDo>
class VST2xPluginWrapper : public platform::vst2::AudioEffectX, public Plugin, public IHost {
public:
    using PluginType = Plugin;
    static constexpr std::int32_t kUniqueId = UniqueId;

    explicit VST2xPluginWrapper(platform::vst2::HostCallback host)
        : AudioEffectX(host, 0, Traits::kParameters), Plugin()
    {
        // The output count is the record's own, which setIO changes: the plug-in reads it in place.
        Plugin::setHost(static_cast<IHost*>(this), &getAeffect()->numOutputs);
        ConstructPolicy::template construct<Traits>(*this);
        setEditor(EditorPolicy::create(*this));
        setUniqueID(UniqueId);
        // Ask for MIDI at once: some hosts never call resume before the first block.
        resume();
    }

    // Threads of the plug-in that call into it (timer jobs) stop while the object is still whole:
    // close runs before any destructor changes the object's dynamic type under their calls.
    ~VST2xPluginWrapper() { Plugin::close(); }

    // ---- AudioEffectX ------------------------------------------------------------------------
    void open() override { Plugin::open(); }
    void close() override { Plugin::close(); }
    void suspend() override {}
    void resume() override { AudioEffectX::resume(); }

    void setSampleRate(float rate) override
    {
        AudioEffectX::setSampleRate(rate);
        Plugin::setSampleRate(rate);
    }
    void setBlockSize(platform::vst2::VstInt32 frames) override
    {
        AudioEffectX::setBlockSize(frames);
        Plugin::setBlockSize(frames);
    }

    void processReplacing(float** inputs, float** outputs, platform::vst2::VstInt32 frames) override
    {
        Plugin::processReplacing(inputs, outputs, frames);
    }

    platform::vst2::VstInt32 processEvents(platform::vst2::VstEvents* events) override
    {
        if (events == nullptr)
            return 0;
        if (events->numEvents <= 0)
            return 1;
        Plugin::processEvents(*events);
        return 1;
    }

    void setParameter(platform::vst2::VstInt32 index, float value) override { Plugin::setParameter(index, value); }
    float getParameter(platform::vst2::VstInt32 index) override
    {
        float value = 0.0f;
        Plugin::getParameter(index, value);
        return value;
    }
    void getParameterName(platform::vst2::VstInt32 index, char* text) override
    {
        std::string name;
        Plugin::getParameterName(index, name);
        copyCut(name, text, ProductFacts::kParameterNameLength);
    }
    // Every host parameter may be automated: a DAW refuses automation data for any other.
    bool canParameterBeAutomated(platform::vst2::VstInt32 index) override
    {
        return index >= 0 && index < getAeffect()->numParams;
    }
    void getParameterLabel(platform::vst2::VstInt32, char* text) override { *text = 0; }
    void getParameterDisplay(platform::vst2::VstInt32, char* text) override { *text = 0; }

    platform::vst2::VstInt32 getChunk(void** data, bool /*isPreset*/) override
    {
        if constexpr (requires(Plugin& p) { p.getChunk(data); })
            return Plugin::getChunk(data);
        else
            return 0;
    }
    platform::vst2::VstInt32 setChunk(void* data, platform::vst2::VstInt32 size, bool /*isPreset*/) override
    {
        // 3: the archive version to try first.
        if constexpr (requires(Plugin& p) { p.setChunk(data, size, 3); })
            return Plugin::setChunk(data, size, 3);
        else
            return 0;
    }

    bool getInputProperties(platform::vst2::VstInt32 index, platform::vst2::VstPinProperties* props) override
    {
        return describePin(index, getAeffect()->numInputs, props);
    }
    bool getOutputProperties(platform::vst2::VstInt32 index, platform::vst2::VstPinProperties* props) override
    {
        return describePin(index, getAeffect()->numOutputs, props);
    }

    // The host's buffers hold 64 bytes with the terminating zero.
    bool getVendorString(char* text) override
    {
        copyCut(ProductFacts::kVendor, text, platform::vst2::kVstMaxVendorStrLen - 1);
        return true;
    }
    bool getProductString(char* text) override
    {
        copyCut(ProductFacts::kProduct, text, platform::vst2::kVstMaxProductStrLen - 1);
        return true;
    }
    platform::vst2::VstInt32 getVendorVersion() override { return ProductFacts::kVendorVersion; }
    platform::vst2::VstInt32 canDo(char* text) override { return CanDo::contains(text) ? 1 : -1; }

    // ---- IHost -------------------------------------------------------------------------------
    void setInitialDelay(std::int32_t samples) override
    {
        AudioEffectX::setInitialDelay(samples);
        ioChanged();
    }
    void setIO(std::int32_t inputs, std::int32_t outputs) override
    {
        setNumInputs(inputs);
        setNumOutputs(outputs);
        ioChanged();
    }
    void automateParameter(std::int32_t index) override
    {
        const float value = getParameter(index);
        beginEdit(index);
        setParameterAutomated(index, value);
        endEdit(index);
    }
    bool getTimeInfo(std::int32_t filter, HostTimeInfo& record) override
    {
        record = HostTimeInfo{};
        const auto* info = AudioEffectX::getTimeInfo(toVstTimeInfoMask(filter));
        if (info == nullptr)
            return false;
        fromVstTimeInfo(record, *info);
        return true;
    }
    bool sizeWindow(std::int32_t width, std::int32_t height) override
    {
        if (!canHostDo("sizeWindow"))
            return false;
        return AudioEffectX::sizeWindow(width, height);
    }
    platform::vst2::AEffEditor* getEditor() override { return AudioEffectX::getEditor(); }
    std::int32_t getNumInputs() override { return getAeffect()->numInputs; }
    std::int32_t getNumOutputs() override { return getAeffect()->numOutputs; }
    std::int32_t getNumParameters() override { return getAeffect()->numParams; }

private:
    static bool describePin(platform::vst2::VstInt32 index, platform::vst2::VstInt32 count,
                            platform::vst2::VstPinProperties* props) noexcept
    {
        if (index < 0 || index >= count)
            return false;
        props->flags = platform::vst2::kVstPinIsActive | platform::vst2::kVstPinIsStereo;
        return true;
    }
};

}  // namespace vardun::dsp::vst
