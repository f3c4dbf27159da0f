/*
 * Keeps images in memory by key and reads texts and images from files below one home directory.
 * Loading resolves the name against that directory, then picks a decoder by file extension; SVG
 * goes through a drawer installed for the whole process. The home directory must be set before
 * anything is read, and the drawer before an SVG is loaded.
 */
#include "vardun/tavik/resources/FileResourceManager.h"

#include <filesystem>
#include <sstream>

#include "vardun/com/SingletonHolder.h"
#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/com/files/FileHandler.h"
#include "vardun/com/files/FileSystem.h"
#include "vardun/tavik/drawing/ITavikFactory.h"

namespace vardun::tavik {

using vardun::com::exceptions::IllegalStateException;

namespace {

FileResourceManager::SvgDrawer& svgDrawer()
{
    // Built on first use, so a drawer can be installed even during the static initialisation of
    // another source file.
    static FileResourceManager::SvgDrawer s_drawer;
    return s_drawer;
}

// A FIFO, a device or a socket counts as missing: reading one could wait for ever or never end.
bool exists(const std::string& path)
{
    // With the error code a failed status query does not throw; the path just counts as missing.
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    return std::filesystem::is_regular_file(status) || std::filesystem::is_directory(status);
}

}  // namespace

FileResourceManager::FileResourceManager(std::string homeDir) : m_homeDir(std::move(homeDir)) {}

FileResourceManager::~FileResourceManager() = default;

FileResourceManager& FileResourceManager::Instance()
{
    return vardun::com::SingletonHolder<FileResourceManager>::instance();
}

void FileResourceManager::setHomeDir(const std::string& path)
{
    Instance().m_homeDir = path;
}

void FileResourceManager::setSvgDrawer(SvgDrawer drawer)
{
    svgDrawer() = std::move(drawer);
}

ISurface::Ptr FileResourceManager::getImage(const std::string& name, const Dimension&)
{
    // Only looks up: an unregistered key gives an empty pointer, and the requested size plays no
    // part.
    auto found = m_images.find(name);
    return found == m_images.end() ? ISurface::Ptr() : found->second;
}

void FileResourceManager::reloadImage(const std::string& name)
{
    if (m_images.count(name) == 0)
        return;
    // The old image stays when the load gives nothing or throws.
    if (auto image = loadImage(name))
        m_images[name] = image;
}

std::string FileResourceManager::getText(const std::string& name)
{
    const std::string path = getPath(name);
    if (!exists(path))
        VARDUN_THROW(IllegalStateException, "file" + path + " dosent exists.");
    const auto content = vardun::com::readRegularFile(path, vardun::com::kMaxStyleFileBytes);
    if (!content)
        VARDUN_THROW(IllegalStateException, "file: " + path + " could not be read.");
    std::istringstream file(*content);
    std::string text;
    std::string line;
    // Each line gets a newline back, including a last one that had none in the file.
    while (std::getline(file, line))
        text += line + "\n";
    return text;
}

bool FileResourceManager::registerImage(const std::string& key, const std::string& file)
{
    auto image = loadImage(file);
    if (!image)
        return false;
    putImage(key, image);
    return true;
}

void FileResourceManager::putImage(const std::string& key, const ISurface::Ptr& image)
{
    m_images[key] = image;
}

ISurface::Ptr FileResourceManager::loadImage(const std::string& file)
{
    const std::string path = getPath(file);
    if (!exists(path))
        VARDUN_THROW(IllegalStateException, "file: " + path + " dosent exists.");
    // The match is case-sensitive: any other extension, even ".PNG", gives an empty image, which
    // registerImage reports as false.
    const std::string extension = std::filesystem::path(path).extension().string();
    if (extension == ".svg")
        return renderSvg(path);
    if (extension == ".png")
        return getTavikFactory()->createImageSurface(vardun::com::FileHandler::create(path));
    return {};
}

std::string FileResourceManager::getPath(const std::string& name)
{
    if (m_homeDir.empty())
        VARDUN_THROW(IllegalStateException, "homeDir == NULL");
    return m_homeDir + "/" + name;
}

std::size_t FileResourceManager::removeImage(const std::string& key)
{
    // Gives 1 for a held key and 0 for an unknown one.
    return m_images.erase(key);
}

ISurface::Ptr FileResourceManager::renderSvg(const std::string& path)
{
    const SvgDrawer& drawer = svgDrawer();
    if (!drawer)
        VARDUN_THROW(IllegalStateException, "no SVG builder installed for " + path);
    auto* factory = getTavikFactory();
    // The drawing's size is known only after the drawer has run, so it is recorded first and then
    // replayed onto an image made from that size.
    auto recording = factory->createRecordingSurface();
    drawer(path, factory->createContext(recording));
    // The image covers (0, 0) to the extents' size; ink at negative coordinates is cut off.
    const Rectangle extents = recording->getSize();
    auto image = factory->createImageSurface(static_cast<std::int32_t>(extents.getWidth()),
                                             static_cast<std::int32_t>(extents.getHeight()));
    auto context = factory->createContext(image);
    context->drawSurface(recording, 1.0);
    return image;
}

}  // namespace vardun::tavik
