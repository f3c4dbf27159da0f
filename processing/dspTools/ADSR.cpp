/*
 * Produces an envelope sample by sample: gate compares a trigger level with the threshold and
 * opens or releases the envelope, and next moves through the timed stages and returns the fade's
 * value. Both work on one current stage and one fade, which enterStage loads with the duration and
 * level of the stage it enters. Parameter handlers leave the fade alone and raise bits in
 * m_pending; gate and next begin by applying these through applyPendingChanges. Handlers are
 * connected by the constructor and again after loading.
 */
#include "processing/dspTools/ADSR.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/array.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/vector.hpp>
#include <boost/serialization/weak_ptr.hpp>

#include "com/ArchiveFloat.h"
#include "com/qebError/QEBError.h"
#include "processing/StatePointerShortcuts.h"
#include "processing/node/IHostInfo.h"
#include "processing/parameter/Parameter.h"
#include "vardun/com/exceptions/Exceptions.h"

namespace processing {

using parameter::Parameter;

namespace {

// The order matters: entry i names the parameters of stage i, the index that m_stage also uses.
const char* const kStageNames[ADSR::kNumStages] = {"attack", "decay", "sustain", "release"};

}  // namespace

ADSR::ADSR(const std::shared_ptr<kel::processing::IHostInfo>& hostInfo, float maxStageTime)
    : m_hostInfo(hostInfo), m_maxStageTime(maxStageTime)
{
    if (hostInfo) {
        m_blockSize = hostInfo->getBlockSize();
        m_sampleRate = hostInfo->getSampleRate();
    }
    m_mode = Parameter::create(0);
    m_mode->setName("mode");
    for (int i = 0; i < kNumStages; ++i) {
        const std::string name = kStageNames[i];
        auto slope = Parameter::create(i);
        m_slopeTypes[static_cast<std::size_t>(i)] = slope;
        slope->setName(name + " slope type");
        auto duration = Parameter::create(i);
        m_durations[static_cast<std::size_t>(i)] = duration;
        duration->setName(name + " duration");
        duration->setUnitText(" s");
        duration->setDisplayText("?");
        auto level = Parameter::create(i);
        m_levels[static_cast<std::size_t>(i)] = level;
        // Gives 1, 0.75, 0.5 and 0.25 for stages 0 to 3; the release level is set to 0 further
        // down.
        level->setValue(1.f - 0.25f * static_cast<float>(i));
        level->setName(name + " level");
        for (const auto& p : {slope, duration, level})
            p->setGroupText(name);
    }
    m_threshold = Parameter::create(0);
    m_threshold->setValue(0.001f);
    m_threshold->setName("trigger_threshold");
    m_hold = Parameter::create(0);
    m_hold->setValue(0.1f);
    m_hold->setName("trigger_hold");
    m_hold->setUnitText("s");
    connectHandlers();
    // The handlers give the texts their first values: "type 1" and the seconds of each duration.
    for (int i = 0; i < kNumStages; ++i) {
        m_slopeTypes[static_cast<std::size_t>(i)]->setValue(0.f);
        // Durations are fractions of the longest stage time, so this is one second: 0.1 when the
        // maximum is 10 s.
        m_durations[static_cast<std::size_t>(i)]->setValue(1.f / maxStageTime);
        // The push order fixes the indices getParameter answers to: level, duration and slope type
        // for each stage, then threshold and hold. The duration of stage 1 is entry 4, for
        // example.
        m_parameters.push_back(m_levels[static_cast<std::size_t>(i)]);
        m_parameters.push_back(m_durations[static_cast<std::size_t>(i)]);
        m_parameters.push_back(m_slopeTypes[static_cast<std::size_t>(i)]);
    }
    m_parameters.push_back(m_threshold);
    m_parameters.push_back(m_hold);
    m_levels[kRelease]->setValue(0.f);
    // Consumes the bits raised by the setValue calls above, so they do not wait for the first
    // block.
    applyPendingChanges();
}

ADSR::~ADSR() = default;

void ADSR::connectHandlers()
{
    // Dropping the earlier connections and texts first keeps a repeated call from registering
    // anything twice.
    m_connections.clear();
    m_texts.clear();
    // The texts follow the values; on the audio thread they are written from the hand-over thread.
    const auto showText = [this](int entry) { return [this, entry](void*, float) { m_texts.show(entry); }; };
    for (int i = 0; i < kNumStages; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        // Bit i marks the level of stage i as changed. The value itself is read when the bit is
        // applied, so several quick changes collapse into the latest one. kCurveChanged must stay
        // outside these bits.
        m_connections.emplace_back(m_levels[slot]->addValueChangedListener(
            [this, i](void*, float) { m_pending.fetch_or(1u << i, std::memory_order_release); }));
        const int slopeText = m_texts.add(m_slopeTypes[slot], [](Parameter& p, float value) {
            p.setDisplayText("type " + std::to_string(parameter::valueToIndex(value, Tweens::kNumCurves) + 1));
        });
        m_connections.emplace_back(m_slopeTypes[slot]->addValueChangedListener([this, slopeText](void*, float value) {
            m_texts.show(slopeText);
            // Stored before the bit is raised: the release in fetch_or pairs with the acquire
            // exchange in applyPendingChanges, so whoever sees the bit also sees this index or a
            // newer one. The stages share one pending curve, and the last one set wins.
            m_pendingCurve.store(parameter::valueToIndex(value, Tweens::kNumCurves), std::memory_order_relaxed);
            m_pending.fetch_or(kCurveChanged, std::memory_order_release);
        }));
        const int durationText = m_texts.add(m_durations[slot], [this](Parameter& p, float value) {
            p.setDisplayText(parameter::formatFixed3(m_maxStageTime * value));
        });
        m_connections.emplace_back(m_durations[slot]->addValueChangedListener(showText(durationText)));
    }
    const int holdText = m_texts.add(m_hold, [](Parameter& p, float value) {
        p.setDisplayText(parameter::formatFixed3(kHoldScale * value));
    });
    m_connections.emplace_back(m_hold->addValueChangedListener(showText(holdText)));
    const int modeText = m_texts.add(m_mode, [](Parameter& p, float value) {
        p.setUnitText(value < 0.5f ? "absolute" : "relative");
    });
    m_connections.emplace_back(m_mode->addValueChangedListener(showText(modeText)));
}

void ADSR::applyPendingChanges() noexcept
{
    // next comes through here for every sample, so the usual case of no change costs a plain load
    // and no atomic write.
    if (m_pending.load(std::memory_order_relaxed) == 0)
        return;
    // Takes and clears the bits in one step; a bit raised meanwhile is either in this set or kept
    // for the next call.
    const std::uint32_t changes = m_pending.exchange(0, std::memory_order_acquire);
    if (changes & kCurveChanged)
        m_fade.setCurveType(m_pendingCurve.load(std::memory_order_relaxed));
    // A level bends the running fade only while its stage runs; other stages take it when entered.
    if (changes & (1u << m_stage))
        m_fade.retarget(m_levels[static_cast<std::size_t>(m_stage)]->getValue());
}

std::shared_ptr<Parameter> ADSR::getParameter(int index) const
{
    // An index outside the list gives an empty pointer, not an exception.
    if (index < 0 || index >= getNumParameters())
        return {};
    return m_parameters[static_cast<std::size_t>(index)];
}

void ADSR::enterStage(std::int32_t stage)
{
    // Wraps into the valid range for negative numbers too: with four stages, 4 becomes 0 and -1
    // becomes 3. Callers can therefore pass m_stage + 1 without a check.
    m_stage = ((stage % kNumStages) + kNumStages) % kNumStages;
    const auto slot = static_cast<std::size_t>(m_stage);
    // The length in samples: a value of 0.1 at 48000 Hz with a 10 s maximum gives 48000.
    m_fade.setDuration(m_durations[slot]->getValue() * m_sampleRate * m_maxStageTime);
    const float factor = m_mode->getValue() < 0.5f ? 1.f : m_relativeFactor;
    m_fade.setTarget(factor * m_levels[slot]->getValue());
}

void ADSR::blockLines(const void** lines) const noexcept
{
    // Writes two entries, so the caller's array needs room for both. Without a threshold parameter
    // the second repeats the first and is never null.
    lines[0] = &m_stage;
    lines[1] = m_threshold ? m_threshold->valueLine() : static_cast<const void*>(&m_stage);
}

void ADSR::gate(float level)
{
    applyPendingChanges();
    m_lastLevel = level;
    // The hold keeps the gate open after a short trigger. Each call without an edge takes one
    // block off the counter, so gate belongs once in a block: 4800 samples of hold with blocks of
    // 512 are used up after ten such calls.
    const bool open = level > m_threshold->getValue() || m_holdCounter > 0;
    switch (m_gate.update(open)) {
    case ClockEdge::kRising: {
        // A falling edge leaves the envelope in release, from where the wrap in enterStage leads
        // back to attack. In sustain a new edge only restarts the hold.
        if (m_stage != kSustain)
            enterStage(m_stage + 1);
        const double hold = std::trunc(static_cast<double>(m_hold->getValue()) * m_sampleRate * kHoldScale);
        // Clamped while still a double, because converting a number beyond the 32-bit range is
        // undefined.
        m_holdCounter = static_cast<std::int32_t>(
            std::clamp(hold, 0.0, static_cast<double>(std::numeric_limits<std::int32_t>::max())));
        break;
    }
    case ClockEdge::kFalling:
        // Release is entered from whichever stage is running, so a closing gate also cuts an
        // attack or decay short.
        enterStage(kRelease);
        break;
    default:
        // Counting stops once the hold time is over, so a long open or closed stretch never
        // runs the counter out of its range.
        if (m_holdCounter > 0)
            m_holdCounter -= std::max(m_blockSize, 0);
        break;
    }
}

float ADSR::next()
{
    applyPendingChanges();
    if (m_stage != kRelease) {
        const bool ended = m_fade.getPosition() >= m_fade.getDuration();
        // A finished fade stays finished, so the edge detector turns that lasting state into a
        // single step. Sustain is left only through gate, and so is release, which skips this
        // check.
        if (m_fadeEnd.update(ended) == ClockEdge::kRising && m_stage != kSustain)
            enterStage(m_stage + 1);
    }
    return m_fade.next();
}

void ADSR::updateHostSettings()
{
    const auto host = m_hostInfo.lock();
    if (!host)
        VARDUN_THROW(vardun::com::exceptions::IllegalStateException, "Hostinfo == NULL");
    // A running fade keeps its length in samples; the new rate counts from the next stage entered
    // or hold started.
    m_blockSize = host->getBlockSize();
    m_sampleRate = host->getSampleRate();
}

template <class Archive>
void ADSR::serialize(Archive& ar, const unsigned int)
{
    ar & m_hostInfo;
    // Holding the host from here to the end of a load keeps it alive for the settings read from it
    // below.
    std::shared_ptr<kel::processing::IHostInfo> host;
    if constexpr (Archive::is_loading::value) {
        host = m_hostInfo.lock();
        if (!host)
            VARDUN_THROW(vardun::com::exceptions::IllegalStateException, "Hostinfo == NULL");
    }
    // The sequence from here on is the storage format: moving or inserting a member makes existing
    // archives unreadable.
    ar & m_stage;
    for (int i = 0; i < kNumStages; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        ar & m_durations[slot];
        ar & m_levels[slot];
        ar & m_slopeTypes[slot];
    }
    ar & m_mode;
    ar & m_threshold;
    ar & m_fade;
    ar & m_parameters;
    com::archiveFinite(ar, m_spare);
    com::archiveFinite(ar, m_lastLevel);
    com::archiveFinite(ar, m_maxStageTime);
    ar & m_gate;
    ar & m_fadeEnd;
    ar & m_hold;
    ar & m_holdCounter;
    com::archiveFinite(ar, m_relativeFactor);
    if constexpr (Archive::is_loading::value) {
        // The stage indexes the arrays unchecked elsewhere, and gate, next and the handlers
        // dereference these parameters, so a bad archive must be refused here.
        bool fits = m_stage >= 0 && m_stage < kNumStages && m_mode && m_threshold && m_hold;
        for (int i = 0; i < kNumStages; ++i) {
            const auto slot = static_cast<std::size_t>(i);
            fits = fits && m_durations[slot] && m_levels[slot] && m_slopeTypes[slot];
        }
        fits = fits && std::none_of(m_parameters.begin(), m_parameters.end(), [](const auto& p) { return !p; });
        if (!fits)
            QEB_THROW(com::qebError::SerializationError, "envelope without its parameters");
        m_blockSize = host->getBlockSize();
        // Not stored; the owner's host-settings hook would set it, but the envelope must run
        // correctly from its first block after loading as well.
        m_sampleRate = host->getSampleRate();
        // Only after the checks, since it dereferences the parameters it connects to.
        connectHandlers();
    }
}

// The template's body is visible in this source alone, so each archive type in use needs its own
// instantiation.
template void ADSR::serialize(boost::archive::text_oarchive&, const unsigned int);
template void ADSR::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace processing
