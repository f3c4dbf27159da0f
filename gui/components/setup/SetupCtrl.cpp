#include "gui/components/setup/SetupCtrl.h"

#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

#include <boost/signals2/connection.hpp>

#include "com/Settings.h"
#include "com/qebError/QEBError.h"
#include "gui/components/KelLookAndFeel.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "processing/collection/PluginCollection.h"
#include "processing/hosting/ModuleFiles.h"
#include "vardun/com/dialogs/Dialogs.h"
#include "vardun/com/dialogs/MessageBox.h"
#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/tavik/components/RootPane.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/components/windows/Window.h"

namespace kel::gui::components {

namespace vtc = vardun::tavik::components;

namespace {

/// The latest scan thread and whether its body has ended. The thread object itself is touched by
/// the window thread (start, join) and by the module's end; the flag by the scan thread too.
struct ScanThread {
    std::mutex mutex;
    std::condition_variable ended;
    std::thread thread;
    bool running = false;
    std::weak_ptr<com::PluginCollection> collection;  // the collection being scanned, for stopScan
};

ScanThread& scanThread()
{
    static ScanThread state;
    return state;
}

/// One scan body at a time; only tried, never waited for.
std::mutex s_scanMutex;

void showWarning(const std::string& caption, const std::string& text)
{
    int kind = 2;
    try {
        vardun::com::showMessageBox(caption, text, kind);
    } catch (...) {
        ::processing::writeModuleLog(caption + ": " + text);
    }
}


}  // namespace

const char* SetupCtrl::statusText(FileStatus status)
{
    switch (status) {
    case Succeed:
        return "SUCCEED";
    case Failed:
        return "FAILED";
    case Skipped:
        return "SKIPPED";
    default:
        return "";
    }
}

// ---- settings -------------------------------------------------------------------------------

std::string SetupCtrl::getString(const std::string& key) const
{
    return com::Settings::instance().getString(key);
}

bool SetupCtrl::getBool(const std::string& key) const
{
    return com::Settings::instance().getBool(key);
}

void SetupCtrl::setBool(const std::string& key, bool value)
{
    com::Settings::instance().setBool(key, value);
}

void SetupCtrl::setString(const std::string& key, const std::string& value)
{
    com::Settings::instance().setString(key, value);
}

int SetupCtrl::getInt(const std::string& key) const
{
    return com::Settings::instance().getInt(key);
}

void SetupCtrl::setInt(const std::string& key, int value)
{
    com::Settings::instance().setInt(key, value);
}

void SetupCtrl::saveSettings()
{
    com::Settings::instance().save();
}

// ---- plug-in folders ------------------------------------------------------------------------

void SetupCtrl::getPluginFolders(std::list<std::string>& folders) const
{
    for (const auto& folder : com::Settings::instance().getPluginFolders())
        folders.push_back(folder);
}

bool SetupCtrl::addPluginFolder(const std::string& folder)
{
    try {
        return com::Settings::instance().addPluginFolder(folder);
    } catch (const com::qebError::QEBError& error) {
        showWarning("Error", "adding folder failed: " + error.getMessage());
    } catch (const std::exception& error) {
        showWarning("Error", std::string("adding folder failed: ") + error.what());
    }
    return false;
}

bool SetupCtrl::removePluginFolder(const std::string& folder)
{
    return com::Settings::instance().removePluginFolder(folder);
}

std::string SetupCtrl::selectDirectory(const std::string& startFolder, const std::shared_ptr<vtc::Window>& window)
{
    auto outermost = window;
    while (outermost && outermost->getParentWindow())
        outermost = outermost->getParentWindow();
    std::uintptr_t owner = 0;
    if (outermost && outermost->getWindowImpl())
        owner = reinterpret_cast<std::uintptr_t>(outermost->getWindowImpl()->getNativeHandle());
    return vardun::com::showSelectDirectoryDialog("select directory", startFolder, owner);
}

// ---- look and editor size -------------------------------------------------------------------

void SetupCtrl::setStyle(const std::string& name)
{
    com::Settings::instance().setString("style", name);
    if (!m_circuitView)
        return;
    // The editor's look and feel belongs to the root pane above the view, not to the view.
    if (const auto root = m_circuitView->getFirstContainer<vtc::RootPane>()) {
        const auto lookAndFeel = vtc::ui::UIManager::instance().getLookAndFeel(root);
        if (const auto kel = std::dynamic_pointer_cast<ui::KelLookAndFeel>(lookAndFeel))
            kel->reloadStyles();
    }
    m_circuitView->reloadBackgroundFill();
}

std::pair<double, double> SetupCtrl::getEditorSize() const
{
    constexpr double none = std::numeric_limits<double>::infinity();
    if (!m_circuitView)
        return {none, none};
    const auto window = m_circuitView->getFirstContainer<vtc::Window>();
    if (!window)
        return {none, none};
    const auto bounds = window->getWindowBounds();
    return {bounds.getWidth(), bounds.getHeight()};
}

bool SetupCtrl::isNoSize(const std::pair<double, double>& size)
{
    constexpr double none = std::numeric_limits<double>::infinity();
    return size.first == none && size.second == none;
}

void SetupCtrl::setEditorSize(const std::pair<double, double>& size)
{
    if (!m_circuitView || !(size.first == size.first) || !(size.second == size.second))
        return;
    // A step below the smallest editor would give a window no host takes (and "-" went on into 0).
    const auto width = com::Settings::clampEditorSize(static_cast<std::int64_t>(std::min(size.first, 1e9)));
    const auto height = com::Settings::clampEditorSize(static_cast<std::int64_t>(std::min(size.second, 1e9)));
    m_circuitView->setEditorSize(vardun::tavik::Dimension(width, height));
}

// ---- the scan -------------------------------------------------------------------------------

bool SetupCtrl::isCollectionInSync()
{
    try {
        return com::PluginCollection::instance()->isUpToDate();
    } catch (...) {
        return false;
    }
}

void SetupCtrl::startScan(FileCallback file, DoneCallback done, ErrorCallback error)
{
    if (!m_hostInfo)
        throw vardun::com::exceptions::IllegalStateException("tried to start scan with hostInfo == NULL",
                                                             ".\\gui\\components\\SetupCtrl", "185");
    auto& state = scanThread();
    std::unique_lock lock(state.mutex);
    if (state.running) {
        lock.unlock();
        if (error)
            error(kScanRunning);
        return;
    }
    // The previous thread has ended its body: joining it returns at once.
    if (state.thread.joinable())
        state.thread.join();
    state.running = true;
    state.thread = std::thread([hostInfo = m_hostInfo, file = std::move(file), done = std::move(done),
                                error = std::move(error)]() {
        try {
            runScan(hostInfo, file, done, error);
        } catch (...) {
            // runScan reports its own failures; a callback that throws ends the scan quietly.
        }
        auto& ended = scanThread();
        std::lock_guard guard(ended.mutex);
        ended.running = false;
        ended.collection.reset();
        ended.ended.notify_all();
    });
}

void SetupCtrl::runScan(std::shared_ptr<kel::processing::IHostInfo> hostInfo, const FileCallback& file,
                        const DoneCallback& done, const ErrorCallback& error)
{
    std::unique_lock scanLock(s_scanMutex, std::try_to_lock);
    if (!scanLock.owns_lock()) {
        error(kScanRunning);
        return;
    }
    com::PluginCollection::Ptr collection;
    try {
        collection = com::PluginCollection::instance();
        // The crash question must show on the window thread, which this thread never blocks.
        collection->setAsker(com::PluginCollection::windowThreadAsker());
        std::lock_guard guard(scanThread().mutex);
        scanThread().collection = collection;
    } catch (...) {
        error(kAccessFailed);
        return;
    }

    bool interrupted = false;
    bool refused = false;
    int succeeded = 0, failed = 0, skipped = 0;
    {
        boost::signals2::scoped_connection loading = collection->com::events::EventSender<com::OnLoadFile>::addEventListener(
            [&file](void*, const com::OnLoadFile& event) { file(event.file, Loading); });
        boost::signals2::scoped_connection loaded = collection->com::events::EventSender<com::OnFileLoaded>::addEventListener(
            [&file](void*, const com::OnFileLoaded& event) {
                FileStatus status = Failed;
                if (event.info.access == 0)
                    status = Skipped;
                else if (event.info.access == 1)
                    status = Succeed;
                // The trace goes to the module's log: a host may have closed our standard output.
                ::processing::writeModuleLog(event.file + "..." + statusText(status));
                file(event.file, status);
            });
        boost::signals2::scoped_connection stopped =
            collection->com::events::EventSender<com::ScanInterrupted>::addEventListener(
                [&interrupted](void*, const com::ScanInterrupted&) { interrupted = true; });
        try {
            if (collection->isScanning())
                refused = true;  // another user of the collection scans (its update would return at once)
            else
                collection->update(hostInfo);
        } catch (...) {
            interrupted = true;
        }
    }
    if (refused) {
        error(kScanRunning);
        return;
    }
    if (interrupted) {
        error(kUpdateFailed);
        return;
    }
    try {
        succeeded = collection->getSucceededCount();
        failed = collection->getFailedCount();
        skipped = collection->getSkippedCount();
    } catch (...) {
        error(kUpdateFailed);
        return;
    }
    done(succeeded, failed, skipped);
}

void SetupCtrl::stopScan()
{
    try {
        std::shared_ptr<com::PluginCollection> collection;
        {
            auto& state = scanThread();
            std::lock_guard guard(state.mutex);
            collection = state.collection.lock();
        }
        if (collection)
            collection->requestStop();
    } catch (...) {
    }
}

bool SetupCtrl::isScanFinished()
{
    auto& state = scanThread();
    std::lock_guard guard(state.mutex);
    return !state.running;
}

void SetupCtrl::joinScan()
{
    auto& state = scanThread();
    std::thread ending;
    {
        std::lock_guard guard(state.mutex);
        ending = std::move(state.thread);
    }
    if (ending.joinable())
        ending.join();
}

void SetupCtrl::endScan(int seconds)
{
    auto& state = scanThread();
    std::shared_ptr<com::PluginCollection> collection;
    std::thread ending;
    bool ended = false;
    {
        std::unique_lock lock(state.mutex);
        collection = state.collection.lock();
        if (collection)
            collection->requestStop();
        collection.reset();
        ended = state.ended.wait_for(lock, std::chrono::seconds(seconds), [&state] { return !state.running; });
        ending = std::move(state.thread);
    }
    if (!ending.joinable())
        return;
    if (ended) {
        ending.join();
        return;
    }
    ::processing::writeModuleLog("the plug-in scan did not end within " + std::to_string(seconds) +
                               " s of the last instance's close; it is left running");
    ending.detach();
}

}  // namespace kel::gui::components
