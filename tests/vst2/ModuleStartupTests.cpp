// Module start-up as instance creation runs it: the module's images behind the installed resource
// manager, settings and folders, the module handle for the window code, and the failure path.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

#include "com/CorvaneResourceManager.h"
#include "com/ModuleDirectory.h"
#include "com/ModuleStartup.h"
#include "com/Settings.h"
#include "support/ScriptedDialogs.h"
#include "vardun/com/files/FileHandler.h"
#include "vardun/dsp/vst/EffectInstance.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"
#include "vardun/tavik/drawing/ITavikFactory.h"
#include "vardun/tavik/resources/FileResourceManager.h"
#include "vardun/tavik/resources/IResourceManager.h"
#include "vardun/tavik/svg/DocumentFolder.h"

namespace {

namespace fs = std::filesystem;
using kel::CorvaneResourceManager;
using vardun::tavik::Dimension;
using vardun::tavik::getResourceManager;

// Gives each test an empty folder to use as the base folder and removes it with its contents
// afterwards. What initiateModule installs is process-wide and is not undone here, so a test that
// depends on that state calls initiateModule itself.
class ModuleStartup : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folder. Tests within one process reuse the name in turn.
        folder = fs::temp_directory_path() / ("corvane-startup-" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
};

// The PNG in resources/images/ that the build embeds under `id`.
fs::path sourceImage(int id)
{
    // The underscore belongs to the prefix, so that id 10 does not match a file starting with
    // 101_. Without a match the result is an empty path, which the caller has to check.
    for (const auto& entry : fs::directory_iterator(fs::path(CORVANE_SOURCE_DIR) / "resources" / "images"))
        if (entry.path().filename().string().starts_with(std::to_string(id) + "_"))
            return entry.path();
    return {};
}

TEST_F(ModuleStartup, installsTheModuleImagesBehindTheResourceManager)
{
    com::initiateModule(com::getModuleHandle(), folder.string());
    ASSERT_EQ(getResourceManager(), &CorvaneResourceManager::instance());

    const auto registry = CorvaneResourceManager::imageRegistry();
    // The number is pinned, so adding or removing a registered image means changing it here.
    ASSERT_EQ(registry.size(), 25u);
    for (const auto& entry : registry) {
        SCOPED_TRACE(entry.name);
        // Each name is the file name of the image with that id, and the image is that file decoded.
        const fs::path file = sourceImage(entry.id);
        ASSERT_FALSE(file.empty());
        // substr(4) drops a three-digit id and its underscore: a file called 101_logo.png is
        // expected under images/logo.png. An id of another length would break this comparison.
        EXPECT_EQ("images/" + file.filename().string().substr(4), entry.name);
        // A zero dimension has to yield the image in its own size, which is compared below with
        // the size of the source file decoded separately.
        auto image = getResourceManager()->getImage(entry.name, Dimension(0, 0));
        ASSERT_NE(image, nullptr);
        auto decoded = vardun::tavik::getTavikFactory()->createImageSurface(vardun::com::FileHandler::create(file.string()));
        EXPECT_EQ(image->getSize(), decoded->getSize());
        EXPECT_GT(image->getSize().getWidth(), 0);
    }
    // An unknown name gives null and does not throw.
    EXPECT_EQ(getResourceManager()->getImage("images/none.png", Dimension(0, 0)), nullptr);
}

TEST_F(ModuleStartup, setsTheFoldersAndTheModuleHandle)
{
    void* module = com::getModuleHandle();
    ASSERT_NE(module, nullptr);
    // The style chosen in the settings file names the folder of style documents read from text.
    std::ofstream(folder / "corvane.conf") << "style_path=dark\n";
    // The stream above is a temporary, closed at the end of its own statement, so the settings are
    // on disk before this call.
    com::initiateModule(module, folder.string());

    EXPECT_EQ(com::Settings::instance().getBaseFolder(), folder.string());
    EXPECT_EQ(vardun::tavik::FileResourceManager::Instance().getHomeDir(), folder.string());
    EXPECT_EQ(vardun::tavik::svg::DocumentFolder::getStyleFolder(), (folder / "styles" / "dark").string());
    // Starts as null while `module` is known not to be, so the comparison below cannot succeed on
    // an untouched variable.
    void* stored = nullptr;
    using vardun::tavik::components::WindowToolkit;
    EXPECT_TRUE(vardun::com::ArbitraryType::get(WindowToolkit::getGlobalProperty("win32.hinstance"), stored));
    EXPECT_EQ(stored, module);

    // A second instance runs it again and replaces nothing but process-wide state.
    com::initiateModule(module, folder.string());
    EXPECT_EQ(getResourceManager(), &CorvaneResourceManager::instance());
}

TEST_F(ModuleStartup, lookAndFeelKeysFileModuleImagesByTheirFileNames)
{
    com::initiateModule(com::getModuleHandle(), folder.string());
    auto& manager = CorvaneResourceManager::instance();
    // Files a second key for an image that is already registered under its file name. Both keys
    // must then return the same image object.
    EXPECT_TRUE(manager.registerImage("KelCircuidView.logo", "images/logo.png"));
    EXPECT_EQ(manager.getImage("KelCircuidView.logo", Dimension(0, 0)), manager.getImage("images/logo.png", Dimension(0, 0)));
    // A key for an unknown image is refused, and the refusal leaves no entry behind: looking the
    // key up gives null.
    EXPECT_FALSE(manager.registerImage("Missing.image", "images/missing.png"));
    EXPECT_EQ(manager.getImage("Missing.image", Dimension(0, 0)), nullptr);
}

TEST_F(ModuleStartup, aStartWithoutModuleHandleGivesOneBoxAndNoInstance)
{
    corvane::test::ScriptedDialogs::Scope dialogs;
    bool created = false;
    // The null handle makes initiateModule throw. The exception's text ends up behind the prefix
    // for the initiating step, and the creator is not run.
    auto* effect = vardun::dsp::vst::startEffectInstance([&] { com::initiateModule(nullptr, folder.string()); },
                                                         [&]() -> platform::vst2::AudioEffectX* {
                                                             created = true;
                                                             return nullptr;
                                                         });
    EXPECT_EQ(effect, nullptr);
    EXPECT_FALSE(created);
    const auto boxes = dialogs->requests();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].text, "Initiation of plugin instance failed: no HINSTANCE set.");
}

TEST(CorvaneResourceManagerDeathTest, isADeadReferenceAfterExitAndUninstallsItself)
{
    // A fresh process, so that the manager is made (and its end registered) after the check below.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit handlers and the destructors of static objects run in reverse order of registration.
    // The handler is registered first and therefore runs last, when the manager has already been
    // destroyed.
    EXPECT_EXIT(
        {
            std::atexit([] {
                // setResourceManager returns the manager installed until now, so null means that
                // the destructor has taken itself out.
                const bool uninstalled = vardun::tavik::setResourceManager(nullptr) == nullptr;
                try {
                    CorvaneResourceManager::instance();
                } catch (const std::logic_error& e) {
                    // Code 3 stands for both checks passed, 4 for a wrong text or a manager still
                    // installed, and 5 below for an instance() that returned normally. _exit is
                    // used because the process is already inside exit and must not start it again.
                    _exit(uninstalled && std::string(e.what()) == "Dead Reference Detected" ? 3 : 4);
                }
                _exit(5);
            });
            vardun::tavik::setResourceManager(&CorvaneResourceManager::instance());
            std::exit(0);
        },
        ::testing::ExitedWithCode(3), "");
}

}  // namespace
