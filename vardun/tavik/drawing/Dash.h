#pragma once
// A dash pattern: the dash lengths in order and the offset into them, shared between styles and
// drawing contexts by pointer.

#include <memory>
#include <vector>

namespace vardun::tavik {

struct Dash {
    using Ptr = std::shared_ptr<Dash>;

    std::vector<double> dashes;
    double offset = 0.0;
};

}  // namespace vardun::tavik
