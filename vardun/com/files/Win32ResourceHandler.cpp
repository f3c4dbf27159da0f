/*
 * Copies an embedded image into a memory stream on construction and hands out that same stream on
 * each request. A missing image throws from the constructor, so create does not return an empty
 * pointer.
 */
#include "vardun/com/files/Win32ResourceHandler.h"

#include <cerrno>

#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/com/files/EmbeddedResources.h"

namespace vardun::com {

std::shared_ptr<IDataHandler> Win32ResourceHandler::create(void* module, int id)
{
    return std::make_shared<Win32ResourceHandler>(module, id);
}

Win32ResourceHandler::Win32ResourceHandler(void* module, int id) : m_module(module), m_id(id)
{
    const auto bytes = findEmbeddedResource(id);
    // An entry of zero bytes counts as missing too.
    if (!bytes || bytes->empty()) {
        // ENOENT stands where the system reports a resource it cannot find.
        VARDUN_THROW(exceptions::IllegalStateException,
                     "loading win32 reource: " + std::to_string(id) + " failed.(" + std::to_string(ENOENT) + ")");
    }
    m_stream = std::make_shared<std::stringstream>(std::ios::in | std::ios::out | std::ios::binary);
    // Writing moves only the put position, so the first read still starts at byte 0.
    m_stream->write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
}

Win32ResourceHandler::~Win32ResourceHandler() = default;

std::shared_ptr<std::istream> Win32ResourceHandler::getInputStream()
{
    return m_stream;
}

}  // namespace vardun::com
