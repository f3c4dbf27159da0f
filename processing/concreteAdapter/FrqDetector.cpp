/*
 * Carries mid samples from the audio thread through a ring to a worker thread, which turns each
 * full window into a frequency value and its text. The audio side touches only the ring, so it
 * does not wait for an analysis. The worker runs from construction or loading until the destructor
 * sets the stop flag and joins it.
 */
#include "processing/concreteAdapter/FrqDetector.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <locale>
#include <sstream>
#include <vector>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/shared_ptr.hpp>

#include "com/qebError/QEBError.h"
#include "processing/StatePointerShortcuts.h"
#include "processing/dspTools/PitchEstimate.h"
#include "processing/node/IHostInfo.h"
#include "processing/parameter/Parameter.h"
#include "vardun/com/exceptions/Exceptions.h"

namespace processing {

namespace {

// After a full window another may already be waiting, so the worker looks again soon. At 48000 Hz
// a window takes about 43 ms to fill and the ring holds 128 ms, so the longer pause suits a ring
// that came up short.
constexpr auto kPauseAfterWindow = std::chrono::milliseconds(10);
constexpr auto kPauseWhenShort = std::chrono::milliseconds(100);

}  // namespace

FrqDetector::FrqDetector() : ProcessAdapter() {}

FrqDetector::FrqDetector(const std::shared_ptr<kel::processing::IHostInfo>& hostInfo) : ProcessAdapter(hostInfo, 1, 1)
{
    // Without host information the rate stays 0 until hostSettingsChanged stores one.
    if (hostInfo)
        m_sampleRate.store(hostInfo->getSampleRate(), std::memory_order_relaxed);
    setName("FrqDetector");
    getInputNode(0)->setName(getName() + " InputNode");
    getOutputNode(0)->setName(getName() + " OutputNode");
    m_output = parameter::Parameter::create(0);
    m_output->setOutput(true);
    m_output->setValue(0.f);
    m_output->setName("Frq");
    // Started last, because the worker writes to m_output as soon as it finds a window.
    startWorker();
}

FrqDetector::~FrqDetector()
{
    // The worker uses the ring, the mutex and the output, so it must end before the members go.
    // Destroying a std::thread that is still joinable would also terminate the program.
    stopWorker();
}

void FrqDetector::startWorker()
{
    m_worker = std::thread([this] { runWorker(); });
}

void FrqDetector::stopWorker() noexcept
{
    if (!m_worker.joinable())
        return;
    {
        // The flag is set under the mutex so that the change cannot fall between the worker's
        // check and its sleep, where the notification would be lost and the join would last until
        // the pause ran out.
        std::lock_guard<std::mutex> guard(m_wakeMutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_worker.join();
}

void FrqDetector::runWorker() noexcept
{
    try {
        std::vector<float> window(static_cast<std::size_t>(kWindow));
        std::unique_lock<std::mutex> lock(m_wakeMutex);
        while (!m_stop) {
            // The mutex is free during the analysis, so stopWorker can set the flag without
            // waiting for it.
            lock.unlock();
            const bool analysed = m_ring.pop(window.data(), window.size());
            if (analysed)
                publish(window.data());
            // Counted after publish with release order, so a reader that sees the new count also
            // sees that look's results. A look already under way may have missed samples just fed,
            // hence the two steps getWorkerLooks asks for.
            m_looks.fetch_add(1, std::memory_order_release);
            lock.lock();
            m_wake.wait_for(lock, analysed ? kPauseAfterWindow : kPauseWhenShort, [this] { return m_stop; });
        }
    } catch (const std::exception& e) {
        // An exception leaving this noexcept function would terminate the program. It is logged
        // instead and the worker ends, so no further windows are taken from the ring.
        std::fprintf(stderr, "frequency detector stopped: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "frequency detector stopped: unknown exception\n");
    }
}

void FrqDetector::publish(const float* samples)
{
    const double frequency = estimatePitch(samples, m_sampleRate.load(std::memory_order_relaxed), kWindow);
    // 440 Hz is stored as 0.22 and shown as "440 Hz".
    m_output->setValue(static_cast<float>(frequency / kScale));
    std::ostringstream text;
    // The classic locale keeps a decimal point and no digit grouping, whatever the global locale
    // is.
    text.imbue(std::locale::classic());
    text << frequency << " Hz";
    m_output->setDisplayText(text.str());
}

void FrqDetector::hostSettingsChanged()
{
    const auto host = getHostInfo();
    if (!host)
        VARDUN_THROW(vardun::com::exceptions::IllegalStateException, "Hostinfo == NULL");
    m_sampleRate.store(host->getSampleRate(), std::memory_order_relaxed);
}

void FrqDetector::process(int n)
{
    Frames& block = getInputNode(0)->popFrames();
    const int count = std::clamp(n, 0, block.getLength());
    float* left = block.channel(0);
    float* right = block.channel(1);
    for (int i = 0; i < count; ++i) {
        // The mid value must be taken before the two samples are cleared: 0.5 and 0.3 push 0.4,
        // while opposite samples cancel to 0.
        m_ring.push((left[i] + right[i]) * 0.5f);
        left[i] = 0.f;
        right[i] = 0.f;
    }
    getOutputNode(0)->pushAndCopy(block, n);
}

std::shared_ptr<parameter::Parameter> FrqDetector::getOutParameter(int) const
{
    return m_output;
}

template <class Archive>
void FrqDetector::serialize(Archive& ar, const unsigned int)
{
    ar & boost::serialization::base_object<ProcessAdapter>(*this);
    ar & m_output;
    if constexpr (Archive::is_loading::value) {
        if (!m_output)
            QEB_THROW(com::qebError::SerializationError, "frequency detector without its output");
        // Missing host information is no error here; the stored rate is simply left as it was.
        if (const auto host = getHostInfo())
            m_sampleRate.store(host->getSampleRate(), std::memory_order_relaxed);
        // Assigning a new thread over a joinable one would terminate the program, so a running
        // worker is kept.
        if (!m_worker.joinable())
            startWorker();
    }
}

template void FrqDetector::serialize(boost::archive::text_oarchive&, const unsigned int);
template void FrqDetector::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace processing
