/*
 * Moves audio between files and AudioBuffer and generates test signals. libsndfile works on
 * interleaved samples, so reading and writing each convert through a temporary interleaved vector.
 */
#include "tools/host/AudioFiles.h"

#include <sndfile.h>

#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>

namespace corvane::host {

AudioBuffer readAudioFile(const std::string& path)
{
    // libsndfile wants the format field zero when it opens a file for reading, hence the braces.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    // Without a handle, sf_strerror(nullptr) gives the reason of the failed open.
    if (file == nullptr)
        throw std::runtime_error("cannot read " + path + ": " + sf_strerror(nullptr));
    std::vector<float> interleaved(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
    const sf_count_t read = sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    AudioBuffer audio;
    audio.sampleRate = info.samplerate;
    // Sized by the frames really read, which can be fewer than the header announced.
    audio.channels.assign(static_cast<std::size_t>(info.channels), std::vector<float>(static_cast<std::size_t>(read)));
    // Frame f of channel c sits at f * channels + c: in stereo, frame 3 of channel 1 is sample 7.
    for (sf_count_t f = 0; f < read; ++f)
        for (int c = 0; c < info.channels; ++c)
            audio.channels[c][f] = interleaved[f * info.channels + c];
    return audio;
}

void writeWavFile(const std::string& path, const AudioBuffer& audio)
{
    if (audio.channels.empty())
        throw std::runtime_error("nothing to write to " + path + ": no channels");
    SF_INFO info{};
    info.samplerate = static_cast<int>(audio.sampleRate);
    info.channels = static_cast<int>(audio.channels.size());
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        throw std::runtime_error("cannot write " + path + ": " + sf_strerror(nullptr));
    // The count comes from the first channel, so every other channel must be at least as long.
    const std::size_t frames = audio.frames();
    std::vector<float> interleaved(frames * audio.channels.size());
    for (std::size_t f = 0; f < frames; ++f)
        for (std::size_t c = 0; c < audio.channels.size(); ++c)
            interleaved[f * audio.channels.size() + c] = audio.channels[c][f];
    const sf_count_t written = sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(frames));
    // Fetched before sf_close, since the handle that carries the error is gone afterwards.
    const std::string reason = sf_strerror(file);
    sf_close(file);
    if (written != static_cast<sf_count_t>(frames))
        throw std::runtime_error("cannot write " + path + ": " + reason);
}

AudioBuffer generateSignal(const std::string& signal, std::size_t channels, std::size_t frames, double sampleRate)
{
    AudioBuffer audio;
    audio.sampleRate = sampleRate;
    std::vector<float> samples(frames, 0.0f);
    if (signal.rfind("sine:", 0) == 0) {
        double frequency = 0;
        try {
            frequency = std::stod(signal.substr(5));
        } catch (const std::exception&) {
            // std::stod reports unreadable and oversized numbers with different exceptions;
            // callers see one type that names the whole signal text.
            throw std::invalid_argument("bad frequency in " + signal);
        }
        // Written as a negation so that NaN fails too. The upper bound is half the sample rate: at
        // 44100, 22050 is already refused.
        if (!(frequency > 0) || frequency >= sampleRate / 2)
            throw std::invalid_argument("frequency out of range in " + signal);
        for (std::size_t f = 0; f < frames; ++f)
            samples[f] = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(f) / sampleRate));
    } else if (signal == "noise") {
        std::mt19937 random(1);
        std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
        for (auto& sample : samples)
            sample = uniform(random);
    } else if (signal == "impulse") {
        if (frames > 0)
            samples[0] = 0.5f;
    } else if (signal != "silence") {
        // "silence" reaches no branch and keeps the zeros the vector was filled with.
        throw std::invalid_argument("unknown signal " + signal + " (sine:FREQ, noise, impulse, silence)");
    }
    audio.channels.assign(channels, samples);
    return audio;
}

}  // namespace corvane::host
