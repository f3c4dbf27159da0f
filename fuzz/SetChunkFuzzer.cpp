// libFuzzer target: arbitrary bytes (and, with CORVANE_FUZZ_SPLICE set, a valid chunk of a small
// circuit with bytes overwritten) go to the plug-in object's setChunk. Every input must be answered (loaded or refused with a box)
// without a crash, a leak or undefined behaviour, and the instance must keep processing.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "processing/CorvanePlug.h"
#include "processing/IProcessor.h"
#include "processing/ModelController.h"
#include "vardun/com/DialogBackend.h"
#include "vardun/dsp/StdPluginTraits.h"
#include "vardun/dsp/vst/CanDoTags.h"
#include "vardun/dsp/vst/StdConstructPlolicy.h"
#include "vardun/dsp/vst/VST2xPluginWrapper.h"

namespace {

using Plug = vardun::dsp::vst::VST2xPluginWrapper<
    kel::processing::CorvanePlug, 0x5F6B656C, vardun::dsp::StdPluginTraits<2, 2, 0, 512>, vardun::dsp::vst::NoEditorPolicy,
    vardun::dsp::vst::StdConstructPlolicy, vardun::dsp::vst::CanDoList<>>;

std::intptr_t silentHost(platform::vst2::AEffect*, std::int32_t opcode, std::int32_t, std::intptr_t, void*, float)
{
    return opcode == platform::vst2::audioMasterVersion ? 2400 : 0;
}

// Answers every box at once: a refused chunk is the expected outcome here.
class QuietDialogs : public vardun::com::IDialogBackend {
public:
    int messageBox(const std::string&, const std::string&, int) override { return 0; }
    std::string selectDirectory(const std::string&, const std::string&) override { return {}; }
    std::string selectFile(const std::string&, const std::string&, bool) override { return {}; }
    bool inputText(const std::string&, std::string&) override { return false; }
};

struct Rig {
    Rig()
    {
        vardun::com::setDialogBackend(std::make_shared<QuietDialogs>());
        plug = std::make_unique<Plug>(&silentHost);
        plug->open();
        plug->setSampleRate(48000.0f);
        plug->setBlockSize(64);
        corvane::fuzz::buildFuzzCircuit(*plug->getModelController());
        kel::processing::CorvanePlug& object = *plug;
        void* data = nullptr;
        const auto size = object.getChunk(&data);
        valid.assign(static_cast<const char*>(data), static_cast<std::size_t>(size));
        // To read a crash back: the chunk the overwritten bytes apply to.
        if (const char* path = std::getenv("CORVANE_FUZZ_BASE_CHUNK"))
            std::ofstream(path, std::ios::binary) << valid;
    }

    void block()
    {
        float* inputs[2] = {in[0].data(), in[1].data()};
        float* outputs[2] = {out[0].data(), out[1].data()};
        plug->processReplacing(inputs, outputs, 64);
    }

    std::unique_ptr<Plug> plug;
    std::string valid;
    // Overwriting bytes of a valid chunk reaches Boost's object references, which the text archive
    // trusts: a changed object number can make a pointer refer to an object of another class. This
    // mode finds that within seconds, so only the deep run (tools/fuzz.sh deep) uses it.
    bool splice = std::getenv("CORVANE_FUZZ_SPLICE") != nullptr;
    std::vector<float> in[2] = {std::vector<float>(64, 0.25f), std::vector<float>(64, 0.25f)};
    std::vector<float> out[2] = {std::vector<float>(64), std::vector<float>(64)};
};

Rig& rig()
{
    static Rig instance;
    return instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Rig& r = rig();
    kel::processing::CorvanePlug& plug = *r.plug;
    std::string chunk;
    if (r.splice && corvane::fuzz::overwritesChunk(data, size))
        chunk = corvane::fuzz::overwrite(r.valid, data, size);
    else
        chunk.assign(reinterpret_cast<const char*>(data), size);
    plug.setChunk(chunk.data(), static_cast<std::int32_t>(chunk.size()), 3);
    r.block();
    return 0;
}
