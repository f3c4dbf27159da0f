#pragma once
// The run loop a hosted VST 3 view finds on its plug-in frame (Linux views have no other time): its
// timers become toolkit timers and its file descriptors are polled by a toolkit timer, so both run
// on the window thread from the toolkit's pump. Unregistering (or dropAll, when a view goes) ends a
// handler's calls at once, also when a tick is already queued.
//
// Threads: the plug-in registers and unregisters on the window thread; the lock guards the lists
// against a close on another thread. Handlers are called without the lock.

#include <memory>
#include <mutex>
#include <vector>

#include "platform/vst3/IPlugView.h"

namespace vardun::com {
class ITimer;
}

namespace kel::processing {

class VST3RunLoop final : public platform::vst3::IRunLoop {
public:
    VST3RunLoop() = default;
    ~VST3RunLoop();
    VST3RunLoop(const VST3RunLoop&) = delete;
    VST3RunLoop& operator=(const VST3RunLoop&) = delete;

    platform::vst3::tresult queryInterface(const platform::vst3::TUID iid, void** object) override;
    /// Owned by the implementation: counting answers 1.
    platform::vst3::uint32 addRef() override { return 1; }
    platform::vst3::uint32 release() override { return 1; }
    platform::vst3::tresult registerEventHandler(platform::vst3::IEventHandler* handler,
                                                 platform::vst3::FileDescriptor fd) override;
    platform::vst3::tresult unregisterEventHandler(platform::vst3::IEventHandler* handler) override;
    platform::vst3::tresult registerTimer(platform::vst3::ITimerHandler* handler,
                                          platform::vst3::TimerInterval milliseconds) override;
    platform::vst3::tresult unregisterTimer(platform::vst3::ITimerHandler* handler) override;

    /// Stops every timer and forgets every handler.
    void dropAll() noexcept;
    /// Number of registered timers and descriptor handlers.
    std::size_t size() const;

private:
    struct Registration;
    void pollDescriptors();
    void stopPollingIfIdle();

    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<Registration>> m_timers;
    std::vector<std::shared_ptr<Registration>> m_descriptors;
    std::shared_ptr<vardun::com::ITimer> m_pollTimer;
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
};

}  // namespace kel::processing
