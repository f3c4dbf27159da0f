#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "com/Settings.h"
#include "com/qebError/QEBError.h"
#include "processing/hosting/ModuleFiles.h"
#include "vardun/com/exceptions/Exceptions.h"

namespace fs = std::filesystem;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::temp_directory_path() / ("corvane_settings_" + std::to_string(::getpid()) + "_" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override
    {
        fs::permissions(m_folder, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(m_folder);
    }
    void writeConf(const std::string& text) const
    {
        std::ofstream(m_folder / "corvane.conf", std::ios::binary) << text;
    }
    std::string readConf() const
    {
        std::ifstream in(m_folder / "corvane.conf", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string folder() const { return m_folder.string(); }

    fs::path m_folder;
};

TEST_F(SettingsTest, WithoutFileTheDefaultsStay)
{
    com::Settings settings;
    settings.init(folder());
    EXPECT_TRUE(settings.getPluginFolders().empty());
    EXPECT_EQ(settings.getEditorWidth(), 800u);
    EXPECT_EQ(settings.getEditorHeight(), 600u);
    EXPECT_TRUE(settings.getFastScan());
    EXPECT_EQ(settings.getStyle(), "default");
    EXPECT_EQ(settings.getMaxLogFileSize(), 2'000'000u);
}

TEST_F(SettingsTest, SavedFileIsByteExactAndReadsBack)
{
    fs::create_directories(m_folder / "b");
    fs::create_directories(m_folder / "a");
    com::Settings settings;
    settings.init(folder());
    EXPECT_TRUE(settings.addPluginFolder(folder() + "/b"));
    EXPECT_TRUE(settings.addPluginFolder(folder() + "/a"));
    EXPECT_FALSE(settings.addPluginFolder(folder() + "/a"));
    EXPECT_FALSE(settings.addPluginFolder(""));
    settings.save();
    EXPECT_EQ(readConf(), "in_dir=" + folder() + "/a\nin_dir=" + folder() +
                              "/b\nwindow_width=800\nwindow_height=600\nmax_logfile_sizeKB=2000\nfast_scan=1\nstyle_path=default");

    settings.setInt("editorWidth", 1024);
    settings.setInt("editorHeight", 700);
    settings.setBool("fastScan", false);
    settings.setString("style", "dark");
    settings.save();
    const auto written = readConf();
    com::Settings reread;
    reread.init(folder());
    EXPECT_EQ(reread.getPluginFolders(), settings.getPluginFolders());
    EXPECT_EQ(reread.getInt("editorWidth"), 1024);
    EXPECT_EQ(reread.getInt("editorHeight"), 700);
    EXPECT_FALSE(reread.getBool("fastScan"));
    EXPECT_EQ(reread.getStyle(), "dark");
    reread.save();
    EXPECT_EQ(readConf(), written);
}

TEST_F(SettingsTest, ParsingRules)
{
    struct Case {
        const char* file;
        std::uint32_t width;
        bool fastScan;
        const char* style;
    };
    const Case cases[] = {
        {"window_width=abc", 800, true, "default"},
        {"window_width=0", 800, true, "default"},
        {"window_width=-5", 100, true, "default"},
        {"window_width=50000", 8192, true, "default"},
        {"window_width=4294967291", 800, true, "default"},
        {"window_width=99999999999999999999", 800, true, "default"},
        {"window_width=-2147483648", 800, true, "default"},
        {"window_width= 1200px", 1200, true, "default"},
        {"window_width=1000\r\nwindow_width=900\r\n", 900, true, "default"},
        {"fast_scan=2", 800, false, "default"},
        {"fast_scan=0\nfast_scan=1", 800, true, "default"},
        {"fast_scan=0\nfast_scan=", 800, false, "default"},
        {"#window_width=1000\n  # fast_scan=0", 800, true, "default"},
        {"window_width 1000\n \t \nfast_scan", 800, true, "default"},
        {"  style_path   =   dark  ", 800, true, "dark"},
        {"Style_Path=dark\nunknown=1", 800, true, "default"},
        {"style_path=../../etc", 800, true, "default"},
        {"style_path=a/b\nstyle_path=c\\d", 800, true, "default"},
        {"style_path=light\nstyle_path=..", 800, true, "light"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        writeConf(c.file);
        com::Settings settings;
        settings.init(folder());
        EXPECT_EQ(settings.getEditorWidth(), c.width);
        EXPECT_EQ(settings.getFastScan(), c.fastScan);
        EXPECT_EQ(settings.getStyle(), c.style);
    }
}

TEST_F(SettingsTest, EditorSizesOutsideTheirLimitsAreClampedAndSavedClamped)
{
    writeConf("window_width=-5\nwindow_height=90000");
    com::Settings settings;
    settings.init(folder());
    settings.save();
    EXPECT_NE(readConf().find("window_width=100\n"), std::string::npos);
    EXPECT_NE(readConf().find("window_height=8192\n"), std::string::npos);
    com::Settings reread;
    reread.init(folder());
    EXPECT_EQ(reread.getEditorWidth(), 100u);
    EXPECT_EQ(reread.getEditorHeight(), 8192u);
    reread.setInt("editorWidth", 99);
    reread.setInt("editorHeight", 8193);
    EXPECT_EQ(reread.getInt("editorWidth"), 100);
    EXPECT_EQ(reread.getInt("editorHeight"), 8192);
}

TEST_F(SettingsTest, LogSizeIsKeptInThousandsAndSaturates)
{
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"max_logfile_sizeKB=3", 3000},
        {"max_logfile_sizeKB=5000000", 4294967295u},
        {"max_logfile_sizeKB=-1", 4294967295u},
        {"max_logfile_sizeKB=x", 0},
    };
    for (const auto& [text, bytes] : cases) {
        SCOPED_TRACE(text);
        writeConf(text);
        com::Settings settings;
        settings.init(folder());
        EXPECT_EQ(settings.getMaxLogFileSize(), bytes);
    }
}

TEST_F(SettingsTest, NestedFoldersAreRefused)
{
    fs::create_directories(m_folder / "plugins" / "inner");
    com::Settings settings;
    settings.init(folder());
    EXPECT_TRUE(settings.addPluginFolder(folder() + "/plugins"));
    const auto inner = folder() + "/plugins/inner";
    try {
        settings.addPluginFolder(inner);
        FAIL() << "nested folder accepted";
    } catch (const com::qebError::SettingsException& e) {
        EXPECT_EQ(e.getMessage(), inner + " is subfolder of " + folder() + "/plugins");
    }
    EXPECT_TRUE(settings.removePluginFolder(folder() + "/plugins"));
    EXPECT_FALSE(settings.removePluginFolder(folder() + "/plugins"));
    EXPECT_TRUE(settings.addPluginFolder("plugins/inner"));  // relative: made absolute against the base folder
    try {
        settings.addPluginFolder(folder() + "/plugins/");
        FAIL() << "parent folder accepted";
    } catch (const com::qebError::SettingsException& e) {
        EXPECT_EQ(e.getMessage(), folder() + "/plugins/ is parent folder of " + inner);
    }
    // The same folder written differently is still the parent.
    EXPECT_THROW(settings.addPluginFolder(folder() + "/plugins/inner/../../plugins"), com::qebError::SettingsException);
}

TEST_F(SettingsTest, NestedFolderInFileIsDroppedSilently)
{
    fs::create_directories(m_folder / "p" / "q");
    writeConf("in_dir=" + folder() + "/p\nin_dir=" + folder() + "/p/q\nwindow_width=1000");
    com::Settings settings;
    ASSERT_NO_THROW(settings.init(folder()));
    EXPECT_EQ(settings.getPluginFolders(), std::set<std::string>{folder() + "/p"});
    EXPECT_EQ(settings.getEditorWidth(), 1000u);
}

// Reads and saves a settings file that its owner made unreadable and unwritable; the failures
// found, or an empty text.
std::string reportsUnreadableAndUnwritable(const std::string& folder)
{
    std::string failures;
    com::Settings settings;
    const auto path = folder + "/corvane.conf";
    try {
        settings.init(folder);
        failures += "init read the file; ";
    } catch (const vardun::com::exceptions::IllegalStateException& e) {
        if (e.getMessage() != "access to [" + path + "] failed. (check protection)")
            failures += "init: " + e.getMessage() + "; ";
    }
    try {
        settings.save();
        failures += "save wrote the file; ";
    } catch (const vardun::com::exceptions::IllegalStateException& e) {
        if (e.getMessage() != "writing to [" + path + "] failed. (check protection)")
            failures += "save: " + e.getMessage() + "; ";
    }
    return failures;
}

// Becomes the unprivileged user "nobody" (this process only).
bool becomeNobody()
{
    const passwd* nobody = ::getpwnam("nobody");
    return nobody != nullptr && ::setgroups(0, nullptr) == 0 && ::setgid(nobody->pw_gid) == 0 &&
           ::setuid(nobody->pw_uid) == 0 && ::geteuid() != 0;
}

TEST_F(SettingsTest, UnreadableAndUnwritableFilesAreReported)
{
    writeConf("window_width=1000");
    fs::permissions(m_folder / "corvane.conf", fs::perms::none);
    if (::geteuid() != 0) {
        EXPECT_EQ(reportsUnreadableAndUnwritable(folder()), "");
        return;
    }
    // Root reads and writes any file: the checks run in a child process as the user "nobody", who
    // may enter the folder but not touch root's file.
    fs::permissions(m_folder, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    EXPECT_EXIT(
        {
            if (!becomeNobody()) {
                std::fprintf(stderr, "cannot become nobody\n");
                std::_Exit(2);
            }
            const std::string failures = reportsUnreadableAndUnwritable(folder());
            std::fprintf(stderr, "%s\n", failures.c_str());
            std::_Exit(failures.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(SettingsTest, SaveIntoMissingFolderIsReported)
{
    com::Settings settings;
    settings.init(folder() + "/missing");
    try {
        settings.save();
        FAIL();
    } catch (const vardun::com::exceptions::IllegalStateException& e) {
        EXPECT_EQ(e.getMessage(), "writing to [" + folder() + "/missing/corvane.conf] failed. (check protection)");
    }
    fs::create_directories(m_folder / "corvane.conf");  // a folder where the file belongs: no one can write it
    com::Settings blocked;
    EXPECT_NO_THROW(blocked.init(folder()));  // not read: the defaults stay
    EXPECT_THROW(blocked.save(), vardun::com::exceptions::IllegalStateException);
}

// What is no regular file of a sane size is not read at all: the values stay, and the refusal says why.
TEST_F(SettingsTest, OnlyARegularFileUpToItsBoundIsRead)
{
    const fs::path path = m_folder / "corvane.conf";
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string said;
    };
    const std::vector<Case> cases = {
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, "is a FIFO, not a regular file"},
        {"a folder", [&] { fs::create_directory(path); }, "is a folder, not a regular file"},
        {"the zero device", [&] { fs::create_symlink("/dev/zero", path); }, "is a device, not a regular file"},
        {"a file past the bound",
         [&] {
             std::ofstream out(path);
             out << "window_width=900\n" << std::string(com::Settings::kMaxFileBytes, '#');
         },
         "is larger than " + std::to_string(com::Settings::kMaxFileBytes) + " bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(path);
        c.make();
        com::Settings settings;
        ASSERT_NO_THROW(settings.init(folder()));
        EXPECT_EQ(settings.getInt("editorWidth"), 800);
        EXPECT_EQ(settings.getLoadRefusal(),
                  "settings file [" + settings.getSettingsFilePath() + "] " + c.said + ": not read, the settings stay as they were");
    }
    fs::remove_all(path);
    std::ofstream(path) << "window_width=900\n";
    com::Settings settings;
    settings.init(folder());
    EXPECT_EQ(settings.getInt("editorWidth"), 900);
    EXPECT_EQ(settings.getLoadRefusal(), "");
}

TEST_F(SettingsTest, KeyedAccess)
{
    com::Settings settings;
    settings.init(folder());
    EXPECT_EQ(settings.getString("version"), "1.0.72.7b53dad  - TAVIK");
    for (const auto& call : std::initializer_list<std::function<void()>>{
             [&] { settings.getString("style"); }, [&] { settings.getBool("fast_scan"); },
             [&] { settings.setInt("width", 1); }, [&] { settings.getInt("editorwidth"); },
             [&] { settings.setString("version", "x"); }, [&] { settings.setBool("style", true); }}) {
        EXPECT_THROW(call(), vardun::com::exceptions::IllegalStateException);
    }
    try {
        settings.getString("style");
    } catch (const vardun::com::exceptions::IllegalStateException& e) {
        EXPECT_EQ(e.getMessage(), "Key: style not found.");
    }
    settings.setString("style", "night");
    EXPECT_EQ(settings.getStyle(), "night");
    EXPECT_THROW(settings.setString("style", "../night"), vardun::com::exceptions::IllegalArgumentException);
    EXPECT_EQ(settings.getStyle(), "night");
    EXPECT_EQ(settings.getStylePath(), folder() + "/styles/night");
}

TEST_F(SettingsTest, DerivedPaths)
{
    com::Settings settings;
    settings.init(folder());
    EXPECT_EQ(settings.getStylesFolder(), folder() + "/styles");
    EXPECT_EQ(settings.getInitScriptPath(), folder() + "/scripts/corvane-init.lua");
    EXPECT_EQ(settings.getInitLogPath(), folder() + "/init_plug.log");
    EXPECT_EQ(settings.getLogFilePath(), folder() + "/corvane.log");
    EXPECT_EQ(settings.getDbDumpPath(), folder() + "/corvane_plugin_db_dump");
}

TEST_F(SettingsTest, StyleNamesAreFoldersHoldingAPreview)
{
    com::Settings settings;
    settings.init(folder());
    std::list<std::string> names;
    settings.getStyleNames(names);
    EXPECT_TRUE(names.empty());
    fs::create_directories(m_folder / "styles" / "dark" / "icons");
    fs::create_directories(m_folder / "styles" / "empty");
    std::ofstream(m_folder / "styles" / "dark" / "preview.svg") << "<svg/>";
    std::ofstream(m_folder / "styles" / "dark" / "icons" / "preview.svg") << "<svg/>";
    std::ofstream(m_folder / "styles" / "preview.svg") << "<svg/>";
    std::ofstream(m_folder / "styles" / "empty" / "preview.svg.bak") << "";
    settings.getStyleNames(names);
    names.sort();
    EXPECT_EQ(names, (std::list<std::string>{folder() + "/styles/dark", folder() + "/styles/dark/icons"}));
}

TEST_F(SettingsTest, TheModuleLogKeepsWithinItsSizeAndItsPredecessor)
{
    // 1 kB of log: 25 lines of 100 bytes make the log move aside twice; the newest lines stay.
    writeConf("max_logfile_sizeKB=1\n");
    auto& settings = com::Settings::instance();
    const std::string previous = settings.getBaseFolder();
    settings.init(folder());
    for (int i = 0; i < 25; ++i) {
        std::string line = "line " + std::to_string(i) + " ";
        line.resize(99, 'x');
        processing::writeModuleLog(line);
    }
    const auto log = fs::path(folder()) / "corvane.log";
    const auto old = fs::path(folder()) / "corvane.log.old";
    EXPECT_LE(fs::file_size(log), 1000u);
    EXPECT_LE(fs::file_size(old), 1000u);
    std::ifstream current(log);
    std::string first;
    std::getline(current, first);
    EXPECT_EQ(first.rfind("line 20 ", 0), 0u) << first;
    std::ifstream before(old);
    std::getline(before, first);
    EXPECT_EQ(first.rfind("line 10 ", 0), 0u) << first;

    writeConf("max_logfile_sizeKB=0\n");
    settings.init(folder());
    processing::writeModuleLog("with no size set, nothing moves");
    EXPECT_LE(fs::file_size(old), 1000u);
    EXPECT_GT(fs::file_size(log), 500u);
    if (!previous.empty())
        settings.init(previous);
}

TEST(SettingsInstance, IsOneStore)
{
    EXPECT_EQ(&com::Settings::instance(), &com::Settings::instance());
}

}  // namespace
