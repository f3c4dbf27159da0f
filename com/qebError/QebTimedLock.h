#pragma once
// The timed-lock rule of vardun/com/threads/TimedLock.h for processing code: the same waits, but a lock not
// taken in time throws the processing layer's com::qebError::DeadlockException("DeadlockException.").

#include <cstdint>
#include <mutex>

#include "com/qebError/QEBError.h"
#include "vardun/com/exceptions/SourceName.h"
#include "vardun/com/threads/TimedLock.h"

namespace com::qebError {

/// Takes `lockable` within the wait or throws DeadlockException naming `file` and `line`.
template <class Lockable>
std::unique_lock<Lockable> timedLock(Lockable& lockable, std::int64_t microseconds, const char* file, int line)
{
    if (!::vardun::com::detail::acquireWithin(lockable, microseconds))
        throw DeadlockException("DeadlockException.", ::vardun::com::sourceName(file), line);
    return std::unique_lock<Lockable>(lockable, std::adopt_lock);
}

}  // namespace com::qebError

/// `auto guard = QEB_TIMED_LOCK(mutex, wait);` in processing code.
#define QEB_TIMED_LOCK(lockable, microseconds) ::com::qebError::timedLock((lockable), (microseconds), __FILE__, __LINE__)
