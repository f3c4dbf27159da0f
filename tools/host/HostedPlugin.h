#pragma once
// One VST 2 effect loaded by our own host: the module is opened by path, its entry point
// (VSTPluginMain, else main) is called with our host callback, and every call the effect makes to
// the host is recorded. Used by the command-line host and by the integration tests.
//
// Threads: one thread drives an instance; the record of host calls may be read from any thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/vst2/Vst2.h"

namespace corvane::host {

/// One call the effect made to the host.
struct HostCall {
    std::int32_t opcode = 0;
    std::int32_t index = 0;
    std::intptr_t value = 0;
    float opt = 0.0f;
    std::string text;  // the text argument of audioMasterCanDo
};

/// A MIDI message for the effect, `frame` samples after the start of the block it goes with.
struct MidiMessage {
    std::vector<std::uint8_t> bytes;  // 1 to 3 bytes: a channel message; longer: system exclusive
    std::int32_t frame = 0;
};

class HostedPlugin {
public:
    /// Loads the module at `path` and creates one effect through `entry` (empty: VSTPluginMain, else
    /// main, as hosts look for them). Throws std::runtime_error saying what failed (the file, a
    /// missing entry point, an entry point that gave no effect).
    static std::unique_ptr<HostedPlugin> load(const std::string& path, const std::string& entry = {});
    /// Closes the effect (effClose) and releases the module.
    ~HostedPlugin();

    HostedPlugin(const HostedPlugin&) = delete;
    HostedPlugin& operator=(const HostedPlugin&) = delete;

    const std::string& path() const noexcept { return m_path; }
    platform::vst2::AEffect& effect() noexcept { return *m_effect; }
    std::intptr_t dispatch(std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0, void* ptr = nullptr,
                           float opt = 0.0f);

    // ---- what a host sees ----------------------------------------------------------------------
    std::int32_t uniqueId() const noexcept { return m_effect->uniqueID; }
    std::int32_t numInputs() const noexcept { return m_effect->numInputs; }
    std::int32_t numOutputs() const noexcept { return m_effect->numOutputs; }
    std::int32_t numParameters() const noexcept { return m_effect->numParams; }
    std::int32_t numPrograms() const noexcept { return m_effect->numPrograms; }
    std::int32_t flags() const noexcept { return m_effect->flags; }
    /// The effect may change it from any of its threads: read atomically.
    std::int32_t initialDelay() const noexcept
    {
        return std::atomic_ref<std::int32_t>(m_effect->initialDelay).load(std::memory_order_relaxed);
    }
    bool hasFlag(std::int32_t flag) const noexcept { return (m_effect->flags & flag) != 0; }
    std::string vendor();
    std::string product();
    std::string effectName();
    std::int32_t vendorVersion();
    std::int32_t vstVersion();
    std::int32_t category();
    /// The effect's answer: 1 can do, -1 cannot, 0 does not know.
    std::int32_t canDo(const std::string& text);
    std::optional<platform::vst2::VstPinProperties> inputProperties(std::int32_t index);
    std::optional<platform::vst2::VstPinProperties> outputProperties(std::int32_t index);
    std::string parameterName(std::int32_t index);
    std::string parameterLabel(std::int32_t index);
    std::string parameterDisplay(std::int32_t index);

    // ---- driving it --------------------------------------------------------------------------
    void open();
    void setSampleRate(float rate);
    void setBlockSize(std::int32_t frames);
    /// effMainsChanged: true starts processing (resume), false stops it (suspend).
    void setActive(bool active);
    void setParameter(std::int32_t index, float value);
    float getParameter(std::int32_t index);
    /// The state chunk; empty when the effect gives none.
    std::vector<std::uint8_t> getChunk(bool isPreset = false);
    std::intptr_t setChunk(const std::vector<std::uint8_t>& data, bool isPreset = false);
    /// Sends `messages` in one event block (effProcessEvents) and returns the effect's answer.
    std::intptr_t sendMidi(const std::vector<MidiMessage>& messages);
    /// One block through processReplacing; advances the host's sample position.
    void process(float** inputs, float** outputs, std::int32_t frames);

    // ---- the host's side ----------------------------------------------------------------------
    std::vector<HostCall> calls() const;
    std::vector<HostCall> callsOf(std::int32_t opcode) const;
    void clearCalls();
    /// The texts the host answers 1 to in audioMasterCanDo.
    void setHostCanDo(std::set<std::string> texts);
    /// Answer audioMasterGetTime with nothing (true) or with the host's transport record (false).
    void setTimeInfoMissing(bool missing) noexcept { m_timeInfoMissing = missing; }
    /// Answers audioMasterSizeWindow (width, height); without one the host refuses (0). Set it before
    /// the editor opens.
    void setSizeWindowHandler(std::function<bool(int, int)> handler) { m_sizeWindow = std::move(handler); }
    platform::vst2::VstTimeInfo& timeInfo() noexcept { return m_timeInfo; }
    /// What audioMasterGetCurrentProcessLevel answers (0 unknown, as many hosts; 2 real time; 4 offline).
    void setProcessLevel(std::int32_t level) noexcept { m_processLevel.store(level, std::memory_order_relaxed); }
    float sampleRate() const noexcept { return m_sampleRate; }
    std::int32_t blockSize() const noexcept { return m_blockSize; }

private:
    HostedPlugin(std::string path, void* library);
    static std::intptr_t hostCallback(platform::vst2::AEffect* effect, std::int32_t opcode, std::int32_t index,
                                      std::intptr_t value, void* ptr, float opt);
    std::intptr_t answer(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr, float opt);
    std::string textCall(std::int32_t opcode, std::int32_t index, std::size_t size);

    std::string m_path;
    void* m_library;
    platform::vst2::AEffect* m_effect = nullptr;
    float m_sampleRate = 44100.0f;
    std::int32_t m_blockSize = 512;
    bool m_timeInfoMissing = false;
    std::atomic<std::int32_t> m_processLevel{0};
    platform::vst2::VstTimeInfo m_timeInfo{};
    std::set<std::string> m_hostCanDo;
    std::function<bool(int, int)> m_sizeWindow;
    mutable std::mutex m_callsMutex;  // guards m_calls; the effect may call from its own threads
    std::vector<HostCall> m_calls;
};

}  // namespace corvane::host
