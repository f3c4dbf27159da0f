#pragma once
// Data of a file, read through one shared stream that closes the file when its last holder lets go.

#include <memory>
#include <string>

#include "vardun/com/IDataHandler.h"

namespace vardun::com {

class FileHandler : public IDataHandler {
public:
    /// A handler over the file at `path`, or empty when it does not exist. A file that exists but
    /// cannot be opened (a folder, no permission) gives a handler whose stream is failed.
    static std::shared_ptr<IDataHandler> create(const std::string& path);

    explicit FileHandler(std::shared_ptr<std::istream> stream);
    std::shared_ptr<std::istream> getInputStream() override;
    ~FileHandler() override;

private:
    std::shared_ptr<std::istream> m_stream;
};

}  // namespace vardun::com
