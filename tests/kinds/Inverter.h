#pragma once
// A built-in kind that lives only in the test tree: turns the signal over and scales it by "Depth"
// (1 by default). Its two rows are in InverterKind.cpp; nothing of the product names it.

#include <memory>

#include <boost/serialization/access.hpp>

#include "com/Serializable.h"
#include "processing/node/ProcessAdapter.h"
#include "processing/parameter/HasParameter.h"

namespace kinds_test {

class Inverter : public ::processing::ProcessAdapter,
                 public ::com::Serializable,
                 public ::processing::parameter::HasParameter {
public:
    explicit Inverter(const std::shared_ptr<kel::processing::IHostInfo>& hostInfo);
    ~Inverter() override;

    /// Audio thread.
    void process(int n) override;

    std::shared_ptr<::processing::parameter::Parameter> getParameter(int index) const override;
    int getNumParameters() const override { return 1; }

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    friend class boost::serialization::access;
    Inverter();  // archives only

    std::shared_ptr<::processing::parameter::Parameter> m_depth;
};

}  // namespace kinds_test
