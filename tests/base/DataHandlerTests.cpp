/*
 * Reads embedded images and files on disk through handlers that hand out an input stream. The
 * resource tests look images up by number, decode them with cairo and check the error for numbers
 * that do not exist. The file tests work in a temporary folder named after the process id, made
 * before a test and removed after it. In both, repeated requests to one handler give the same
 * stream.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/com/files/EmbeddedResources.h"
#include "vardun/com/files/FileHandler.h"
#include "vardun/com/files/Win32ResourceHandler.h"

namespace fs = std::filesystem;

namespace {

cairo_status_t readFromStream(void* closure, unsigned char* data, unsigned int length)
{
    auto* stream = static_cast<std::istream*>(closure);
    stream->read(reinterpret_cast<char*>(data), length);
    // A short read is an error to cairo, which asks for exactly the bytes it needs next.
    return stream->gcount() == static_cast<std::streamsize>(length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_READ_ERROR;
}

TEST(ResourceHandler, EveryRegisteredImageDecodesAsPng)
{
    for (int id = 210; id <= 450; id += 10) {
        SCOPED_TRACE(id);
        auto handler = vardun::com::Win32ResourceHandler::create(nullptr, id);
        auto stream = handler->getInputStream();
        ASSERT_TRUE(stream);
        auto* surface = cairo_image_surface_create_from_png_stream(readFromStream, stream.get());
        // Cairo reports a failed decode through the status of a non-null surface, so the surface
        // can be queried and destroyed either way.
        EXPECT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
        EXPECT_GT(cairo_image_surface_get_width(surface), 0);
        cairo_surface_destroy(surface);
    }
}

TEST(ResourceHandler, MissingIdThrowsWithTheErrorCode)
{
    for (int id : {200, 215, 460, -1}) {
        try {
            vardun::com::Win32ResourceHandler::create(nullptr, id);
            FAIL() << id;
        } catch (const vardun::com::exceptions::IllegalStateException& e) {
            EXPECT_EQ(e.getMessage(), "loading win32 reource: " + std::to_string(id) + " failed.(2)");
            EXPECT_EQ(e.getSourceFile(), "vardun/com/Win32ResourceHandler");
        }
    }
}

TEST(ResourceHandler, StreamIsSharedBetweenCalls)
{
    auto handler = vardun::com::Win32ResourceHandler::create(nullptr, 220);
    auto first = handler->getInputStream();
    auto second = handler->getInputStream();
    EXPECT_EQ(first, second);
    const std::string bytes{std::istreambuf_iterator<char>(*first), std::istreambuf_iterator<char>()};
    EXPECT_EQ(bytes.size(), vardun::com::findEmbeddedResource(220)->size());
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    // One stream means one read position: reading the first to its end leaves nothing for the
    // second.
    EXPECT_EQ(second->get(), std::char_traits<char>::eof());
}

class FileHandlerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::temp_directory_path() / ("corvane_files_" + std::to_string(::getpid()));
        fs::create_directories(m_folder);
        // The length is given because the text holds a zero byte; built from the literal alone it
        // would end after the a.
        std::ofstream(m_folder / "data.bin", std::ios::binary) << std::string("a\0b\r\n", 5);
    }
    void TearDown() override { fs::remove_all(m_folder); }
    fs::path m_folder;
};

TEST_F(FileHandlerTest, ReadsTheFileBinary)
{
    auto handler = vardun::com::FileHandler::create((m_folder / "data.bin").string());
    ASSERT_TRUE(handler);
    auto stream = handler->getInputStream();
    EXPECT_EQ(stream, handler->getInputStream());
    const std::string bytes{std::istreambuf_iterator<char>(*stream), std::istreambuf_iterator<char>()};
    EXPECT_EQ(bytes, std::string("a\0b\r\n", 5));
}

TEST_F(FileHandlerTest, MissingFileGivesNoHandler)
{
    EXPECT_FALSE(vardun::com::FileHandler::create((m_folder / "missing.png").string()));
}

TEST_F(FileHandlerTest, FolderGivesAStreamThatFailsOnRead)
{
    // Linux opens a folder for reading without complaint, so the handler exists and the failure
    // shows up at the first read.
    auto handler = vardun::com::FileHandler::create(m_folder.string());
    ASSERT_TRUE(handler);
    auto stream = handler->getInputStream();
    char c;
    stream->read(&c, 1);
    EXPECT_TRUE(stream->fail());
}

}  // namespace
