#pragma once
// Data of a file, read whole when the handler is made and handed out through one shared stream.

#include <memory>
#include <string>

#include "vardun/com/files/IDataHandler.h"

namespace vardun::com {

class FileHandler : public IDataHandler {
public:
    /// A handler over the file at `path`, or empty when it does not exist. Anything else that cannot
    /// be read as a regular file (a folder, no permission, a FIFO, a device, a file past
    /// kMaxStyleFileBytes) gives a handler whose stream is failed.
    static std::shared_ptr<IDataHandler> create(const std::string& path);

    explicit FileHandler(std::shared_ptr<std::istream> stream);
    std::shared_ptr<std::istream> getInputStream() override;
    ~FileHandler() override;

private:
    std::shared_ptr<std::istream> m_stream;
};

}  // namespace vardun::com
