#include "processing/interprocess/BridgePluginDelegate.h"

#include <atomic>
#include <cstring>

#include "processing/hosting/APluginImpl.h"
#include "processing/hosting/IPluginMaker.h"
#include "processing/hosting/PluginFormat.h"
#include "processing/interprocess/IEditorWindowSession.h"
#include "processing/interprocess/PluginSession.h"
#include "processing/node/IHostInfo.h"
#include "vardun/com/exceptions/Exceptions.h"

namespace kel::processing::interprocess {

namespace {

// The bridge program's host information: no outer host stands behind it (kind 3); the time comes
// from the plug-in side through the plug-in session.
class _HostInfo : public IHostInfo {
public:
    _HostInfo(float sampleRate, std::int32_t blockSize, BridgePluginDelegate* delegate)
        : m_sampleRate(sampleRate), m_blockSize(blockSize), m_delegate(delegate)
    {
    }

    float getSampleRate() override { return m_sampleRate.load(); }
    std::int32_t getBlockSize() override { return m_blockSize.load(); }
    const vardun::dsp::HostTimeInfo* getTimeInfo(std::int32_t filter) override
    {
        // Without a session (before it is set, after it ended) the last record stands.
        if (auto session = m_delegate->getSession())
            m_timeInfo = session->requestTimeInfo(filter);
        return &m_timeInfo;
    }
    platform::vst2::AudioEffectX* getEffect() override { return nullptr; }
    platform::vst2::HostCallback getAudioMaster() override { return nullptr; }
    std::int32_t getHostType() override { return 3; }
    bool fireHostIOChanged() override { return true; }
    boost::signals2::connection addHostIOChangedListener(HostIOChangedListener) override { return {}; }
    boost::signals2::connection addTrackedHostIOChangedListener(HostIOChangedListener, const std::weak_ptr<void>&) override
    {
        return {};
    }

    void setAudioSetup(float sampleRate, std::int32_t blockSize)
    {
        m_sampleRate.store(sampleRate);
        m_blockSize.store(blockSize);
    }

private:
    vardun::dsp::HostTimeInfo m_timeInfo{};
    std::atomic<float> m_sampleRate;
    std::atomic<std::int32_t> m_blockSize;
    BridgePluginDelegate* m_delegate;
};

}  // namespace

std::shared_ptr<BridgePluginDelegate> BridgePluginDelegate::create(float sampleRate, std::int32_t blockSize,
                                                                   const std::string& location)
{
    std::shared_ptr<BridgePluginDelegate> delegate(new BridgePluginDelegate());
    delegate->m_hostInfo = std::make_shared<_HostInfo>(sampleRate, blockSize, delegate.get());
    delegate->m_impl = IPluginMaker::instance().create(delegate->m_hostInfo, &delegate->m_parameters, location, 0);
    // Judged by what construction made: a VST 2 module whose effect came up (isLoaded asks no more
    // before open); a VST 3 bundle whose factory gave the class (its construction raises otherwise,
    // and its isLoaded waits for open); a format without an implementation gives none.
    const bool vst3 = IPluginMaker::instance().formatOf(location) == kel::processing::kFormatVst3;
    if (!delegate->m_impl || !(vst3 || delegate->m_impl->isLoaded()))
        throw vardun::com::exceptions::IllegalStateException("couldn't access: " + location,
                                                             "processing/interprocess/BridgePluginDelegate",
                                                             std::to_string(__LINE__));
    std::weak_ptr<BridgePluginDelegate> weak = delegate;
    delegate->m_implConnection = delegate->m_impl->addPropertyListener(
        [weak](void*, const vardun::com::events::PropertyChanged& event) {
            auto self = weak.lock();
            if (!self)
                return;
            std::pair<std::pair<int, int>, std::pair<int, int>> sizes;
            if (event.getName() == "editor size" && self->m_windowHost && event.getValues(sizes))
                self->m_windowHost->setEditorSize(sizes.second.first, sizes.second.second);
            self->fireEvent(static_cast<void*>(self.get()), event);
        });
    return delegate;
}

BridgePluginDelegate::~BridgePluginDelegate()
{
    m_implConnection.disconnect();
    m_windowHost.reset();  // closes the editor while the plug-in is still there
}

int BridgePluginDelegate::getNumInputs() { return m_impl->getNumInputs(); }
int BridgePluginDelegate::getNumOutputs() { return m_impl->getNumOutputs(); }
float BridgePluginDelegate::getSampleRate() { return m_hostInfo->getSampleRate(); }
std::int32_t BridgePluginDelegate::getBlockSize() { return m_hostInfo->getBlockSize(); }

void BridgePluginDelegate::setAudioSetup(float sampleRate, std::int32_t blockSize)
{
    static_cast<_HostInfo&>(*m_hostInfo).setAudioSetup(sampleRate, blockSize);
}

::processing::PluginInfo BridgePluginDelegate::getPluginInfo()
{
    m_impl->fillPluginInfo(m_info);
    return m_info;
}

std::shared_ptr<IEditorWindowSession> BridgePluginDelegate::getWindowSessionHost()
{
    if (!m_windowHost) {
        // A plug-in that sizes its editor's window itself (a VST 3 view) tells its size this way.
        std::weak_ptr<BridgePluginDelegate> weak = weak_from_this();
        m_windowHost = IEditorWindowSession::create(m_impl, [weak](int width, int height) {
            if (auto self = weak.lock())
                self->fireEvent(static_cast<void*>(self.get()),
                                vardun::com::events::PropertyChanged("editor size", std::pair<int, int>{0, 0},
                                                                     std::pair<int, int>{width, height}));
        });
    }
    return m_windowHost;
}

std::string BridgePluginDelegate::getWindowSessionName() const
{
    return m_windowHost ? m_windowHost->getName() : std::string();
}

void BridgePluginDelegate::openEditor() { getWindowSessionHost()->openEditor(); }
void BridgePluginDelegate::closeEditor() { getWindowSessionHost()->closeEditor(); }

void BridgePluginDelegate::setSession(const std::shared_ptr<PluginSessionHost>& session) { m_session = session; }

}  // namespace kel::processing::interprocess
