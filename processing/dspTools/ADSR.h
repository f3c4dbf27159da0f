#pragma once
// The envelope of the envelope trigger: four stages (attack, decay, sustain, release), each with a
// level, a duration and a slope type parameter, plus a trigger threshold, a hold time and a mode.
// Its value is one fade that every stage retargets to its level over its duration. The owner feeds
// it the mean input level once per block (gate) and steps it once per sample (next).
//
// Threads: gate and next run on the audio thread. The parameters may change on any thread; their
// handlers write only display and unit texts (guarded by the parameters) and post level and curve
// changes, which the audio thread applies at its next step, so the fade is never retargeted under
// its feet. updateHostSettings and loading run while the audio thread is kept out.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include <boost/serialization/access.hpp>
#include <boost/signals2/connection.hpp>

#include "processing/dspTools/ClockEdge.h"
#include "processing/dspTools/ParameterTexts.h"
#include "processing/dspTools/FadeValueImpl.h"
#include "processing/dspTools/Tweens.h"
#include "processing/parameter/HasParameter.h"

namespace kel::processing {
class IHostInfo;
}

namespace processing {

namespace parameter {
class Parameter;
}

class ADSR : public parameter::HasParameter {
public:
    enum Stage : std::int32_t { kAttack = 0, kDecay = 1, kSustain = 2, kRelease = 3 };
    static constexpr int kNumStages = 4;
    /// Seconds that a trigger_hold value of 1 stands for.
    static constexpr float kHoldScale = 5.f;

    /// At rest in release at 0 with the gate closed; block size and sample rate from the host (0
    /// without one); `maxStageTime` seconds for a duration value of 1.
    ADSR(const std::shared_ptr<kel::processing::IHostInfo>& hostInfo, float maxStageTime);
    ~ADSR() override;
    ADSR(const ADSR&) = delete;
    ADSR& operator=(const ADSR&) = delete;

    // --- HasParameter: per stage level, duration, slope type; then threshold and hold -----------
    /// Empty outside the list.
    std::shared_ptr<parameter::Parameter> getParameter(int index) const override;
    int getNumParameters() const override { return static_cast<int>(m_parameters.size()); }

    // --- Run (audio thread) -------------------------------------------------------------------
    /// The block's mean input level: opens the gate above the threshold or while the hold time
    /// runs; a rising gate moves to the next stage (attack after release) unless in sustain and
    /// reloads the hold time, a falling gate enters release.
    void gate(float level);
    /// One sample: attack and decay move on once their fade is over; returns the envelope value.
    float next();
    /// Starts stage s: the fade heads for the stage level over the stage duration.
    void enterStage(std::int32_t stage);

    /// Re-reads block size and sample rate. Throws vardun::com::exceptions::IllegalStateException
    /// "Hostinfo == NULL" without host information.
    void updateHostSettings();

    std::int32_t getStage() const noexcept { return m_stage; }
    /// The first of the lines every sample and block read, and the threshold's value.
    void blockLines(const void** lines) const noexcept;
    float getValue() const noexcept { return m_fade.getCurrent(); }
    float getLastLevel() const noexcept { return m_lastLevel; }
    std::int32_t getHoldCounter() const noexcept { return m_holdCounter; }
    const FadeValueImpl<Tweens>& getFade() const noexcept { return m_fade; }
    std::shared_ptr<parameter::Parameter> getDuration(int stage) const { return m_durations.at(stage); }
    std::shared_ptr<parameter::Parameter> getLevel(int stage) const { return m_levels.at(stage); }
    std::shared_ptr<parameter::Parameter> getSlopeType(int stage) const { return m_slopeTypes.at(stage); }
    std::shared_ptr<parameter::Parameter> getMode() const { return m_mode; }
    std::shared_ptr<parameter::Parameter> getThreshold() const { return m_threshold; }
    std::shared_ptr<parameter::Parameter> getHold() const { return m_hold; }

    /// Host information, stage, the stage parameters, mode, threshold, fade, list, three floats,
    /// both edges, hold, hold counter, relative level factor. Reading needs the host information
    /// (IllegalStateException "Hostinfo == NULL") and connects the handlers again.
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    friend class boost::serialization::access;
    ADSR() = default;  // archives only

    void connectHandlers();
    void applyPendingChanges() noexcept;

    // Bits of m_pending: a level of stage i changed (bit i), the curve changed (kCurveChanged).
    static constexpr std::uint32_t kCurveChanged = 1u << kNumStages;

    // First, together: what every sample and every block reads. A block of a large circuit finds
    // none of an envelope's lines at hand, so each line more is one more wait per block.
    std::int32_t m_stage = kRelease;
    std::int32_t m_holdCounter = 0;
    std::int32_t m_blockSize = 0;
    float m_lastLevel = 0.f;
    std::atomic<std::uint32_t> m_pending{0};
    std::atomic<std::int32_t> m_pendingCurve{0};
    FadeValueImpl<Tweens> m_fade;
    ClockEdge m_gate;
    ClockEdge m_fadeEnd;
    std::shared_ptr<parameter::Parameter> m_threshold;
    // Read when a stage is entered.
    float m_sampleRate = 0.f;
    float m_relativeFactor = 0.f;
    std::weak_ptr<kel::processing::IHostInfo> m_hostInfo;
    float m_maxStageTime = 0.f;
    float m_spare = 0.f;  // stored for the archive only; nothing reads it
    std::array<std::shared_ptr<parameter::Parameter>, kNumStages> m_durations;
    std::array<std::shared_ptr<parameter::Parameter>, kNumStages> m_levels;
    std::array<std::shared_ptr<parameter::Parameter>, kNumStages> m_slopeTypes;
    std::shared_ptr<parameter::Parameter> m_hold;
    std::shared_ptr<parameter::Parameter> m_mode;
    std::vector<std::shared_ptr<parameter::Parameter>> m_parameters;

    ParameterTexts m_texts{kNumStages * 2 + 2};  // slope types, durations, hold, mode
    // The parameters may outlive the envelope: their handlers end with it.
    std::vector<boost::signals2::scoped_connection> m_connections;
};

}  // namespace processing
