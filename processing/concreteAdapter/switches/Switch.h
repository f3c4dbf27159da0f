#pragma once
// The selection-and-fade engine of the switch and step processors: a number of channels (the
// owner's inputs or outputs), one of them current, and one gain per channel that fades towards 1
// when the channel becomes current and towards 0 when it stops being current, each direction with
// its own duration and curve parameters. The switch moves no audio: its owner advances every
// channel's gain once per sample (nextGain) and multiplies its signals by it.
//
// Threads: the fades belong to the audio thread. select and fadeTo run on the audio thread, or on
// an editing thread while the owner's lock keeps the audio thread out. A selection made on any other
// thread goes through requestSelect and is applied by the owner at the start of its next block
// (applyPendingSelection), so the audio thread never sees a half-retargeted fade. The channel
// parameters may be set from any thread: the switch reads their values only when it retargets.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include <boost/serialization/access.hpp>
#include <boost/serialization/assume_abstract.hpp>
#include <boost/signals2/connection.hpp>

#include "processing/base/BlockMemory.h"
#include "processing/concreteAdapter/switches/ChannelCount.h"
#include "processing/dspTools/FadeValueImpl.h"
#include "processing/dspTools/ParameterTexts.h"
#include "processing/dspTools/Tweens.h"
#include "processing/node/Frames.h"
#include "processing/parameter/HasParameter.h"

namespace processing::parameter {
class Parameter;
}

namespace processing {

class Switch : public parameter::HasParameter {
public:
    using Fade = FadeValueImpl<Tweens>;
    using ParameterList = std::vector<std::shared_ptr<parameter::Parameter>>;

    /// `count` channels with their four parameters each, none faded in; samples per millisecond =
    /// sampleRate / 1000. Throws vardun::com::exceptions::IllegalArgumentException for a count below 1.
    Switch(int count, float sampleRate);
    Switch(const Switch&) = delete;
    Switch& operator=(const Switch&) = delete;
    ~Switch() override;

    // --- HasParameter ------------------------------------------------------------------------
    /// Entry `index` of the channel parameter list; throws std::out_of_range beyond it.
    std::shared_ptr<parameter::Parameter> getParameter(int index) const override;
    /// 4 × the channel count.
    int getNumParameters() const override;

    // --- Channels ----------------------------------------------------------------------------
    /// Called by select when the current channel changed, on the thread that selected.
    virtual void onSelectionChanged(std::uint32_t oldIndex, std::uint32_t newIndex) = 0;
    /// Appends a channel with a silent fade and its four parameters. Under the owner's lock.
    virtual void addChannel();

    // --- Selection (audio thread, or under the owner's lock) ------------------------------------
    /// Fades the current channel out and channel index modulo count in; reports a change. Selecting
    /// the current channel restarts its fade towards 1 and reports nothing. Nothing without channels.
    void select(std::uint32_t index);
    /// Advances channel k's fade once and restarts it from there towards `target`, with the
    /// fade-out settings when it must go down, else the fade-in ones.
    void fadeTo(int channel, float target);
    void setSampleRate(float sampleRate) noexcept { m_samplesPerMs = sampleRate / 1000.f; }

    /// Any thread: asks for select (index) at the start of the next block. A later request before
    /// then replaces an earlier one.
    void requestSelect(std::uint32_t index) noexcept;
    /// Audio thread, at the start of a block: runs the requested select; true when there was one.
    bool applyPendingSelection();
    /// True when a request waits for applyPendingSelection; a plain load. Any thread.
    bool hasPendingSelection() const noexcept
    {
        return m_pendingSelection.load(std::memory_order_relaxed) != kNoRequest;
    }
    /// Audio thread, at the start of an owner's block: the requested selection and the owner's
    /// held-back announcements (`events`), where the owner's `lock` is free; only tried, never
    /// waited for. A block with neither leaves the lock alone (its line, its two atomic writes).
    template <class Lock, class Events>
    void takePendingSelection(Lock& lock, Events& events)
    {
        if (!hasPendingSelection() && !events.hasCarry())
            return;
        const std::unique_lock guard(lock, std::try_to_lock);
        if (guard.owns_lock()) {
            events.flush();
            applyPendingSelection();
        }
    }

    /// Channel k's gain for the next sample. Audio thread.
    float nextGain(int channel) noexcept { return m_fades[static_cast<std::size_t>(channel)].next(); }

    /// The input switch's mix of n samples of the first `count` channels into `output`: per
    /// sample, every channel's gain is advanced (present input or not) and the present inputs
    /// (inputs[k] not null) are added with it. inputs holds one entry per channel. Samples beyond a
    /// block's length are not touched. `output` may be the block mixTarget chose among the inputs:
    /// the mix is then written over it. Audio thread; allocates nothing.
    void mixInputs(const Frames* const* inputs, Frames& output, int n, int count) noexcept;
    void mixInputs(const Frames* const* inputs, Frames& output, int n) noexcept { mixInputs(inputs, output, n, m_count); }
    /// The input block a mix of n samples of the first `count` inputs can be written over, so that
    /// the owner need not fill a block of its own: the first present input, when it holds at least
    /// n samples and no other input is that same block; null otherwise. The owner's popped blocks
    /// are its own to write, as for every processor working in place. Audio thread.
    static Frames* mixTarget(Frames* const* inputs, int n, int count) noexcept;

    /// The mixes' common step over samples [begin, begin + len) of the first `count` channels:
    /// each channel's fade advances len samples; a present input adds gain × its samples (those
    /// below its length) to outL/outR, which the caller has set. Computes what the per-sample loop
    /// computes, channel by channel, vectorised. `onto`: an input that is the output itself (its
    /// channels are outL and outR, the first present input, covering the samples): its term is
    /// written over it as the first term onto the cleared output would be, and the caller has set
    /// nothing. Audio thread; other buffers must not overlap.
    void addInputs(const Frames* const* inputs, float* outL, float* outR, int begin, int len, int count,
                   const Frames* onto = nullptr) noexcept;
    /// The output side's step: each channel's fade advances len samples and each present output
    /// block (outputs[k] not null) gets gain × the input in its samples [begin, begin + len) below
    /// its length. An output block may be the input itself (its channels are inL and inR): it is
    /// scaled in place after every other output has read the input. Other buffers must not overlap.
    /// Audio thread.
    void spreadToOutputs(const float* inL, const float* inR, Frames* const* outputs, int begin, int len,
                         int count) noexcept;

    int getCount() const noexcept { return m_count; }
    /// The lines a block reads of its owner and the switch (an owner's blockLines): `own`, the
    /// owner's, then the switch's count, selection and fade list, then the fades' first two lines
    /// (one where they fit in it); at most `most` into `lines`, returns how many.
    int switchLines(const void* own, const void** lines, int most) const noexcept
    {
        const auto* fades = reinterpret_cast<const char*>(m_fades.data());
        const auto* end = reinterpret_cast<const char*>(m_fades.data() + m_fades.size());
        const auto* second = reinterpret_cast<const char*>((reinterpret_cast<std::uintptr_t>(fades) | 63) + 1);
        const void* const named[] = {own, &m_count, fades, second};
        const int count = fades == nullptr ? 2 : second >= end ? 3 : 4;
        int k = 0;
        for (; k < count && k < most; ++k)
            lines[k] = named[k];
        return k;
    }
    /// Any thread (the state shown to the editor and the scripts).
    std::uint32_t getCurrent() const noexcept { return m_current.load(std::memory_order_relaxed); }
    float getSamplesPerMs() const noexcept { return m_samplesPerMs; }
    const Fade& getFade(int channel) const { return m_fades.at(static_cast<std::size_t>(channel)); }
    const ParameterList& getParameters() const noexcept { return m_parameters; }
    std::shared_ptr<parameter::Parameter> getFadeInDuration(int channel) const { return m_fadeInDurations.at(channel); }
    std::shared_ptr<parameter::Parameter> getFadeOutDuration(int channel) const { return m_fadeOutDurations.at(channel); }
    std::shared_ptr<parameter::Parameter> getFadeInCurve(int channel) const { return m_fadeInCurves.at(channel); }
    std::shared_ptr<parameter::Parameter> getFadeOutCurve(int channel) const { return m_fadeOutCurves.at(channel); }

    /// Count, fades, the four per-channel lists, the parameter list, current. Reading checks that
    /// the lists fit the count (com::qebError::SerializationError otherwise) and reconnects the
    /// display texts; samples per millisecond is the owner's to set afterwards.
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

protected:
    /// Archives only: no channels, samples per millisecond 0.
    Switch() = default;

private:
    friend class boost::serialization::access;

    void createChannelParameters();
    void connectDisplayTexts(int channel);

    std::int32_t m_count = 0;
    std::atomic<std::uint32_t> m_current{0};  // written by select, read by the editor too
    float m_samplesPerMs = 0.f;
    // A requested index, or kNoRequest. 64 bits so that every 32-bit index fits beside the marker.
    // Beside the count and the fades, which every block reads too.
    static constexpr std::int64_t kNoRequest = -1;
    std::atomic<std::int64_t> m_pendingSelection{kNoRequest};
    BlockMemory::Vector<Fade> m_fades;
    ParameterList m_fadeInDurations;
    ParameterList m_fadeOutDurations;
    ParameterList m_fadeInCurves;
    ParameterList m_fadeOutCurves;
    ParameterList m_parameters;
    // The fade parameters' texts, written away from the audio thread; the parameters may outlive
    // the switch, so their handlers end with it.
    ParameterTexts m_texts{4 * kMaxChannels};
    std::vector<boost::signals2::scoped_connection> m_textConnections;
};

}  // namespace processing

BOOST_SERIALIZATION_ASSUME_ABSTRACT(processing::Switch)
