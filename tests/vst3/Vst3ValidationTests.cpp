// Every test bundle of ours through what an independent validator does to a plug-in, on the bare
// interfaces and not through our host: parameter flushes with queues that hold no points and no
// audio buffers, blocks of zero samples, activation toggled, a set-up while inactive, bus
// arrangements proposed, read back and restored, and state round trips of both halves. Each class
// runs in a process of its own, so one that crashes is reported as that class's failure. Only the
// bundles built to be broken fail, and they fail for their own reason.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/vst3/Fuid.h"
#include "platform/vst3/IAudioProcessor.h"
#include "platform/vst3/IComponent.h"
#include "platform/vst3/IConnectionPoint.h"
#include "platform/vst3/IEditController.h"
#include "platform/vst3/IPluginFactory.h"
#include "platform/vst3/MemoryStream.h"
#include "platform/vst3/Vst3Strings.h"
#include "processing/pluginTypes/OS_VSTPlugNode3x.h"
#include "processing/pluginTypes/vst3/VST3AttributeList.h"
#include "processing/pluginTypes/vst3/VST3HostMessage.h"
#include "processing/pluginTypes/vst3/VST3ParameterChanges.h"
#include "vst3/Vst3Rig.h"

namespace {

namespace vst3 = platform::vst3;
using corvane::test::testBundle;

constexpr int kRules = 1;        // exit code: a rule of the interface was broken (the rule on stderr)
constexpr int kNotAPlugin = 2;   // exit code: no audio class or no controller
constexpr int kFrames = 256;

/// The host application a validator offers: its name, and messages and attribute lists it makes.
class ValidatorHost final : public vst3::IHostApplication {
public:
    // Both ids give the same pointer, and no reference is counted because the host is a member of
    // Validation.
    vst3::tresult queryInterface(const vst3::TUID iid, void** object) override
    {
        if (vst3::FUnknown::iid.matches(iid) || vst3::IHostApplication::iid.matches(iid)) {
            *object = static_cast<vst3::IHostApplication*>(this);
            return vst3::kResultOk;
        }
        *object = nullptr;
        return vst3::kNoInterface;
    }
    // The count is a constant: a plug-in may take and drop references freely, and none of them
    // ends the object's life, which is that of the Validation holding it.
    vst3::uint32 addRef() override { return 1; }
    vst3::uint32 release() override { return 1; }
    vst3::tresult getName(vst3::char16* name) override
    {
        // The caller's name field holds 128 UTF-16 units, which is passed on as the bound.
        vst3::toUtf16("Validator", name, 128);
        return vst3::kResultOk;
    }
    // The class id picks what is made and the interface id picks how it is returned. An unknown
    // class id gives kResultFalse and a null object.
    vst3::tresult createInstance(vst3::TUID cid, vst3::TUID iid, void** object) override
    {
        vst3::FUnknown* made = nullptr;
        if (vst3::IMessage::iid.matches(cid))
            made = new kel::processing::VST3HostMessage();
        else if (vst3::IAttributeList::iid.matches(cid))
            made = new kel::processing::VST3AttributeList();
        if (made == nullptr) {
            *object = nullptr;
            return vst3::kResultFalse;
        }
        // The query comes before the release: when it succeeds the caller keeps its own reference,
        // and when it fails the release drops the object just made.
        const auto result = made->queryInterface(iid, object);
        made->release();
        return result;
    }
};

// Asks an object for an interface by that interface's own iid. A null object or a refusal gives
// null; otherwise the caller owns a reference and has to release it, as open and close do.
template <class Interface>
Interface* query(vst3::FUnknown* object)
{
    void* result = nullptr;
    if (object == nullptr || object->queryInterface(Interface::iid.bytes, &result) != vst3::kResultOk)
        return nullptr;
    return static_cast<Interface*>(result);
}

/// One class of a module through the sequence; the process ends with 0 or the code of the first fault.
class Validation {
public:
    // Nothing is loaded here. The module, component and controller come with run, so a failure in
    // them ends the process there.
    Validation(const std::string& bundle, const std::string& classId) : m_module(testBundle(bundle)), m_classId(classId) {}

    // The order follows the life of a plug-in: bus arrangements and set-up while inactive, then
    // activation, then processing. It leaves through std::exit, which does not destroy local
    // objects, so close has to be called by hand before it.
    [[noreturn]] void run()
    {
        open();
        arrangements();
        require(setUp(44100.0, kFrames), "setupProcessing refused 44100 Hz");
        require(m_processor->canProcessSampleSize(vst3::kSample32) == vst3::kResultOk, "32-bit samples refused");
        activate(true);
        blocks();
        // With the pass above this makes four passes of blocks at 44100 Hz, at seven process calls
        // each, so 28 calls with three deactivations between them.
        for (int toggle = 0; toggle < 3; ++toggle) {
            activate(false);
            activate(true);
            blocks();
        }
        activate(false);
        // The rate is changed between activate(false) and activate(true), as a set-up is allowed
        // only while the component is inactive.
        require(setUp(96000.0, 64), "setupProcessing refused 96000 Hz");
        activate(true);
        blocks();
        activate(false);
        stateRoundTrips();
        close();
        std::exit(0);
    }

private:
    /// Ends the process when the plug-in cannot be made at all.
    static void requirePlugin(bool given, const std::string& why)
    {
        if (given)
            return;
        // The text goes to stderr because the death test matches its expected reason there; the
        // exit code alone would not tell a missing factory from a missing controller.
        std::fprintf(stderr, "not a plug-in: %s\n", why.c_str());
        std::exit(kNotAPlugin);
    }
    /// Ends the process when the plug-in broke the rule.
    static void require(bool kept, const std::string& rule)
    {
        if (kept)
            return;
        // The first broken rule ends the process, so later steps may rely on what the earlier ones
        // required.
        std::fprintf(stderr, "broken: %s\n", rule.c_str());
        std::exit(kRules);
    }

    // Returns the outcome instead of requiring it, so that run can name the refused rate in its
    // message.
    bool setUp(double rate, vst3::int32 frames)
    {
        vst3::ProcessSetup setup{};
        setup.processMode = vst3::kRealtime;
        setup.symbolicSampleSize = vst3::kSample32;
        setup.maxSamplesPerBlock = frames;
        setup.sampleRate = rate;
        return m_processor->setupProcessing(setup) == vst3::kResultOk;
    }

    void open()
    {
        // The node serves to load the module and hand out its factory; from here on the calls go
        // straight to the plug-in's interfaces.
        m_node.setPath(m_module);
        m_node.load();
        auto* factory = m_node.getFactory();
        requirePlugin(factory != nullptr, "no factory");
        if (m_classId.empty()) {
            // Stops at the first class whose category is the audio effect one, since the id is
            // then no longer empty. Controller classes listed before it are passed over.
            for (vst3::int32 i = 0; i < factory->countClasses() && m_classId.empty(); ++i) {
                vst3::PClassInfoW info{};
                // The interface is queried on each turn and released before the category is looked
                // at, so the factory's count stays balanced whichever way the turn ends.
                auto* factory3 = query<vst3::IPluginFactory3>(factory);
                const bool described = factory3 != nullptr && factory3->getClassInfoUnicode(i, &info) == vst3::kResultOk;
                if (factory3 != nullptr)
                    factory3->release();
                if (described && vst3::fieldText(info.category, sizeof(info.category)) == vst3::kVstAudioEffectClass) {
                    vst3::Fuid id;
                    std::memcpy(id.bytes, info.cid, sizeof(id.bytes));
                    m_classId = id.toString();
                }
            }
            requirePlugin(!m_classId.empty(), "no audio class");
        }
        // A text that is no class id gives an empty result, which the check below tests before
        // reading its bytes; it is reported as no component.
        const auto id = vst3::Fuid::fromString(m_classId);
        void* made = nullptr;
        requirePlugin(id && factory->createInstance(id->bytes, vst3::IComponent::iid.bytes, &made) == vst3::kResultOk && made != nullptr,
                      "no component");
        m_component = static_cast<vst3::IComponent*>(made);
        // Initialization precedes the queries for the other interfaces and hands over the host,
        // through which the plug-in can make messages and attribute lists.
        require(m_component->initialize(&m_host) == vst3::kResultOk, "component initialize");
        require((m_processor = query<vst3::IAudioProcessor>(m_component)) != nullptr, "no audio processor");
        // A component that answers for the controller interface itself is used as both halves. It
        // is then not initialized a second time, not connected and not given its own state, and
        // m_separate stays false.
        if ((m_controller = query<vst3::IEditController>(m_component)) == nullptr) {
            vst3::TUID controllerId{};
            // Cleared because it still holds the component's pointer from the first
            // createInstance.
            made = nullptr;
            requirePlugin(m_component->getControllerClassId(controllerId) == vst3::kResultOk, "no controller");
            requirePlugin(factory->createInstance(controllerId, vst3::IEditController::iid.bytes, &made) == vst3::kResultOk, "no controller");
            m_controller = static_cast<vst3::IEditController*>(made);
            m_separate = true;
            require(m_controller->initialize(&m_host) == vst3::kResultOk, "controller initialize");
            m_componentPoint = query<vst3::IConnectionPoint>(m_component);
            m_controllerPoint = query<vst3::IConnectionPoint>(m_controller);
            // The halves are connected in both directions, and just when both offer a connection
            // point; one without it leaves the pair unconnected.
            if (m_componentPoint != nullptr && m_controllerPoint != nullptr) {
                require(m_componentPoint->connect(m_controllerPoint) == vst3::kResultOk, "connect");
                require(m_controllerPoint->connect(m_componentPoint) == vst3::kResultOk, "connect");
            }
            // A separate controller knows nothing of the component's values until it is given the
            // component's state.
            vst3::MemoryStream state;
            require(m_component->getState(&state) == vst3::kResultOk, "component getState");
            // The bytes go into a second stream, so the controller's reading does not depend on
            // where the component's writing left the first one.
            vst3::MemoryStream given(state.bytes().data(), state.bytes().size());
            // The answer is not required here; stateRoundTrips asks the same again and does
            // require it.
            m_controller->setComponentState(&given);
        }
        for (vst3::int32 i = 0; i < m_controller->getParameterCount(); ++i) {
            vst3::ParameterInfo info{};
            require(m_controller->getParameterInfo(i, info) == vst3::kResultOk, "getParameterInfo " + std::to_string(i));
            // Ids and defaults are pushed together, so one index serves both lists in process.
            m_ids.push_back(info.id);
            m_defaults.push_back(info.defaultNormalizedValue);
        }
    }

    // Checks the bus counts and the arrangements and records the bus and channel counts from which
    // process lays out its buffers. It has to run before the first process call, and while the
    // component is inactive.
    void arrangements()
    {
        for (const vst3::int32 type : {vst3::kAudio, vst3::kEvent}) {
            for (const vst3::int32 direction : {vst3::kInput, vst3::kOutput}) {
                const vst3::int32 count = m_component->getBusCount(type, direction);
                for (vst3::int32 i = 0; i < count; ++i) {
                    vst3::BusInfo info{};
                    require(m_component->getBusInfo(type, direction, i, info) == vst3::kResultOk, "getBusInfo of a counted bus");
                }
                vst3::BusInfo beyond{};
                // The index equal to the count is the first invalid one: with one audio input,
                // index 0 has to succeed and index 1 has to be refused. With no bus of a kind,
                // index 0 itself has to be refused.
                require(m_component->getBusInfo(type, direction, count, beyond) != vst3::kResultOk, "getBusInfo beyond the count");
            }
        }
        auto read = [this](vst3::int32 direction) {
            // A negative count is raised to 0 before the cast, as it would otherwise become an
            // enormous size.
            std::vector<vst3::SpeakerArrangement> arrangements(
                static_cast<std::size_t>(std::max(m_component->getBusCount(vst3::kAudio, direction), 0)));
            for (std::size_t i = 0; i < arrangements.size(); ++i)
                require(m_processor->getBusArrangement(direction, static_cast<vst3::int32>(i), arrangements[i]) == vst3::kResultOk,
                        "getBusArrangement of a counted bus");
            return arrangements;
        };
        auto inputs = read(vst3::kInput);
        auto outputs = read(vst3::kOutput);
        auto set = [this](std::vector<vst3::SpeakerArrangement>& in, std::vector<vst3::SpeakerArrangement>& out) {
            return m_processor->setBusArrangements(in.data(), static_cast<vst3::int32>(in.size()), out.data(),
                                                   static_cast<vst3::int32>(out.size())) == vst3::kResultOk;
        };
        // What the processor reports as its arrangement it also has to accept when it is proposed
        // back.
        require(set(inputs, outputs), "its own arrangements refused");
        // Mono everywhere: taken or refused, what it reports afterwards must be what it has.
        std::vector<vst3::SpeakerArrangement> monoIn(inputs.size(), vst3::speaker::kMono);
        std::vector<vst3::SpeakerArrangement> monoOut(outputs.size(), vst3::speaker::kMono);
        const bool taken = set(monoIn, monoOut);
        // A stereo plug-in that refuses mono must still report stereo, and one that accepts it
        // must report mono on all its buses; a partly applied proposal fails either way.
        require(read(vst3::kInput) == (taken ? monoIn : inputs) && read(vst3::kOutput) == (taken ? monoOut : outputs),
                "arrangements reported are not those in use");
        // Restores the first arrangements, so that the channel counts taken from them below match
        // what the processor runs with.
        require(set(inputs, outputs), "its own arrangements refused after another");
        m_inputs = static_cast<vst3::int32>(inputs.size());
        m_outputs = static_cast<vst3::int32>(outputs.size());
        m_inputChannels.clear();
        m_outputChannels.clear();
        for (auto arrangement : inputs)
            m_inputChannels.push_back(vst3::channelCountOf(arrangement));
        for (auto arrangement : outputs)
            m_outputChannels.push_back(vst3::channelCountOf(arrangement));
    }

    // Processing is switched off before the component is deactivated and on after it is activated,
    // so setProcessing(1) never reaches an inactive component. Buses of both kinds and directions
    // are switched before setActive.
    void activate(bool on)
    {
        if (!on)
            m_processor->setProcessing(0);
        for (const vst3::int32 type : {vst3::kAudio, vst3::kEvent})
            for (const vst3::int32 direction : {vst3::kInput, vst3::kOutput})
                for (vst3::int32 i = 0; i < m_component->getBusCount(type, direction); ++i)
                    m_component->activateBus(type, direction, i, on ? 1 : 0);
        // Of the calls here this is the one whose answer is required; those of setProcessing and
        // activateBus are ignored.
        require(m_component->setActive(on ? 1 : 0) == vst3::kResultOk, on ? "setActive(true)" : "setActive(false)");
        if (on)
            m_processor->setProcessing(1);
    }

    /// A flush (empty queues, no buffers), a zero-sample block with buffers, blocks with every
    /// parameter at its default and blocks with empty queues again.
    void blocks()
    {
        // The flush comes straight after activation, so the class has to take parameter queues
        // before it has seen a buffer in this run.
        process(0, false, false);
        process(0, true, false);
        process(kFrames, true, true);
        for (int i = 0; i < 4; ++i)
            process(kFrames, true, false);
    }

    // Builds the whole ProcessData anew for one call, so nothing carries over between blocks
    // except what the plug-in itself keeps.
    void process(vst3::int32 frames, bool withBuffers, bool withPoints)
    {
        // Both lists are reference counted, so they are made with new and given up with release at
        // the end instead of living on the stack.
        auto* inputChanges = new kel::processing::VST3ParameterChanges();
        auto* outputChanges = new kel::processing::VST3ParameterChanges();
        for (std::size_t i = 0; i < m_ids.size(); ++i) {
            vst3::int32 index = 0;
            auto* queue = inputChanges->addParameterData(m_ids[i], index);  // listed, and without points
            // The point sits at sample offset 0 with the default value; index merely receives the
            // position of the point.
            if (withPoints && queue != nullptr)
                queue->addPoint(0, m_defaults[i], index);
        }
        std::vector<std::vector<float>> storage;
        std::vector<float*> pointers;
        std::vector<vst3::AudioBusBuffers> inputs(static_cast<std::size_t>(m_inputs)), outputs(static_cast<std::size_t>(m_outputs));
        auto channelsOf = [&](std::vector<vst3::AudioBusBuffers>& buses, const std::vector<vst3::int32>& channels) {
            for (std::size_t b = 0; b < buses.size(); ++b)
                buses[b].numChannels = channels[b];
        };
        // The channel counts are set first because the total size of the storage is summed from
        // them.
        channelsOf(inputs, m_inputChannels);
        channelsOf(outputs, m_outputChannels);
        int total = 0;
        for (auto* buses : {&inputs, &outputs})
            for (auto& bus : *buses)
                total += bus.numChannels;
        // Inputs and outputs alike start at 0.25, so the plug-in gets a signal that is not silence
        // and samples it leaves alone are still finite numbers.
        storage.assign(static_cast<std::size_t>(total), std::vector<float>(static_cast<std::size_t>(kFrames), 0.25f));
        // The pointer list is complete before any bus takes an address in it, as a later push_back
        // could move it.
        for (auto& channel : storage)
            pointers.push_back(channel.data());
        std::size_t at = 0;
        for (auto* buses : {&inputs, &outputs})
            for (auto& bus : *buses) {
                // Each bus gets a run of the common pointer list. With one stereo input and one
                // stereo output there are four channels: the input starts at 0 and the output at
                // 2.
                bus.channelBuffers32 = pointers.data() + at;
                at += static_cast<std::size_t>(bus.numChannels);
            }
        // Zeroed first, so a call without buffers has bus counts of 0 and null bus pointers.
        vst3::ProcessData data{};
        data.processMode = vst3::kRealtime;
        data.symbolicSampleSize = vst3::kSample32;
        data.numSamples = frames;
        if (withBuffers) {
            data.numInputs = m_inputs;
            data.numOutputs = m_outputs;
            data.inputs = inputs.empty() ? nullptr : inputs.data();
            data.outputs = outputs.empty() ? nullptr : outputs.data();
        }
        data.inputParameterChanges = inputChanges;
        data.outputParameterChanges = outputChanges;
        require(m_processor->process(data) == vst3::kResultOk,
                "process of " + std::to_string(frames) + " samples" + (withBuffers ? "" : " without buffers"));
        // Checks the full storage, input channels included, and also after blocks of zero samples.
        for (const auto& channel : storage)
            for (float sample : channel)
                require(std::isfinite(sample), "an output that is not a number");
        // Gives up the references from new; the plug-in has had its lists for the length of the
        // process call.
        inputChanges->release();
        outputChanges->release();
    }

    // Each half has to return exactly the bytes it wrote after reading them back. The component
    // goes first because its bytes are then offered to a separate controller.
    void stateRoundTrips()
    {
        auto roundTrip = [](auto* part, const char* what) {
            vst3::MemoryStream first;
            require(part->getState(&first) == vst3::kResultOk, std::string(what) + " getState");
            // Reading from a fresh stream keeps the position left by getState out of the test.
            vst3::MemoryStream given(first.bytes().data(), first.bytes().size());
            require(part->setState(&given) == vst3::kResultOk, std::string(what) + " refuses its own state");
            vst3::MemoryStream second;
            require(part->getState(&second) == vst3::kResultOk, std::string(what) + " getState after setState");
            // The comparison is byte for byte, so a state that merely means the same but is
            // written differently fails.
            require(second.bytes() == first.bytes(), std::string(what) + " state changed by its round trip");
            return first.bytes();
        };
        const auto component = roundTrip(m_component, "component");
        if (m_separate) {
            vst3::MemoryStream given(component.data(), component.size());
            // Follows the component's own round trip, so these are bytes the component has already
            // accepted.
            require(m_controller->setComponentState(&given) == vst3::kResultOk, "setComponentState refuses the component's state");
            roundTrip(m_controller, "controller");
        }
    }

    // Undoes open from the end backwards: connections, controller, processor, component, module.
    void close()
    {
        // The same condition as for connecting, so only a pair that was connected is disconnected.
        if (m_componentPoint != nullptr && m_controllerPoint != nullptr) {
            m_controllerPoint->disconnect(m_componentPoint);
            m_componentPoint->disconnect(m_controllerPoint);
        }
        // Released one by one, since a single half may have offered its point without any
        // connection being made.
        for (auto* point : {m_componentPoint, m_controllerPoint})
            if (point != nullptr)
                point->release();
        // A component that is its own controller was initialized once, so it is terminated once,
        // as the component below.
        if (m_separate) {
            require(m_controller->terminate() == vst3::kResultOk, "controller terminate");
        }
        // Needed in both cases, because createInstance and query alike gave a reference.
        m_controller->release();
        m_processor->release();
        require(m_component->terminate() == vst3::kResultOk, "component terminate");
        m_component->release();
        // Last of all, as the releases above still run code inside the module.
        m_node.unload();
    }

    std::string m_module;
    std::string m_classId;
    ::processing::OS_VSTPlugNode3x m_node;
    // Passed to both halves at initialization, so it has to outlive them; close releases them
    // while it still exists.
    ValidatorHost m_host;
    vst3::IComponent* m_component = nullptr;
    vst3::IAudioProcessor* m_processor = nullptr;
    vst3::IEditController* m_controller = nullptr;
    // True when the controller was made from a class id of its own, and so needs its own
    // initialize, terminate and state checks.
    bool m_separate = false;
    vst3::IConnectionPoint* m_componentPoint = nullptr;
    vst3::IConnectionPoint* m_controllerPoint = nullptr;
    // Filled together with m_defaults: entry i of one belongs to entry i of the other.
    std::vector<vst3::ParamID> m_ids;
    std::vector<double> m_defaults;
    vst3::int32 m_inputs = 0;
    vst3::int32 m_outputs = 0;
    // The channel count of each audio input bus, in bus order, with m_inputs entries.
    std::vector<vst3::int32> m_inputChannels;
    std::vector<vst3::int32> m_outputChannels;
};

TEST(Vst3Validation, everyBundleOfOursPassesWhatAValidatorDoesExceptThoseBuiltBroken)
{
    // In this style the child starts the test program afresh up to the statement under test,
    // instead of going on from a fork of a process that may have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        std::string bundle;
        std::string classId;  // empty: the module's first audio class
        int code;
        std::string reason;  // what the process writes, for the broken ones
    };
    const std::string strictSynth = "436F7276537472696374000000000001";
    const std::string strictDelay = "436F7276537472696374000000000003";
    // The broken ones show how a row is met: strictRefusesState gets as far as stateRoundTrips,
    // where setState fails, writes "component refuses its own state" and exits with kRules, 1.
    // brokenNoController stops in open with kNotAPlugin, 2.
    const Case cases[] = {
        {"gain", "", 0, ""},
        {"gainWide", "", 0, ""},
        {"twoClasses", "436F727647616E3150726F6300000001", 0, ""},
        {"twoClasses", "436F727647616E3150726F6300000002", 0, ""},
        {"selfController", "", 0, ""},
        {"synth", "", 0, ""},
        {"patch", "", 0, ""},
        {"strict", strictSynth, 0, ""},
        {"strict", strictDelay, 0, ""},
        {"strictUnicode", strictSynth, 0, ""},
        {"strictUnicode", strictDelay, 0, ""},
        {"strictRefusesState", strictSynth, kRules, "component refuses its own state"},
        {"brokenNoAudioClass", "", kNotAPlugin, "no audio class"},
        {"brokenNoController", "", kNotAPlugin, "no controller"},
    };
    for (const auto& c : cases)
        EXPECT_EXIT(Validation(c.bundle, c.classId).run(), ::testing::ExitedWithCode(c.code), c.reason)
            << c.bundle << " " << c.classId;
}

}  // namespace
