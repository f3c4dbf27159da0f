/*
 * Pins down what callers of the SQLite layer may rely on, each test working on database files in
 * its own temporary folder. A DataBase stands for a path and is shared by those who name it; its
 * Executer stands for the open connection and lives as long as somebody holds it. Statements run
 * through the Executer, which fills the caller's rows, uses up the caller's parameters and reports
 * failure by exception.
 */
#include <gtest/gtest.h>

#include <thread>

#include "CollectionFixture.h"
#include "vardun/cpsqlite/DataBase.h"

namespace corvane::test {
namespace {

using vardun::cpsqlite::DataBase;
using vardun::cpsqlite::DataBaseQueryFailed;
using vardun::cpsqlite::Int64Parameter;
using vardun::cpsqlite::IntParameter;
using vardun::cpsqlite::Parameters;
using vardun::cpsqlite::TextParameter;

class SqliteLayer : public ::testing::Test {
protected:
    void SetUp() override { m_folder = makeTempFolder("sqlite"); }
    void TearDown() override { fs::remove_all(m_folder); }
    fs::path m_folder;
};

TEST_F(SqliteLayer, OneObjectPerAbsolutePathAndLinksRefused)
{
    const auto previous = fs::current_path();
    // The relative name is resolved against the working directory during create, so the directory
    // can be put back before the two objects are compared.
    fs::current_path(m_folder);
    auto relative = DataBase::create("plugins.db");
    auto absolute = DataBase::create((m_folder / "plugins.db").string());
    fs::current_path(previous);
    EXPECT_EQ(relative, absolute);
    EXPECT_EQ(absolute->getPath(), m_folder / "plugins.db");
    EXPECT_NE(DataBase::create((m_folder / "other.db").string()), absolute);

    fs::create_symlink(m_folder / "plugins.db", m_folder / "link.db");
    EXPECT_THROW(DataBase::create((m_folder / "link.db").string()), vardun::cpsqlite::DataBaseLocationIsLink);

    // The registry holds databases weakly: released, a path gets a fresh object.
    std::weak_ptr<DataBase> weak = absolute;
    relative.reset();
    // Both pointers hold the same object, so the weak one expires only after the second reset.
    absolute.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_NE(DataBase::create((m_folder / "plugins.db").string()), nullptr);
}

TEST_F(SqliteLayer, EveryStatementOfATextGetsTheParameters)
{
    auto database = DataBase::create((m_folder / "t.db").string());
    auto executer = database->getExecuter();
    executer->exec("CREATE TABLE t (a INTEGER, b TEXT, c INTEGER);");
    // The parameters stand out of order on purpose: the number given first decides the place, so
    // -7 goes to ?1 and the text to ?2. The second INSERT does not use ?3, and the leftover value
    // must not make it fail.
    Parameters parameters{std::make_shared<TextParameter>(2, "two's"), std::make_shared<IntParameter>(1, -7),
                          std::make_shared<Int64Parameter>(3, 5'000'000'000LL)};
    DataBase::Rows rows;
    executer->query("INSERT INTO t VALUES (?1, ?2, ?3); INSERT INTO t VALUES (?1, ?2, NULL);  -- done\n", parameters, rows);
    // A query consumes its parameters, so a caller has to fill the list again before the next one.
    EXPECT_TRUE(parameters.empty());
    executer->query("SELECT a, b AS B, c FROM t ORDER BY rowid;", rows);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->get("A"), "-7");
    EXPECT_EQ(rows[0]->getInt("a"), -7);
    EXPECT_EQ(rows[0]->get("b"), "two's");
    EXPECT_EQ(rows[0]->values().count("b"), 1u);  // keys are small letters
    EXPECT_EQ(rows[0]->getInt64("c"), 5'000'000'000LL);
    // A null value and a missing column both read as the text NULL; getInt64 returns the caller's
    // default for both.
    EXPECT_EQ(rows[1]->get("c"), "NULL");
    EXPECT_EQ(rows[1]->getInt64("c", 42), 42);
    EXPECT_EQ(rows[1]->get("missing"), "NULL");
    EXPECT_EQ(rows[1]->getInt64("missing", -1), -1);

    executer->query("SELECT COUNT(a) FROM t WHERE b = 'two''s';", rows);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->values().size(), 1u);
    // The quote doubled in SQL matches the single one bound above, so both rows count. An unnamed
    // column is found by its expression text.
    EXPECT_EQ(rows[0]->getInt("COUNT(a)"), 2);
    EXPECT_EQ(executer->getLastInsertId(), 2);

    // A repeated column name keeps its first value.
    executer->query("SELECT 1 AS x, 2 AS X;", rows);
    EXPECT_EQ(rows[0]->get("x"), "1");
}

TEST_F(SqliteLayer, AFailingStatementLeavesRowsAndParametersEmpty)
{
    auto executer = DataBase::create((m_folder / "t.db").string())->getExecuter();
    executer->exec("CREATE TABLE t (a INTEGER UNIQUE);");
    executer->exec("INSERT INTO t VALUES (1);");
    DataBase::Rows rows;
    executer->query("SELECT a FROM t;", rows);
    ASSERT_EQ(rows.size(), 1u);
    Parameters parameters{std::make_shared<IntParameter>(1, 1)};
    // The SELECT succeeds and yields a row before the INSERT repeats the unique value 1, so rows
    // from the statement that worked must be dropped as well.
    const std::string statement = "SELECT a FROM t; INSERT INTO t VALUES (?);";
    try {
        executer->query(statement, parameters, rows);
        FAIL() << "the unique constraint did not fail";
    } catch (const DataBaseQueryFailed& e) {
        EXPECT_EQ(std::string(e.what()).rfind("SQLite3 query failed: ", 0), 0u) << e.what();
        EXPECT_EQ(e.getCode(), 19);  // SQLITE_CONSTRAINT
        EXPECT_EQ(e.getStatement(), statement);
    }
    EXPECT_TRUE(rows.empty());
    EXPECT_TRUE(parameters.empty());
    // Errors found while a statement is being prepared, such as bad syntax or an unknown table,
    // arrive as the same exception as a failed constraint.
    EXPECT_THROW(executer->exec("SELEC nonsense;"), DataBaseQueryFailed);
    EXPECT_THROW(executer->exec("SELECT * FROM missing;"), DataBaseQueryFailed);
}

TEST_F(SqliteLayer, ANewConnectionAfterTheLastHolderHasForeignKeysAgain)
{
    auto database = DataBase::create((m_folder / "t.db").string());
    auto first = database->getExecuter();
    EXPECT_EQ(database->getExecuter(), first);
    DataBase::Rows rows;
    first->exec("PRAGMA foreign_keys=OFF;");
    first->exec("CREATE TEMP TABLE scratch (a);");
    // This was the last holder, so the connection closes here, although the DataBase object itself
    // lives on.
    first.reset();
    auto second = database->getExecuter();
    second->query("PRAGMA foreign_keys;", rows);
    EXPECT_EQ(rows.at(0)->get("foreign_keys"), "1");
    second->query("PRAGMA synchronous;", rows);
    // 1 is NORMAL, while SQLite's usual default is 2 (FULL): the layer applies its own settings to
    // each new connection.
    EXPECT_EQ(rows.at(0)->get("synchronous"), "1");
    EXPECT_THROW(second->exec("SELECT * FROM scratch;"), DataBaseQueryFailed);  // the temp table died with its connection
}

TEST_F(SqliteLayer, AFolderThatCannotHoldTheFileFailsTheConnection)
{
    // Creating the object does not touch the file, so the missing folder shows only when a
    // connection is asked for.
    auto database = DataBase::create((m_folder / "missing" / "t.db").string());
    EXPECT_THROW(database->getExecuter(), vardun::cpsqlite::DataBaseConnectionFailed);
}

TEST_F(SqliteLayer, FirstUseFromTwoThreadsSharesObjectAndConnection)
{
    const auto path = (m_folder / "t.db").string();
    for (int round = 0; round < 20; ++round) {
        // These pointers die at the end of each round, so every round races again for a first
        // creation and a first connection. Each thread writes only its own pair, and they are
        // compared after both joins.
        std::shared_ptr<DataBase> a, b;
        std::shared_ptr<DataBase::Executer> ea, eb;
        std::thread one([&] { a = DataBase::create(path); ea = a->getExecuter(); });
        std::thread two([&] { b = DataBase::create(path); eb = b->getExecuter(); });
        one.join();
        two.join();
        EXPECT_EQ(a, b);
        EXPECT_EQ(ea, eb);
    }
}

}  // namespace
}  // namespace corvane::test
