/*
 * Mixes several inputs into one block, or spreads one input over several, with a fading gain per
 * channel, while one channel is selected. A selection reaches select directly or through
 * requestSelect, which leaves it for applyPendingSelection to take up; select then turns the old
 * channel's fade towards 0 and the new one's towards 1. The mixing loops run the fades forward by
 * the length of the block, also for channels without a block, so a fade keeps its time whatever is
 * connected. The fades and the four parameter lists are indexed by channel and must have m_count
 * entries, which construction, addChannel and the check after loading maintain.
 */
#include "processing/concreteAdapter/switches/Switch.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/vector.hpp>

#include "com/qebError/QEBError.h"
#include "processing/StatePointerShortcuts.h"
#include "processing/concreteAdapter/switches/ChannelCount.h"
#include "processing/dspTools/GainLoops.h"
#include "processing/parameter/Parameter.h"
#include "vardun/com/exceptions/Exceptions.h"

namespace processing {

namespace {

using parameter::Parameter;

// The value is in seconds: 0.01 is shown as 10 milliseconds.
void showMilliseconds(Parameter& p, float value)
{
    p.setDisplayText(parameter::formatFixed3(value * 1000.f));
}

void showCurveType(Parameter& p, float value)
{
    p.setDisplayText("type " + std::to_string(parameter::valueToIndex(value, Tweens::kNumCurves) + 1));
}

}  // namespace

Switch::Switch(int count, float sampleRate)
{
    // Checked before the cast below, which would turn a negative count into a huge size.
    if (count < 1)
        VARDUN_THROW(vardun::com::exceptions::IllegalArgumentException,
                     "a switch needs at least one channel, not " + std::to_string(count));
    const auto n = static_cast<std::size_t>(count);
    // Channels are added while the audio thread may mix the ones it saw: they must never move.
    m_fades.reserve(static_cast<std::size_t>(std::max(count, kMaxChannels)));
    // The slots come first because createChannelParameters fills them; it also raises m_count from
    // 0 to count, one channel per call.
    m_fades.resize(n);
    m_fadeInDurations.resize(n);
    m_fadeOutDurations.resize(n);
    m_fadeInCurves.resize(n);
    m_fadeOutCurves.resize(n);
    for (int i = 0; i < count; ++i)
        createChannelParameters();
    setSampleRate(sampleRate);
}

Switch::~Switch() = default;

// m_parameters runs channel by channel, four entries each in the order of the table in
// createChannelParameters: channel 2 has the indexes 8 to 11.
std::shared_ptr<Parameter> Switch::getParameter(int index) const
{
    if (index < 0)
        throw std::out_of_range("Switch::getParameter");
    return m_parameters.at(static_cast<std::size_t>(index));
}

int Switch::getNumParameters() const
{
    return 4 * m_count;
}

// Takes the next free channel number from m_count, so the lists must already have a slot at that
// index.
void Switch::createChannelParameters()
{
    const int k = m_count;
    m_count = k + 1;
    const auto slot = static_cast<std::size_t>(k);
    const std::string number = std::to_string(k + 1);
    // The order of this table fixes the order in m_parameters; changing it would give existing
    // indexes another meaning.
    const struct {
        ParameterList& list;
        const char* name;
        bool duration;
    } kinds[] = {{m_fadeInDurations, "fade-in duration ", true},
                 {m_fadeOutDurations, "fade-out duration ", true},
                 {m_fadeInCurves, "fade-in curve type ", false},
                 {m_fadeOutCurves, "fade-out curve type ", false}};
    for (const auto& kind : kinds) {
        auto p = Parameter::create(k);
        kind.list[slot] = p;
        m_parameters.push_back(p);
        p->setName(kind.name + number);
        p->setGroupText("State" + number);
        if (kind.duration) {
            p->setUnitText("ms");
            // For float, min() is the smallest positive normal number, not a negative one: the
            // minimum is just above a duration of zero.
            p->setMinimum(std::numeric_limits<float>::min());
        }
    }
    // Connected before the values are set, so the text handlers are in place for the first values.
    connectDisplayTexts(k);
    m_fadeInDurations[slot]->setValue(0.01f);
    m_fadeOutDurations[slot]->setValue(0.01f);
    m_fadeInCurves[slot]->setValue(0.f);
    m_fadeOutCurves[slot]->setValue(0.f);
}

// Used for new channels and again after loading, when the handlers have to be rebuilt. The
// listener keeps the index that m_texts.add returned, so the connections and m_texts must be
// cleared together.
void Switch::connectDisplayTexts(int channel)
{
    const auto slot = static_cast<std::size_t>(channel);
    const std::pair<const ParameterList*, void (*)(Parameter&, float)> kinds[] = {
        {&m_fadeInDurations, showMilliseconds},
        {&m_fadeOutDurations, showMilliseconds},
        {&m_fadeInCurves, showCurveType},
        {&m_fadeOutCurves, showCurveType}};
    for (const auto& [list, writer] : kinds) {
        const auto& p = (*list)[slot];
        const int text = m_texts.add(p, writer);
        m_textConnections.emplace_back(p->addValueChangedListener([this, text](void*, float) { m_texts.show(text); }));
    }
}

// Up to kMaxChannels the new fade fits the reserved capacity and the others stay where they are.
// The parameter lists have no such reserve and may move, so fadeTo must not run at the same time.
void Switch::addChannel()
{
    m_fades.emplace_back();
    m_fadeInDurations.emplace_back();
    m_fadeOutDurations.emplace_back();
    m_fadeInCurves.emplace_back();
    m_fadeOutCurves.emplace_back();
    createChannelParameters();
}

void Switch::fadeTo(int channel, float target)
{
    const auto slot = static_cast<std::size_t>(channel);
    Fade& fade = m_fades[slot];
    // The gain decides the direction: above the target the fade-out settings apply, otherwise the
    // fade-in ones, also when the two are equal.
    const float v = fade.next();
    const bool down = v > target;
    const Parameter& duration = down ? *m_fadeOutDurations[slot] : *m_fadeInDurations[slot];
    const Parameter& curve = down ? *m_fadeOutCurves[slot] : *m_fadeInCurves[slot];
    // Seconds to samples: at 48 samples per millisecond, 0.01 gives 48 × 1000 × 0.01 = 480.
    // Duration and curve are read here, so later changes to the parameters count from the next
    // fadeTo on.
    fade.setDuration(m_samplesPerMs * 1000.f * duration.getValue());
    fade.setCurveType(parameter::valueToIndex(curve.getValue(), Tweens::kNumCurves));
    fade.setTarget(target);
}

void Switch::select(std::uint32_t index)
{
    // An empty switch has nothing to select, and the modulo below would divide by zero.
    if (m_count <= 0)
        return;
    const std::uint32_t old = getCurrent();
    // The old channel is turned down before the new one is turned up. If both are the same, the
    // second call wins and the channel ends with target 1.
    fadeTo(static_cast<int>(old), 0.f);
    // Indexes past the end wrap: with 5 channels, 7 selects channel 2.
    const std::uint32_t current = index % static_cast<std::uint32_t>(m_count);
    // Stored before onSelectionChanged, whose overrides may read getCurrent, as Step does for its
    // text.
    m_current.store(current, std::memory_order_relaxed);
    fadeTo(static_cast<int>(current), 1.f);
    if (current != old)
        onSelectionChanged(old, current);
}

// There is one slot, so a newer request replaces one not yet applied. The index is widened to 64
// bits, which leaves room for kNoRequest beside the 32-bit indexes.
void Switch::requestSelect(std::uint32_t index) noexcept
{
    m_pendingSelection.store(static_cast<std::int64_t>(index), std::memory_order_release);
}

bool Switch::applyPendingSelection()
{
    // A plain look first: a block without a request leaves the line unwritten.
    if (!hasPendingSelection())
        return false;
    // Taking and clearing are one atomic step: a request stored in between cannot be wiped unseen,
    // and if another caller has taken it first, the test below ends the call.
    const std::int64_t request = m_pendingSelection.exchange(kNoRequest, std::memory_order_acq_rel);
    if (request == kNoRequest)
        return false;
    select(static_cast<std::uint32_t>(request));
    return true;
}

// Mixes the block as a single run, without a step clock. If the output is among the inputs it must
// be the first one present, as mixTarget picks it, because addInputs overwrites it with its own
// scaled samples.
void Switch::mixInputs(const Frames* const* inputs, Frames& output, int n, int count) noexcept
{
    n = std::clamp(n, 0, output.getLength());
    const bool over = std::find(inputs, inputs + count, &output) != inputs + count;
    float* outL = output.channel(0);
    float* outR = output.channel(1);
    if (!over) {
        std::fill(outL, outL + n, 0.f);
        std::fill(outR, outR + n, 0.f);
    }
    addInputs(inputs, outL, outR, 0, n, count, over ? &output : nullptr);
}

// Finds an input block that can take the mix itself, or returns null. For inputs {null, A, B} it
// is A if A holds n samples; {A, B, A} gives null, since the second A would be read after the mix
// had been written over it.
Frames* Switch::mixTarget(Frames* const* inputs, int n, int count) noexcept
{
    const auto first = std::find_if(inputs, inputs + count, [](const Frames* in) { return in != nullptr; });
    if (first == inputs + count || (*first)->getLength() < n)
        return nullptr;
    return std::find(first + 1, inputs + count, *first) == inputs + count ? *first : nullptr;
}

void Switch::addInputs(const Frames* const* inputs, float* outL, float* outR, int begin, int len, int count,
                       const Frames* onto) noexcept
{
    // The per-sample mix adds the channels in order onto 0 for each sample: adding them channel by
    // channel onto the cleared output does the same additions in the same order.
    for (int k = 0; k < count; ++k) {
        const Frames* in = inputs[k];
        // Samples this input still has from begin on: a block of 100 with begin 64 and len 64
        // gives 36. The rest of the run gets nothing from it.
        const int present = in != nullptr ? std::clamp(in->getLength() - begin, 0, len) : 0;
        float* toL = outL + begin;
        float* toR = outR + begin;
        // Runs over the full len, not over present: the callers clamp n to the length of the
        // output, which is this very block.
        if (in != nullptr && in == onto) {
            // The first term, over its own samples: 0 + gain × sample, as onto the cleared output.
            m_fades[static_cast<std::size_t>(k)].forEachPiece(
                len,
                [&](int done, int piece, const float* gains) {
                    gainLoops::startMixInPlace(toL + done, toR + done, gains, piece);
                },
                [&](int done, int piece, float gain) { gainLoops::startMixInPlace(toL + done, toR + done, gain, piece); });
            continue;
        }
        // Without samples the pointers stay null; the handlers below then find usable to be 0 and
        // do not touch them.
        const float* inL = present > 0 ? in->channel(0) + begin : nullptr;
        const float* inR = present > 0 ? in->channel(1) + begin : nullptr;
        // Samples of [done, done + piece) that the input carries.
        const auto usable = [present](int done, int piece) { return std::clamp(present - done, 0, piece); };
        // Called for missing inputs too, because this is what moves the fade on. The first handler
        // gets a gain per sample, the second one gain for the whole piece. With 36 samples
        // present, a piece of 16 starting at 32 adds 4.
        m_fades[static_cast<std::size_t>(k)].forEachPiece(
            len,
            [&](int done, int piece, const float* gains) {
                if (const int m = usable(done, piece); m > 0)
                    gainLoops::addScaled(toL + done, toR + done, inL + done, inR + done, gains, m);
            },
            [&](int done, int piece, float gain) {
                if (const int m = usable(done, piece); m > 0)
                    gainLoops::addScaled(toL + done, toR + done, inL + done, inR + done, gain, m);
            });
    }
}

// Overwrites the outputs with gain × input instead of adding to them; samples past an output's
// length are left alone. At most one output may be the input block.
void Switch::spreadToOutputs(const float* inL, const float* inR, Frames* const* outputs, int begin, int len,
                             int count) noexcept
{
    const float* fromL = inL + begin;
    const float* fromR = inR + begin;
    // The output that is the input block itself (the processor hands its input on as one of its
    // outputs) is written last, in place, so the others read the input as it came.
    int inPlace = -1;
    const auto present = [&](const Frames* out) { return out != nullptr ? std::clamp(out->getLength() - begin, 0, len) : 0; };
    const auto usable = [](int available, int done, int piece) { return std::clamp(available - done, 0, piece); };
    for (int k = 0; k < count; ++k) {
        Frames* out = outputs[k];
        // Both channels must match for the in-place case. Scaling this block now would hand
        // already scaled samples to the outputs that follow.
        if (out != nullptr && inPlace < 0 && out->channel(0) == inL && out->channel(1) == inR) {
            inPlace = k;
            continue;
        }
        const int available = present(out);
        float* outL = available > 0 ? out->channel(0) + begin : nullptr;
        float* outR = available > 0 ? out->channel(1) + begin : nullptr;
        m_fades[static_cast<std::size_t>(k)].forEachPiece(
            len,
            [&](int done, int piece, const float* gains) {
                if (const int m = usable(available, done, piece); m > 0)
                    gainLoops::writeScaled(outL + done, outR + done, fromL + done, fromR + done, gains, m);
            },
            [&](int done, int piece, float gain) {
                if (const int m = usable(available, done, piece); m > 0)
                    gainLoops::writeScaled(outL + done, outR + done, fromL + done, fromR + done, gain, m);
            });
    }
    if (inPlace < 0)
        return;
    // gain × input written over the input: the same products as written into another block.
    Frames* out = outputs[inPlace];
    const int available = present(out);
    float* outL = out->channel(0) + begin;
    float* outR = out->channel(1) + begin;
    // The loop above skipped this channel, so its fade moves on here, once per call like the
    // others.
    m_fades[static_cast<std::size_t>(inPlace)].forEachPiece(
        len,
        [&](int done, int piece, const float* gains) {
            if (const int m = usable(available, done, piece); m > 0)
                gainLoops::scale(outL + done, outR + done, gains, m);
        },
        [&](int done, int piece, float gain) {
            if (const int m = usable(available, done, piece); m > 0)
                gainLoops::scale(outL + done, outR + done, gain, m);
        });
}

template <class Archive>
void Switch::serialize(Archive& ar, const unsigned int)
{
    ar & m_count;
    ar & m_fades;
    ar & m_fadeInDurations;
    ar & m_fadeOutDurations;
    ar & m_fadeInCurves;
    ar & m_fadeOutCurves;
    ar & m_parameters;
    // The atomic cannot go through the archive itself, so a plain copy does.
    std::uint32_t current = getCurrent();
    ar & current;
    if constexpr (Archive::is_loading::value) {
        m_current.store(current, std::memory_order_relaxed);
        // A negative count becomes 0 for the size comparison and is then rejected by the test
        // below.
        const auto n = static_cast<std::size_t>(std::max(m_count, 0));
        bool fits = m_count >= 0 && m_fades.size() == n && m_fadeInDurations.size() == n &&
                    m_fadeOutDurations.size() == n && m_fadeInCurves.size() == n && m_fadeOutCurves.size() == n &&
                    (m_count == 0 || current < static_cast<std::uint32_t>(m_count));
        // fadeTo dereferences these parameters without a test, so an empty pointer must not get
        // past loading.
        for (const ParameterList* list : {&m_fadeInDurations, &m_fadeOutDurations, &m_fadeInCurves, &m_fadeOutCurves})
            fits = fits && std::none_of(list->begin(), list->end(), [](const auto& p) { return !p; });
        if (!fits)
            QEB_THROW(com::qebError::SerializationError, "switch channels do not match their count");
        // Connections go first, since their listeners refer to entries of m_texts by index.
        m_textConnections.clear();
        m_texts.clear();
        for (int k = 0; k < m_count; ++k)
            connectDisplayTexts(k);
        // Loading may leave the vector with a smaller capacity, so the room that keeps fades in
        // place in addChannel is reserved again.
        m_fades.reserve(static_cast<std::size_t>(std::max(m_count, kMaxChannels)));
    }
}

template void Switch::serialize(boost::archive::text_oarchive&, const unsigned int);
template void Switch::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace processing
