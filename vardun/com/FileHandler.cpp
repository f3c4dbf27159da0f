#include "vardun/com/FileHandler.h"

#include <fstream>
#include <sys/stat.h>

namespace vardun::com {

std::shared_ptr<IDataHandler> FileHandler::create(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return nullptr;
    auto* file = new std::ifstream(path, std::ios::in | std::ios::binary);
    if (!file->is_open())
        file->setstate(std::ios::failbit);
    std::shared_ptr<std::istream> stream(file, [](std::istream* s) {
        auto* f = static_cast<std::ifstream*>(s);
        if (f->is_open())
            f->close();
        delete f;
    });
    return std::make_shared<FileHandler>(std::move(stream));
}

FileHandler::FileHandler(std::shared_ptr<std::istream> stream) : m_stream(std::move(stream)) {}

FileHandler::~FileHandler() = default;

std::shared_ptr<std::istream> FileHandler::getInputStream()
{
    return m_stream;
}

}  // namespace vardun::com
