#include "processing/pluginTypes/BridgedPlugin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/vst2/AudioEffectX.h"
#include "processing/base/AudioThread.h"
#include "processing/interprocess/BridgeSessionManager.h"
#include "processing/interprocess/PluginSession.h"
#include "processing/interprocess/ShmCom.h"
#include "processing/interprocess/WindowSessionClient.h"
#include "processing/node/HostedAudioSetup.h"
#include "processing/node/IHostInfo.h"
#include "processing/parameter/Parameter.h"
#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/dsp/IMidiEvents.h"
#include "vardun/tavik/components/windows/UILock.h"
#include "vardun/tavik/components/windows/Window.h"

namespace kel::processing {

namespace {

/// Ends a read-back's mark on every path: the parameter set from the plug-in's answer is not sent back.
struct SyncingScope {
    explicit SyncingScope(std::atomic<int>& index) noexcept : m_index(index) {}
    ~SyncingScope() { m_index.store(-1); }
    std::atomic<int>& m_index;
};

}  // namespace

using interprocess::BridgeSessionManager;

BridgedPlugin::BridgedPlugin(const std::shared_ptr<IHostInfo>& hostInfo, const std::string& location,
                             ParameterList* parameters, interprocess::BridgeKind kind)
    : APluginImpl(hostInfo, location, parameters)
{
    auto host = KEL_REQUIRE_HOST_INFO();
    if (auto* effect = host->getEffect()) {
        m_hostCallback = host->getAudioMaster();
        m_hostEffect = effect->getAeffect();
    }
    m_session = BridgeSessionManager::Instance().createPluginSession(location, host, kind);
    m_session->setLabel(location);
    // The plug-in's own changes (its editor, a state it took) reach the node's parameters, as the
    // in-process plug-in's audioMasterAutomate does; they are not sent back.
    m_session->setParameterListener([this](int index, float value, const std::string& display) {
        auto* parameters = getParameters();
        if (parameters == nullptr || index < 0 || std::size_t(index) >= parameters->size() ||
            !(*parameters)[std::size_t(index)])
            return;
        auto& parameter = *(*parameters)[std::size_t(index)];
        // The text before the value: a knob that follows the value reads it at once.
        parameter.setDisplayText(display);
        m_automating = index;
        parameter.setValue(value);
        m_automating = -1;
    });
    m_sender = std::make_unique<::processing::HandOver>([this] { sendMarkedParameters(true); });
    // The editor's size arrives on the window thread: passed on, and the frame takes it. A change of
    // what the node must say (its bridge ended, stopped or goes on answering) comes from the session's
    // threads: passed on as the node's status text, which its view shows on the window thread.
    m_propertyConnection = m_session->addEventListener([this, gate = m_noticeGate](void*, const vardun::com::events::PropertyChanged& event) {
        const auto pass = gate.enter();
        if (!pass)
            return;  // the node is going
        if (event.getName() == interprocess::PluginSessionClient::kStatusEvent) {
            firePropertyChanged(kStatusMessage, std::string(), getErrorText());
            return;
        }
        if (event.getName() == interprocess::PluginSessionClient::kAnsweringEvent) {
            m_sender->request();  // the values and texts that waited for the bridge
            return;
        }
        std::pair<std::pair<int, int>, std::pair<int, int>> sizes;
        if (event.getName() != "editor size" || !event.getValues(sizes))
            return;
        if (auto frame = m_editorFrame.lock())
            frame->setWindowSize(vardun::tavik::Dimension(sizes.second.first, sizes.second.second));
        firePropertyChanged("editor size", sizes.first, sizes.second);
    });
}

BridgedPlugin::~BridgedPlugin()
{
    m_propertyConnection.disconnect();  // first: the session's threads tell it of the bridge's end
    m_noticeGate.close(std::chrono::milliseconds(1000));  // and a notice already under way ends first
    m_sender.reset();  // waits for a sending under way
    m_session->setParameterListener({});
    m_parameterConnections.clear();
    try {
        BridgeSessionManager::Instance().closePluginSession(m_session);
    } catch (...) {
        // The bridge did not take the request (gone, busy): its session is released anyway.
    }
    // A dead bridge cannot remove the editor session's region it made.
    if (m_editorWindow && m_session->isPeerGone())
        interprocess::removeSharedMemory(m_editorWindow->getName());
    m_editorWindow.reset();
}

void BridgedPlugin::setAudioConfig()
{
    auto host = getHostInfo();
    if (!host)
        return;
    m_session->setAudioConfig(hostedSampleRate(*host), hostedBlockSize(*host));
}

void BridgedPlugin::suspend() { m_session->suspend(); }
void BridgedPlugin::resume() { m_session->resume(); }

void BridgedPlugin::open()
{
    m_session->open();
    initParameters();
}

void BridgedPlugin::close() { m_session->close(); }
// The node asks these on the audio thread too: the bridge is asked once, its session keeps the answer
// (the areas were sized for those numbers when the bridge made the session).
int BridgedPlugin::getNumInputs()
{
    const int known = m_session->getKnownInputs();
    return known >= 0 ? known : m_session->getNumInputs();
}

int BridgedPlugin::getNumOutputs()
{
    const int known = m_session->getKnownOutputs();
    return known >= 0 ? known : m_session->getNumOutputs();
}
bool BridgedPlugin::hasEditor() { return m_session->hasEditor(); }

std::shared_ptr<vardun::tavik::components::AWindowImpl> BridgedPlugin::getEditorWindow()
{
    if (!m_editorWindow) {
        const auto name = m_session->getEditorSessionName();
        if (name.rfind("ws-", 0) != 0)
            throw vardun::com::exceptions::IllegalStateException("the bridged plug-in has no editor",
                                                                 "processing/pluginTypes/BridgedPlugin",
                                                                 std::to_string(__LINE__));
        m_editorWindow = gui::components::interprocess::WindowSessionClient::create(name);
        // Once the bridge has ended, the editor's window no longer waits for it.
        m_session->tieEditorSession(m_editorWindow);
    }
    return m_editorWindow;
}

void BridgedPlugin::openEditor(WindowPtr window)
{
    if (!window || !window->getWindowImpl())
        return;
    // The bridge's window is nested in the session client's own frame: only a window made over the
    // client can hold the editor.
    if (window->getWindowImpl() != getEditorWindow())
        throw vardun::com::exceptions::IllegalStateException(
            "a bridged editor opens only in a window over its window session", "processing/pluginTypes/BridgedPlugin",
            std::to_string(__LINE__));
    m_editorFrame = window;
    m_editorWindow->sendFrame();  // sent when the frame opened; a refusal is told here
    try {
        m_session->openEditor();
    } catch (const interprocess::Session::NotAnswering&) {
        throw;  // not sent: the editor cannot open
    } catch (const interprocess::Session::TimeOut& error) {
        // Sent, and not answered within the window thread's bound: the bridge opens the editor in the
        // frame when it gets to it (a slow editor, a bridge stopped for a while).
        std::fprintf(stderr, "bridged editor: %s; it opens when the bridge answers\n", error.what());
    }
}

void BridgedPlugin::closeEditor(WindowPtr)
{
    if (!m_editorWindow)
        return;
    // The bridge's window stays in the frame until the frame goes (the window session lets go then).
    m_editorFrame.reset();
    try {
        m_session->closeEditor();
    } catch (const std::exception& error) {
        // Our frame goes all the same, and the bridge's window with it on the server; a bridge that
        // answers again closes its editor when the window session lets go of the frame.
        std::fprintf(stderr, "bridged editor: %s\n", error.what());
    }
}

void BridgedPlugin::initParameters()
{
    auto* parameters = getParameters();
    if (parameters == nullptr)
        return;
    const int count = m_session->getNumParameters();
    if (count == 0)
        return;
    parameters->resize(std::size_t(count));
    m_parameterConnections.clear();  // a second open connects no second listener
    if (m_markCount.load(std::memory_order_relaxed) == 0) {
        m_marks = std::make_unique<std::atomic<bool>[]>(std::size_t(count));
        m_owedTexts = std::make_unique<std::atomic<bool>[]>(std::size_t(count));
        m_markCount.store(count, std::memory_order_release);
    }
    for (int i = 0; i < count; ++i) {
        auto& entry = (*parameters)[std::size_t(i)];
        if (!entry) {
            entry = ::processing::parameter::Parameter::create(i);
            entry->setMinimum(-2147483648.0f);
            entry->setMaximum(2147483648.0f);
            m_session->updateParameter(*entry, i);
        } else {
            m_session->updateParameter(*entry, i, false);  // what the plug-in says of it, told at every open
        }
        m_parameterConnections.emplace_back(
            entry->addValueChangedListener([this, i](void*, const float&) { onParameterChanged(i); }));
    }
}

void BridgedPlugin::onParameterChanged(int index)
{
    if (index == m_automating.load() || index == m_syncing.load())
        return;  // the bridge's own change coming in
    // The audio thread may not wait for the bridge and the window thread must not (a plug-in that
    // hangs as it takes the value would freeze the host's interface): both hand the sending over.
    // The audio thread is asked first: the UI lock's count is thread-local storage, which a module
    // loaded with dlopen allocates on a thread's first access.
    const bool audio = ::processing::AudioThread::isCurrent();
    const bool window = !audio && vardun::tavik::components::UILock::isHeldByThisThread();
    if ((audio || window) && index >= 0 && index < m_markCount.load(std::memory_order_acquire)) {
        m_marks[std::size_t(index)].store(true, std::memory_order_release);
        m_sender->request();
        return;
    }
    auto* parameters = getParameters();
    if (parameters == nullptr || index < 0 || std::size_t(index) >= parameters->size() || !(*parameters)[std::size_t(index)])
        return;
    // A parameter past the marks (a later open added it) is sent here; the window thread waits the
    // short bound of its requests.
    const std::int64_t wait = window ? interprocess::PluginSessionClient::kWindowWaitMs
                                     : interprocess::PluginSessionClient::kRequestWaitMs;
    try {
        // A read-only parameter someone set gets the plug-in's value back.
        if ((*parameters)[std::size_t(index)]->isReadOnly())
            restoreReadOnly(index, wait);
        else
            m_session->setParameterValue(*(*parameters)[std::size_t(index)], index, wait);
    } catch (const std::exception& error) {
        // A value listener must not throw into whoever set the value.
        std::fprintf(stderr, "bridged parameter %d: %s\n", index, error.what());
    }
}

void BridgedPlugin::restoreReadOnly(int index, std::int64_t waitMs)
{
    auto* parameters = getParameters();
    if (parameters == nullptr || index < 0 || std::size_t(index) >= parameters->size() || !(*parameters)[std::size_t(index)])
        return;
    const SyncingScope syncing(m_syncing);
    m_syncing.store(index);
    m_session->updateParameter(*(*parameters)[std::size_t(index)], index, true, waitMs);
}

void BridgedPlugin::sendMarkedParameters(bool handOver)
{
    // The hand-over thread serves every owner of the process: it never waits for the lock, and a
    // sending under way on another thread sends its marks too (and asks for another run after).
    std::unique_lock lock(m_sendMutex, std::defer_lock);
    if (handOver) {
        m_sendSkipped.store(true);
        if (!lock.try_lock())
            return;
        m_sendSkipped.store(false);
    } else {
        lock.lock();
    }
    const std::int64_t wait = handOver ? kProcessWaitMs : interprocess::PluginSessionClient::kRequestWaitMs;
    auto* parameters = getParameters();
    const int count = m_markCount.load(std::memory_order_acquire);
    bool waitsForBridge = false;
    for (int i = 0; i < count; ++i) {
        auto& mark = m_marks[std::size_t(i)];
        auto& owed = m_owedTexts[std::size_t(i)];
        const bool marked = mark.exchange(false, std::memory_order_acq_rel);
        // A value sent anew brings its own text.
        const bool owesText = owed.exchange(false, std::memory_order_acq_rel) && !marked;
        if ((!marked && !owesText) || parameters == nullptr || std::size_t(i) >= parameters->size() ||
            !(*parameters)[std::size_t(i)])
            continue;
        auto& parameter = *(*parameters)[std::size_t(i)];
        try {
            if (owesText) {
                // The bridge set the value after the wait had ended: its text is read now, and taken
                // unless a newer value is on its way (which brings its own).
                auto answer = ::processing::parameter::Parameter::create(i);
                m_session->updateParameter(*answer, i, true, wait);
                if (!mark.load(std::memory_order_acquire))
                    parameter.setDisplayText(answer->getDisplayText());
            } else if (parameter.isReadOnly()) {
                restoreReadOnly(i, wait);
            } else {
                m_session->setParameterValue(parameter, i, wait);
            }
        } catch (const interprocess::Session::NotAnswering&) {
            // Not sent: it goes once the bridge answers again (a value, a read-back, a text).
            (owesText ? owed : mark).store(true, std::memory_order_release);
            waitsForBridge = true;
        } catch (const interprocess::Session::TimeOut& error) {
            // Sent, and taken late if ever: a value owes its text, which is read (not sent again)
            // once the bridge answers. A read that timed out is not asked again.
            if (marked && !parameter.isReadOnly()) {
                owed.store(true, std::memory_order_release);
                waitsForBridge = true;
            }
            std::fprintf(stderr, "bridged parameter %d: %s\n", i, error.what());
        } catch (const std::exception& error) {
            std::fprintf(stderr, "bridged parameter %d: %s\n", i, error.what());
        }
    }
    if (waitsForBridge)
        m_session->tellWhenAnswering();
    lock.unlock();
    if (m_sendSkipped.exchange(false))
        m_sender->request();
}

void BridgedPlugin::fillPluginInfo(::processing::PluginInfo& info)
{
    info.location = getLocation();
    m_session->fillPluginInfo(info);
}

std::int32_t BridgedPlugin::hostProcessLevel() const noexcept
{
    if (m_hostCallback == nullptr || m_hostEffect == nullptr)
        return 0;
    return std::int32_t(m_hostCallback(m_hostEffect, platform::vst2::audioMasterGetCurrentProcessLevel, 0, 0, nullptr, 0.0f));
}

std::int64_t BridgedPlugin::blockWaitMs() const noexcept
{
    constexpr std::int32_t kOffline = 4;
    return hostProcessLevel() == kOffline ? kOfflineProcessWaitMs : kProcessWaitMs;
}

void BridgedPlugin::silenceBlock(float** outputs, int count) noexcept
{
    // A block not served is silent (it may have been partly copied).
    const int nOut = m_session->getKnownOutputs();
    for (int i = 0; i < nOut; ++i)
        std::memset(outputs[i], 0, std::size_t(std::max(count, 0)) * sizeof(float));
    m_session->noteLostBlock();
    // Only the code changes here: no text is made or written on the audio thread.
    m_failure.store(m_session->isPeerGone() ? kEnded : kLate, std::memory_order_release);
}

void BridgedPlugin::process(float** inputs, float** outputs, int count) noexcept
{
    const int failure = m_failure.load(std::memory_order_relaxed);
    // A block of a stuck bridge is still out: this one does not wait for it.
    if (failure == kEnded || (failure == kLate && m_session->isOutgoingBusy())) {
        silenceBlock(outputs, count);
        return;
    }
    const std::int64_t wait = blockWaitMs();
    m_waitMs.store(wait, std::memory_order_relaxed);
    if (m_session->process(inputs, outputs, count, wait)) {
        if (failure == kLate)
            m_failure.store(kWorking, std::memory_order_release);
        return;
    }
    silenceBlock(outputs, count);
}

std::uint64_t BridgedPlugin::getLostBlocks() const noexcept { return m_session->getLostBlocks(); }

std::string BridgedPlugin::getErrorText() const
{
    if (m_failure.load(std::memory_order_acquire) == kEnded || m_session->isPeerGone()) {
        auto text = m_session->getEndText();
        return text.empty() ? "bridge program ended" : text;
    }
    if (m_failure.load(std::memory_order_acquire) == kLate)
        return "bridge did not answer a block within " + std::to_string(m_waitMs.load(std::memory_order_relaxed)) +
               " ms: " + std::to_string(getLostBlocks()) + " block(s) silent";
    return APluginImpl::getErrorText();
}

bool BridgedPlugin::acceptsMidi() { return m_session->acceptsMidi(); }

void BridgedPlugin::processMidi(const std::shared_ptr<vardun::dsp::IMidiEvents>& events) noexcept
{
    const int failure = m_failure.load(std::memory_order_relaxed);
    if (!events || failure == kEnded || (failure == kLate && m_session->isOutgoingBusy()))
        return;
    m_session->processMidi(*events, blockWaitMs());
}

BridgedPlugin::State BridgedPlugin::getState()
{
    // A request that another thread gave up on after its shorter bound (an editor the window thread
    // closed while the bridge was busy) is still served: the state waits for its answer within the
    // state's own bound instead of failing behind it, which would save the plug-in without its state.
    m_session->awaitLateAnswer(interprocess::PluginSessionClient::kRequestWaitMs);
    sendMarkedParameters(false);  // the state holds what the audio and window threads changed
    m_state = m_session->getState();
    return State{int(m_state.size()), m_state.empty() ? nullptr : m_state.data()};
}

void BridgedPlugin::setState(int size, const void* data)
{
    m_session->awaitLateAnswer(interprocess::PluginSessionClient::kRequestWaitMs);  // as getState
    sendMarkedParameters(false);  // values set before the state (a project's stored ones) reach the plug-in before it
    m_session->setState(size, data);
}

void BridgedPlugin::syncParameters()
{
    auto* parameters = getParameters();
    if (parameters == nullptr || parameters->empty() || m_session->isPeerGone())
        return;  // a bridge that ended keeps the values the node last had
    sendMarkedParameters(false);  // what the audio and window threads changed reaches the plug-in before it is read
    const auto synced = m_session->syncParameters();
    const std::size_t count = std::min(synced.size(), parameters->size());
    const SyncingScope syncing(m_syncing);
    for (std::size_t i = 0; i < count; ++i) {
        auto& parameter = (*parameters)[i];
        if (!parameter)
            continue;
        // The text before the value, as a notice sets them.
        parameter->setDisplayText(synced[i].display);
        m_syncing.store(int(i));
        parameter->setValue(synced[i].value);
    }
}

}  // namespace kel::processing
