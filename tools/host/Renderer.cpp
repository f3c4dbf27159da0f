/*
 * Cuts an input buffer into blocks, passes them through an effect in turn and joins the results
 * into a buffer of the same length. Sample blocks and the pointer arrays that name them are set up
 * before the loop and reused, so the loop only refills them. Within a pass the order matters:
 * pacing, then MIDI, then inputs and output filler, then the process call, then the copy into the
 * result.
 */
#include "tools/host/Renderer.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace corvane::host {

AudioBuffer render(HostedPlugin& plugin, const AudioBuffer& input, std::int32_t blockSize, const MidiSchedule& midi,
                   bool realTime)
{
    if (blockSize < 1)
        throw std::invalid_argument("block size must be at least 1");
    const auto frames = input.frames();
    // A negative count is raised to 0 first, since the cast would turn it into a huge size.
    const auto inputs = static_cast<std::size_t>(std::max(plugin.numInputs(), 0));
    const auto outputs = static_cast<std::size_t>(std::max(plugin.numOutputs(), 0));
    AudioBuffer result;
    result.sampleRate = input.sampleRate;
    result.channels.assign(outputs, std::vector<float>(frames, 0.0f));

    // The effect may write into its inputs, so it gets copies; outputs are garbage-filled so that
    // an effect leaving them untouched shows up.
    std::vector<std::vector<float>> inBlocks(inputs, std::vector<float>(static_cast<std::size_t>(blockSize)));
    std::vector<std::vector<float>> outBlocks(outputs, std::vector<float>(static_cast<std::size_t>(blockSize)));
    // At least one null entry, so the effect gets a valid array even when it has no channels on
    // that side.
    std::vector<float*> inPointers(std::max<std::size_t>(inputs, 1), nullptr);
    std::vector<float*> outPointers(std::max<std::size_t>(outputs, 1), nullptr);
    for (std::size_t c = 0; c < inputs; ++c)
        inPointers[c] = inBlocks[c].data();
    for (std::size_t c = 0; c < outputs; ++c)
        outPointers[c] = outBlocks[c].data();

    // 512 frames at 44100 Hz give about 11.6 ms; the lower bound of 1 Hz prevents a division by
    // zero.
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(double(blockSize) / std::max(double(plugin.sampleRate()), 1.0)));
    auto next = std::chrono::steady_clock::now();
    for (std::size_t start = 0; start < frames; start += static_cast<std::size_t>(blockSize)) {
        if (realTime) {
            std::this_thread::sleep_until(next);
            // Deadlines advance from the previous deadline, not from the current time, so one late
            // block does not delay the whole schedule.
            next += period;
        }
        // 1000 frames in blocks of 512 give 512, then 488.
        const auto n = std::min<std::size_t>(static_cast<std::size_t>(blockSize), frames - start);
        std::vector<MidiMessage> due;
        // The range is half-open, so a message lands in one block. With blocks of 512, frame 600
        // goes to the second block at offset 88.
        for (const auto& message : midi)
            if (message.frame >= static_cast<std::int32_t>(start) && message.frame < static_cast<std::int32_t>(start + n))
                due.push_back({message.bytes, message.frame - static_cast<std::int32_t>(start)});
        if (!due.empty())
            plugin.sendMidi(due);
        for (std::size_t c = 0; c < inputs; ++c) {
            if (input.channels.empty())
                std::fill_n(inBlocks[c].begin(), n, 0.0f);
            else
                std::copy_n(input.channels[c % input.channels.size()].begin() + static_cast<std::ptrdiff_t>(start), n, inBlocks[c].begin());
        }
        // Refilled before each call, or an untouched output would repeat the previous block's
        // samples.
        for (auto& block : outBlocks)
            std::fill(block.begin(), block.end(), 1.0e9f);
        plugin.process(inPointers.data(), outPointers.data(), static_cast<std::int32_t>(n));
        for (std::size_t c = 0; c < outputs; ++c)
            std::copy_n(outBlocks[c].begin(), n, result.channels[c].begin() + static_cast<std::ptrdiff_t>(start));
    }
    return result;
}

}  // namespace corvane::host
