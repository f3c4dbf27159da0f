#include "processing/CorvanePlug.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "vardun/com/BoostTimerImpl2.h"
#include "vardun/com/TimedLock.h"
#include "vardun/com/WorkerThread.h"

namespace kel::processing {

// ---------------------------------------------------------------------------------------------
// Host information adapter: what processing objects hold and what the state archive stores
// ---------------------------------------------------------------------------------------------

class HostInfoAdapter : public IHostInfo {
public:
    HostInfoAdapter(CorvanePlug* plug, std::int32_t version) : m_plug(plug), m_version(version) {}

    void setPlug(CorvanePlug* plug) noexcept { m_plug = plug; }
    std::int32_t getVersion() const noexcept { return m_version; }

    float getSampleRate() override { return m_plug->getSampleRate(); }
    std::int32_t getBlockSize() override { return m_plug->getBlockSize(); }
    const vardun::dsp::HostTimeInfo* getTimeInfo(std::int32_t filter) override { return m_plug->getTimeInfo(filter); }
    platform::vst2::AudioEffectX* getEffect() override { return m_plug->getEffect(); }
    platform::vst2::HostCallback getAudioMaster() override { return m_plug->getAudioMaster(); }
    std::int32_t getHostType() override { return m_plug->getHostType(); }
    bool fireHostIOChanged() override { return m_plug->fireHostIOChanged(); }
    boost::signals2::connection addHostIOChangedListener(HostIOChangedListener listener) override
    {
        return m_plug->addHostIOChangedListener(std::move(listener));
    }
    boost::signals2::connection addTrackedHostIOChangedListener(HostIOChangedListener listener,
                                                                const std::weak_ptr<void>& tracked) override
    {
        return m_plug->addTrackedHostIOChangedListener(std::move(listener), tracked);
    }

private:
    CorvanePlug* m_plug;  // not owned; the plug-in object outlives the processing side it builds
    std::int32_t m_version;
};

// ---------------------------------------------------------------------------------------------
// Process-wide state: live instances and the component registry
// ---------------------------------------------------------------------------------------------

namespace {

std::atomic<int> s_liveInstances{0};
// The timer worker is held from the first instance's construction to the last one's destruction.
std::mutex s_instancesMutex;  // guards the count's 0 <-> 1 steps together with the worker reference
std::shared_ptr<vardun::com::WorkerThread> s_timerWorker;

/// Entries (component, plug-in object), at most one per plug-in object. The editor uses it from the
/// window thread, but a plug-in object may be destroyed on another host thread: a plain mutex keeps
/// the two apart for the few lines each takes.
class ComponentRegistry {
public:
    static ComponentRegistry& instance()
    {
        static ComponentRegistry registry;
        return registry;
    }

    void enter(const CorvanePlug::Component& component, CorvanePlug* plug)
    {
        std::lock_guard lock(m_mutex);
        eraseIf([plug](const auto& entry) { return entry.second == plug; });
        m_entries.emplace_back(component, plug);
    }
    void removeComponent(const CorvanePlug::Component& component)
    {
        std::lock_guard lock(m_mutex);
        eraseIf([&component](const auto& entry) { return entry.first == component; });
    }
    void removePlug(const CorvanePlug* plug)
    {
        std::lock_guard lock(m_mutex);
        eraseIf([plug](const auto& entry) { return entry.second == plug; });
    }
    CorvanePlug* find(const CorvanePlug::Component& component)
    {
        std::lock_guard lock(m_mutex);
        const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                     [&component](const auto& entry) { return entry.first == component; });
        return it != m_entries.end() ? it->second : nullptr;
    }

private:
    template <class Predicate>
    void eraseIf(Predicate predicate)
    {
        m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), predicate), m_entries.end());
    }

    std::mutex m_mutex;
    std::vector<std::pair<CorvanePlug::Component, CorvanePlug*>> m_entries;
};

void writeSilence(float** channels, std::int32_t count, std::int32_t frames) noexcept
{
    if (channels == nullptr || frames <= 0)
        return;
    for (std::int32_t c = 0; c < count; ++c)
        if (channels[c] != nullptr)
            std::memset(channels[c], 0, sizeof(float) * static_cast<std::size_t>(frames));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Life cycle
// ---------------------------------------------------------------------------------------------

CorvanePlug::CorvanePlug()
{
    std::lock_guard lock(s_instancesMutex);
    if (s_liveInstances.fetch_add(1) == 0)
        s_timerWorker = vardun::com::getTimerWorker();
}

CorvanePlug::~CorvanePlug()
{
    {
        std::lock_guard lock(s_instancesMutex);
        if (s_liveInstances.fetch_sub(1) == 1) {
            // The last instance: no timer may tick into a module the host is about to unload.
            vardun::com::stopAllTimers();
            s_timerWorker.reset();
        }
    }
    m_hostInfo.reset();
    ComponentRegistry::instance().removePlug(this);
}

int CorvanePlug::getLiveInstanceCount() noexcept
{
    return s_liveInstances.load();
}

void CorvanePlug::open()
{
    if (m_opened)
        return;
    m_opened = true;
    if (m_hostInfo != nullptr)
        return;  // opened before: the processing side exists
    m_hostInfo = std::make_shared<HostInfoAdapter>(this, 0);
    if (auto* host = getHost()) {
        m_inputPairs = host->getNumInputs() / 2;
        m_outputPairs = host->getNumOutputs() / 2;
    }
    m_mainThread.store(std::this_thread::get_id());
}

void CorvanePlug::close()
{
    m_opened = false;
}

void CorvanePlug::setSampleRate(float rate)
{
    m_sampleRate = rate;
}

void CorvanePlug::setBlockSize(std::int32_t frames)
{
    m_blockSize = frames;
}

// ---------------------------------------------------------------------------------------------
// Audio thread
// ---------------------------------------------------------------------------------------------

void CorvanePlug::processReplacing(float** /*inputs*/, float** outputs, std::int32_t frames)
{
    auto* host = getHost();
    if (host != nullptr)
        host->getTimeInfo(vardun::dsp::HostTimeInfo::kRequestAll, m_timeInfo);
    auto pluginLock = QEB_TIMED_LOCK(m_pluginLock, vardun::com::kLockWaitPlugin);
    // Without a graph the block is silent: a host must never play back what its buffers held before.
    writeSilence(outputs, host != nullptr ? host->getNumOutputs() : 0, frames);
}

void CorvanePlug::processEvents(const platform::vst2::VstEvents& /*events*/)
{
    // Without a graph there is nobody to hand MIDI to.
}

// ---------------------------------------------------------------------------------------------
// Parameters: the host parameters belong to the graph; without one there are none
// ---------------------------------------------------------------------------------------------

void CorvanePlug::getParameter(std::int32_t /*index*/, float& value)
{
    value = 0.0f;
}

void CorvanePlug::setParameter(std::int32_t /*index*/, float /*value*/)
{
}

void CorvanePlug::getParameterName(std::int32_t /*index*/, std::string& text)
{
    text.clear();
}

// ---------------------------------------------------------------------------------------------
// Host information
// ---------------------------------------------------------------------------------------------

const vardun::dsp::HostTimeInfo* CorvanePlug::getTimeInfo(std::int32_t filter)
{
    if (std::this_thread::get_id() == m_mainThread.load()) {
        if (auto* host = getHost())
            host->getTimeInfo(filter, m_liveTimeInfo);
        return &m_liveTimeInfo;
    }
    return &m_timeInfo;
}

bool CorvanePlug::fireHostIOChanged()
{
    fireEvent(static_cast<void*>(this), HostIOChanged{});
    return true;
}

boost::signals2::connection CorvanePlug::addHostIOChangedListener(HostIOChangedListener listener)
{
    return addEventListener(std::move(listener));
}

boost::signals2::connection CorvanePlug::addTrackedHostIOChangedListener(HostIOChangedListener listener,
                                                                         const std::weak_ptr<void>& tracked)
{
    return addTrackedEventListener(std::move(listener), tracked);
}

// ---------------------------------------------------------------------------------------------
// Component registry
// ---------------------------------------------------------------------------------------------

void CorvanePlug::registerView(const Component& component)
{
    ComponentRegistry::instance().enter(component, this);
}

void CorvanePlug::unregisterView(const Component& component)
{
    ComponentRegistry::instance().removeComponent(component);
}

CorvanePlug* findPlugForComponent(const CorvanePlug::Component& component)
{
    return ComponentRegistry::instance().find(component);
}

}  // namespace kel::processing
