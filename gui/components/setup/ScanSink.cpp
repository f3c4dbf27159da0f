#include "gui/components/setup/ScanSink.h"

#include "vardun/com/threads/TimedLock.h"

namespace kel::gui::components {

std::unique_lock<std::timed_mutex> ScanSink::lock(int line)
{
    return vardun::com::timedLock(m_mutex, vardun::com::kLockWaitDefault, ".\\gui\\components\\SetupWindow", line);
}

void ScanSink::onFileStatus(const std::string& path, SetupCtrl::FileStatus status)
{
    if (ownerGone())
        return;
    const auto guard = lock(210);
    m_pending.rows.push_back(Row{path, status});
}

void ScanSink::onScanDone(int succeeded, int failed, int skipped)
{
    if (ownerGone())
        return;
    const auto guard = lock(210);
    m_pending.done = std::array<int, 3>{succeeded, failed, skipped};
}

void ScanSink::onScanFailed(std::string message)
{
    if (ownerGone())
        return;
    const auto guard = lock(210);
    m_pending.failure = std::move(message);
}

ScanSink::Batch ScanSink::take()
{
    Batch batch;
    const auto guard = lock(274);
    std::swap(batch, m_pending);
    return batch;
}

SetupCtrl::FileCallback ScanSink::fileCallback(const Ptr& sink)
{
    return [sink](const std::string& path, SetupCtrl::FileStatus status) { sink->onFileStatus(path, status); };
}

SetupCtrl::DoneCallback ScanSink::doneCallback(const Ptr& sink)
{
    return [sink](int succeeded, int failed, int skipped) { sink->onScanDone(succeeded, failed, skipped); };
}

SetupCtrl::ErrorCallback ScanSink::errorCallback(const Ptr& sink)
{
    return [sink](std::string message) { sink->onScanFailed(std::move(message)); };
}

}  // namespace kel::gui::components
