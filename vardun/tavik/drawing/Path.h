#pragma once
// A copy of a drawing path, taken from a draw context and appended to one later. Held by shared
// pointer; the concrete copy frees itself.

#include <memory>

namespace vardun::tavik {

class Path {
public:
    using Ptr = std::shared_ptr<Path>;

    virtual ~Path() = default;
};

}  // namespace vardun::tavik
