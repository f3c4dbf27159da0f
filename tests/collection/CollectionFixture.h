/*
 * Lends its tests a plug-in collection that lives and dies with one temporary folder. SetUp points
 * the process-wide settings there first, and the collection is fetched only when a test first asks
 * for it, so a test can still change settings or folders before that. Queries go through the
 * collection's own database, so asking for rows also brings the collection up.
 */
#pragma once
// A plug-in collection in a temporary base folder: the settings point at the folder, no plug-in
// folder is configured, fast scan is off, boxes go to a scripted dialog backend and the scan helper
// is the build's bridge program.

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

#include "com/Settings.h"
#include "processing/collection/PluginCollection.h"
#include "support/ScanHelpers.h"
#include "support/ScriptedDialogs.h"
#include "support/SqliteShell.h"
#include "vardun/cpsqlite/DataBase.h"

namespace corvane::test {

namespace fs = std::filesystem;

inline fs::path makeTempFolder(const std::string& tag)
{
    // Counter and process id together keep folders apart, as in corvane_journal_4711_1 and then
    // corvane_journal_4711_2; the counter is not synchronised, so call this from one thread.
    static int s_counter = 0;
    const auto folder = fs::temp_directory_path() /
                        ("corvane_" + tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(++s_counter));
    // Process ids are reused, so a folder left by an earlier run may already have this name; its
    // files would leak into the test.
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}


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
        // The fixture lets go of the collection before its folder and database file are deleted.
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
    // Drops only the fixture's reference; the next collection(), sql() or rows() call fetches the
    // instance again.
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
    ScanHelpers m_helpers;
    std::shared_ptr<com::PluginCollection> m_collection;
};

}  // namespace corvane::test
