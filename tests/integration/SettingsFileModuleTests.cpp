// The settings file beside the real module is outside input like a style document: a FIFO (which
// held the host in its open for good), a link to /dev/zero (read until memory ran out) or a folder
// in its place leaves the module to open with its defaults at once, and the module log says why.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "support/ModuleFolder.h"
#include "support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;

struct OddSettings {
    const char* name;
    std::function<void(const fs::path&)> make;  // puts it where the settings file belongs
    const char* said;                           // what the log says of it
};

void PrintTo(const OddSettings& odd, std::ostream* out) { *out << odd.name; }

class SettingsFileModule : public ::testing::TestWithParam<OddSettings> {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("corvane-settings-module-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        module = corvane::test::makeModuleFolder(folder, CORVANE_DIST_DIR);
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
    fs::path module;
};

TEST_P(SettingsFileModule, opensWithItsDefaultsAtOnceAndSaysWhy)
{
    const fs::path settings = folder / "corvane.conf";
    GetParam().make(settings);
    const auto started = std::chrono::steady_clock::now();
    // The host gives up after 20 s: a module that waits for a writer or reads the zero device for
    // ever fails here instead of holding the suite.
    const auto run = corvane::test::runCommand(std::string(CORVANE_HOST_PROGRAM) + " info " + module.string(), 20);
    const auto took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_EQ(run.status, 0) << "corvane-host info did not end well after " << took << " s:\n" << run.output;
    // Opened with the defaults: the host saw the effect as usual.
    EXPECT_NE(run.output.find("Corvane"), std::string::npos) << run.output;
    const auto log = corvane::test::readFile((folder / "corvane.log").string());
    const std::string why = "settings file [" + settings.string() + "] " + GetParam().said;
    EXPECT_NE(log.find(why), std::string::npos) << "the log does not say \"" << why << "\"; it holds:\n" << log;
    std::printf("[ measured ] %s as the settings file: corvane-host info took %.2f s\n", GetParam().name, took);
}

INSTANTIATE_TEST_SUITE_P(
    InPlaceOfTheFile, SettingsFileModule,
    ::testing::Values(
        OddSettings{"Fifo", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
                    "is a FIFO, not a regular file"},
        OddSettings{"ZeroDevice", [](const fs::path& at) { fs::create_symlink("/dev/zero", at); },
                    "is a device, not a regular file"},
        OddSettings{"Folder", [](const fs::path& at) { fs::create_directory(at); }, "is a folder, not a regular file"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
