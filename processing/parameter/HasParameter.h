#pragma once
// Interface of objects that own parameters (processors, hosted plug-ins, operators, connections).

#include <memory>

namespace processing::parameter {

class Parameter;

class HasParameter {
public:
    virtual ~HasParameter() = default;
    /// The parameter at `index`; empty for an index the object does not have, unless the
    /// implementation says otherwise.
    virtual std::shared_ptr<Parameter> getParameter(int index) const = 0;
    virtual int getNumParameters() const = 0;
};

/// Interface of objects that own output parameters: values the object computes itself.
class HasOutParameter {
public:
    virtual ~HasOutParameter() = default;
    virtual std::shared_ptr<Parameter> getOutParameter(int index) const = 0;
    virtual int getNumOutParameters() const = 0;
};

}  // namespace processing::parameter
