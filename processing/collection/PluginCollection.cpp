#include "processing/collection/PluginCollection.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <sqlite3.h>

#include "com/Settings.h"
#include "processing/Plugin.h"
#include "processing/hosting/PluginFormat.h"
#include "processing/model/ModelFactory.h"
#include "processing/model/ObjectAddress.h"
#include "vardun/com/dialogs/Dialogs.h"
#include "vardun/com/dialogs/MessageBox.h"
#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/com/threads/TimedLock.h"

namespace com {

namespace fs = std::filesystem;
using vardun::cpsqlite::DataBase;
using vardun::cpsqlite::DataBaseConnectionFailed;
using vardun::cpsqlite::DataBaseQueryFailed;
using vardun::cpsqlite::Int64Parameter;
using vardun::cpsqlite::IntParameter;
using vardun::cpsqlite::Parameters;
using vardun::cpsqlite::TextParameter;

namespace {

// ---- statements -------------------------------------------------------------------------------

constexpr const char* kCreateFolders =
    "CREATE TABLE IF NOT EXISTS folders ( "
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "parentFolderID INTEGER UNSIGNED NULL,name VARCHAR(45) NOT NULL, "
    "location TEXT NOT NULL, "
    "scanstamp INTEGER UNSIGNED NULL, "
    "visible BOOLEAN NOT NULL DEFAULT 1, "
    "doNotDelete BOOLEAN NOT NULL DEFAULT 0,"
    "FOREIGN KEY(parentFolderID) REFERENCES folders(id) ON UPDATE CASCADE  ON DELETE CASCADE, "
    "UNIQUE ( location ) );";
constexpr const char* kCreatePlugins =
    "CREATE TABLE IF NOT EXISTS plugins ( "
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "location TEXT NOT NULL, "
    "uid INTEGER NOT NULL, "
    "uidX TEXT, "
    "plugin_type INTEGER NOT NULL DEFAULT 0, "
    "is_synth INTEGER NOT NULL DEFAULT 0, "
    "folderID INTEGER UNSIGNED NULL,name VARCHAR(50) NOT NULL, "
    "access INTEGER DEFAULT 0, "
    "timestamp INTEGER NOT NULL DEFAULT 0, "
    "scanstamp INTEGER NOT NULL DEFAULT 0, "
    "doNotDelete BOOLEAN NOT NULL DEFAULT 0,"
    "FOREIGN KEY(folderID) REFERENCES folders(id) ON UPDATE CASCADE  ON DELETE CASCADE,"
    "UNIQUE ( location ) );";
constexpr const char* kCreateCurrentScan =
    "CREATE TABLE IF NOT EXISTS currentscan ( "
    "scanstamp INTEGER UNSIGNED NULL);";
constexpr const char* kCreateHistory =
    "CREATE TABLE IF NOT EXISTS history ( "
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "plugId INTEGER NOT NULL, "
    "timestamp INTEGER NOT NULL, "
    "FOREIGN KEY(plugId) REFERENCES plugins(id) ON UPDATE CASCADE  ON DELETE CASCADE);";

constexpr const char* kErrorText =
    "Could not create/access the databasefile in your Corvane folder. Please check write protection or try to run host as administrator.";

// ---- helpers ----------------------------------------------------------------------------------

std::timed_mutex s_instanceMutex;           // serializes making the instance; any thread
std::weak_ptr<PluginCollection> s_instance;  // guarded by s_instanceMutex

std::int64_t systemSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void showWarning()
{
    int kind = 2;
    vardun::com::showMessageBox("Error.", kErrorText, kind);
}

// A file we may rebuild: no database, or a damaged one. Busy, locked, read-only, I/O and permission
// errors are not: rebuilding would lose every row of a file that is merely in use.
bool isDamagedCode(std::int32_t code)
{
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

void moveAside(const fs::path& file, const std::string& suffix)
{
    std::error_code error;
    if (fs::exists(file, error))
        fs::rename(file, file.string() + suffix);
}

std::string groupOf(int pluginType)
{
    using namespace kel::processing;
    switch (pluginType) {
    case kFormatVst2: return "vst2x";
    case kFormatVst3: return "vst3x";
    case kFormatDx: return "dx";
    case kFormatAu: return "au";
    case kFormatLua: return "lua";
    default: return "unknown-plugin";
    }
}

}  // namespace

std::string toObjectAddress(const processing::PluginInfo& info)
{
    kel::processing::ObjectAddress address;
    address.domain = "processing";
    address.group = groupOf(info.plugin_type);
    address.type = "Plugin";
    address.argument = info.location;
    return address.toString();
}

std::string stripTrailingSlash(const std::string& location)
{
    if (location.at(location.size() - 1) == '/')  // at: an empty location throws std::out_of_range
        return location.substr(0, location.size() - 1);
    return location;
}

// ---- creation ---------------------------------------------------------------------------------

PluginCollection::Ptr PluginCollection::instance()
{
    auto guard = VARDUN_TIMED_LOCK(s_instanceMutex, vardun::com::kLockWaitDefault);
    if (auto live = s_instance.lock())
        return live;
    Ptr made(new PluginCollection());
    s_instance = made;
    return made;
}

PluginCollection::PluginCollection()
    : m_settings(Settings::instance()),
      m_clock(systemSeconds),
      m_probe(defaultProbe),
      m_asker([](const std::string& caption, const std::string& text) {
          // Nobody to ask (no display, a batch scan): the module that crashed the last scan is
          // skipped, or every headless scan would die in it again.
          if (!vardun::com::activeDialogBackend()) {
              std::fprintf(stderr, "[%s] %s\nno display to ask: skipped\n", caption.c_str(), text.c_str());
              return 1;
          }
          int kind = 1;
          return vardun::com::showMessageBox(caption, text, kind);
      })
{
    open();
}

PluginCollection::~PluginCollection() = default;

void PluginCollection::open()
{
    // Before module start-up has set the module folder there is no database file to speak of (the
    // path would name the file-system root); nothing is opened and no box is shown.
    if (m_settings.getBaseFolder().empty())
        throw vardun::com::exceptions::IllegalStateException("no module folder", VARDUN_SOURCE, std::to_string(__LINE__));
    const fs::path path = m_settings.getDbDumpPath();
    std::error_code error;
    const auto size = fs::file_size(path, error);
    const bool fresh = error ? !fs::exists(path, error) : size == 0;
    bool damaged = false;
    try {
        m_database = DataBase::create(path.string());
        try {
            checkDataBase();
            if (!fresh) {
                // Fails for a file that holds no collection.
                Rows rows;
                executer()->query("SELECT * FROM currentscan;", rows);
            }
        } catch (const DataBaseConnectionFailed& e) {
            damaged = isDamagedCode(e.getCode());
            throw;
        } catch (const DataBaseQueryFailed& e) {
            damaged = isDamagedCode(e.getCode()) ||
                      (e.getCode() == SQLITE_ERROR && std::string(e.what()).find("no such table") != std::string::npos);
            throw;
        }
        createTables();
        return;
    } catch (...) {
        if (!damaged) {
            showWarning();
            throw;
        }
    }
    // Recovery: the damaged file (and any journal of it, which SQLite would replay into the new
    // file) is kept aside for the user, and an empty collection takes its place.
    try {
        m_database.reset();
        const auto suffix = ".damaged-" + std::to_string(now());
        for (const char* companion : {"-journal", "-wal", "-shm"})
            moveAside(path.string() + companion, suffix + companion);
        moveAside(path, suffix);
        m_database = DataBase::create(path.string());
        createTables();
    } catch (...) {
        showWarning();
        throw;
    }
}

void PluginCollection::checkDataBase()
{
    Rows rows;
    executer()->query("PRAGMA quick_check(1);", rows);
    // SQLite names the column after the pragma ("quick_check"); older ones said "integrity_check".
    if (rows.empty() || (rows.front()->get("quick_check") != "ok" && rows.front()->get("integrity_check") != "ok"))
        throw DataBaseConnectionFailed(SQLITE_CORRUPT);
}

void PluginCollection::createTables()
{
    auto connection = executer();
    // Write-ahead logging (kept in the file): every statement still commits on its own, but a commit
    // appends to the log instead of syncing a rollback journal and the file each time. Set only on a
    // file found sound, so a damaged one is kept aside exactly as it was.
    connection->exec("PRAGMA journal_mode=WAL;");
    connection->exec(kCreateFolders);
    connection->exec(kCreatePlugins);
    connection->exec(kCreateCurrentScan);
    connection->exec(kCreateHistory);
    Rows rows;
    Parameters parameters{std::make_shared<TextParameter>(1, "root")};
    connection->query("SELECT * FROM folders WHERE name = ?;", parameters, rows);
    if (rows.empty())
        connection->exec("INSERT INTO folders ( name, parentFolderID, location ) VALUES ( 'root', NULL, '/' )");
    migrateColumn("SELECT doNotDelete FROM folders;", "ALTER TABLE folders ADD COLUMN doNotDelete BOOLEAN NOT NULL DEFAULT 0;");
    migrateColumn("SELECT doNotDelete FROM plugins;", "ALTER TABLE plugins ADD COLUMN doNotDelete BOOLEAN NOT NULL DEFAULT 0;");
    migrateColumn("SELECT uidX FROM plugins;", "ALTER TABLE plugins ADD COLUMN uidX;");
}

void PluginCollection::migrateColumn(const char* check, const char* alter)
{
    auto connection = executer();
    try {
        connection->exec(check);
    } catch (const DataBaseQueryFailed&) {
        connection->exec(alter);
        connection->exec(check);
    }
}

std::int64_t PluginCollection::now() const
{
    std::lock_guard lock(m_servicesMutex);
    return m_clock();
}

void PluginCollection::setClock(Clock clock)
{
    std::lock_guard lock(m_servicesMutex);
    m_clock = clock ? std::move(clock) : Clock(systemSeconds);
}

void PluginCollection::setProbe(Probe probe)
{
    std::lock_guard lock(m_servicesMutex);
    m_probe = probe ? std::move(probe) : Probe(defaultProbe);
}

void PluginCollection::setAsker(Asker asker)
{
    std::lock_guard lock(m_servicesMutex);
    if (asker)
        m_asker = std::move(asker);
}

// ---- rows to records --------------------------------------------------------------------------

void PluginCollection::toPluginInfos(const Rows& rows, PluginList& plugins, const RowCallback& callback)
{
    std::size_t index = 0;
    for (const auto& row : rows) {
        // A value that is no number (a row written by a script, say) keeps the record's default.
        processing::PluginInfo info;
        info.location = row->get("location");
        info.id = static_cast<int>(row->getInt64("id", info.id));
        info.name = row->get("name");
        info.timestamp = row->getInt64("timestamp", info.timestamp);
        info.access = static_cast<int>(row->getInt64("access", info.access));
        info.uidX = row->get("uidX");
        info.is_synth = row->getInt64("is_synth", info.is_synth) != 0 ? 1 : 0;
        info.plugin_type = static_cast<int>(row->getInt64("plugin_type", info.plugin_type));
        plugins.push_back(std::move(info));
        if (callback)
            callback(index, *row);
        ++index;
    }
}

// ---- lookups ----------------------------------------------------------------------------------

processing::PluginInfo PluginCollection::getPlugin(const std::string& file)
{
    Rows rows;
    Parameters parameters{std::make_shared<TextParameter>(1, file)};
    executer()->query("SELECT * FROM plugins WHERE location = ?;", parameters, rows);
    if (rows.empty())
        return {};
    PluginList plugins;
    toPluginInfos({rows.front()}, plugins);
    return plugins.front();
}

PluginFolder PluginCollection::getFolderByLocation(const std::string& folder)
{
    Rows rows;
    Parameters parameters{std::make_shared<TextParameter>(1, stripTrailingSlash(folder))};
    executer()->query("SELECT * FROM folders WHERE location = ?;", parameters, rows);
    if (rows.empty())
        return {};
    return {rows.front()->get("name"), rows.front()->getInt64("id", 0)};
}

PluginFolder PluginCollection::getFolder(std::int64_t id)
{
    Rows rows;
    Parameters parameters{std::make_shared<Int64Parameter>(1, id)};
    executer()->query("SELECT * FROM folders WHERE id = ?;", parameters, rows);
    if (rows.empty())
        return {};
    return {rows.front()->get("name"), id};
}

void PluginCollection::getFolders(std::int64_t folderId, FolderList& folders)
{
    Rows rows;
    Parameters parameters{std::make_shared<Int64Parameter>(1, folderId)};
    executer()->query("SELECT * FROM folders WHERE parentFolderID = ? AND visible = 1;", parameters, rows);
    for (const auto& row : rows)
        folders.push_back({row->get("name"), row->getInt64("id", 0)});
}

void PluginCollection::getPlugins(std::int64_t folderId, PluginList& plugins, bool includeFailed)
{
    Rows rows;
    Parameters parameters{std::make_shared<Int64Parameter>(1, folderId)};
    executer()->query(includeFailed ? "SELECT * FROM plugins WHERE folderID=?;"
                                    : "SELECT * FROM plugins WHERE folderID=? AND access <> 2;",
                      parameters, rows);
    toPluginInfos(rows, plugins);
}

bool PluginCollection::isUpToDate()
{
    const auto folders = m_settings.getPluginFolders();
    auto connection = executer();
    Rows rows;
    if (folders.empty()) {
        Parameters parameters{std::make_shared<Int64Parameter>(1, 1)};
        connection->query("SELECT * FROM folders WHERE parentFolderID = ?;", parameters, rows);
        return rows.empty();
    }
    // One bound statement per folder, in the form the scan stores it.
    for (const auto& folder : folders) {
        Parameters parameters{std::make_shared<TextParameter>(1, rootLocation(folder))};
        connection->query("SELECT id FROM folders WHERE location = ?;", parameters, rows);
        if (rows.empty())
            return false;
    }
    return true;
}

std::int32_t PluginCollection::count(const char* statement)
{
    Rows rows;
    executer()->query(statement, rows);
    return rows.empty() ? 0 : rows.front()->getInt("COUNT(id)");
}

std::int32_t PluginCollection::getSucceededCount()
{
    return count("SELECT COUNT(id) FROM plugins WHERE access = 1;");
}

std::int32_t PluginCollection::getFailedCount()
{
    return count("SELECT COUNT(id) FROM plugins WHERE access = 2;");
}

std::int32_t PluginCollection::getSkippedCount()
{
    return count("SELECT COUNT(id) FROM plugins WHERE access = 0;");
}

// ---- history ----------------------------------------------------------------------------------

void PluginCollection::addToHistory(const processing::PluginInfo& info)
{
    executer()->exec("INSERT INTO history(plugId, timestamp) VALUES (?,?);",
                     Parameters{std::make_shared<IntParameter>(1, info.id), std::make_shared<Int64Parameter>(2, now())});
}

void PluginCollection::getRecentlyUsed(PluginList& plugins, Labels& labels)
{
    if (plugins.size() != labels.size())
        return;
    // The history time gets its own name: the row map keeps the first of two "timestamp" columns,
    // which is the plug-in file's time.
    Rows rows;
    executer()->query("SELECT plugins.*, history.timestamp AS historyTime FROM plugins JOIN history"
                      " ON plugins.id = history.plugId ORDER BY history.timestamp DESC, history.id DESC;",
                      rows);
    // A time no calendar date can show (a row written by a script, say) skips its own entry.
    Rows shown;
    Labels shownLabels;
    // The calendar's range: 1400-01-01 to 9999-12-31 23:59:59 (the conversion overflows far outside it).
    constexpr std::int64_t kFirstSecond = -17987443200;
    constexpr std::int64_t kLastSecond = 253402300799;
    for (const auto& row : rows) {
        try {
            const std::int64_t seconds = row->getInt64("historyTime", 0);
            if (seconds < kFirstSecond || seconds > kLastSecond)
                continue;
            const auto time = boost::posix_time::from_time_t(static_cast<std::time_t>(seconds));
            if (time.is_special())
                continue;
            shownLabels.push_back("[" + boost::posix_time::to_simple_string(time) + "]");
            shown.push_back(row);
        } catch (const std::exception&) {
        }
    }
    toPluginInfos(shown, plugins);
    labels.splice(labels.end(), shownLabels);
}

void PluginCollection::getMostUsed(PluginList& plugins, Labels& labels)
{
    if (plugins.size() != labels.size())
        return;
    Rows rows;
    executer()->query("SELECT plugins.*, COUNT(*) AS count, plugId FROM history JOIN plugins"
                      " ON history.plugId = plugins.id GROUP BY plugId ORDER BY count DESC;",
                      rows);
    toPluginInfos(rows, plugins, [&labels](std::size_t, const DataBase::Result& row) {
        labels.push_back("[" + std::to_string(row.getInt64("count", 0)) + "]");
    });
}

// ---- plug-ins in circuits ---------------------------------------------------------------------

processing::PluginInfo PluginCollection::resolvePlugin(processing::PluginInfo& info)
{
    const auto [file, id] = kel::processing::splitPluginLocation(info.location);
    info.location = file;
    if (!getPlugin(file).location.empty() || findMovedPlugin(info)) {
        info.location = kel::processing::makePluginLocation(info.location, id);
        return info;
    }
    return {};
}

std::shared_ptr<kel::processing::Plugin> PluginCollection::createPlugin(std::shared_ptr<kel::processing::IHostInfo> hostInfo,
                                                                       processing::PluginInfo& info)
{
    if (resolvePlugin(info).location.empty())
        return {};
    return kel::processing::ModelFactory::instance().createPlugin<kel::processing::Plugin>(toObjectAddress(info), std::move(hostInfo));
}

bool PluginCollection::findMovedPlugin(processing::PluginInfo& info)
{
    auto connection = executer();
    Rows byName;
    Rows byId;
    Parameters name{std::make_shared<TextParameter>(1, info.name)};
    connection->query("SELECT * FROM plugins WHERE name=?;", name, byName);
    Parameters id{std::make_shared<TextParameter>(1, info.uidX)};
    connection->query("SELECT * FROM plugins WHERE uidX=?;", id, byId);
    byName.insert(byName.end(), byId.begin(), byId.end());
    PluginList candidates;
    toPluginInfos(byName, candidates);
    for (const auto& candidate : candidates) {
        if (candidate.uidX == info.uidX && candidate.plugin_type == info.plugin_type && candidate.is_synth == info.is_synth) {
            info = candidate;
            return true;
        }
    }
    return false;
}

}  // namespace com
