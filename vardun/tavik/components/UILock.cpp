#include "vardun/tavik/components/UILock.h"

#include <mutex>

#include "vardun/com/DialogBackend.h"

namespace vardun::tavik::components {

namespace {

std::recursive_timed_mutex& uiMutex()
{
    static std::recursive_timed_mutex mutex;
    return mutex;
}

thread_local int t_levels = 0;

// Modal boxes and dialogs of the operating-system layer wait for a person: the window thread lets
// go of the UI lock while they run, so a host thread saving the state is not held up by a box.
const bool s_modalHookInstalled = [] {
    vardun::com::setModalLockHooks({&UILock::releaseAll, &UILock::retake});
    return true;
}();

}  // namespace

UILock::Guard::Guard(std::int64_t microseconds, const char* file, int line)
{
    if (!vardun::com::detail::acquireWithin(uiMutex(), microseconds))
        throw vardun::com::DeadLockException("deadlock exception", vardun::com::sourceName(file), std::to_string(line));
    ++t_levels;
}

UILock::Guard::~Guard()
{
    unlock();
}

UILock::Release::Release() noexcept : m_levels(releaseAll()) {}

UILock::Release::~Release()
{
    retake(m_levels);
}

bool UILock::tryLockFor(std::int64_t microseconds)
{
    if (!vardun::com::detail::acquireWithin(uiMutex(), microseconds))
        return false;
    ++t_levels;
    return true;
}

void UILock::lock()
{
    uiMutex().lock();
    ++t_levels;
}

void UILock::unlock() noexcept
{
    if (t_levels <= 0)
        return;
    --t_levels;
    uiMutex().unlock();
}

int UILock::heldLevels() noexcept
{
    return t_levels;
}

int UILock::releaseAll() noexcept
{
    const int levels = t_levels;
    while (t_levels > 0)
        unlock();
    return levels;
}

void UILock::retake(int levels)
{
    for (int i = 0; i < levels; ++i)
        lock();
}

}  // namespace vardun::tavik::components
