#include "vardun/cpsqlite/DataBase.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <charconv>
#include <map>

#include <sqlite3.h>

#include "vardun/com/threads/TimedLock.h"

namespace vardun::cpsqlite {

namespace fs = std::filesystem;

// Path to database, weakly: a database lives while somebody holds it, and its destructor removes
// its own entry. Every DataBase holds the registry too, so the registry outlives them all.
struct DataBase::Registry {
    std::mutex mutex;  // guards entries; create and the destructors, any thread
    std::map<fs::path, std::weak_ptr<DataBase>> entries;
};

namespace {

constexpr std::size_t kMaxStatementSize = 1'000'000'000;

const std::shared_ptr<DataBase::Registry>& registry()
{
    static const std::shared_ptr<DataBase::Registry> s_registry = std::make_shared<DataBase::Registry>();
    return s_registry;
}
// Made before the program's entry runs, so no database can outlive it.
[[maybe_unused]] const bool s_registryMade = static_cast<bool>(registry());

std::string lowerAscii(std::string text)
{
    for (auto& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Reads a number the way a "C"-locale input stream does (leading blanks and a "+" allowed, the
// longest number prefix taken, out of range fails) without a stream per value: rows are read by
// the thousand.
template <class T>
bool readNumber(const std::string& text, T& value)
{
    const char* begin = text.data();
    const char* const end = begin + text.size();
    while (begin != end && std::isspace(static_cast<unsigned char>(*begin)))
        ++begin;
    if (begin != end && *begin == '+' && begin + 1 != end && *(begin + 1) != '-')
        ++begin;
    const auto [next, error] = std::from_chars(begin, end, value);
    return error == std::errc() && next != begin;
}

bool readBool(const std::string& text, bool& value)
{
    long number = 0;
    if (!readNumber(text, number) || (number != 0 && number != 1))
        return false;
    value = number == 1;
    return true;
}

// Fails the statement with SQLite's text, or "unknown reaon." when it gives none.
[[noreturn]] void fail(int code, const char* text, const std::string& sql)
{
    if (text != nullptr && *text != '\0')
        throw DataBaseQueryFailed(std::string("SQLite3 query failed: ") + text, code, sql);
    throw DataBaseQueryFailed("unknown reaon.", code, sql);
}

}  // namespace

// ---- Result -----------------------------------------------------------------------------------

std::string DataBase::Result::get(const std::string& column) const
{
    const auto it = m_values.find(lowerAscii(column));
    return it == m_values.end() ? std::string("NULL") : it->second;
}

std::int32_t DataBase::Result::getInt(const std::string& column) const
{
    std::int32_t value = 0;
    return readNumber(get(column), value) ? value : 0;
}

std::int64_t DataBase::Result::getInt64(const std::string& column) const
{
    return getInt64(column, 0);
}

std::int64_t DataBase::Result::getInt64(const std::string& column, std::int64_t fallback) const
{
    std::int64_t value = 0;
    return readNumber(get(column), value) ? value : fallback;
}

bool DataBase::Result::getBool(const std::string& column) const
{
    bool value = false;
    return readBool(get(column), value) ? value : false;
}

void DataBase::Result::add(const std::string& column, std::string value)
{
    m_values.try_emplace(lowerAscii(column), std::move(value));
}

// ---- Executer ---------------------------------------------------------------------------------

DataBase::Executer::Executer(DataBase* database, sqlite3* connection) : m_database(database), m_connection(connection) {}

DataBase::Executer::~Executer()
{
    sqlite3_close(m_connection);
}

void DataBase::Executer::query(const std::string& sql, Parameters& parameters, Rows& rows)
{
    if (sql.size() > kMaxStatementSize) {
        parameters.clear();
        throw DataBaseQueryFailed("query size overflow.", 2147483647, sql);
    }
    rows.clear();
    Rows collected;
    // Statement after statement, as sqlite3_exec runs a text, but each bound to the parameters
    // right after it is prepared. A bind to an index the statement lacks changes nothing.
    const char* tail = sql.c_str();
    const char* const end = tail + sql.size();
    int code = SQLITE_OK;
    std::string error;
    while (tail < end && *tail != '\0') {
        sqlite3_stmt* statement = nullptr;
        const char* next = nullptr;
        code = sqlite3_prepare_v2(m_connection, tail, static_cast<int>(end - tail), &statement, &next);
        if (code != SQLITE_OK) {
            error = sqlite3_errmsg(m_connection);
            break;
        }
        tail = next;
        if (statement == nullptr)
            continue;  // blanks or a comment
        for (const auto& parameter : parameters)
            parameter->bind(statement);
        const int columns = sqlite3_column_count(statement);
        std::vector<std::string> names;  // lowered once per statement, not once per row
        for (int i = 0; i < columns; ++i) {
            const char* name = sqlite3_column_name(statement, i);
            names.push_back(lowerAscii(name != nullptr ? name : ""));
        }
        while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
            auto row = std::make_shared<Result>();
            row->reserve(names.size());
            for (int i = 0; i < columns; ++i) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
                const int size = sqlite3_column_bytes(statement, i);
                row->addLowered(names[static_cast<std::size_t>(i)],
                                text != nullptr ? std::string(text, static_cast<std::size_t>(size)) : "NULL");
            }
            collected.push_back(std::move(row));
        }
        if (code == SQLITE_DONE)
            code = SQLITE_OK;
        else
            error = sqlite3_errmsg(m_connection);
        sqlite3_finalize(statement);
        if (code != SQLITE_OK)
            break;
    }
    parameters.clear();
    if (code != SQLITE_OK)
        fail(code, error.c_str(), sql);
    rows = std::move(collected);
}

void DataBase::Executer::query(const std::string& sql, Rows& rows)
{
    Parameters none;
    query(sql, none, rows);
}

void DataBase::Executer::exec(const std::string& sql, Parameters parameters)
{
    Rows dropped;
    query(sql, parameters, dropped);
}

std::int64_t DataBase::Executer::getLastInsertId() const
{
    return sqlite3_last_insert_rowid(m_connection);
}

// ---- DataBase ---------------------------------------------------------------------------------

DataBase::DataBase(fs::path path, std::shared_ptr<Registry> registry) : m_path(std::move(path)), m_registry(std::move(registry)) {}

DataBase::~DataBase()
{
    std::lock_guard lock(m_registry->mutex);
    // Another thread may already have made the next database of this path: keep its entry.
    const auto it = m_registry->entries.find(m_path);
    if (it != m_registry->entries.end() && it->second.expired())
        m_registry->entries.erase(it);
}

std::shared_ptr<DataBase> DataBase::create(const std::string& path)
{
    // Serialized mode lets the browsers, the scan and the scripts share one connection.
    static const bool s_threadSafe = sqlite3_threadsafe() != 0;
    if (!s_threadSafe)
        throw DataBaseConnectionFailed();
    const fs::path absolute = fs::absolute(fs::path(path));
    std::error_code error;
    if (fs::is_symlink(fs::symlink_status(absolute, error)))
        throw DataBaseLocationIsLink();
    const auto& shared = registry();
    std::lock_guard lock(shared->mutex);
    auto& entry = shared->entries[absolute];
    if (auto existing = entry.lock())
        return existing;
    std::shared_ptr<DataBase> database(new DataBase(absolute, shared));
    database->m_self = database;
    entry = database;
    return database;
}

std::shared_ptr<DataBase::Executer> DataBase::getExecuter()
{
    std::lock_guard lock(m_executerMutex);
    if (auto live = m_executer.lock())
        return live;
    sqlite3* connection = nullptr;
    const int code = sqlite3_open_v2(m_path.c_str(), &connection,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (code != SQLITE_OK) {
        sqlite3_close(connection);
        throw DataBaseConnectionFailed(code);
    }
    // Another process scanning the same file holds its write lock for one statement at a time: wait
    // for it (the product's lock wait) instead of failing at once.
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
        vardun::com::LockWaits::effective(vardun::com::kLockWaitDefault));
    sqlite3_busy_timeout(connection, static_cast<int>(std::min<std::int64_t>(wait.count(), INT32_MAX)));
    auto executer = std::make_shared<Executer>(this, connection);  // closes the connection if we leave
    try {
        executer->exec("PRAGMA foreign_keys=ON;");
        executer->exec("PRAGMA synchronous = 1");
    } catch (const DataBaseQueryFailed& e) {
        throw DataBaseConnectionFailed(e.getCode());
    }
    m_executer = executer;
    return executer;
}

}  // namespace vardun::cpsqlite
