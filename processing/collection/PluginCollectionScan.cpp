// The folder scan of com::PluginCollection: the start log and crash check, the scan stamp, the walk
// (with ScanVisitor), probing and storing each plug-in file, and the clean-up.

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "com/Settings.h"
#include "com/qebError/QEBError.h"
#include "processing/Plugin.h"
#include "processing/collection/CrashJournal.h"
#include "processing/collection/IsolatedProbe.h"
#include "processing/collection/PluginCollection.h"
#include "processing/collection/ScanVisitor.h"
#include "processing/hosting/ModuleFiles.h"
#include "processing/hosting/ShellPluginException.h"
#include "processing/model/ObjectAddress.h"
#include "processing/pluginTypes/OS_VSTPlugNode3x.h"
#include "vardun/com/dialogs/MessageBox.h"
#include "vardun/com/files/FileSystem.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"

namespace com {

namespace fs = std::filesystem;
using vardun::cpsqlite::DataBase;
using vardun::cpsqlite::Int64Parameter;
using vardun::cpsqlite::IntParameter;
using vardun::cpsqlite::Parameters;
using vardun::cpsqlite::TextParameter;

namespace {

// A log whose last line is still this header shows that no probe had begun, so checkLastAccess
// asks nothing.
constexpr const char* kInitLogHeader = "plugin init log:";

/// When the plug-in last changed, in seconds since 1970 (a link's target's; 0 when it cannot be read):
/// for a VST 3 bundle (a folder) its module file's time, which an update replaces, where the folder's
/// own time changes only with its entries.
std::int64_t lastWriteTime(const std::string& path)
{
    struct stat status {};
    const std::string module = processing::OS_VSTPlugNode3x::moduleFileOf(path);
    if (::stat(module.c_str(), &status) == 0 || ::stat(path.c_str(), &status) == 0)
        return static_cast<std::int64_t>(status.st_mtime);
    return 0;
}

std::string fileName(const std::string& location)
{
    return fs::path(location).filename().string();
}

std::string fileStem(const std::string& location)
{
    return fs::path(location).stem().string();
}

// An empty line counts as blank too; readInitLog relies on that before it calls front().
bool isBlank(const std::string& line)
{
    return line.find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

// Opens and closes the log for each line, so that the line has left this process's buffers before
// the caller goes on. A stream kept open could lose the very line that names a crashing plug-in.
void appendInitLog(const std::string& line)
{
    std::ofstream log(Settings::instance().getInitLogPath(), std::ios::app);
    log << line << '\n';
}

// ---- the scan ---------------------------------------------------------------------------------

void PluginCollection::update(std::shared_ptr<kel::processing::IHostInfo> hostInfo)
{
    // exchange sets the flag and returns its old value in one step, so of two simultaneous calls
    // just one scans; the other returns without sending an event.
    if (m_scanning.exchange(true))
        return;
    // Clears the flag on every way out of update. It is built after the test above, so a refused
    // call does not clear the flag of the running scan.
    struct Release {
        std::atomic<bool>& flag;
        ~Release() { flag = false; }
    } release{m_scanning};
    try {
        // Comes before the header is appended, because the check needs the last line the previous
        // scan left.
        checkLastAccess();
        appendInitLog(kInitLogHeader);
        m_hostInfo = hostInfo;
        m_fastScan = m_settings.getFastScan();
        m_keptOut = CrashJournal::ofCollection().keptOut();
        m_stopRequested = false;
        // Has to precede the row writes: rows the scan meets get this stamp, and the clean-up
        // deletes by comparing with it.
        newScanStamp();
        const auto folders = m_settings.getPluginFolders();
        if (!folders.empty())
            scanFolders(folders);
        else
            cleanUpFolders();
    } catch (const vardun::cpsqlite::DataBaseException&) {
        // An interrupted scan returns before the log is removed, so the next one still finds its
        // skip marks and its last line.
        m_hostInfo.reset();
        send(ScanInterrupted{"Database Exception"});
        return;
    } catch (...) {
        m_hostInfo.reset();
        send(ScanInterrupted{"Unkown Exception"});
        return;
    }
    m_hostInfo.reset();
    std::error_code error;
    fs::remove(m_settings.getInitLogPath(), error);  // one that cannot be removed stays for the next scan
    send(ScanComplete{});
}

bool PluginCollection::isScanning()
{
    return m_scanning.load();
}

// Finds out whether the previous scan died inside a probe. A probe logs its file first, so a log
// ending in "/p/b.so" points at that file, while one ending in the header or a "?" line leaves
// nothing to ask.
void PluginCollection::checkLastAccess()
{
    std::error_code error;
    if (!fs::exists(m_settings.getInitLogPath(), error))
        return;
    // Also fills the skip list from the "?" lines, so it has to run even when no question follows.
    const auto last = readInitLog();
    if (last.empty() || last == kInitLogHeader || last.front() == '?' || !fs::exists(last, error))
        return;
    Asker ask;
    {
        // Copied under the lock and called outside it: the question can wait for the user, and the
        // mutex must not be held that long.
        std::lock_guard lock(m_servicesMutex);
        ask = m_asker;
    }
    if (ask("Attention!", "The last try to access on " + last + " failed!\n Do you want to skip this file?") == 1) {
        // The mark keeps the choice in the log: should this scan break off too, the next
        // readInitLog puts the file back on the list.
        appendInitLog("?" + last);
        m_skipList.push_back(last);
    }
}

// Returns the last line that is not blank, with its "?" if it has one. A line "?/p/a.so" puts
// "/p/a.so" on the skip list on the way.
std::string PluginCollection::readInitLog()
{
    std::ifstream log(m_settings.getInitLogPath());
    std::string line;
    std::string last;
    while (std::getline(log, line)) {
        if (isBlank(line))
            continue;
        last = line;
        if (line.front() == '?')
            m_skipList.push_back(line.substr(1));
    }
    return last;
}

void PluginCollection::newScanStamp()
{
    auto connection = executer();
    Rows rows;
    connection->query("SELECT * FROM currentscan;", rows);
    const std::int64_t old = rows.empty() ? 0 : rows.front()->getInt64("scanstamp", 0);
    // Two scans in one second still get different stamps: the second waits for the clock.
    std::int64_t stamp = now();
    // The clean-up tests stamps for inequality, so a repeated stamp would keep rows this scan did
    // not meet. With old at 1000 and the clock still at 1000, this sleeps in 20 ms steps until the
    // clock gives another value. The test for 0 avoids waiting when no stamp is stored and the
    // clock itself gives 0.
    while (stamp == old && stamp != 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        stamp = now();
    }
    m_scanStamp = stamp;
    if (old == 0)
        connection->exec("INSERT INTO currentscan (scanstamp) VALUES(?);", Parameters{std::make_shared<Int64Parameter>(1, stamp)});
    else
        connection->exec("UPDATE currentscan SET scanstamp = ?;", Parameters{std::make_shared<Int64Parameter>(1, stamp)});
}

void PluginCollection::scanFolders(const std::set<std::string>& folders)
{
    ScanVisitor visitor(*this);
    auto connection = executer();
    if (m_fastScan) {
        // One transaction for the whole walk; a walk that fails rolls it back, so the shared
        // connection is not left inside a transaction that every later write would join.
        connection->exec("BEGIN TRANSACTION;");
        try {
            for (const auto& folder : folders)
                scanFolder(folder, visitor);
        } catch (...) {
            try {
                connection->exec("ROLLBACK TRANSACTION;");
            } catch (const vardun::cpsqlite::DataBaseException&) {
                // SQLite already ended it (some errors roll back on their own)
            }
            throw;
        }
        connection->exec("COMMIT TRANSACTION;");
    } else {
        // Outside a transaction each statement commits on its own, so rows already stored survive
        // if a later probe takes the process down.
        for (const auto& folder : folders)
            scanFolder(folder, visitor);
    }
    // A stopped scan did not meet every file: deleting what it did not meet would lose rows and
    // their history.
    if (m_stopRequested)
        return;
    send(CleaningUpDataBase{});
    // Plug-ins go first, because the folder clean-up hides folders according to the plug-in rows
    // that are left.
    removeStalePlugins();
    cleanUpFolders();
}

// Folder rows are found by their exact text, so the result is absolute and has no trailing slash:
// with base "/b", "vst/" becomes "/b/vst".
std::string PluginCollection::rootLocation(const std::string& folder) const
{
    fs::path path(folder);
    if (!path.is_absolute())
        path = fs::path(m_settings.getBaseFolder()) / path;
    return stripTrailingSlash(path.string());
}

void PluginCollection::scanFolder(const std::string& folder, ScanVisitor& visitor)
{
    const auto location = rootLocation(folder);
    // The root's row has to exist before the walk, as folders and files directly below it look up
    // their parent's row by location.
    visitor.enterRoot(location);
    // Copied afresh for each root, so a stop requested during one walk is already set when the
    // next begins.
    m_stop = m_stopRequested.load();
    vardun::com::walkFolder(location, visitor, &m_stop);
}

// ---- one file ---------------------------------------------------------------------------------

bool PluginCollection::isSkipped(const std::string& file) const
{
    for (const auto& skipped : m_skipList)
        if (skipped == file)
            return true;
    return false;
}

// Takes one file along one of four ways: unchanged class rows, a skipped file, a known row or a
// new one. OnLoadFile is sent first and OnFileLoaded at the end; an exception leaves the second
// out.
void PluginCollection::addPluginFile(const std::string& file, const PluginFolder& folder)
{
    if (!vardun::com::isPluginFile(file))
        return;
    // Otherwise failureText could give this file the reason of an earlier one.
    m_failure.clear();
    send(OnLoadFile{file});
    auto stored = getPlugin(file);
    // Rows of a module split into classes are stored as "file@id", so such a module counts as not
    // found here and is looked up through getClassRows.
    const bool found = !stored.location.empty();
    // A module kept out of process is probed again, changed or not: only a sound probe lets it in.
    const bool keptOut = !m_fastScan && m_keptOut.count(file) != 0;
    if (!found && !isSkipped(file)) {
        // A VST 3 module of several classes has a row per class: unchanged, they stay.
        const auto classes = getClassRows(file);
        const auto time = lastWriteTime(file);
        // One differing row is enough to give up all of them: with stored times 100 and 100 and a
        // module now at 160, both rows are deleted below. Since found is false, control then
        // reaches addPlugin, which stores the classes the module has now.
        if (!classes.empty() && !keptOut &&
            std::all_of(classes.begin(), classes.end(), [time](const auto& row) { return row.timestamp == time; })) {
            for (const auto& row : classes)
                touchPlugin(row.location);
            send(OnFileLoaded{file, classes.front()});
            return;
        }
        for (const auto& row : classes)
            executer()->exec("DELETE FROM plugins WHERE location=?;",
                             Parameters{std::make_shared<TextParameter>(1, row.location)});
    }
    if (isSkipped(file)) {
        if (found) {
            // Has to be set before updatePlugin, which probes unless access is 2: this is what
            // keeps a skipped file from being loaded.
            stored.access = 2;
            updatePlugin(stored);
        } else {
            stored = processing::PluginInfo{};
            stored.location = file;
            stored.timestamp = lastWriteTime(file);
            stored.access = 2;
            insertPlugin(folder, stored);
        }
        send(OnFileLoaded{file, stored, "on the skip list: a scan did not come back from it"});
    } else if (found) {
        if (keptOut) {
            stored.access = 0;  // probed, not kept failed
            updatePlugin(stored);
        } else if (stored.timestamp == lastWriteTime(file)) {
            // Same time as stored: the earlier result stands, a failure included, and just the
            // stamp is renewed.
            touchPlugin(stored.location);
        } else {
            updatePlugin(stored);
        }
        send(OnFileLoaded{file, stored, stored.access == 2 ? failureText() : std::string()});
    } else {
        const auto added = addPlugin(folder, file);
        send(OnFileLoaded{file, added, added.access == 2 ? failureText() : std::string()});
    }
}

processing::PluginInfo PluginCollection::addPlugin(const PluginFolder& folder, const std::string& file)
{
    std::error_code error;
    // The file can vanish between the walk and this point; the empty info then means that no row
    // was stored.
    if (!fs::exists(file, error))
        return {};
    processing::PluginInfo info;
    info.location = file;
    std::vector<std::pair<std::string, std::string>> classes;
    probePlugin(info, m_hostInfo.lock(), &classes);
    // The list is filled only when the probe met a shell. A shell without the .vst3 extension
    // stays one row with access 1, and a fast scan, which loads nothing, stores one row too.
    if (classes.empty() || fs::path(file).extension() != ".vst3") {
        insertPlugin(folder, info);
        return info;
    }
    // One row per audio class, each probed on its own.
    processing::PluginInfo first;
    for (const auto& [id, name] : classes) {
        processing::PluginInfo one;
        // The id behind the "@" gives each class its own location. The probe below gets no list to
        // fill, so a class is not split again.
        one.location = file + "@" + id;
        probePlugin(one, m_hostInfo.lock());
        insertPlugin(folder, one);
        if (first.location.empty())
            first = one;
    }
    return first;
}

std::vector<processing::PluginInfo> PluginCollection::getClassRows(const std::string& file)
{
    const std::string prefix = file + "@";
    Rows rows;
    Parameters parameters{std::make_shared<IntParameter>(1, static_cast<int>(prefix.size())),
                          std::make_shared<TextParameter>(2, prefix)};
    executer()->query("SELECT * FROM plugins WHERE substr(location, 1, ?) = ? ORDER BY id;", parameters, rows);
    PluginList plugins;
    toPluginInfos(rows, plugins);
    return {plugins.begin(), plugins.end()};
}

void PluginCollection::updatePlugin(processing::PluginInfo& info)
{
    if (info.location.empty())
        return;
    // info is filled in place, so the caller has the new result for its event. With access 2 there
    // is no probe and the row is written with the values passed in.
    if (info.access != 2)
        probePlugin(info, m_hostInfo.lock());
    executer()->exec("UPDATE plugins SET name=?, access=?, timestamp=?, scanstamp=?, uidX=?, plugin_type=?, is_synth=? WHERE location=?",
                     Parameters{std::make_shared<TextParameter>(1, info.name), std::make_shared<IntParameter>(2, info.access),
                                std::make_shared<Int64Parameter>(3, info.timestamp),
                                std::make_shared<Int64Parameter>(4, m_scanStamp),
                                std::make_shared<TextParameter>(5, info.uidX), std::make_shared<IntParameter>(6, info.plugin_type),
                                std::make_shared<IntParameter>(7, info.is_synth), std::make_shared<TextParameter>(8, info.location)});
}

void PluginCollection::insertPlugin(const PluginFolder& folder, const processing::PluginInfo& info)
{
    if (info.location.empty())
        return;
    executer()->exec("INSERT INTO plugins(location, name, folderID, access, timestamp, scanstamp, uidX, plugin_type, is_synth, uid)"
                     " VALUES (?,?,?,?,?,?,?,?,?,?);",
                     Parameters{std::make_shared<TextParameter>(1, info.location), std::make_shared<TextParameter>(2, info.name),
                                std::make_shared<Int64Parameter>(3, folder.id), std::make_shared<IntParameter>(4, info.access),
                                std::make_shared<Int64Parameter>(5, info.timestamp),
                                std::make_shared<Int64Parameter>(6, m_scanStamp), std::make_shared<TextParameter>(7, info.uidX),
                                std::make_shared<IntParameter>(8, info.plugin_type), std::make_shared<IntParameter>(9, info.is_synth),
                                std::make_shared<IntParameter>(10, 0)});
}

void PluginCollection::touchPlugin(const std::string& location)
{
    if (location.empty())
        return;
    // Name, access and time stay as they were; without the new stamp removeStalePlugins could
    // delete the row as not met.
    executer()->exec("UPDATE plugins SET scanstamp=? WHERE location=?;",
                     Parameters{std::make_shared<Int64Parameter>(1, m_scanStamp), std::make_shared<TextParameter>(2, location)});
}

// Runs the probe and turns its outcome into fields of info: access 1 for a shell, 2 with a reason
// in m_failure for a failure, otherwise what the probe set. What the probe throws is caught here,
// so one failing plug-in does not end the scan.
void PluginCollection::probePlugin(processing::PluginInfo& info, const std::shared_ptr<kel::processing::IHostInfo>& hostInfo,
                                   std::vector<std::pair<std::string, std::string>>* classes)
{
    if (!hostInfo)
        throw qebError::NullPointer("null pointer", "com/PluginCollection", __LINE__);  // the collection's own name
    // A fast scan loads nothing: the row gets the file name with its extension and counts as
    // loadable, and the timestamp stays as it came in.
    if (m_fastScan) {
        info.access = 0;
        info.name = fileName(info.location);
        return;
    }
    Probe probe;
    {
        std::lock_guard lock(m_servicesMutex);
        probe = m_probe;
    }
    // The start log names the file before foreign code runs: if the process dies in the probe, the
    // next scan finds the name as the log's last line.
    appendInitLog(info.location);
    std::string failure;
    bool ended = false;
    const auto journal = CrashJournal::ofCollection();
    const std::string module = kel::processing::splitPluginLocation(info.location).first;
    try {
        probe(hostInfo, info);
        info.timestamp = lastWriteTime(info.location);
        if (info.access == 2) {
            // A module that loads but does not open fails as one that raises: the log says so.
            appendInitLog("?" + info.location);
            info.name = fileStem(info.location);
            failure = "the plug-in did not load";
        }
    } catch (const processing::ShellPluginException& shell) {
        // A shell is no failure: the reason stays empty, so the method returns before the failure
        // part. The list goes out only to a caller that asked for it.
        if (classes != nullptr)
            *classes = shell.getPlugins();
        info.access = 1;
        info.name = fileStem(info.location);
        info.timestamp = lastWriteTime(info.location);
    } catch (const IsolatedProbe::Ended& e) {
        // Has its own handler ahead of the general ones, because this is the one case that marks
        // the module in the journal.
        failure = e.what();
        ended = true;
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        failure = "unknown failure";
    }
    // What ended the helper would end a host loading the module in process; a module that loads,
    // or fails in an ordinary way, harms no host.
    if (ended)
        journal.mark(module, failure);
    else
        journal.clear(module);
    if (failure.empty())
        return;
    // Not needed when the probe itself reported 2, as that branch has already written the mark and
    // the name. After a thrown failure the "?" line follows the bare path, so the log no longer
    // ends like one cut off by a crash.
    if (info.access != 2) {
        appendInitLog("?" + info.location);
        info.access = 2;
        info.timestamp = lastWriteTime(info.location);
        info.name = fileStem(info.location);
    }
    m_failure = failure;
    ::processing::writeModuleLog("scan: " + info.location + " failed: " + failure);
}

std::string PluginCollection::failureText() const
{
    // An empty reason with access 2 means the file was not probed in this scan: its row still
    // carries the old failure.
    return m_failure.empty() ? "failed in an earlier scan" : m_failure;
}

// ---- clean-up ---------------------------------------------------------------------------------

void PluginCollection::removeStalePlugins()
{
    // Run only after a complete walk, since plug-ins without the present stamp go; rows with
    // doNotDelete set stay.
    executer()->exec("DELETE FROM plugins WHERE scanstamp!=? AND doNotDelete=0",
                     Parameters{std::make_shared<Int64Parameter>(1, m_scanStamp)});
}

void PluginCollection::cleanUpFolders()
{
    auto connection = executer();
    connection->exec("DELETE FROM folders WHERE id!=1 AND scanstamp!=? AND doNotDelete=0;",
                     Parameters{std::make_shared<Int64Parameter>(1, m_scanStamp)});
    // The passes below only hide, so a folder that has gained a plug-in since the last scan must
    // be shown again first.
    connection->exec("UPDATE folders SET visible=1;");
    // Hide folders with no visible child and no loadable plug-in, pass after pass, so that parents
    // emptied by one pass are hidden by the next.
    for (;;) {
        Rows rows;
        // Yields visible folders that are not the parent of a visible folder and hold no plug-in
        // with access 0 or 1. If folder 4 holds just folder 5, and 5 just a failed plug-in, the
        // first pass yields 5 and the second 4. EXCEPT copes with a NULL parentFolderId, where NOT
        // IN with a NULL in its list would match no row.
        connection->query("SELECT id FROM folders WHERE visible = 1 "
                          "EXCEPT "
                          "SELECT parentFolderId FROM folders WHERE visible = 1 "
                          "EXCEPT "
                          "SELECT folderId FROM plugins WHERE access == 0 OR access == 1;",
                          rows);
        // Every pass that gets past this line hides the folders it found, so the set shrinks until
        // the loop ends.
        if (rows.empty())
            break;
        for (const auto& row : rows)
            connection->exec("UPDATE folders SET visible = ? WHERE id = ?;",
                             Parameters{std::make_shared<IntParameter>(1, 0), std::make_shared<Int64Parameter>(2, row->getInt64("id", 0))});
    }
}

// The returned function blocks its caller until the box is answered, so it must not be called on
// the window thread, which would then wait for itself.
PluginCollection::Asker PluginCollection::windowThreadAsker()
{
    return [](const std::string& caption, const std::string& text) {
        // A promise cannot be copied; shared, it lets the closure be copied and keeps the promise
        // alive until the window thread runs it.
        auto answer = std::make_shared<std::promise<int>>();
        auto future = answer->get_future();
        vardun::tavik::components::WindowToolkit::getDefaultToolkit()->invokeLater(
            [answer, caption, text] {
                try {
                    int kind = 1;
                    answer->set_value(vardun::com::showMessageBox(caption, text, kind));
                } catch (...) {
                    // The waiting thread needs a value even when the box fails; checkLastAccess
                    // takes 0 as not skipping the file.
                    answer->set_value(0);
                }
            },
            0);
        return future.get();
    };
}

// ---- the probe --------------------------------------------------------------------------------

void PluginCollection::defaultProbe(const std::shared_ptr<kel::processing::IHostInfo>& hostInfo, processing::PluginInfo& info)
{
    IsolatedProbe::probe(hostInfo, info);
}

}  // namespace com
