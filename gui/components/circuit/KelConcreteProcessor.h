#pragma once
// The processor node kinds: one class per kind of processor that can stand in the circuit. They
// share KelProcessorNode's ports, links and layout and differ in the class the look and feel files a
// delegate under, the name a new node gets and its tooltip. How many ports a node gets is the
// component factory's business.
//
// Window thread only.

#include <memory>

#include <boost/serialization/base_object.hpp>

#include "gui/components/circuit/KelProcessorNode.h"
#include "processing/StateInputArchive.h"
#include "vardun/tavik/components/ui/ALookAndFeel.h"

namespace kel::gui::components {

/// The tags of the kinds. kProcessingType is the processing type name that the editor's table of
/// processor names and descriptions is keyed by.
namespace processorTypes {
struct Plugin {
    static constexpr const char* kProcessingType = "Plugin";
    static constexpr const char* kDisplayName = "Plugin";
    static constexpr const char* kDescription = "click the (e) to open/close plug's editor.";
};
struct Volume {
    static constexpr const char* kProcessingType = "Volume";
    static constexpr const char* kDisplayName = "Volume";
    static constexpr const char* kDescription = "changes volume";
};
struct Pan {
    static constexpr const char* kProcessingType = "Pan";
    static constexpr const char* kDisplayName = "Pan";
    static constexpr const char* kDescription = "changes panning";
};
struct InStep {
    static constexpr const char* kProcessingType = "InputStep";
    static constexpr const char* kDisplayName = "Input Step";
    static constexpr const char* kDescription = "steps through several inputs";
};
struct OutStep {
    static constexpr const char* kProcessingType = "OutputStep";
    static constexpr const char* kDisplayName = "Output Step";
    static constexpr const char* kDescription = "steps through several outputs";
};
struct InSwitch {
    static constexpr const char* kProcessingType = "InputSwitch";
    static constexpr const char* kDisplayName = "Input Switch";
    static constexpr const char* kDescription = "switchs several inputs";
};
struct OutSwitch {
    static constexpr const char* kProcessingType = "OutputSwitch";
    static constexpr const char* kDisplayName = "Output Switch";
    static constexpr const char* kDescription = "switchs several outputs";
};
struct ADSR {
    static constexpr const char* kProcessingType = "ADSRTrigger";
    static constexpr const char* kDisplayName = "ADSR Trigger";
    static constexpr const char* kDescription = "creates an ASDR sequence triggered by an input audio event";
};
struct PeakTracker {
    static constexpr const char* kProcessingType = "PeakTracker";
    static constexpr const char* kDisplayName = "Peak Tracker";
    static constexpr const char* kDescription = "transforms audio peaks into parameter values";
};
struct MIDIReceiver {
    static constexpr const char* kProcessingType = "MidiProcessor";
    static constexpr const char* kDisplayName = "Midi Receiver";
    static constexpr const char* kDescription = "transform midi events into parameter values";
};
struct RemoteChReceiver {
    static constexpr const char* kProcessingType = "RemoteChReceiver";
    static constexpr const char* kDisplayName = "Remote Channel Receiver";
    static constexpr const char* kDescription = "receives remote channel data";
};
struct DCTester {
    static constexpr const char* kProcessingType = "DCTester";
    static constexpr const char* kDisplayName = "DC Tester";
    static constexpr const char* kDescription = "adds delay between input and output";
};
struct FrqDetector {
    static constexpr const char* kProcessingType = "FrqDetector";
    static constexpr const char* kDisplayName = "Frequency Detector";
    static constexpr const char* kDescription = "Determines the frequency of a signal";
};
}  // namespace processorTypes

template <class T>
class KelConcreteProcessor : public KelProcessorNode {
public:
    using Ptr = std::shared_ptr<KelConcreteProcessor>;

    static Ptr create() { return createComponent<KelConcreteProcessor>(); }
    ~KelConcreteProcessor() override = default;

    /// The name a node of the kind gets when it has none.
    static const char* displayName() { return T::kDisplayName; }
    /// The node's tooltip.
    static const char* description() { return T::kDescription; }

    UIPtr createUI(const LookAndFeelPtr& lookAndFeel) override
    {
        return lookAndFeel ? lookAndFeel->template createComponentUI<KelConcreteProcessor>() : UIPtr();
    }
    /// A node without a name takes the display name; either way the name becomes the upper flag text
    /// (a loaded node keeps its own), and the description the tooltip.
    void postConstructor() override
    {
        KelComponent::postConstructor();
        if (getName().empty())
            setName(T::kDisplayName);
        setUpperFlagText(getName());
        setTooltipText(T::kDescription);
    }

protected:
    friend class vardun::tavik::components::AComponent;
    friend class boost::serialization::access;
    KelConcreteProcessor() = default;

private:
    template <class Archive>
    void serialize(Archive& archive, const unsigned int)
    {
        archive & boost::serialization::base_object<KelProcessorNode>(*this);
    }
};

}  // namespace kel::gui::components

CORVANE_OWNED_WHILE_READING_TEMPLATE(kel::gui::components::KelConcreteProcessor)
