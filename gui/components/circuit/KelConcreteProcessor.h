#pragma once
// The processor node kinds: one class per kind of processor that can stand in the circuit. They
// share KelProcessorNode's ports, links and layout and differ in the class the look and feel files a
// delegate under, the name a new node gets and its tooltip. How many ports a node gets is the
// component factory's business.
//
// Window thread only.

#include <array>
#include <memory>

#include <boost/serialization/base_object.hpp>

#include "gui/components/circuit/KelProcessorNode.h"
#include "vardun/tavik/components/ui/ALookAndFeel.h"

// The engine classes the built-in rows name; their definitions are not needed here.
namespace processing {
class ADSRTrigger;
class DCTester;
class FrqDetector;
class InputStep;
class InputSwitch;
class MidiProcessor;
class OutputStep;
class OutputSwitch;
class Pan;
class PeakTracker;
class Volume;
}  // namespace processing

namespace kel::gui::components {

/// The editor's table of processor kinds: one tag per kind, its row. A built-in names its engine
/// class (`Processor`), whose row in processing/concreteAdapter/BuiltinRegistration.cpp gives the kind
/// word and the view key; the others name their kind word and view keys themselves. Each row gives
/// the name a new node gets, its tooltip, the circuit help text and the module image of the drawn
/// look (nullptr: none). registerProcessorView<Tag>() (gui/ViewFactory.h) files a row; Kinds lists
/// them in the order the module files them, which numbers the classes in the view archive.
namespace processorTypes {
struct Plugin {
    static constexpr const char* kKind = "Plugin";
    static constexpr std::array<const char*, 7> kViewKeys{
        "vst2x.Plugin", "vst3x.Plugin", "au.Plugin", "dx.Plugin", "lua.Plugin", "unknown-plugin.Plugin", "bridged-plugin.Plugin",
    };
    static constexpr const char* kDisplayName = "Plugin";
    static constexpr const char* kDescription = "click the (e) to open/close plug's editor.";
    static constexpr const char* kHelpText = "Plugin";
    static constexpr const char* kImage = "images/vstPlugNode.png";
};
struct Volume {
    using Processor = ::processing::Volume;
    static constexpr const char* kDisplayName = "Volume";
    static constexpr const char* kDescription = "changes volume";
    static constexpr const char* kHelpText = "Volume";
    static constexpr const char* kImage = "images/volume_node.png";
};
struct Pan {
    using Processor = ::processing::Pan;
    static constexpr const char* kDisplayName = "Pan";
    static constexpr const char* kDescription = "changes panning";
    static constexpr const char* kHelpText = "Pan";
    static constexpr const char* kImage = "images/channel_split.png";
};
struct InStep {
    using Processor = ::processing::InputStep;
    static constexpr const char* kDisplayName = "Input Step";
    static constexpr const char* kDescription = "steps through several inputs";
    static constexpr const char* kHelpText = "InStep";
    static constexpr const char* kImage = "images/step_adapter.png";
};
struct OutStep {
    using Processor = ::processing::OutputStep;
    static constexpr const char* kDisplayName = "Output Step";
    static constexpr const char* kDescription = "steps through several outputs";
    static constexpr const char* kHelpText = "OutStep";
    static constexpr const char* kImage = "images/step_adapter.png";
};
struct InSwitch {
    using Processor = ::processing::InputSwitch;
    static constexpr const char* kDisplayName = "Input Switch";
    static constexpr const char* kDescription = "switchs several inputs";
    static constexpr const char* kHelpText = "InSwitch";
    static constexpr const char* kImage = "images/oSwitch.png";
};
struct OutSwitch {
    using Processor = ::processing::OutputSwitch;
    static constexpr const char* kDisplayName = "Output Switch";
    static constexpr const char* kDescription = "switchs several outputs";
    static constexpr const char* kHelpText = "OutSwitch";
    static constexpr const char* kImage = "images/oSwitch.png";
};
struct ADSR {
    using Processor = ::processing::ADSRTrigger;
    static constexpr const char* kDisplayName = "ADSR Trigger";
    static constexpr const char* kDescription = "creates an ASDR sequence triggered by an input audio event";
    static constexpr const char* kHelpText = "ADSRNode";
    static constexpr const char* kImage = "images/adsr_trigger.png";
};
struct PeakTracker {
    using Processor = ::processing::PeakTracker;
    static constexpr const char* kDisplayName = "Peak Tracker";
    static constexpr const char* kDescription = "transforms audio peaks into parameter values";
    static constexpr const char* kHelpText = "PeakTracker";
    static constexpr const char* kImage = "images/peak_tracker.png";
};
struct MIDIReceiver {
    using Processor = ::processing::MidiProcessor;
    static constexpr const char* kDisplayName = "Midi Receiver";
    static constexpr const char* kDescription = "transform midi events into parameter values";
    static constexpr const char* kHelpText = nullptr;
    static constexpr const char* kImage = "images/midiReceiver.png";
};
struct RemoteChReceiver {
    static constexpr const char* kKind = "RemoteChReceiver";
    static constexpr std::array<const char*, 1> kViewKeys{"interprocess.RemoteChReceiver"};
    static constexpr const char* kDisplayName = "Remote Channel Receiver";
    static constexpr const char* kDescription = "receives remote channel data";
    static constexpr const char* kHelpText = nullptr;
    static constexpr const char* kImage = "images/remoteChReceiver.png";
};
struct DCTester {
    using Processor = ::processing::DCTester;
    static constexpr const char* kDisplayName = "DC Tester";
    static constexpr const char* kDescription = "adds delay between input and output";
    static constexpr const char* kHelpText = nullptr;
    static constexpr const char* kImage = nullptr;
};
struct FrqDetector {
    using Processor = ::processing::FrqDetector;
    static constexpr const char* kDisplayName = "Frequency Detector";
    static constexpr const char* kDescription = "Determines the frequency of a signal";
    static constexpr const char* kHelpText = nullptr;
    static constexpr const char* kImage = nullptr;
};

template <class... Tags>
struct KindList {};
/// The module's kinds, in filing order: a new kind goes last (earlier places would renumber the
/// view archive's classes).
using Kinds = KindList<Plugin, Volume, Pan, InStep, OutStep, InSwitch, OutSwitch, ADSR, PeakTracker, MIDIReceiver,
                       RemoteChReceiver, DCTester, FrqDetector>;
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
