#pragma once
// A source of data handed out as an input stream (a file, an embedded resource, a memory buffer).
// Readers ask for the stream once and read it from where the handler leaves it.

#include <istream>
#include <memory>

namespace vardun::com {

class IDataHandler {
public:
    using Ptr = std::shared_ptr<IDataHandler>;

    virtual ~IDataHandler() = default;
    /// The handler's stream; empty when it holds none.
    virtual std::shared_ptr<std::istream> getDataStream() = 0;
};

}  // namespace vardun::com
