#pragma once
// A free parameter of one plug-in instance's circuit, opened for a test that shows it on a knob.

#include <memory>
#include <string>

#include "plugin/instance/CorvanePlug.h"
#include "processing/model/ModelController.h"
#include "processing/model/ParameterAdapter.h"

namespace corvane::test {

struct FreeParameter {
    explicit FreeParameter(const std::string& name)
    {
        plug.open();
        adapter = std::dynamic_pointer_cast<kel::processing::ParameterAdapter>(
            plug.getModelController()->createParameter());
        if (adapter)
            adapter->setName(name);
    }
    kel::processing::CorvanePlug plug;
    std::shared_ptr<kel::processing::ParameterAdapter> adapter;
};

}  // namespace corvane::test
