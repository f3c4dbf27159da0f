// libFuzzer target: arbitrary bytes (and, with CORVANE_FUZZ_SPLICE set, the chunk of a circuit of
// every built-in processor with bytes overwritten) go to the plug-in object's setChunk. Every input
// must be answered (loaded or refused with a box) without a crash, a leak or undefined behaviour,
// and the instance must keep processing.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzPlug.h"

namespace {

struct Rig : corvane::fuzz::FuzzRig {
    Rig()
    {
        // To read a crash back: the chunk the overwritten bytes apply to.
        if (const char* path = std::getenv("CORVANE_FUZZ_BASE_CHUNK"))
            std::ofstream(path, std::ios::binary) << valid;
    }

    // Overwriting bytes of a valid chunk reaches Boost's object references and every reader's
    // checks of what it read.
    bool splice = std::getenv("CORVANE_FUZZ_SPLICE") != nullptr;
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
    std::string chunk;
    if (r.splice && corvane::fuzz::overwritesChunk(data, size))
        chunk = corvane::fuzz::overwrite(r.valid, data, size);
    else
        chunk.assign(reinterpret_cast<const char*>(data), size);
    r.load(chunk);
    r.block();
    return 0;
}
