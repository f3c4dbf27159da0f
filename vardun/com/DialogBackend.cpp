#include "vardun/com/DialogBackend.h"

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

}  // namespace vardun::com
