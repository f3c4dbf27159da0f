#include "vardun/com/files/FileHandler.h"

#include <sstream>

#include <sys/stat.h>

#include "vardun/com/files/FileSystem.h"

namespace vardun::com {

std::shared_ptr<IDataHandler> FileHandler::create(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return nullptr;
    // Read whole and at once: a FIFO or a device named as a picture must not hold the reader.
    auto content = readRegularFile(path, kMaxStyleFileBytes);
    auto stream = std::make_shared<std::istringstream>(content ? std::move(*content) : std::string(),
                                                       std::ios::in | std::ios::binary);
    if (!content)
        stream->setstate(std::ios::failbit);
    return std::make_shared<FileHandler>(std::move(stream));
}

FileHandler::FileHandler(std::shared_ptr<std::istream> stream) : m_stream(std::move(stream)) {}

FileHandler::~FileHandler() = default;

std::shared_ptr<std::istream> FileHandler::getInputStream()
{
    return m_stream;
}

}  // namespace vardun::com
