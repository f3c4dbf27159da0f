#pragma once
// The plug-in object the setChunk fuzzer and the chunk sweep load their chunks into: the effect
// build's wrapper without an editor, a host that answers nothing, boxes answered at once (a refused
// chunk is an expected outcome there), and the fuzzer's circuit built in it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "plugin/instance/CorvanePlug.h"
#include "vardun/com/dialogs/DialogBackend.h"
#include "vardun/dsp/StdPluginTraits.h"
#include "vardun/dsp/vst/CanDoTags.h"
#include "vardun/dsp/vst/StdConstructPlolicy.h"
#include "vardun/dsp/vst/VST2xPluginWrapper.h"

namespace corvane::fuzz {

using Plug = vardun::dsp::vst::VST2xPluginWrapper<
    kel::processing::CorvanePlug, 0x5F6B656C, vardun::dsp::StdPluginTraits<2, 2, 0, 512>, vardun::dsp::vst::NoEditorPolicy,
    vardun::dsp::vst::StdConstructPlolicy, vardun::dsp::vst::CanDoList<>>;

inline std::intptr_t silentHost(platform::vst2::AEffect*, std::int32_t opcode, std::int32_t, std::intptr_t, void*, float)
{
    return opcode == platform::vst2::audioMasterVersion ? 2400 : 0;
}

class QuietDialogs : public vardun::com::IDialogBackend {
public:
    int messageBox(const std::string&, const std::string&, int) override { return 0; }
    std::string selectDirectory(const std::string&, const std::string&) override { return {}; }
    std::string selectFile(const std::string&, const std::string&, bool) override { return {}; }
    bool inputText(const std::string&, std::string&) override { return false; }
};

/// An open instance at 48 kHz with the fuzzer's circuit, and the chunk it saves.
struct FuzzRig {
    static constexpr int kBlock = 64;

    FuzzRig()
    {
        vardun::com::setDialogBackend(std::make_shared<QuietDialogs>());
        plug = std::make_unique<Plug>(&silentHost);
        plug->open();
        plug->setSampleRate(48000.0f);
        plug->setBlockSize(kBlock);
        buildFuzzCircuit(*plug->getModelController());
        valid = chunk();
    }

    kel::processing::CorvanePlug& object() { return *plug; }

    std::string chunk()
    {
        void* data = nullptr;
        const auto size = object().getChunk(&data);
        return size > 0 ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size)) : std::string();
    }

    std::int32_t load(const std::string& text)
    {
        return object().setChunk(text.data(), static_cast<std::int32_t>(text.size()), 3);
    }

    void block()
    {
        float* inputs[2] = {in[0].data(), in[1].data()};
        float* outputs[2] = {out[0].data(), out[1].data()};
        plug->processReplacing(inputs, outputs, kBlock);
    }

    std::unique_ptr<Plug> plug;
    std::string valid;
    std::vector<float> in[2] = {std::vector<float>(kBlock, 0.25f), std::vector<float>(kBlock, 0.25f)};
    std::vector<float> out[2] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
};

}  // namespace corvane::fuzz
