#pragma once
// Audio for the host tool: sound files through libsndfile and generated test signals.

#include <cstddef>
#include <string>
#include <vector>

namespace corvane::host {

/// Non-interleaved audio: one vector of samples per channel, all of one length.
struct AudioBuffer {
    double sampleRate = 44100.0;
    std::vector<std::vector<float>> channels;

    std::size_t frames() const noexcept { return channels.empty() ? 0 : channels.front().size(); }
};

/// Reads any file libsndfile knows. Throws std::runtime_error with libsndfile's reason.
AudioBuffer readAudioFile(const std::string& path);
/// Writes a 32-bit float WAV file. Throws std::runtime_error with libsndfile's reason.
void writeWavFile(const std::string& path, const AudioBuffer& audio);

/// A generated signal: "sine:FREQ", "noise" (seeded, so runs repeat), "impulse" or "silence", the
/// same in every channel, at amplitude 0.5. Throws std::invalid_argument for another text.
AudioBuffer generateSignal(const std::string& signal, std::size_t channels, std::size_t frames, double sampleRate);

}  // namespace corvane::host
