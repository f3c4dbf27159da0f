#pragma once
// A source of binary data (an image compiled into the module, a file) read through one stream,
// so that the resource managers need not know where the bytes come from.

#include <istream>
#include <memory>

namespace vardun::com {

class IDataHandler {
public:
    using Ptr = std::shared_ptr<IDataHandler>;

    /// The handler's one stream, shared by every caller: reading advances it for all holders.
    /// Empty when there is no data.
    virtual std::shared_ptr<std::istream> getInputStream() = 0;
    virtual ~IDataHandler() = default;
};

}  // namespace vardun::com
