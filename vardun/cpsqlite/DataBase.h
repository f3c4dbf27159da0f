#pragma once
// One SQLite database file of the process. `create` hands out the one DataBase object of a path
// (a process-wide registry keeps them weakly); `getExecuter` hands out the one open connection,
// which stays open while somebody holds an Executer and is opened afresh (foreign keys on,
// synchronous mode 1) by the next call after the last holder let go. Statements run from SQL text
// with typed parameters; rows come back as name-to-text maps.
//
// Threads: any thread. SQLite runs in serialized mode, so one connection serves several threads and
// each call runs alone; `create` and `getExecuter` are safe when two threads reach them first at once.
// A file that another process holds locked is waited for up to the product's lock wait (30 s,
// LockWaits), then the statement fails with SQLITE_BUSY.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "vardun/cpsqlite/DataBaseException.h"
#include "vardun/cpsqlite/Parameter.h"

struct sqlite3;

namespace vardun::cpsqlite {

class DataBase {
public:
    /// One result row. Keys are column names with ASCII capitals made small; a repeated column name
    /// keeps its first value; an SQL NULL reads as the text "NULL".
    class Result {
    public:
        using Ptr = std::shared_ptr<Result>;

        /// The value under the column name (any case), "NULL" when the row has no such column.
        std::string get(const std::string& column) const;
        /// The value read as a number in the "C" locale; 0 (false) when it is not one.
        std::int32_t getInt(const std::string& column) const;
        std::int64_t getInt64(const std::string& column) const;
        bool getBool(const std::string& column) const;
        /// The value as a 64-bit number, or `fallback` when the text is not a number (e.g. "NULL").
        std::int64_t getInt64(const std::string& column, std::int64_t fallback) const;

        /// Keeps the first value of a name, as the row reader requires.
        void add(const std::string& column, std::string value);
        /// As add, for a name already in small letters (the statement loop lowers each name once).
        void addLowered(const std::string& column, std::string value) { m_values.try_emplace(column, std::move(value)); }
        void reserve(std::size_t columns) { m_values.reserve(columns); }
        const std::unordered_map<std::string, std::string>& values() const noexcept { return m_values; }

    private:
        std::unordered_map<std::string, std::string> m_values;
    };
    using Rows = std::vector<Result::Ptr>;

    /// The open connection. Whoever uses an executer also holds its database.
    class Executer {
    public:
        Executer(DataBase* database, sqlite3* connection);
        ~Executer();
        Executer(const Executer&) = delete;
        Executer& operator=(const Executer&) = delete;

        /// Runs every statement of `sql` in turn, each bound to every parameter of `parameters`, and
        /// fills `rows` with the rows they produced. `parameters` is emptied afterwards, also on failure.
        /// Throws DataBaseQueryFailed (rows then stays empty).
        void query(const std::string& sql, Parameters& parameters, Rows& rows);
        void query(const std::string& sql, Rows& rows);
        /// query with the rows dropped.
        void exec(const std::string& sql, Parameters parameters = {});
        std::int64_t getLastInsertId() const;

    private:
        DataBase* m_database;
        sqlite3* m_connection;
    };

    virtual ~DataBase();

    /// The one database object of `path` (made absolute against the current folder; links are not
    /// resolved). Nothing is opened yet. Throws DataBaseLocationIsLink when the path is a symbolic link,
    /// DataBaseConnectionFailed when the SQLite library is not built thread-safe.
    static std::shared_ptr<DataBase> create(const std::string& path);

    /// The live connection, or a new one. Throws DataBaseConnectionFailed (with SQLite's code) when
    /// the file cannot be opened or a connection setting fails.
    std::shared_ptr<Executer> getExecuter();
    const std::filesystem::path& getPath() const noexcept { return m_path; }

    struct Registry;

private:
    DataBase(std::filesystem::path path, std::shared_ptr<Registry> registry);

    std::filesystem::path m_path;
    std::mutex m_executerMutex;  // guards m_executer: first use from two threads opens one connection
    std::weak_ptr<Executer> m_executer;
    std::shared_ptr<Registry> m_registry;
    std::weak_ptr<DataBase> m_self;
};

}  // namespace vardun::cpsqlite
