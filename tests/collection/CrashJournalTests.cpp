// The crash journal as a file several processes share: loads of processes that ended become marks,
// loads going on and foreign lines do not, a mark goes when cleared, and an empty journal stays an
// empty file (a copy of the install folder must not see it vanish).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "CollectionFixture.h"
#include "processing/collection/CrashJournal.h"

namespace corvane::test {
namespace {

/// This process's start time as the journal writes it (field 22 of /proc/self/stat).
std::string ownStartTime()
{
    std::ifstream in("/proc/self/stat");
    std::string line;
    std::getline(in, line);
    std::istringstream fields(line.substr(line.rfind(')') + 1));
    std::string field;
    for (int index = 3; index <= 22 && fields >> field; ++index) {
    }
    return field;
}

class CrashJournalTest : public ::testing::Test {
protected:
    void SetUp() override { m_folder = makeTempFolder("journal"); }
    void TearDown() override { fs::remove_all(m_folder); }
    std::string path() const { return (m_folder / com::CrashJournal::kFileName).string(); }
    void write(const std::string& text) const { std::ofstream(path()) << text; }

    fs::path m_folder;
};

TEST_F(CrashJournalTest, onlyLoadsOfEndedProcessesBecomeMarks)
{
    const std::string self = std::to_string(::getpid());
    const struct {
        std::string line;
        bool marked;
    } cases[] = {
        {"loading " + self + " " + ownStartTime() + " 1 /m/alive.so", false},       // a load going on here
        {"loading " + self + " 1 2 /m/reused.so", true},                              // same id, another process
        {"loading 0 5 3 /m/none.so", true},                                            // no process at all
        {"crashed /m/marked.so\twhat the scan saw", true},
        {"loading " + self + " " + ownStartTime() + " 4", false},                     // no module: dropped
        {"crashed /m/noreason.so", false},                                             // no tab: dropped
        {"something else", false},
    };
    std::string text;
    for (const auto& c : cases)
        text += c.line + "\n";
    write(text);
    const com::CrashJournal journal(path());
    const auto marked = journal.keptOut();
    EXPECT_EQ(marked, (std::set<std::string>{"/m/reused.so", "/m/none.so", "/m/marked.so"}));
    EXPECT_EQ(journal.whyKeptOut("/m/none.so"), com::CrashJournal::kEndedWhileLoading);
    EXPECT_EQ(journal.whyKeptOut("/m/marked.so"), "what the scan saw");
    EXPECT_EQ(journal.whyKeptOut("/m/alive.so"), "");

    // A load of a marked module is refused and not recorded; one of another module is, until it ends.
    std::string why;
    EXPECT_EQ(journal.beginLoad("/m/marked.so", why), nullptr);
    EXPECT_EQ(why, "what the scan saw");
    {
        const auto load = journal.beginLoad("/m/fresh.so", why);
        ASSERT_NE(load, nullptr);
        EXPECT_EQ(why, "");
        std::ifstream in(path());
        const std::string now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(now.find(" /m/fresh.so\n"), std::string::npos) << now;
        EXPECT_EQ(now.find("something else"), std::string::npos) << "a foreign line stays";
    }
    EXPECT_EQ(journal.keptOut().count("/m/fresh.so"), 0u);
}

TEST_F(CrashJournalTest, marksAreReplacedClearedAndAnEmptyJournalStaysEmpty)
{
    const com::CrashJournal journal(path());
    journal.mark("/m/a.so", "first\treason\nwith breaks");
    journal.mark("/m/a.so", "second");
    journal.mark("/m/b.so", "other");
    EXPECT_EQ(journal.whyKeptOut("/m/a.so"), "second");
    std::ifstream in(path());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "crashed /m/a.so\tsecond\ncrashed /m/b.so\tother\n");
    journal.mark("/m/c.so", "a\tb\nc");
    EXPECT_EQ(journal.whyKeptOut("/m/c.so"), "a b c") << "one line per mark";
    for (const char* module : {"/m/a.so", "/m/b.so", "/m/c.so"})
        journal.clear(module);
    ASSERT_TRUE(fs::exists(path()));
    EXPECT_EQ(fs::file_size(path()), 0u);
    // No base folder, no journal: nothing is kept out and nothing written.
    const com::CrashJournal none{std::string()};
    none.mark("/m/a.so", "x");
    EXPECT_TRUE(none.keptOut().empty());
}

}  // namespace
}  // namespace corvane::test
