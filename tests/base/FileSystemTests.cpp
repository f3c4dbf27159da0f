/*
 * Walks a temporary folder tree with a recording visitor and checks which paths come back, then
 * tests the plug-in extension check and the bounded file read. The visitor notes folders and files
 * in separate sets, can refuse to enter folders and can raise the stop flag that the walk was
 * given. Each test that uses the tree gets it freshly built and removed afterwards.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "vardun/com/files/FileSystem.h"

namespace fs = std::filesystem;

namespace {

struct Recorder : vardun::com::IWalkerVisitor {
    // Sets make the checks independent of directory order, but they would also hide a path
    // reported twice.
    std::set<std::string> folders;
    std::set<std::string> files;
    bool enter = true;
    std::atomic<bool>* stopAfterFirstFile = nullptr;

    bool enterFolder(const std::string& path) override
    {
        // Recorded before the answer is given, so a refused folder still appears in the set.
        folders.insert(path);
        return enter;
    }
    void visitFile(const std::string& path) override
    {
        files.insert(path);
        if (stopAfterFirstFile)
            *stopAfterFirstFile = true;
    }
};

class FolderWalk : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = fs::temp_directory_path() / ("corvane_walk_" + std::to_string(::getpid()));
        fs::remove_all(m_root);
        fs::create_directories(m_root / "a" / "b");
        fs::create_directories(m_root / "Synth.vst3" / "Contents" / "x86_64-linux");
        std::ofstream(m_root / "top.so");
        std::ofstream(m_root / "a" / "mid.lua");
        std::ofstream(m_root / "a" / "b" / "deep.txt");
        std::ofstream(m_root / "Synth.vst3" / "Contents" / "x86_64-linux" / "Synth.so");
        // The link leads back to the root, so following it without noticing would never end.
        fs::create_directory_symlink(m_root, m_root / "a" / "loop");
    }
    void TearDown() override { fs::remove_all(m_root); }
    std::string at(const std::string& relative) const { return (m_root / relative).string(); }

    fs::path m_root;
};

TEST_F(FolderWalk, SeesEveryFileAndEndsOnALinkLoop)
{
    Recorder recorder;
    vardun::com::walkFolder(m_root.string(), recorder);
    EXPECT_EQ(recorder.folders, (std::set<std::string>{at("a"), at("a/b")}));
    // The folder Synth.vst3 is reported as one file and not entered, so the Synth.so inside it
    // does not appear.
    EXPECT_EQ(recorder.files, (std::set<std::string>{at("top.so"), at("a/mid.lua"), at("a/b/deep.txt"), at("Synth.vst3")}));
}

TEST_F(FolderWalk, FollowsAFolderLinkOnceUnderTheLinksPath)
{
    // A package folder linked into the walked folder (the usual ~/.vst set-up), linked twice.
    const fs::path outside = m_root.string() + "_package";
    // This folder lies beside the root, out of reach of the walk except through the links, and
    // TearDown does not remove it; hence the removal here and again before the checks.
    fs::remove_all(outside);
    fs::create_directories(outside);
    std::ofstream(outside / "linked.so");
    fs::create_directory_symlink(outside, m_root / "link1");
    fs::create_symlink(outside / "linked.so", m_root / "file.so");
    Recorder recorder;
    vardun::com::walkFolder(m_root.string(), recorder);
    fs::remove_all(outside);
    EXPECT_EQ(recorder.folders.count(at("link1")), 1u);
    EXPECT_EQ(recorder.files.count(at("link1/linked.so")), 1u);
    EXPECT_EQ(recorder.files.count(at("file.so")), 1u);
    // Four paths from the fixture plus link1/linked.so and file.so: the same file is reported
    // under both of its linked paths.
    EXPECT_EQ(recorder.files.size(), 6u);
}

TEST_F(FolderWalk, VisitorDecidesWhichFoldersToEnter)
{
    Recorder recorder;
    recorder.enter = false;
    vardun::com::walkFolder(m_root.string(), recorder);
    EXPECT_EQ(recorder.folders, (std::set<std::string>{at("a")}));
    // Refusing a hides everything below it: a/b is not even asked about.
    EXPECT_EQ(recorder.files, (std::set<std::string>{at("top.so"), at("Synth.vst3")}));
}

TEST_F(FolderWalk, StopFlagEndsTheWholeWalk)
{
    std::atomic<bool> stop{false};
    Recorder recorder;
    recorder.stopAfterFirstFile = &stop;
    vardun::com::walkFolder(m_root.string(), recorder, &stop);
    // Which file comes first depends on the directory order, so the count is checked and not the
    // name.
    EXPECT_EQ(recorder.files.size(), 1u);
}

TEST_F(FolderWalk, MissingFolderOrFileCallsNothing)
{
    Recorder recorder;
    vardun::com::walkFolder(at("nothing"), recorder);
    vardun::com::walkFolder(at("top.so"), recorder);
    EXPECT_TRUE(recorder.files.empty());
    EXPECT_TRUE(recorder.folders.empty());
}

TEST_F(FolderWalk, IsDirectory)
{
    EXPECT_TRUE(vardun::com::isDirectory(m_root.string()));
    EXPECT_TRUE(vardun::com::isDirectory(at("a/loop")));
    EXPECT_FALSE(vardun::com::isDirectory(at("top.so")));
    EXPECT_FALSE(vardun::com::isDirectory(at("nothing")));
}

TEST(PluginFile, ExtensionsCompareExactly)
{
    // The check is case-sensitive and looks at the end of the last path part, so lib.so.1 and
    // /p.so/readme both fail.
    const std::pair<const char*, bool> cases[] = {
        {"/p/Synth.vst3", true}, {"/p/Synth.VST3", false}, {"/p/delay.so", true}, {"/p/delay.SO", false},
        {"/p/script.lua", true}, {"/p/plugin.dll", false}, {"/p/noextension", false}, {"/p/lib.so.1", false},
        {"/p.so/readme", false}, {"relative.lua", true},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(vardun::com::isPluginFile(path), expected) << path;
}

}  // namespace

namespace {

TEST_F(FolderWalk, ReadsOnlyRegularFilesUpToTheirBoundAndNeverWaitsOnAFifo)
{
    std::ofstream(m_root / "doc.svg", std::ios::binary) << std::string("<svg/>\0\r\n", 9);
    std::ofstream(m_root / "empty.css");
    ASSERT_EQ(::mkfifo(at("pipe.png").c_str(), 0600), 0);
    fs::create_symlink(m_root / "doc.svg", m_root / "link.svg");
    fs::create_symlink("/dev/zero", m_root / "zero.css");
    struct Case {
        std::string path;
        std::size_t bound;
        std::optional<std::string> content;
    };
    // The bound is inclusive: nine bytes pass with 9 and fail with 8. An empty file gives an empty
    // string, which differs from the missing value of a refusal. Links are followed first, so
    // link.svg is read while zero.css is refused for the device it leads to.
    const std::vector<Case> cases = {
        {at("doc.svg"), 9, std::string("<svg/>\0\r\n", 9)},
        {at("link.svg"), 100, std::string("<svg/>\0\r\n", 9)},
        {at("empty.css"), 0, std::string()},
        {at("doc.svg"), 8, std::nullopt},  // one byte past the bound
        {at("missing.svg"), 100, std::nullopt},
        {at("a"), 100, std::nullopt},
        {at("pipe.png"), 100, std::nullopt},  // no writer: opening it would wait for one
        {at("zero.css"), 100, std::nullopt},  // a device that never ends
        {"/dev/null", 100, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vardun::com::readRegularFile(c.path, c.bound), c.content) << c.path << " bound " << c.bound;
}

}  // namespace
