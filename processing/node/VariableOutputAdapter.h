#pragma once
// A processor to which outputs can be added at run time (the output switch and output step).

#include <memory>

#include "processing/node/ProcessAdapter.h"

namespace processing {

class VariableOutputAdapter {
public:
    /// Adds one output node and returns it; the caller enters it into the graph. Empty, with nothing
    /// added, once the processor has as many outputs as it may be created with. Editing thread.
    virtual std::shared_ptr<ProcessAdapter::OutputNode> addOutput() = 0;

protected:
    ~VariableOutputAdapter() = default;
};

}  // namespace processing
