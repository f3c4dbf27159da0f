#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "com/Settings.h"
#include "hosting/HostingRig.h"
#include "processing/hosting/APluginImpl.h"
#include "processing/hosting/ModuleFiles.h"
#include "processing/hosting/PluginArchitectureMissmatch.h"
#include "processing/hosting/PluginFormat.h"
#include "processing/pluginTypes/OS_VSTPlugNode3x.h"
#include "processing/pluginTypes/PluginFactory.h"

namespace {

using namespace corvane::test;
using kel::processing::PluginArchitectureMissmatch;
using kel::processing::PluginFactory;
namespace fs = std::filesystem;

// A file that starts with an ELF header of the given class and machine (little-endian).
std::string writeElf(const fs::path& folder, const std::string& name, unsigned char elfClass, std::uint16_t machine)
{
    std::string header(64, '\0');
    header[0] = 0x7f;
    header[1] = 'E';
    header[2] = 'L';
    header[3] = 'F';
    header[4] = static_cast<char>(elfClass);
    header[5] = 1;
    header[18] = static_cast<char>(machine & 0xff);
    header[19] = static_cast<char>(machine >> 8);
    const auto path = (folder / name).string();
    std::ofstream(path, std::ios::binary) << header;
    return path;
}

class ModuleFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("corvane-hosting-" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

TEST_F(ModuleFolder, modulesOfAnotherProcessorOrWordSizeAreRefusedBeforeLoading)
{
    const auto arm = writeElf(folder, "arm.so", 2, 183);
    const auto thirtyTwo = writeElf(folder, "old.so", 1, 62);
    for (const auto& path : {arm, thirtyTwo}) {
        try {
            processing::checkModuleArchitecture(path);
            FAIL() << path << " passed";
        } catch (const PluginArchitectureMissmatch& e) {
            EXPECT_STREQ(e.what(), "arch missmatch");
        }
    }
    // Through the factory the plug-in never becomes an in-process one; no bridge runs these
    // processors' modules (only i386 ones have a bridge).
    auto host = std::make_shared<KindHostInfo>(3);
    PluginFactory::ParameterList parameters;
    for (int format : {1, 0}) {
        try {
            PluginFactory::instance().create(host, &parameters, arm, format);
            FAIL() << "format " << format << " made a plug-in";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "bridge: unsupportet architecture.");
        }
    }
    processing::OS_VSTPlugNode3x vst3(arm);
    EXPECT_THROW(vst3.load(), PluginArchitectureMissmatch);
    EXPECT_FALSE(vst3.hasModule());

    // This machine's modules, other files and unreadable ones pass (their load fails later).
    EXPECT_NO_THROW(processing::checkModuleArchitecture(writeElf(folder, "own.so", 2, 62)));
    std::ofstream(folder / "text.so") << "not a module";
    EXPECT_NO_THROW(processing::checkModuleArchitecture((folder / "text.so").string()));
    EXPECT_NO_THROW(processing::checkModuleArchitecture((folder / "absent.so").string()));
    EXPECT_NO_THROW(processing::checkModuleArchitecture(testPlugin("hostingTest")));
}

TEST_F(ModuleFolder, theElfHeaderNamesTheBridgeAModuleNeeds)
{
    using processing::ModuleArchitecture;
    struct Case {
        const char* name;
        unsigned char elfClass;
        std::uint16_t machine;
        ModuleArchitecture expected;
    };
    for (const Case& c : {Case{"own.so", 2, 62, ModuleArchitecture::kThisProcess},
                          Case{"i386.so", 1, 3, ModuleArchitecture::kI386},
                          Case{"x32.so", 1, 62, ModuleArchitecture::kOther},
                          Case{"arm64.so", 2, 183, ModuleArchitecture::kOther},
                          Case{"arm.so", 1, 40, ModuleArchitecture::kOther},
                          Case{"i386as64.so", 2, 3, ModuleArchitecture::kOther}})
        EXPECT_EQ(processing::moduleArchitectureOf(writeElf(folder, c.name, c.elfClass, c.machine)), c.expected) << c.name;
    // A big-endian header that would read as machine 3 the other way round is no i386 module.
    auto bigEndian = writeElf(folder, "be.so", 1, 3 << 8);
    {
        std::fstream file(bigEndian, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(5);
        file.put(2);
    }
    EXPECT_EQ(processing::moduleArchitectureOf(bigEndian), ModuleArchitecture::kOther);
    std::ofstream(folder / "short.so") << "\x7f" "ELF";
    EXPECT_EQ(processing::moduleArchitectureOf((folder / "short.so").string()), ModuleArchitecture::kThisProcess);
    EXPECT_EQ(processing::moduleArchitectureOf(testPlugin("hostingTest")), ModuleArchitecture::kThisProcess);
}

TEST_F(ModuleFolder, aVst3BundleWithOnlyAnI386ModuleAnswersThatModule)
{
    using processing::OS_VSTPlugNode3x;
    const auto contents = folder / "fx.vst3" / "Contents";
    fs::create_directories(contents / "i386-linux");
    const auto i386 = writeElf(contents / "i386-linux", "fx.so", 1, 3);
    const std::string bundle = (folder / "fx.vst3").string();
    EXPECT_EQ(OS_VSTPlugNode3x::moduleFileOf(bundle), i386);
    EXPECT_EQ(OS_VSTPlugNode3x::moduleFileOf(bundle + "/"), i386);
    // With a module for this processor beside it, that one is taken.
    fs::create_directories(contents / "x86_64-linux");
    const auto own = writeElf(contents / "x86_64-linux", "fx.so", 2, 62);
    EXPECT_EQ(OS_VSTPlugNode3x::moduleFileOf(bundle), own);
    // A bundle with neither names this processor's module, whose load then fails.
    fs::create_directories(folder / "empty.vst3" / "Contents");
    EXPECT_EQ(OS_VSTPlugNode3x::moduleFileOf((folder / "empty.vst3").string()),
              (folder / "empty.vst3" / "Contents" / "x86_64-linux" / "empty.so").string());
}

TEST_F(ModuleFolder, theArchitectureCheckCanBeReplaced)
{
    const auto arm = writeElf(folder, "arm.so", 2, 183);
    std::vector<std::string> checked;
    auto previous = PluginFactory::setArchitectureCheck([&checked](const std::string& path) { checked.push_back(path); });
    auto host = std::make_shared<KindHostInfo>(3);
    PluginFactory::ParameterList parameters;
    auto impl = PluginFactory::instance().create(host, &parameters, arm, 1);
    PluginFactory::setArchitectureCheck(previous);
    ASSERT_NE(impl, nullptr);
    EXPECT_EQ(checked, std::vector<std::string>{arm});
    impl->open();
    EXPECT_FALSE(impl->isLoaded());  // dlopen refuses it instead
    impl->close();
}

TEST(PluginFactory, choosesTheFormatByCodeOrExactExtension)
{
    using kel::processing::PluginFactory;
    struct Case {
        std::string location;
        int format;
    };
    for (const Case& c : {Case{"/a/b.so@1234", 1}, Case{"x/y.vst3", 2}, Case{"/s/script.lua", 5},
                          Case{"/a/b.vst3@ABCDEF0123", 2}})
        EXPECT_EQ(PluginFactory::formatFromExtension(c.location), c.format) << c.location;
    for (const std::string location : {"/a/b.SO", "/a/b.dll", "/a/b", "/a/b.so.1"}) {
        try {
            PluginFactory::formatFromExtension(location);
            FAIL() << location;
        } catch (const vardun::com::exceptions::IllegalStateException& e) {
            EXPECT_STREQ(e.what(), "unsupportet pluginformat");
        }
    }
    auto host = std::make_shared<KindHostInfo>(3);
    PluginFactory::ParameterList parameters;
    EXPECT_THROW(PluginFactory::instance().create(host, &parameters, "/a/b.SO", 0),
                 vardun::com::exceptions::IllegalStateException);
    // dx, au and unknown codes have no implementation.
    for (int format : {3, 4, 9})
        EXPECT_EQ(PluginFactory::instance().create(host, &parameters, testPlugin("hostingTest"), format), nullptr);
    // An upper-case extension loads when the format says what it is.
    auto impl = PluginFactory::instance().create(host, &parameters, testPlugin("hostingTest"), 1);
    ASSERT_NE(impl, nullptr);
    EXPECT_EQ(impl->getLocation(), testPlugin("hostingTest"));
    impl->close();  // the module's effect is ended only by close
}

TEST(PluginFactory, relativeLocationsAreTakenFromTheBaseFolder)
{
    const std::string base = com::Settings::instance().getBaseFolder();
    EXPECT_EQ(PluginFactory::toAbsoluteLocation("/p/x.so@12"), "/p/x.so@12");
    EXPECT_EQ(PluginFactory::toAbsoluteLocation("sub/x.vst3"), base + "/sub/x.vst3");
    auto host = std::make_shared<KindHostInfo>(3);
    PluginFactory::ParameterList parameters;
    auto impl = PluginFactory::instance().create(host, &parameters, "sub/none.so@7", 0);
    ASSERT_NE(impl, nullptr);
    EXPECT_EQ(impl->getLocation(), base + "/sub/none.so@7");
}

TEST_F(ModuleFolder, aBundleFolderLoadsItsArchitecturesModule)
{
    const auto bundle = folder / "Thing.vst3";
    fs::create_directories(bundle / "Contents" / "x86_64-linux");
    EXPECT_EQ(processing::OS_VSTPlugNode3x::moduleFileOf(bundle.string()),
              (bundle / "Contents" / "x86_64-linux" / "Thing.so").string());
    EXPECT_EQ(processing::OS_VSTPlugNode3x::moduleFileOf("/plain/file.vst3"), "/plain/file.vst3");
    // A module without the VST 3 exports loads and releases without a factory.
    fs::copy_file(testPlugin("hostingTest"), bundle / "Contents" / "x86_64-linux" / "Thing.so");
    processing::OS_VSTPlugNode3x part(bundle.string());
    EXPECT_TRUE(part.load());
    EXPECT_TRUE(part.hasModule());
    EXPECT_EQ(part.getFactory(), nullptr);
    EXPECT_TRUE(part.unload());
    EXPECT_FALSE(processing::OS_VSTPlugNode3x().load());
}

}  // namespace
