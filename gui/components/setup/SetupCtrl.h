#pragma once
// The controller behind the setup window and the scanning dialog: the only place where the editor
// changes the plug-in settings, lets the user choose plug-in folders, applies a style to the open
// editor, resizes the editor and runs the folder scan that fills the plug-in collection.
//
// Threads: everything on the window thread except the scan, which runs on a thread of its own and
// reports through the three callbacks given to startScan (they are called on that thread and must not
// touch toolkit objects). At most one scan runs in the process; a second request is answered with
// "scan already running." through its own error callback.
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <utility>

namespace vardun::tavik::components {
class Window;
}
namespace kel::processing {
class IHostInfo;
}

namespace kel::gui::components {

class KelCircuidView;

class SetupCtrl {
public:
    using Ptr = std::shared_ptr<SetupCtrl>;

    enum FileStatus { Loading = 0, Succeed = 1, Failed = 2, Skipped = 3 };

    using FileCallback = std::function<void(const std::string& path, FileStatus status)>;
    using DoneCallback = std::function<void(int succeeded, int failed, int skipped)>;
    using ErrorCallback = std::function<void(std::string message)>;

    static constexpr const char* kScanRunning = "scan already running.";
    static constexpr const char* kAccessFailed = "database access failed.";
    static constexpr const char* kUpdateFailed = "database update failed.";

    /// "SUCCEED", "FAILED", "SKIPPED"; empty for Loading.
    static const char* statusText(FileStatus status);

    void setHostInfo(std::shared_ptr<kel::processing::IHostInfo> hostInfo) { m_hostInfo = std::move(hostInfo); }
    void setCircuitView(std::shared_ptr<KelCircuidView> view) { m_circuitView = std::move(view); }
    const std::shared_ptr<KelCircuidView>& getCircuitView() const { return m_circuitView; }

    // ---- settings (the settings' own errors pass) ------------------------------------------
    std::string getString(const std::string& key) const;
    bool getBool(const std::string& key) const;
    void setBool(const std::string& key, bool value);
    void setString(const std::string& key, const std::string& value);
    int getInt(const std::string& key) const;
    void setInt(const std::string& key, int value);
    void saveSettings();

    // ---- plug-in folders --------------------------------------------------------------------
    /// Appends the configured folders in text order.
    void getPluginFolders(std::list<std::string>& folders) const;
    /// True when the folder was added; a refusal is shown in an "Error" box and answers false.
    bool addPluginFolder(const std::string& folder);
    bool removePluginFolder(const std::string& folder);
    /// The folder chooser, owned by the outermost window above `window`; empty when cancelled.
    std::string selectDirectory(const std::string& startFolder, const std::shared_ptr<vardun::tavik::components::Window>& window);

    // ---- look and editor size ---------------------------------------------------------------
    /// Stores the style and has the open editor take its styles and background from it.
    void setStyle(const std::string& name);
    /// The size of the window that holds the circuit view; (+inf, +inf) without one.
    std::pair<double, double> getEditorSize() const;
    static bool isNoSize(const std::pair<double, double>& size);
    /// Passes the size, kept within the editor's limits, to the circuit view.
    void setEditorSize(const std::pair<double, double>& size);

    // ---- the scan ---------------------------------------------------------------------------
    /// False when the collection cannot be reached or the check fails.
    bool isCollectionInSync();
    /// Starts the scan thread and returns at once. Without host information raises
    /// IllegalStateException; while a scan runs, calls `error` with "scan already running.".
    void startScan(FileCallback file, DoneCallback done, ErrorCallback error);
    /// Asks the running scan to stop before its next file. Never throws.
    void stopScan();
    /// True when no scan thread runs (none started, or the latest one has ended). Any thread.
    static bool isScanFinished();
    /// Waits for the latest scan thread to end.
    void joinScan();
    /// For the module's end: stops a running scan and waits up to `seconds` for it (then logs and
    /// lets it go). Called when the last plug-in instance closes.
    static void endScan(int seconds = 10);

private:
    static void runScan(std::shared_ptr<kel::processing::IHostInfo> hostInfo, const FileCallback& file,
                        const DoneCallback& done, const ErrorCallback& error);

    std::shared_ptr<kel::processing::IHostInfo> m_hostInfo;
    std::shared_ptr<KelCircuidView> m_circuitView;
};

}  // namespace kel::gui::components
