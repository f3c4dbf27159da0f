#pragma once
// The six connection kinds. They share KelConnection's behaviour and differ in their display name
// (the name of a connection without both ends), their type name and the class the look and feel
// files a delegate under. Connections keep their layout manager and their display name as upper
// flag text: postConstructor does nothing.

#include <memory>

#include <boost/serialization/base_object.hpp>

#include "gui/components/circuit/KelConnection.h"
#include "vardun/tavik/components/ui/ALookAndFeel.h"

namespace kel::gui::components {

namespace connectionTypes {
/// An input or output with another input or output.
struct IO {
    static constexpr const char* kDisplayName = "input/output connection";
    static constexpr const char* kTypeName = "kel.gui.connection.IO";
};
/// An input port (source) with its processor node (target).
struct ProcessorInput {
    static constexpr const char* kDisplayName = "processor/input connection";
    static constexpr const char* kTypeName = "kel.gui.connection.ProcessorInput";
};
/// A processor node (source) with an output port (target).
struct ProcessorOutput {
    static constexpr const char* kDisplayName = "processor/output connection";
    static constexpr const char* kTypeName = "kel.gui.connection.ProcessorOutput";
};
struct ProcessorParameter {
    static constexpr const char* kDisplayName = "processor/parameter connection";
    static constexpr const char* kTypeName = "kel.gui.connection.ProcessorParameter";
};
struct Parameter {
    static constexpr const char* kDisplayName = "parameter/parameter connection";
    static constexpr const char* kTypeName = "kel.gui.connection.Parameter";
};
/// Two parameters through a chain of operators.
struct ParameterOP {
    static constexpr const char* kDisplayName = "parameter/operator parameter connection";
    static constexpr const char* kTypeName = "kel.gui.connection.ParameterOp";
};
}  // namespace connectionTypes

template <class T>
class KelConcreteConnection : public KelConnection {
public:
    using Ptr = std::shared_ptr<KelConcreteConnection>;

    static Ptr create() { return createComponent<KelConcreteConnection>(); }
    ~KelConcreteConnection() override = default;

    UIPtr createUI(const LookAndFeelPtr& lookAndFeel) override
    {
        return lookAndFeel ? lookAndFeel->template createComponentUI<KelConcreteConnection>() : UIPtr();
    }
    void postConstructor() override {}

protected:
    friend class vardun::tavik::components::AComponent;
    friend class boost::serialization::access;
    KelConcreteConnection()
    {
        KelComponent::setName(T::kDisplayName);
        setTypeName(T::kTypeName);
    }

private:
    template <class Archive>
    void serialize(Archive& archive, const unsigned int)
    {
        archive & boost::serialization::base_object<KelConnection>(*this);
    }
};

}  // namespace kel::gui::components
