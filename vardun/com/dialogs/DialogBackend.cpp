#include "vardun/com/dialogs/DialogBackend.h"

#include <atomic>
#include <mutex>

namespace vardun::com {

namespace {
std::mutex& backendMutex()
{
    static std::mutex mutex;
    return mutex;
}
std::shared_ptr<IDialogBackend>& installedBackend()
{
    static std::shared_ptr<IDialogBackend> backend;
    return backend;
}
}  // namespace

std::shared_ptr<IDialogBackend> setDialogBackend(std::shared_ptr<IDialogBackend> backend)
{
    std::lock_guard lock(backendMutex());
    installedBackend().swap(backend);
    return backend;
}

std::shared_ptr<IDialogBackend> getDialogBackend()
{
    std::lock_guard lock(backendMutex());
    return installedBackend();
}

namespace {
std::atomic<int (*)()> s_release{nullptr};
std::atomic<void (*)(int)> s_retake{nullptr};
}  // namespace

void setModalLockHooks(ModalLockHooks hooks)
{
    s_retake.store(hooks.retake);
    s_release.store(hooks.release);
}

ModalScope::ModalScope()
{
    if (auto* release = s_release.load())
        m_levels = release();
}

ModalScope::~ModalScope()
{
    if (m_levels > 0)
        if (auto* retake = s_retake.load())
            retake(m_levels);
}

}  // namespace vardun::com
