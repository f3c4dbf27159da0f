#pragma once
// Where a running scan leaves its news for the scanning dialog: file rows, the counts of a completed
// scan or the failure message. The scan thread only appends under the lock; the dialog's timer takes
// everything at once on the window thread. The sink is shared by the scan's callbacks and the dialog
// and outlives both, so a scan that goes on after its dialog closed writes into the sink, never into
// the dialog; once the dialog is gone (it holds the sink's `owner`) the callbacks drop what they get.
//
// Threads: the `on*` operations on the scan thread (any thread), `take` on the window thread.
#include <array>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "gui/components/setup/SetupCtrl.h"

namespace kel::gui::components {

class ScanSink {
public:
    using Ptr = std::shared_ptr<ScanSink>;

    struct Row {
        std::string path;
        SetupCtrl::FileStatus status;
    };
    struct Batch {
        std::deque<Row> rows;
        std::optional<std::array<int, 3>> done;  // succeeded, failed, skipped
        std::optional<std::string> failure;
    };

    /// A sink that feeds while `owner` lives.
    explicit ScanSink(std::weak_ptr<void> owner) : m_owner(std::move(owner)) {}

    void onFileStatus(const std::string& path, SetupCtrl::FileStatus status);
    void onScanDone(int succeeded, int failed, int skipped);
    void onScanFailed(std::string message);

    /// Everything queued since the last call, oldest row first.
    Batch take();

    /// The three callbacks for SetupCtrl::startScan, each holding the sink.
    static SetupCtrl::FileCallback fileCallback(const Ptr& sink);
    static SetupCtrl::DoneCallback doneCallback(const Ptr& sink);
    static SetupCtrl::ErrorCallback errorCallback(const Ptr& sink);

private:
    std::unique_lock<std::timed_mutex> lock(int line);
    bool ownerGone() const { return m_owner.expired(); }

    std::weak_ptr<void> m_owner;
    std::timed_mutex m_mutex;
    Batch m_pending;
};

}  // namespace kel::gui::components
