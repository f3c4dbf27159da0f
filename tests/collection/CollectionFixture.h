#pragma once
// A plug-in collection in a temporary base folder: the settings point at the folder, no plug-in
// folder is configured, fast scan is off and boxes go to a scripted dialog backend.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "com/PluginCollection.h"
#include "com/Settings.h"
#include "support/ScriptedDialogs.h"
#include "vardun/cpsqlite/DataBase.h"

namespace corvane::test {

namespace fs = std::filesystem;

inline fs::path makeTempFolder(const std::string& tag)
{
    static int s_counter = 0;
    const auto folder = fs::temp_directory_path() /
                        ("corvane_" + tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(++s_counter));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

/// Runs `sql` in the sqlite3 program and answers its output (the shell is ours: paths are temporary
/// folders we made).
inline std::string sqliteShell(const fs::path& file, const std::string& sql)
{
    const std::string command = "sqlite3 '" + file.string() + "' \"" + sql + "\" 2>&1";
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, n);
        ::pclose(pipe);
    }
    return output;
}

/// A sqlite3 process that holds the file's exclusive lock until the object dies.
class ForeignLock {
public:
    explicit ForeignLock(const fs::path& file)
    {
        const std::string command = "sqlite3 '" + file.string() + "' > /dev/null 2>&1";
        m_pipe = ::popen(command.c_str(), "w");
        // The busy wait: the test's own check may hold a shared lock just as the lock is taken.
        std::fputs(".timeout 5000\nBEGIN EXCLUSIVE;\nSELECT 1;\n", m_pipe);
        std::fflush(m_pipe);
    }
    ~ForeignLock()
    {
        std::fputs("COMMIT;\n.quit\n", m_pipe);
        ::pclose(m_pipe);
    }

private:
    FILE* m_pipe = nullptr;
};

class CollectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_base = makeTempFolder("collection");
        auto& settings = com::Settings::instance();
        settings.init(m_base.string());
        for (const auto& folder : settings.getPluginFolders())
            settings.removePluginFolder(folder);
        settings.setBool("fastScan", false);
    }
    void TearDown() override
    {
        m_collection.reset();
        fs::remove_all(m_base);
    }

    fs::path dbPath() const { return com::Settings::instance().getDbDumpPath(); }
    fs::path logPath() const { return com::Settings::instance().getInitLogPath(); }
    com::PluginCollection& collection()
    {
        if (!m_collection)
            m_collection = com::PluginCollection::instance();
        return *m_collection;
    }
    void release() { m_collection.reset(); }
    std::shared_ptr<vardun::cpsqlite::DataBase::Executer> sql() { return collection().getDataBase()->getExecuter(); }
    vardun::cpsqlite::DataBase::Rows rows(const std::string& statement)
    {
        vardun::cpsqlite::DataBase::Rows result;
        sql()->query(statement, result);
        return result;
    }

    fs::path m_base;
    ScriptedDialogs::Scope m_dialogs;
    std::shared_ptr<com::PluginCollection> m_collection;
};

}  // namespace corvane::test
