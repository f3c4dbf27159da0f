#pragma once
// The four IO kinds: a processor's input and output ports, and the circuit's entries and exits. They
// differ in the name a new IO gets, the type name and the class the look and feel files a delegate
// under. Unlike other components, an IO keeps its layout manager and takes no name as upper flag
// text in postConstructor: the constructor's (later the port's) name already is.

#include <memory>

#include <boost/serialization/base_object.hpp>

#include "gui/components/circuit/KelIO.h"
#include "vardun/tavik/components/ui/ALookAndFeel.h"

namespace kel::gui::components {

namespace ioTypes {
struct Input {
    static constexpr const char* kComponentName = "KelInput";
    static constexpr const char* kTypeName = "kel.gui.io.Input";
};
struct Output {
    static constexpr const char* kComponentName = "KelOutput";
    static constexpr const char* kTypeName = "kel.gui.io.Output";
};
struct Entry {
    static constexpr const char* kComponentName = "KelEntry";
    static constexpr const char* kTypeName = "kel.gui.io.Entry";
};
struct Exit {
    static constexpr const char* kComponentName = "KelExit";
    static constexpr const char* kTypeName = "kel.gui.io.Exit";
};
}  // namespace ioTypes

template <class T>
class KelConcreteIO : public KelIO {
public:
    using Ptr = std::shared_ptr<KelConcreteIO>;

    static Ptr create() { return createComponent<KelConcreteIO>(); }
    ~KelConcreteIO() override = default;

    UIPtr createUI(const LookAndFeelPtr& lookAndFeel) override
    {
        return lookAndFeel ? lookAndFeel->template createComponentUI<KelConcreteIO>() : UIPtr();
    }
    void postConstructor() override { setTypeName(T::kTypeName); }

protected:
    friend class vardun::tavik::components::AComponent;
    friend class boost::serialization::access;
    KelConcreteIO() { KelComponent::setName(T::kComponentName); }

private:
    template <class Archive>
    void serialize(Archive& archive, const unsigned int)
    {
        archive & boost::serialization::base_object<KelIO>(*this);
    }
};

using KelInput = KelConcreteIO<ioTypes::Input>;
using KelOutput = KelConcreteIO<ioTypes::Output>;
using KelEntry = KelConcreteIO<ioTypes::Entry>;
using KelExit = KelConcreteIO<ioTypes::Exit>;

}  // namespace kel::gui::components
