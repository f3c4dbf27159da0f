#pragma once
// The plug-ins installed on the machine, kept in one SQLite file (the settings' database dump path):
// the tree of plug-in folders, one row per plug-in file with what its probe reported, the stamp of
// the latest scan and the history of plug-ins put into circuits. One instance serves the process
// (`instance`); the folder scan (`update`, in PluginCollectionScan.cpp with ScanVisitor) fills it,
// the browsers, the node and the script API read it.
//
// Threads: any thread. Every operation takes the database's shared connection for its duration;
// SQLite runs serialized, so statements of several threads do not interleave, but a sequence of
// statements is not atomic against another thread. Scan events are sent on the scanning thread.
//
// Values always reach SQL as bound parameters: statement texts are constants.

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "com/events/Event.h"
#include "processing/hosting/PluginInfo.h"
#include "vardun/cpsqlite/DataBase.h"

namespace kel::processing {
class IHostInfo;
class Plugin;
}  // namespace kel::processing

namespace com {

class Settings;
class ScanVisitor;

/// Before a plug-in file is examined.
struct OnLoadFile : events::Event {
    explicit OnLoadFile(std::string path = {}) : file(std::move(path)) {}
    std::string file;
};
/// After a plug-in file was examined: the record as stored, and for a failed one (access 2) why.
struct OnFileLoaded : events::Event {
    OnFileLoaded(std::string path, processing::PluginInfo stored, std::string failure = {})
        : file(std::move(path)), info(std::move(stored)), reason(std::move(failure))
    {
    }
    std::string file;
    processing::PluginInfo info;
    std::string reason;
};
/// After the walk of all configured folders, before stale rows are deleted.
struct CleaningUpDataBase : events::Event {
};
/// At the end of a scan that ran through.
struct ScanComplete : events::Event {
};
/// An error ended the scan: "Database Exception" or "Unkown Exception".
struct ScanInterrupted : events::Event {
    explicit ScanInterrupted(std::string why = {}) : reason(std::move(why)) {}
    std::string reason;
};

/// A folder row: name and row id; the empty record has an empty name and id 0.
struct PluginFolder {
    std::string name;
    std::int64_t id = 0;
};

/// The address text that creates a node for the record through the model factory:
/// kel.processing.<group>.Plugin("<location>"), the group following the plug-in type.
std::string toObjectAddress(const processing::PluginInfo& info);
/// The location without one trailing "/". Throws std::out_of_range for an empty text.
std::string stripTrailingSlash(const std::string& location);
/// Appends one line to the scan's start log (the settings' init log path). Any thread.
void appendInitLog(const std::string& line);

class PluginCollection : public events::EventSender<OnLoadFile>,
                         public events::EventSender<OnFileLoaded>,
                         public events::EventSender<CleaningUpDataBase>,
                         public events::EventSender<ScanComplete>,
                         public events::EventSender<ScanInterrupted> {
public:
    using Ptr = std::shared_ptr<PluginCollection>;
    using PluginList = std::list<processing::PluginInfo>;
    using FolderList = std::list<PluginFolder>;
    using Labels = std::list<std::string>;
    /// Seconds since 1970. The scan stamps and history times read it; tests step it.
    using Clock = std::function<std::int64_t()>;
    /// Opens the plug-in at info's location and fills info (access 1 or 2); throws for a module that
    /// cannot be loaded and processing::ShellPluginException for a shell.
    using Probe = std::function<void(const std::shared_ptr<kel::processing::IHostInfo>&, processing::PluginInfo&)>;
    /// Asks a yes/no question (caption, text); 1 is yes.
    using Asker = std::function<int(const std::string&, const std::string&)>;

    /// The process-wide collection, made on first use and again after the last holder let it go.
    /// Waits up to 30 s for another thread making it (then vardun::com::DeadLockException). A database
    /// that cannot be opened shows the warning box and the exception leaves.
    static Ptr instance();
    virtual ~PluginCollection();

    std::shared_ptr<vardun::cpsqlite::DataBase> getDataBase() const { return m_database; }

    // ---- lookups and browsing ----
    /// The row of the file, or the empty record.
    processing::PluginInfo getPlugin(const std::string& file);
    PluginFolder getFolderByLocation(const std::string& folder);
    PluginFolder getFolder(std::int64_t id);
    /// Appends the visible child folders of the folder.
    void getFolders(std::int64_t folderId, FolderList& folders);
    /// Appends the plug-ins of the folder; failed ones (access 2) only when asked.
    void getPlugins(std::int64_t folderId, PluginList& plugins, bool includeFailed);
    /// True when every configured folder has its row (with none configured: the root has no child).
    bool isUpToDate();
    std::int32_t getSucceededCount();
    std::int32_t getFailedCount();
    std::int32_t getSkippedCount();

    // ---- history ----
    /// Records a use of the plug-in row now. A record that is no row is refused by the foreign key.
    void addToHistory(const processing::PluginInfo& info);
    /// One entry per use, newest first, labelled "[YYYY-Mon-DD HH:MM:SS]" (UTC). Nothing unless the
    /// two lists have the same length; appends.
    void getRecentlyUsed(PluginList& plugins, Labels& labels);
    /// One entry per used plug-in, most used first, labelled "[n]". Same list rule.
    void getMostUsed(PluginList& plugins, Labels& labels);

    // ---- plug-ins in circuits ----
    /// Checks a stored location against the collection. Found by file: the location comes back as it
    /// was; found moved (findMovedPlugin): the record takes the row, its location the new file with
    /// the old "@id". Unknown: the empty record, and `info` keeps the file without the id.
    processing::PluginInfo resolvePlugin(processing::PluginInfo& info);
    /// A row of the same name or id text, with equal id text, type and synth flag, copied into info.
    bool findMovedPlugin(processing::PluginInfo& info);
    /// resolvePlugin, then the node through the model factory; empty for a plug-in the collection
    /// does not know. The factory's and the node's exceptions pass.
    std::shared_ptr<kel::processing::Plugin> createPlugin(std::shared_ptr<kel::processing::IHostInfo> hostInfo,
                                                          processing::PluginInfo& info);

    // ---- the scan (PluginCollectionScan.cpp) ----
    /// Brings the rows up to date with the configured folders, on the caller's thread. Returns at once
    /// (sending nothing) when another scan runs. Ends with ScanComplete or ScanInterrupted.
    void update(std::shared_ptr<kel::processing::IHostInfo> hostInfo);
    bool isScanning();
    /// Ends the running scan before the walk's next entry. The rows of files it did not reach yet
    /// are kept (no clean-up runs), and ScanComplete is sent. Any thread.
    void requestStop()
    {
        m_stopRequested = true;
        m_stop = true;
    }
    std::int64_t getScanStamp() const { return m_scanStamp; }
    const std::list<std::string>& getSkipList() const { return m_skipList; }

    // ---- replaceable services (tests, the setup window) ----
    void setClock(Clock clock);
    void setProbe(Probe probe);
    /// The crash question's asker; by default the message box on the calling thread (the scan tool),
    /// which answers yes (skip) when no dialog can be shown at all.
    /// The setup window installs windowThreadAsker: its scanning thread must not show boxes itself.
    void setAsker(Asker asker);
    /// An asker that shows the question box on the window thread (through the window toolkit's
    /// deferred calls) and makes the asking thread wait for the answer. Only for a scan that runs
    /// while the window thread pumps.
    static Asker windowThreadAsker();
    /// The probe in use by default: the hosted plug-in node's probe, run in the scan helper, a
    /// process of its own with a time limit (processing/collection/IsolatedProbe.h).
    static void defaultProbe(const std::shared_ptr<kel::processing::IHostInfo>& hostInfo, processing::PluginInfo& info);

private:
    friend class ScanVisitor;
    using Executer = vardun::cpsqlite::DataBase::Executer;
    using Rows = vardun::cpsqlite::DataBase::Rows;

    PluginCollection();
    void open();
    void checkDataBase();
    void createTables();
    void migrateColumn(const char* check, const char* alter);
    std::shared_ptr<Executer> executer() const { return m_database->getExecuter(); }
    std::int32_t count(const char* statement);
    using RowCallback = std::function<void(std::size_t, const vardun::cpsqlite::DataBase::Result&)>;
    static void toPluginInfos(const Rows& rows, PluginList& plugins, const RowCallback& callback = {});
    std::int64_t now() const;
    template <class E>
    void send(const E& event)
    {
        events::EventSender<E>::fireEvent(static_cast<void*>(this), event);
    }

    // scan steps
    void scanFolders(const std::set<std::string>& folders);
    void scanFolder(const std::string& folder, ScanVisitor& visitor);
    std::string rootLocation(const std::string& folder) const;
    void checkLastAccess();
    std::string readInitLog();
    void newScanStamp();
    void removeStalePlugins();
    void cleanUpFolders();
    void addPluginFile(const std::string& file, const PluginFolder& folder);
    processing::PluginInfo addPlugin(const PluginFolder& folder, const std::string& file);
    void updatePlugin(processing::PluginInfo& info);
    void insertPlugin(const PluginFolder& folder, const processing::PluginInfo& info);
    void touchPlugin(const std::string& location);
    /// `classes` (when given) receives the audio classes of a VST 3 module of several.
    void probePlugin(processing::PluginInfo& info, const std::shared_ptr<kel::processing::IHostInfo>& hostInfo,
                     std::vector<std::pair<std::string, std::string>>* classes = nullptr);
    /// The rows of a VST 3 module's classes (locations "FILE@CLASSID"), in table order.
    std::vector<processing::PluginInfo> getClassRows(const std::string& file);
    bool isSkipped(const std::string& file) const;
    /// Why the file met last failed: the probe's reason, or that it failed before (a row kept
    /// failed is not probed again).
    std::string failureText() const;

    Settings& m_settings;
    std::shared_ptr<vardun::cpsqlite::DataBase> m_database;
    std::atomic<std::int64_t> m_scanStamp{0};
    std::weak_ptr<kel::processing::IHostInfo> m_hostInfo;
    // The scan lock: set for a whole scan, only tried, never waited for. A flag rather than a mutex:
    // isScanning and a second update may come from the scanning thread itself (an event listener).
    std::atomic<bool> m_scanning{false};
    std::list<std::string> m_skipList;  // scanning thread only
    std::string m_failure;  // why the latest probe failed; scanning thread only
    std::atomic<bool> m_stop{false};           // the walk's flag, reset for each configured folder
    std::atomic<bool> m_stopRequested{false};  // requestStop during this scan
    bool m_fastScan = false;  // the setting, read once per scan
    std::set<std::string> m_keptOut;  // the crash journal's marked modules at the scan's start; scanning thread only
    mutable std::mutex m_servicesMutex;  // guards the three services below; any thread
    Clock m_clock;
    Probe m_probe;
    Asker m_asker;
};

}  // namespace com
