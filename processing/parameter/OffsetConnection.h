#pragma once
// The operator that shifts a value: x + o − 0.5, with the "offset" parameter o (neutral at 0.5).

#include <memory>
#include <string>

#include "processing/parameter/ConnectionOperator.h"
#include "processing/parameter/HasParameter.h"

namespace processing::parameter {

class OffsetConnection : public ConnectionOperator, public HasParameter {
public:
    OffsetConnection();
    static std::string getName() { return "Offset Operator"; }

    float transform(float x) override;
    float inverseTransform(float y) override;

    /// The offset parameter, for any index.
    std::shared_ptr<Parameter> getParameter(int) const override { return m_offset; }
    int getNumParameters() const override { return 1; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    std::shared_ptr<Parameter> m_offset;
};

}  // namespace processing::parameter
