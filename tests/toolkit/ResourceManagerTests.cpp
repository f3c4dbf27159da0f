// The resource managers: images registered from files and from the embedded table, the installed
// manager, texts, and the error texts for missing files, ids and settings.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/tavik/drawing/IRecordingSurface.h"
#include "vardun/tavik/drawing/ITavikFactory.h"
#include "vardun/tavik/resources/FileResourceManager.h"
#include "vardun/tavik/resources/Win32IntResourceManager.h"

namespace {

using namespace vardun::tavik;
using vardun::com::exceptions::IllegalStateException;
namespace fs = std::filesystem;

// Fixture giving a test its own folder in the system's temporary directory, with the process id in
// the name so that parallel runs don't collide. Tests in one process share that path, so they
// depend on TearDown emptying it before the next SetUp fills it again.
class ResourceFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = fs::temp_directory_path() / ("corvane-resources-" + std::to_string(::getpid()));
        fs::create_directories(home / "images");
        // Width and height differ, so a size read back with its sides swapped would fail the test.
        auto image = getTavikFactory()->createImageSurface(12, 7);
        image->writeToPng((home / "images" / "face.png").string());
        write("x.SVG", "<svg/>");
        write("x.txt", "text");
    }
    void TearDown() override
    {
        fs::remove_all(home);
        // The drawer is static and outlives the test. One test installs a lambda holding a
        // reference to its own local string, which would dangle if it stayed installed.
        FileResourceManager::setSvgDrawer({});
    }
    void write(const std::string& name, const std::string& content)
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before a manager reads it. Binary mode keeps the line feeds as
        // given.
        std::ofstream(home / name, std::ios::binary) << content;
    }
    // Runs the action and returns the text of its IllegalStateException, or "no exception" when it
    // returns normally, so a comparison that fails prints what happened instead. Exceptions of
    // other types pass through to the test framework.
    std::string message(const std::function<void()>& action)
    {
        try {
            action();
        } catch (const IllegalStateException& e) {
            return e.getMessage();
        }
        return "no exception";
    }

    fs::path home;
};

TEST_F(ResourceFolder, imageRegisteredFromAFileIsFoundByItsKey)
{
    FileResourceManager manager(home.string());
    EXPECT_TRUE(manager.registerImage("Face.image", "images/face.png"));
    auto image = manager.getImage("Face.image", Dimension(0, 0));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getSize(), Rectangle(0, 0, 12, 7));
    EXPECT_EQ(manager.getImage("images/face.png", Dimension(0, 0)), nullptr);  // getImage never loads
    // The result counts the removed images: 1 while the key is filed, then 0, so removing an
    // absent key is not an error.
    EXPECT_EQ(manager.removeImage("Face.image"), 1u);
    EXPECT_EQ(manager.removeImage("Face.image"), 0u);
}

TEST_F(ResourceFolder, typesOtherThanPngAndSvgAreRefusedAndMissingFilesNamed)
{
    FileResourceManager manager(home.string());
    EXPECT_FALSE(manager.registerImage("a", "x.SVG"));  // the extension is compared exactly
    EXPECT_FALSE(manager.registerImage("a", "x.txt"));
    EXPECT_EQ(manager.getImage("a", Dimension(0, 0)), nullptr);
    // This extension would be refused with false if the file existed. The exception shows that
    // existence is checked before the type.
    EXPECT_EQ(message([&] { manager.registerImage("a", "missing.txt"); }),
              "file: " + (home / "missing.txt").string() + " dosent exists.");
    // A FIFO or a device is no file to read: it stands for a missing one, and nothing waits on it.
    ASSERT_EQ(::mkfifo((home / "images" / "pipe.png").c_str(), 0600), 0);
    // The link's target is a device with no end, so reading it would not finish. The expected text
    // names the link and not its target.
    fs::create_symlink("/dev/zero", home / "zero.svg");
    EXPECT_EQ(message([&] { manager.registerImage("a", "images/pipe.png"); }),
              "file: " + (home / "images" / "pipe.png").string() + " dosent exists.");
    EXPECT_EQ(message([&] { manager.registerImage("a", "zero.svg"); }),
              "file: " + (home / "zero.svg").string() + " dosent exists.");
    EXPECT_EQ(message([&] { manager.getText("images/pipe.png"); }),
              "file" + (home / "images" / "pipe.png").string() + " dosent exists.");
    // A reload loads a file named like the key: here it does not exist.
    manager.putImage("a", getTavikFactory()->createImageSurface(1, 1));
    EXPECT_EQ(message([&] { manager.reloadImage("a"); }), "file: " + (home / "a").string() + " dosent exists.");
}

TEST_F(ResourceFolder, svgFilesAreDrawnIntoAnImageOfTheDrawingsSize)
{
    write("shape.svg", "<svg/>");
    FileResourceManager manager(home.string());
    // With start position 0, rfind can match only at the beginning, so this is a prefix test that
    // leaves the rest of the message open.
    EXPECT_EQ(message([&] { manager.loadImage("shape.svg"); }).rfind("no SVG builder installed", 0), 0u);
    std::string drawn;
    // The drawer gets the full path and a context to draw on. The image takes its size from what
    // was drawn: a filled 30 by 20 rectangle at the origin gives a 30 by 20 image, although the
    // file itself states no size.
    FileResourceManager::setSvgDrawer([&drawn](const std::string& path, const IDrawContext::Ptr& context) {
        drawn = path;
        context->rect(Rectangle(0, 0, 30, 20));
        context->fill();
    });
    auto image = manager.loadImage("shape.svg");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(drawn, (home / "shape.svg").string());
    EXPECT_EQ(image->getSize(), Rectangle(0, 0, 30, 20));
}

TEST_F(ResourceFolder, textsGetALineFeedPerLineAndUnreadableFilesAreErrors)
{
    write("style.css", "a {}\nb {}");
    write("empty.css", "");
    FileResourceManager manager(home.string());
    // The last line has no line feed in the file but gets one in the result, so 9 characters
    // become 10. An empty file has no lines and stays empty.
    EXPECT_EQ(manager.getText("style.css"), "a {}\nb {}\n");
    EXPECT_EQ(manager.getText("empty.css"), "");
    EXPECT_EQ(message([&] { manager.getText("none.css"); }), "file" + (home / "none.css").string() + " dosent exists.");
    // A directory exists, so it passes the check for missing files and fails only when it is read,
    // with a different text.
    EXPECT_EQ(message([&] { manager.getText("images"); }),
              "file: " + (home / "images").string() + " could not be read.");
    // Root can read a file whatever its permission bits say, so the check would fail there and is
    // left out.
    if (::geteuid() != 0) {
        fs::permissions(home / "style.css", fs::perms::none);
        EXPECT_EQ(message([&] { manager.getText("style.css"); }),
                  "file: " + (home / "style.css").string() + " could not be read.");
    }
}

TEST(ResourceManagers, withoutAHomeDirectoryPathsAreRefusedButLookupsAnswer)
{
    FileResourceManager manager;
    for (auto action : std::vector<std::function<void()>>{[&] { manager.loadImage("a.png"); },
                                                          [&] { manager.getText("a"); },
                                                          [&] { manager.getPath("a"); }}) {
        try {
            action();
            // ADD_FAILURE records the failure and carries on, so the remaining actions are still
            // tried; FAIL would leave the test at once.
            ADD_FAILURE() << "no exception";
        } catch (const IllegalStateException& e) {
            EXPECT_EQ(e.getMessage(), "homeDir == NULL");
            EXPECT_EQ(e.getSourceFile(), "vardun/tavik/FileResourceManager");
        }
    }
    // A lookup needs only the key and no path, so it answers null even without a home directory.
    EXPECT_EQ(manager.getImage("a", Dimension(0, 0)), nullptr);
}

TEST(ResourceManagers, embeddedImagesAndTextsAreRegisteredById)
{
    Win32IntResourceManager manager;
    try {
        manager.registerImage("images/entry.png", 210);
        ADD_FAILURE() << "no exception";
    } catch (const IllegalStateException& e) {
        EXPECT_EQ(e.getMessage(), "no HINSTANCE set.");
    }
    // The address of a local serves as the handle; registration needs one to be set before it
    // looks up an id.
    int module = 0;
    manager.setHInstance(&module);
    manager.registerImage("images/entry.png", 210);
    auto image = manager.getImage("images/entry.png", Dimension(0, 0));
    ASSERT_NE(image, nullptr);
    EXPECT_GT(image->getSize().getWidth(), 0);
    // An id that isn't found throws and leaves nothing filed under the key.
    EXPECT_THROW(manager.registerImage("nothing", 1), IllegalStateException);
    EXPECT_EQ(manager.getImage("nothing", Dimension(0, 0)), nullptr);
    manager.registerText("entry bytes", 210);
    // A PNG file starts with one non-ASCII byte followed by the letters PNG, so the comparison
    // starts at index 1. It shows that a text is the resource's raw bytes, even for an id that
    // also serves as an image.
    EXPECT_EQ(manager.getText("entry bytes").substr(1, 3), "PNG");
    EXPECT_EQ(manager.getText("unknown"), "");
}

TEST(ResourceManagers, theInstalledManagerDefaultsToTheFileManagerUntilReplaced)
{
    IResourceManager* first = getResourceManager();
    // Holds only if earlier tests in the process put the default manager back.
    EXPECT_EQ(first, &FileResourceManager::Instance());
    Win32IntResourceManager other;
    EXPECT_EQ(setResourceManager(&other), first);
    EXPECT_EQ(getResourceManager(), &other);
    // The installed manager is a plain pointer shared by the process, and the other manager is a
    // local about to be destroyed, so the first must be restored here.
    setResourceManager(first);
}

}  // namespace
