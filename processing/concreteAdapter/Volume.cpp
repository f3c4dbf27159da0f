#include "processing/concreteAdapter/Volume.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include "com/qebError/QEBError.h"
#include "processing/StatePointerShortcuts.h"
#include "processing/dspTools/GainLoops.h"
#include "processing/node/IHostInfo.h"
#include "processing/parameter/Parameter.h"
#include "vardun/com/exceptions/Exceptions.h"

namespace processing {

namespace {

constexpr float kNoTarget = std::numeric_limits<float>::quiet_NaN();

// 5 ms in samples, in single precision as the fade is: 220.5 at 44.1 kHz, 240 at 48 kHz.
float fiveMilliseconds(float sampleRate)
{
    const float perMs = sampleRate / 1000.f;
    return perMs * 5.f;
}

}  // namespace

Volume::Volume() : m_pendingTarget(kNoTarget) {}

Volume::Volume(const std::shared_ptr<kel::processing::IHostInfo>& hostInfo, float initialVolume)
    : ProcessAdapter(hostInfo, 1, 1), m_pendingTarget(kNoTarget), m_fade(initialVolume)
{
    setName("Volume");
    m_volume = parameter::Parameter::create(0);
    m_volume->setName("Volume");
    m_volume->setValue(initialVolume);
    getInputNode(0)->setName("Volume Input Node");
    getOutputNode(0)->setName("Volume Output Node");
    keepNodes();
    if (hostInfo)
        m_fade.setDuration(fiveMilliseconds(hostInfo->getSampleRate()));
}

Volume::~Volume() = default;

void Volume::connectVolumeParameter()
{
    m_volumeConnection =
        m_volume->addValueChangedListener([this](void* sender, float value) { parameterChanged(sender, value); });
}

void Volume::parameterChanged(void*, float value)
{
    m_pendingTarget.store(value, std::memory_order_release);
}

void Volume::takePostedTarget() noexcept
{
    const float target = m_pendingTarget.exchange(kNoTarget, std::memory_order_acq_rel);
    if (!std::isnan(target))
        m_fade.setTarget(target);
}

void Volume::hostSettingsChanged()
{
    const auto host = getHostInfo();
    if (!host)
        VARDUN_THROW(vardun::com::exceptions::IllegalStateException, "Hostinfo == NULL");
    m_fade.setDuration(fiveMilliseconds(host->getSampleRate()));
}

void Volume::process(int n)
{
    InputNode& input = *m_input;
    Frames& block = input.popFrames();
    // A result target: the graph's plan wants the result in a sum's destination or the host's
    // output, written (the first term) or added, and that destination's feed knows, so nothing is
    // pushed on. A shared block that other consumers read: the result goes into the input node's
    // own block.
    Frames* const direct = input.getResultTarget();
    Frames* const target = direct != nullptr ? direct : input.readsShared() ? &input.getOwnFrames() : nullptr;
    processResolved(block, target, direct != nullptr && input.addsToResultTarget(), n);
    if (direct == nullptr)
        m_output->pushAndCopy(target != nullptr ? *target : block, n);
}

namespace {

/// The fade's gains from the input channels onto the output channels: written, or added (kAdds).
template <bool kAdds>
[[gnu::always_inline]] inline void gainInto(FadeValueImpl<Tweens>& fade, const float* inLeft, const float* inRight,
                                            float* left, float* right, int count) noexcept
{
    const auto loop = [&](int done, int k, auto gains) {
        if constexpr (kAdds)
            gainLoops::addScaled(left + done, right + done, inLeft + done, inRight + done, gains, k);
        else
            gainLoops::writeScaled(left + done, right + done, inLeft + done, inRight + done, gains, k);
    };
    fade.forEachPiece(
        count, [&](int done, int k, const float* gains) { loop(done, k, gains); },
        [&](int done, int k, float gain) { loop(done, k, gain); });
}

}  // namespace

void Volume::processResolved(Frames& block, Frames* result, bool adds, int n)
{
    resolvedBlock(*this, block, result, adds, {}, n);
}

ProcessAdapter::ResolvedCall Volume::resolvedCall() const noexcept
{
    return &resolvedBlock;
}

int Volume::blockLines(const void* (&lines)[kBlockLines]) const
{
    return linesOf(&m_pendingTarget, &m_fade + 1, lines, kBlockLines);
}

// The plan's step calls this without the adapter's table, and the gain loop is compiled into it:
// one call from the step to the samples. Nearly every block finds no posted target, the fade ended
// and n samples in each block: one constant gain, in a frame that holds no fade buffer. The rest
// (a fade, a posted target, a block shorter than n) goes the long way, which gives the same samples
// for a constant gain.
Frames& Volume::resolvedBlock(ProcessAdapter& adapter, Frames& block, Frames* result, bool adds, LivePorts ports, int n)
{
    auto& self = static_cast<Volume&>(adapter);
    // A plain load keeps the exchange's bus lock off the usual path. Only this very NaN says "no
    // target" (a posted value is never NaN, and any other would only be taken as none the long way),
    // so one integer compare of its bits asks it.
    const bool steady = std::bit_cast<std::uint32_t>(self.m_pendingTarget.load(std::memory_order_relaxed)) ==
                            std::bit_cast<std::uint32_t>(kNoTarget) &&
                        self.m_fade.hasEnded();
    Frames& out = result != nullptr ? *result : block;
    if (!steady || n <= 0 || n > block.getLength() || n > out.getLength()) [[unlikely]]
        return fadingBlock(self, block, result, adds, ports, n);
    const float gain = self.m_fade.takeSteady();
    if (result == nullptr)
        gainLoops::scale(block.channel(0), block.channel(1), gain, n);
    else if (adds)
        gainLoops::addScaled(out.channel(0), out.channel(1), block.channel(0), block.channel(1), gain, n);
    else
        gainLoops::writeScaled(out.channel(0), out.channel(1), block.channel(0), block.channel(1), gain, n);
    return out;
}

Frames& Volume::fadingBlock(Volume& self, Frames& block, Frames* result, bool adds, LivePorts, int n)
{
    if (!std::isnan(self.m_pendingTarget.load(std::memory_order_relaxed)))
        self.takePostedTarget();
    if (result != nullptr) {
        Frames& out = *result;
        const int length = std::clamp(n, 0, out.getLength());
        const int count = std::min(length, block.getLength());
        if (adds) {
            gainInto<true>(self.m_fade, block.channel(0), block.channel(1), out.channel(0), out.channel(1), count);
        } else {
            gainInto<false>(self.m_fade, block.channel(0), block.channel(1), out.channel(0), out.channel(1), count);
            // Past a shorter input, silence (the usual block has none).
            if (count < length)
                for (int c = 0; c < 2; ++c)
                    std::fill(out.channel(c) + count, out.channel(c) + length, 0.0f);
        }
        return out;
    }
    const int count = std::clamp(n, 0, block.getLength());
    applyGain(self.m_fade, block.channel(0), block.channel(1), count);
    return block;
}

void Volume::applyGain(FadeValueImpl<Tweens>& fade, float* left, float* right, int count) noexcept
{
    // Once the fade has ended one constant gain, in a loop over the two channels alone.
    fade.forEachPiece(
        count, [&](int done, int k, const float* gains) { gainLoops::scale(left + done, right + done, gains, k); },
        [&](int done, int k, float gain) { gainLoops::scale(left + done, right + done, gain, k); });
}

std::shared_ptr<parameter::Parameter> Volume::getParameter(int) const
{
    return m_volume;
}

template <class Archive>
void Volume::serialize(Archive& ar, const unsigned int)
{
    ar & boost::serialization::base_object<ProcessAdapter>(*this);
    ar & m_volume;
    if constexpr (Archive::is_loading::value) {
        if (!m_volume)
            QEB_THROW(com::qebError::SerializationError, "Volume without its parameter");
        const auto host = getHostInfo();
        if (!host)
            VARDUN_THROW(vardun::com::exceptions::IllegalStateException, "Hostinfo == NULL");
        connectVolumeParameter();
        keepNodes();
        m_fade.setDuration(fiveMilliseconds(host->getSampleRate()));
        m_fade.setTarget(m_volume->getValue());
    }
}

template void Volume::serialize(boost::archive::text_oarchive&, const unsigned int);
template void Volume::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace processing
