/*
 * Hosts one VST 3 plug-in: finds its class in the module's factory, opens component and
 * controller, and carries parameters, MIDI, audio, state and the editor's size between them and
 * the node. Parameter values travel through m_slots: an edit marks its slot pending and process
 * turns it into a point in the next block, while a change made on the audio thread is also marked
 * controllerPending and told to the controller later by serveHostWork. m_processGate keeps a block
 * and a state flush apart. open builds everything in a fixed order; close and the destructor take
 * it down.
 */
#include "processing/pluginTypes/vst3/VST3PluginImpl.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "platform/vst3/Fuid.h"
#include "platform/vst3/IConnectionPoint.h"
#include "platform/vst3/IPluginFactory.h"
#include "platform/vst3/Vst3Strings.h"
#include "processing/base/AudioThread.h"
#include "processing/hosting/PluginFormat.h"
#include "processing/hosting/ShellPluginException.h"
#include "processing/model/ObjectAddress.h"
#include "processing/node/HostedAudioSetup.h"
#include "processing/node/IHostInfo.h"
#include "processing/parameter/Parameter.h"
#include "processing/pluginTypes/vst3/VST3AttributeList.h"
#include "processing/pluginTypes/vst3/VST3HostMessage.h"
#include "processing/pluginTypes/vst3/VST3ParamValueQueue.h"
#include "processing/pluginTypes/vst3/VST3ParameterChanges.h"
#include "processing/pluginTypes/vst3/VST3PluginState.h"
#include "vardun/dsp/HostTimeInfo.h"
#include "vardun/dsp/Vst3MidiAdapter.h"
#include "vardun/tavik/components/windows/Window.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"
#include "vardun/tavik/geometry/Dimension.h"
#include "vardun/tavik/geometry/Rectangle.h"

namespace kel::processing {

namespace vst3 = platform::vst3;
using ::processing::parameter::Parameter;

namespace {

constexpr float kUnclampedMinimum = -2147483648.0f;
constexpr float kUnclampedMaximum = 2147483648.0f;
// A plug-in's counts are outside input.
constexpr vst3::int32 kMostBuses = 32;
// Bounds the slot array and the parameter list to 65536 entries, whatever the controller reports.
constexpr vst3::int32 kMostParameters = 1 << 16;
constexpr vst3::int32 kMostSteps = 1 << 16;  // a knob of more steps than that is as good as continuous
constexpr int kResizeDelayMs = 50;
// The process gate: free, a block in the plug-in, a flush in it.
constexpr int kGateFree = 0;
constexpr int kGateBlock = 1;
constexpr int kGateFlush = 2;
// So flushPendingChanges waits for roughly 0.2 s before it gives up and leaves the edits pending.
constexpr int kFlushTries = 200;  // of 1 ms each

// Zero without a component, so loops over buses run no round then. A negative count becomes 0 and
// a large one 32.
vst3::int32 busCount(vst3::IComponent* component, vst3::int32 type, vst3::int32 direction)
{
    return component != nullptr ? std::clamp(component->getBusCount(type, direction), 0, kMostBuses) : 0;
}

// An arrangement of `channels` speakers, for a bus whose arrangement cannot be read.
vst3::SpeakerArrangement arrangementOf(vst3::int32 channels)
{
    // Sets one low bit per channel: 6 channels give (1 << 6) - 1 = 63. From 64 channels on the
    // shift would be as wide as the mask, which is undefined, so all bits are set directly.
    if (channels <= 0)
        return vst3::speaker::kEmpty;
    if (channels == 1)
        return vst3::speaker::kMono;
    return channels >= 64 ? ~vst3::SpeakerArrangement{0} : (vst3::SpeakerArrangement{1} << channels) - 1;
}

// Asks an object for another of its interfaces. By the COM rules a successful query adds a
// reference, so the caller owns the result and gives it back with releaseInto. Null for a null
// object and for an interface it does not have.
template <class Interface>
Interface* queryFrom(vst3::FUnknown* object)
{
    if (object == nullptr)
        return nullptr;
    void* result = nullptr;
    if (object->queryInterface(Interface::iid.bytes, &result) != vst3::kResultOk)
        return nullptr;
    return static_cast<Interface*>(result);
}

// Gives back one reference and clears the pointer. The pointer is cleared before release runs, so
// that code reached from inside the release finds null and not an object that is going away. An
// exception is swallowed because destructors come through here.
template <class Interface>
void releaseInto(Interface*& object) noexcept
{
    if (object != nullptr) {
        auto* held = object;
        object = nullptr;
        try {
            held->release();
        } catch (...) {
        }
    }
}

}  // namespace

// Hands out the context without adding a reference: it is a member of VST3PluginImpl and lives as
// long as that, not by a count.
vst3::tresult VST3PluginImpl::HostContext::queryInterface(const vst3::TUID iid, void** object)
{
    if (object == nullptr)
        return vst3::kInvalidArgument;
    if (vst3::FUnknown::iid.matches(iid) || vst3::IHostApplication::iid.matches(iid)) {
        *object = static_cast<vst3::IHostApplication*>(this);
        return vst3::kResultOk;
    }
    *object = nullptr;
    return vst3::kNoInterface;
}

vst3::tresult VST3PluginImpl::HostContext::getName(vst3::char16* name)
{
    if (name == nullptr)
        return vst3::kInvalidArgument;
    // 128 is the length in UTF-16 units of the String128 that the interface passes.
    vst3::toUtf16("Corvane", name, 128);
    return vst3::kResultOk;
}

vst3::tresult VST3PluginImpl::HostContext::createInstance(vst3::TUID cid, vst3::TUID iid, void** object)
{
    if (object == nullptr)
        return vst3::kInvalidArgument;
    *object = nullptr;
    if (cid == nullptr || iid == nullptr)
        return vst3::kInvalidArgument;
    // The class id names the interface the plug-in wants made; it is asked for that one.
    vst3::FUnknown* made = nullptr;
    try {
        if (vst3::IMessage::iid.matches(cid))
            made = new VST3HostMessage();
        else if (vst3::IAttributeList::iid.matches(cid))
            made = new VST3AttributeList();
    } catch (...) {
        return vst3::kOutOfMemory;
    }
    if (made == nullptr)
        return vst3::kResultFalse;
    // The new object starts with one reference and the query adds the plug-in's. Releasing the
    // first leaves the plug-in as sole owner or, when it asked for an interface the object does
    // not have, destroys the object.
    const auto result = made->queryInterface(iid, object);
    made->release();
    return result;
}

// ---- Construction -----------------------------------------------------------------------------

VST3PluginImpl::VST3PluginImpl(const std::shared_ptr<IHostInfo>& hostInfo, ParameterList* parameters,
                               const std::string& location)
    : APluginImpl(hostInfo, location, parameters)
{
    // The location names the module and, optionally, one class in it. Without a class id the
    // module must hold exactly one audio effect: none throws runtime_error, several throw
    // ShellPluginException with the list that was found.
    auto [module, classId] = splitPluginLocation(location);
    setPath(module);
    try {
        load();
        if (getFactory() == nullptr)
            throw std::runtime_error("no plugins found");
        readClassList();
        if (classId.empty()) {
            if (m_classes.empty())
                throw std::runtime_error("no plugins found");
            if (m_classes.size() > 1)
                throw ::processing::ShellPluginException(location, m_classes);
            classId = m_classes.front().first;
        } else if (!vst3::Fuid::fromString(classId)) {
            throw std::runtime_error("no plugins found: a class id has 32 hexadecimal digits, not " + classId);
        }
        m_classId = classId;
        // The two lists run in parallel, so the index of the class also finds its subcategories. A
        // well-formed id that the factory does not list passes here with empty subcategories;
        // createComponent throws later if the factory cannot make it.
        for (std::size_t i = 0; i < m_classes.size(); ++i)
            if (m_classes[i].first == m_classId)
                m_subCategories = m_classSubCategories[i];
        // The callback runs on the hand-over thread and uses this object, which is why the
        // destructor ends m_hostWork before anything else.
        m_hostWork = std::make_unique<::processing::HandOver>([this] { serveHostWork(); });
    } catch (...) {
        // The destructor of this class does not run when its constructor throws, so the module is
        // unloaded here.
        unload();
        throw;
    }
}

VST3PluginImpl::~VST3PluginImpl()
{
    // The order counts: first the worker, then the listeners that call into this object, then the
    // plug-in's interfaces, and the module last, because each release still runs code inside it.
    // releaseView asks for host work on the way, which requestHostWork skips now that m_hostWork
    // is null.
    m_hostWork.reset();  // waits for a run under way: nothing below may be served any more
    m_parameterConnections.clear();
    m_windowSubscription.disconnect();
    m_runLoop.dropAll();
    releaseAll();
    m_events.reset();
    unload();
}

// Fills m_classes and m_classSubCategories in step, one entry for each audio effect class; classes
// of another category, such as controllers, are passed over. For each index the records are tried
// from the richest to the plainest, so a factory that fails one of them for a class can still list
// it by the next.
void VST3PluginImpl::readClassList()
{
    // The newest description the factory gives: some factories list their classes only in UTF-16.
    auto* factory = getFactory();
    auto* factory2 = queryFrom<vst3::IPluginFactory2>(factory);
    auto* factory3 = queryFrom<vst3::IPluginFactory3>(factory);
    const vst3::int32 count = std::clamp(factory->countClasses(), 0, 4096);
    for (vst3::int32 i = 0; i < count; ++i) {
        vst3::TUID cid{};
        std::string category;
        std::string name;
        std::string subCategories;
        if (vst3::PClassInfoW wide{}; factory3 != nullptr && factory3->getClassInfoUnicode(i, &wide) == vst3::kResultOk) {
            std::memcpy(cid, wide.cid, sizeof(cid));
            category = vst3::fieldText(wide.category, sizeof(wide.category));
            name = vst3::toUtf8(wide.name, 64, 255);
            subCategories = vst3::fieldText(wide.subCategories, sizeof(wide.subCategories));
        } else if (vst3::PClassInfo2 info2{}; factory2 != nullptr && factory2->getClassInfo2(i, &info2) == vst3::kResultOk) {
            std::memcpy(cid, info2.cid, sizeof(cid));
            category = vst3::fieldText(info2.category, sizeof(info2.category));
            name = vst3::fieldText(info2.name, sizeof(info2.name));
            subCategories = vst3::fieldText(info2.subCategories, sizeof(info2.subCategories));
        } else if (vst3::PClassInfo info{}; factory->getClassInfo(i, &info) == vst3::kResultOk) {
            // This plainest record has no subcategories. An instrument described only here is
            // recognised in fillPluginInfo by its event input.
            std::memcpy(cid, info.cid, sizeof(cid));
            category = vst3::fieldText(info.category, sizeof(info.category));
            name = vst3::fieldText(info.name, sizeof(info.name));
        } else {
            continue;
        }
        if (category != vst3::kVstAudioEffectClass)
            continue;
        vst3::Fuid id;
        std::memcpy(id.bytes, cid, sizeof(id.bytes));
        m_classes.emplace_back(id.toString(), name);
        m_classSubCategories.push_back(subCategories);
    }
    // Only the two queried interfaces are given back; the factory itself came from getFactory
    // without a query here.
    releaseInto(factory3);
    releaseInto(factory2);
}

// ---- Open and close ---------------------------------------------------------------------------

void VST3PluginImpl::open()
{
    // Each step needs the ones before it. The component is initialized before its buses are
    // counted and its controller is made, the set-up is done while it is inactive, and the
    // parameters are mapped before the MIDI assignments are read, because those look their ids up
    // in m_parameterMap.
    createComponent();
    if (m_component->initialize(&m_hostContext) != vst3::kResultOk)
        throw std::runtime_error("component initalizing failed");
    // A plug-in adds its buses in initialize: they are counted from here on.
    readEventInputs();
    createController();
    // Has to come before mapParameters, which takes the values the controller shows as the ones
    // the processor has. The last argument is true only for a controller that is an object of its
    // own.
    VST3PluginState(m_component, m_controller, !m_controllerIsComponent).handToController();
    readBusArrangements();
    // Making and connecting the controller ran plug-in code, so the event inputs are counted
    // again; an adapter that was already made is kept.
    readEventInputs();
    // The component is still inactive, so setAudioConfig leaves it that way and the resume after
    // it is needed.
    setAudioConfig();
    resume();
    mapParameters();
    readMidiAssignments();
}

void VST3PluginImpl::createComponent()
{
    auto* factory = getFactory();
    const auto id = vst3::Fuid::fromString(m_classId);
    if (factory == nullptr || !id)
        throw std::runtime_error("creating component failed.");
    // Interfaces left from an earlier component go before the component they were queried from. On
    // a first open all three are null and nothing happens.
    releaseInto(m_processor);
    releaseInto(m_componentPoint);
    releaseInto(m_component);
    void* object = nullptr;
    if (factory->createInstance(id->bytes, vst3::IComponent::iid.bytes, &object) != vst3::kResultOk || object == nullptr)
        throw std::runtime_error("creating component failed.");
    m_component = static_cast<vst3::IComponent*>(object);
    // Both may stay null: without a processor process returns at once, and without a connection
    // point no messages pass between component and controller.
    m_processor = queryFrom<vst3::IAudioProcessor>(m_component);
    m_componentPoint = queryFrom<vst3::IConnectionPoint>(m_component);
}

// The adapter is made only for a plug-in with an event input. Elsewhere a null m_events means that
// there is no MIDI to handle.
void VST3PluginImpl::readEventInputs()
{
    m_acceptsMidi = busCount(m_component, vst3::kEvent, vst3::kInput) > 0;
    if (m_acceptsMidi && !m_events)
        m_events = std::make_shared<vardun::dsp::Vst3MidiAdapter>();
}

void VST3PluginImpl::createController()
{
    // A component either is its own controller or names a separate class for it. In the first case
    // m_controller is a second reference to the same object, and m_controllerIsComponent keeps
    // close from terminating that object twice. If neither way works, m_controller stays null and
    // isLoaded answers false.
    if (auto* self = queryFrom<vst3::IEditController>(m_component)) {
        m_controller = self;
        m_controllerIsComponent = true;
    } else {
        vst3::TUID classId{};
        if (m_component->getControllerClassId(classId) == vst3::kResultOk) {
            vst3::Fuid id;
            std::memcpy(id.bytes, classId, sizeof(id.bytes));
            void* object = nullptr;
            if (id.isValid() &&
                getFactory()->createInstance(id.bytes, vst3::IEditController::iid.bytes, &object) == vst3::kResultOk &&
                object != nullptr) {
                m_controller = static_cast<vst3::IEditController*>(object);
                m_controller->initialize(&m_hostContext);
            }
        }
    }
    if (m_controller == nullptr)
        return;
    // From here on the controller can call performEdit and restartComponent. On a first open the
    // parameter map is still empty, so edits that come before mapParameters are answered with
    // kResultOk and ignored.
    m_controller->setComponentHandler(this);
    // A component that is its own controller needs no link to itself: m_controllerPoint stays null
    // and the connection below is skipped.
    if (!m_controllerIsComponent)
        m_controllerPoint = queryFrom<vst3::IConnectionPoint>(m_controller);
    if (m_componentPoint != nullptr && m_controllerPoint != nullptr) {
        m_controllerPoint->connect(m_componentPoint);
        m_componentPoint->connect(m_controllerPoint);
    }
}

void VST3PluginImpl::readBusArrangements()
{
    if (m_processor == nullptr)
        return;
    // Fills both vectors for one direction and returns the number of channels over all its buses,
    // which is how many channel pointers process expects there.
    auto read = [this](vst3::int32 direction, std::vector<vst3::SpeakerArrangement>& arrangements,
                       std::vector<vst3::AudioBusBuffers>& buses) {
        const vst3::int32 count = busCount(m_component, vst3::kAudio, direction);
        arrangements.assign(static_cast<std::size_t>(count), vst3::speaker::kEmpty);
        for (vst3::int32 i = count - 1; i >= 0; --i) {
            vst3::SpeakerArrangement arrangement = 0;
            // The channel count of the bus info stands in for an arrangement that cannot be read.
            // The count is what matters most here, since the buffers of a block are laid out by
            // it.
            if (m_processor->getBusArrangement(direction, i, arrangement) != vst3::kResultOk) {
                vst3::BusInfo info{};
                arrangement = m_component->getBusInfo(vst3::kAudio, direction, i, info) == vst3::kResultOk
                                  ? arrangementOf(std::clamp(info.channelCount, 0, 64))
                                  : vst3::speaker::kEmpty;
            }
            arrangements[static_cast<std::size_t>(i)] = arrangement;
        }
        buses.assign(arrangements.size(), vst3::AudioBusBuffers{});
        int channels = 0;
        for (std::size_t i = 0; i < arrangements.size(); ++i) {
            buses[i].numChannels = vst3::channelCountOf(arrangements[i]);
            channels += buses[i].numChannels;
        }
        return channels;
    };
    m_numInputs = read(vst3::kInput, m_inputArrangements, m_inputBuses);
    m_numOutputs = read(vst3::kOutput, m_outputArrangements, m_outputBuses);
    // The arrangements just read are proposed back as they are, so a plug-in that reported them is
    // asked for nothing new.
    m_processor->setBusArrangements(m_inputArrangements.data(), static_cast<vst3::int32>(m_inputArrangements.size()),
                                    m_outputArrangements.data(), static_cast<vst3::int32>(m_outputArrangements.size()));
}

void VST3PluginImpl::mapParameters()
{
    auto* parameters = getParameters();
    if (m_controller == nullptr)
        return;
    // A negative count becomes 0. The slots, the node's parameters and the queues are all sized by
    // this number and share its index.
    const vst3::int32 count = std::clamp(m_controller->getParameterCount(), 0, kMostParameters);
    if (parameters != nullptr)
        parameters->resize(static_cast<std::size_t>(count));
    if (m_inputChanges == nullptr)
        m_inputChanges = new VST3ParameterChanges();
    if (m_outputChanges == nullptr)
        m_outputChanges = new VST3ParameterChanges();
    // Every parameter has its queue in both lists from now on: blocks never allocate for them.
    // A block hands the processor only the queues that got points.
    m_inputChanges->reserve(static_cast<std::size_t>(count) + 16);
    // The places beyond count can take queues that addParameterData makes for ids not mapped here,
    // without these vectors growing; such a queue itself is still allocated.
    m_outputChanges->reserve(static_cast<std::size_t>(count) + 16);
    // Old listeners must go before the loop sets values: one left over would take them for edits
    // and post them to the processor, and each parameter would end with two listeners.
    m_parameterConnections.clear();
    // An array and not a vector, because the slots hold atomics, which cannot be moved. The new
    // slots also drop edits left pending in the old ones.
    m_slots = std::make_unique<Slot[]>(static_cast<std::size_t>(count));
    m_slotCount = count;
    m_parameterMap.clear();
    for (vst3::int32 i = 0; i < count; ++i) {
        vst3::ParameterInfo info{};
        m_controller->getParameterInfo(i, info);
        auto& slot = m_slots[static_cast<std::size_t>(i)];
        slot.id = info.id;
        slot.readOnly = (info.flags & vst3::ParameterInfo::kIsReadOnly) != 0;
        slot.programChange = (info.flags & vst3::ParameterInfo::kIsProgramChange) != 0;
        // The slot keeps its queue's number, so the audio thread adds points without a search by
        // id. It is -1 when no queue could be made, and points for it are then ignored.
        slot.inputQueue = m_inputChanges->prepare(info.id);
        m_outputChanges->prepare(info.id);
        // When two parameters report the same id, the later index wins.
        m_parameterMap[info.id] = i;
        // What the controller shows now is what the processor has: nothing is posted.
        const double value = m_controller->getParamNormalized(info.id);
        slot.value.store(value, std::memory_order_relaxed);
        if (parameters == nullptr)
            continue;
        auto& parameter = (*parameters)[static_cast<std::size_t>(i)];
        // A parameter left from an earlier mapping is reused and keeps its limits; the wide range
        // is given to new ones only.
        if (!parameter) {
            parameter = Parameter::create(i);
            parameter->setMinimum(kUnclampedMinimum);
            parameter->setMaximum(kUnclampedMaximum);
        }
        parameter->setIndex(i);
        // What the plug-in says of the parameter decides who may set it and which knobs it gets.
        parameter->setReadOnly((info.flags & vst3::ParameterInfo::kIsReadOnly) != 0);
        parameter->setHidden((info.flags & vst3::ParameterInfo::kIsHidden) != 0);
        parameter->setSteps(std::clamp(info.stepCount, 0, kMostSteps));
        // Set before the listener is attached below, so the value does not come back through
        // parameterChanged as an edit.
        parameter->setValue(static_cast<float>(value));
        parameter->setName(vst3::toUtf8(info.title, 128));
        parameter->setUnitText(vst3::toUtf8(info.units, 128));
        refreshDisplay(i);
        // The listener holds a plain pointer to this object, so close and the destructor drop the
        // connections before the rest goes.
        m_parameterConnections.emplace_back(
            parameter->addValueChangedListener([this](void* sender, float v) { parameterChanged(sender, v); }));
    }
}

void VST3PluginImpl::close()
{
    // Keeps a run of serveHostWork from using the interfaces while they are taken down. A run that
    // gets the lock afterwards finds m_component null and returns.
    const std::lock_guard<std::recursive_mutex> lock(m_hostWorkMutex);
    m_parameterConnections.clear();
    if (m_component != nullptr && m_active)
        suspend();
    // The connection is undone while both sides are still initialized; terminate follows, and the
    // references go last in releaseAll.
    if (m_componentPoint != nullptr && m_controllerPoint != nullptr) {
        m_controllerPoint->disconnect(m_componentPoint);
        m_componentPoint->disconnect(m_controllerPoint);
    }
    if (m_controller != nullptr && !m_controllerIsComponent)
        m_controller->terminate();
    // For a component that is its own controller this is the one terminate call for both roles.
    if (m_component != nullptr)
        m_component->terminate();
    releaseAll();
}

// Gives back the references without terminate, which close has called before. The view goes first,
// since it came from the controller, and the component after the interfaces queried from it. Null
// pointers are skipped, so the destructor can run this again after close.
void VST3PluginImpl::releaseAll() noexcept
{
    releaseView();
    releaseInto(m_componentPoint);
    releaseInto(m_controllerPoint);
    releaseInto(m_processor);
    releaseInto(m_controller);
    m_controllerIsComponent = false;
    releaseInto(m_component);
    releaseInto(m_inputChanges);
    releaseInto(m_outputChanges);
    m_active = false;
}

// ---- Set-up -----------------------------------------------------------------------------------

void VST3PluginImpl::setAudioConfig()
{
    auto host = requireHostInfo("processing/pluginTypes/VST3xImpl", 287);
    // Set up inactive; a plug-in that was active before is active again after, once.
    const bool wasActive = m_active.load();
    suspend();
    if (m_processor != nullptr) {
        vst3::ProcessSetup setup{};
        setup.processMode = vst3::kRealtime;
        setup.symbolicSampleSize = vst3::kSample32;
        // The longest block the plug-in prepares for; the caller of process must stay within it.
        setup.maxSamplesPerBlock = hostedBlockSize(*host);
        setup.sampleRate = static_cast<double>(hostedSampleRate(*host));
        // Kept for fillProcessContext, which falls back on it when the host gives no rate of its
        // own.
        m_sampleRate.store(setup.sampleRate, std::memory_order_relaxed);
        m_processor->setupProcessing(setup);
    }
    if (wasActive)
        resume();
}

// Switches every bus that is counted, not only the main ones, since process hands over buffers for
// all audio buses.
void VST3PluginImpl::setBusesActive(bool active)
{
    for (const vst3::int32 type : {vst3::kAudio, vst3::kEvent})
        for (const vst3::int32 direction : {vst3::kInput, vst3::kOutput})
            for (vst3::int32 i = busCount(m_component, type, direction) - 1; i >= 0; --i)
                m_component->activateBus(type, direction, i, active ? 1 : 0);
}

void VST3PluginImpl::suspend()
{
    // Does nothing when already inactive, so callers need not ask first; setAudioConfig relies on
    // this during open.
    if (m_component == nullptr || !m_active.load())
        return;
    // A plug-in that keeps to the protocol outputs silence unless it was told it processes.
    if (m_processor != nullptr)
        m_processor->setProcessing(0);
    setBusesActive(false);
    m_component->setActive(0);
    m_active = false;
}

// Takes the steps of suspend in the opposite order: buses, component, then processing. A second
// call in a row does nothing, so the plug-in is not activated twice.
void VST3PluginImpl::resume()
{
    if (m_component == nullptr || m_active.load())
        return;
    setBusesActive(true);
    m_component->setActive(1);
    m_active = true;
    if (m_processor != nullptr)
        m_processor->setProcessing(1);
}

int VST3PluginImpl::getNumInputs()
{
    return m_numInputs;
}

int VST3PluginImpl::getNumOutputs()
{
    return m_numOutputs;
}

bool VST3PluginImpl::isLoaded()
{
    return m_component != nullptr && m_controller != nullptr;
}

// The plug-in answers with an unsigned 32-bit number, and the cap at 2^30 keeps the cast to int
// from turning negative. The result is remembered in m_latency, so that restart can tell whether
// it has changed.
int VST3PluginImpl::getLatency()
{
    const int latency = m_processor != nullptr ? static_cast<int>(std::min<vst3::uint32>(m_processor->getLatencySamples(), 1u << 30)) : 0;
    m_latency = latency;
    return latency;
}

// ---- Parameters both ways ---------------------------------------------------------------------

void VST3PluginImpl::post(int index, double value) noexcept
{
    if (index < 0 || index >= m_slotCount)
        return;
    auto& slot = m_slots[static_cast<std::size_t>(index)];
    // The value is stored before the flag is set with release. takePendingChanges clears the flag
    // with acquire and so reads this value or a newer one. Two edits between blocks leave one
    // point: 0.2 and then 0.5 sends 0.5.
    slot.value.store(value, std::memory_order_relaxed);
    slot.pending.store(true, std::memory_order_release);
}

// Hears the value changes of the mapped parameters on whatever thread made them. Changes that this
// class makes under a guard are recognised and dropped; the others are posted to the processor and
// told to the controller, at once or, from the audio thread, later.
void VST3PluginImpl::parameterChanged(void* sender, float)
{
    auto* parameter = static_cast<Parameter*>(sender);
    auto* parameters = getParameters();
    if (parameter == nullptr || parameters == nullptr || m_controller == nullptr)
        return;
    const int index = parameter->getIndex();
    // The edit guard counts only on the thread that set it: a change of the same parameter from
    // another thread at that moment is a real edit and goes on.
    if ((index == m_editGuard.load() && m_editThread.load() == std::this_thread::get_id()) || index < 0 || index >= static_cast<int>(parameters->size()) || index >= m_slotCount)
        return;
    const bool audioThread = onAudioThread();
    if (audioThread && index == m_audioGuard.load(std::memory_order_relaxed))
        return;  // a mapped controller's value, which the processor has
    // Both sides are compared as float, because the parameter holds a float and the slot a double:
    // 0.1 as a double does not equal 0.1f, and the plug-in's own value would look foreign.
    if (parameter->isReadOnly() &&
        parameter->getValue() != static_cast<float>(m_slots[static_cast<std::size_t>(index)].value.load(std::memory_order_relaxed))) {
        // Only the plug-in writes it (its own values, as its output changes, go on as any other):
        // whoever else set it gets the plug-in's value back.
        restoreReadOnly(*parameter, index);
        return;
    }
    const float value = parameter->getValue();
    post(index, value);
    auto& slot = m_slots[static_cast<std::size_t>(index)];
    if (audioThread) {
        // A change on the audio thread (the processor's own, a parameter connection's, a host's
        // automation): the controller hears of it later, off the audio thread.
        slot.controllerPending.store(true, std::memory_order_release);
        requestHostWork();
        return;
    }
    // Off the audio thread the controller may be called directly. The text is read after it has
    // the value, in case a program change altered how it is shown.
    tellController(index, value);
    refreshDisplay(index);
}

// Gives the controller one value. Choosing a program can make the controller change other
// parameters too, so for such a parameter all values are read before and after, and those that
// moved are passed on. If parameter 7 goes from 0.2 to 0.6, the node shows 0.6 and the processor
// gets 0.6 with its next block.
void VST3PluginImpl::tellController(int index, double value)
{
    auto& slot = m_slots[static_cast<std::size_t>(index)];
    if (!slot.programChange) {
        m_controller->setParamNormalized(slot.id, value);
        return;
    }
    std::vector<double> before(static_cast<std::size_t>(m_slotCount));
    for (int i = 0; i < m_slotCount; ++i)
        before[static_cast<std::size_t>(i)] = m_controller->getParamNormalized(m_slots[static_cast<std::size_t>(i)].id);
    m_controller->setParamNormalized(slot.id, value);
    for (int i = 0; i < m_slotCount; ++i) {
        const auto& other = m_slots[static_cast<std::size_t>(i)];
        // The chosen parameter itself is left to the caller, and read-only ones are left out
        // because their values come from the plug-in.
        if (i == index || other.readOnly)
            continue;
        const double now = m_controller->getParamNormalized(other.id);
        if (now == before[static_cast<std::size_t>(i)])
            continue;
        // followController sets the parameter under the guard, so parameterChanged does not post
        // it. Without the post after it the processor would keep the old program's value.
        followController(i, now);
        post(i, now);
    }
}

void VST3PluginImpl::restoreReadOnly(Parameter& parameter, int index) noexcept
{
    const float held = static_cast<float>(m_slots[static_cast<std::size_t>(index)].value.load(std::memory_order_relaxed));
    if (parameter.getValue() == held)
        return;
    // Without the guard the restored value would pass parameterChanged as an edit, since it equals
    // the slot again, and would be posted to the processor.
    m_editThread = std::this_thread::get_id();
    m_editGuard = index;
    try {
        parameter.setValue(held);
    } catch (...) {
        // a listener's failure is not the plug-in's
    }
    m_editGuard = -1;
    m_editThread = std::thread::id{};
}

// Takes an edit made in the plug-in's own editor. The controller has the value already, so the
// node's parameter is set under the guard and the processor gets the value by post. An unknown id
// is answered with kResultOk and ignored.
vst3::tresult VST3PluginImpl::performEdit(vst3::ParamID id, vst3::ParamValue value)
{
    try {
        auto* parameters = getParameters();
        const auto found = m_parameterMap.find(id);
        if (parameters == nullptr || found == m_parameterMap.end())
            return vst3::kResultOk;
        const int index = found->second;
        if (index < 0 || index >= static_cast<int>(parameters->size()))
            return vst3::kResultOk;
        // The lock is tried and not waited for: an edit that meets another one under way on a
        // different thread is answered with kResultOk and left out.
        std::unique_lock<std::timed_mutex> lock(m_editLock, std::try_to_lock);
        if (!lock.owns_lock())
            return vst3::kResultOk;
        // The text before the value: a knob that follows the value reads it at once.
        refreshDisplay(index, value);
        if (auto& parameter = (*parameters)[static_cast<std::size_t>(index)]) {
            m_editThread = std::this_thread::get_id();
            m_editGuard = index;
            parameter->setValue(static_cast<float>(value));
            m_editGuard = -1;
            m_editThread = std::thread::id{};
        }
        post(index, value);
    } catch (...) {
        // A listener of setValue may throw. If the guard stayed set, later changes of this
        // parameter on this thread would be taken for the plug-in's own and ignored.
        m_editGuard = -1;
        m_editThread = std::thread::id{};
    }
    return vst3::kResultOk;
}

void VST3PluginImpl::refreshDisplay(int index)
{
    auto* parameters = getParameters();
    if (parameters == nullptr || index < 0 || index >= static_cast<int>(parameters->size()))
        return;
    if (const auto& parameter = (*parameters)[static_cast<std::size_t>(index)])
        refreshDisplay(index, parameter->getValue());
}

// The controller formats the text for the value passed in, which need not be the current one; that
// lets callers put the text in place before the value. When the controller has no text for it, the
// old one stays.
void VST3PluginImpl::refreshDisplay(int index, double value)
{
    auto* parameters = getParameters();
    if (m_controller == nullptr || parameters == nullptr || index < 0 || index >= static_cast<int>(parameters->size()) ||
        index >= m_slotCount)
        return;
    auto& parameter = (*parameters)[static_cast<std::size_t>(index)];
    if (!parameter)
        return;
    vst3::String128 text{};
    if (m_controller->getParamStringByValue(m_slots[static_cast<std::size_t>(index)].id, value, text) == vst3::kResultOk)
        parameter->setDisplayText(vst3::toUtf8(text, 128));
}

// Stands in for the hand-over thread while the view is open: requestHostWork makes no request
// then, and the work waits for this call.
void VST3PluginImpl::editorIdle()
{
    serveHostWork();
}

// Relaxed loads are enough for the second test, since a thread finds its own id in m_audioThread
// only if it stored it there itself.
bool VST3PluginImpl::onAudioThread() const noexcept
{
    // A thread marked for the host's audio callback, or the one inside this plug-in's block. The
    // bridge serves its host's requests and the blocks on one thread: a request between blocks is
    // no audio-thread work.
    return ::processing::AudioThread::isCurrent() ||
           (m_processGate.load(std::memory_order_relaxed) == kGateBlock &&
            m_audioThread.load(std::memory_order_relaxed) == std::this_thread::get_id());
}

void VST3PluginImpl::requestHostWork() noexcept
{
    // With the view open the window thread's idle serves it, where the plug-in's editor runs.
    if (!m_viewOpen.load(std::memory_order_relaxed) && m_hostWork)
        m_hostWork->request();
}

void VST3PluginImpl::serveHostWork()
{
    try {
        // The hand-over thread, the editor's idle and getState can all come here, and one at a
        // time may call the controller. The mutex is recursive, so a call that leads back here on
        // the same thread does not lock itself out.
        const std::lock_guard<std::recursive_mutex> lock(m_hostWorkMutex);
        // Taken and cleared in one step, so flags that arrive during this run stay for the next
        // one.
        const auto flags = m_pendingRestart.exchange(0);
        if (m_component == nullptr)
            return;  // closed: nothing is left to catch up with
        // Comes before restart, because readParameterValues withdraws waiting changes and takes
        // the controller's values: a value from the audio thread that the controller had not heard
        // of would be lost.
        flushControllerUpdates();
        if (flags != 0)
            restart(flags);
    } catch (...) {
        // the hand-over thread and the editor's idle are not the place to report a plug-in's failure
    }
}

void VST3PluginImpl::flushControllerUpdates()
{
    if (m_controller == nullptr)
        return;
    for (int i = 0; i < m_slotCount; ++i) {
        auto& slot = m_slots[static_cast<std::size_t>(i)];
        // The flag is cleared before the value is read. A change that comes in between sets it
        // again and is told in the next run, so the controller ends on the latest value.
        if (!slot.controllerPending.exchange(false, std::memory_order_acquire))
            continue;
        tellController(i, slot.value.load(std::memory_order_relaxed));
        refreshDisplay(i);
    }
}

vst3::tresult VST3PluginImpl::restartComponent(vst3::int32 flags)
{
    constexpr vst3::int32 kServed =
        vst3::kParamValuesChanged | vst3::kParamTitlesChanged | vst3::kLatencyChanged | vst3::kMidiCCAssignmentChanged;
    // Requests outside these four are answered with kResultOk and have no effect.
    flags &= kServed;
    if (flags == 0)
        return vst3::kResultOk;
    if (onAudioThread()) {
        // Re-reading calls the controller, sends events and may allocate: not here.
        m_pendingRestart.fetch_or(flags);
        requestHostWork();
        return vst3::kResultOk;
    }
    try {
        restart(flags);
    } catch (...) {
        // the plug-in is not the place to report a listener's failure
    }
    return vst3::kResultOk;
}

void VST3PluginImpl::restart(vst3::int32 flags)
{
    // The first three re-readings ask the controller. The latency comes from the processor, so it
    // is served without a controller too.
    if (m_controller != nullptr) {
        if ((flags & vst3::kParamTitlesChanged) != 0)
            readParameterTitles();
        if ((flags & vst3::kParamValuesChanged) != 0)
            readParameterValues();
        if ((flags & vst3::kMidiCCAssignmentChanged) != 0)
            readMidiAssignments();
    }
    if ((flags & vst3::kLatencyChanged) != 0) {
        // Read before getLatency, which overwrites m_latency. A change from 0 to 512 fires the
        // event with both numbers; an unchanged latency fires none.
        const int old = m_latency.load();
        const int now = getLatency();
        if (old != now)
            firePropertyChanged("process delay", old, now);
    }
}

void VST3PluginImpl::readParameterTitles()
{
    auto* parameters = getParameters();
    if (parameters == nullptr)
        return;
    for (int i = 0; i < m_slotCount && i < static_cast<int>(parameters->size()); ++i) {
        vst3::ParameterInfo info{};
        if (m_controller->getParameterInfo(i, info) != vst3::kResultOk || info.id != m_slots[static_cast<std::size_t>(i)].id)
            continue;  // a parameter that is not the one mapped here is left as it is
        if (auto& parameter = (*parameters)[static_cast<std::size_t>(i)]) {
            parameter->setName(vst3::toUtf8(info.title, 128));
            parameter->setUnitText(vst3::toUtf8(info.units, 128));
        }
    }
}

// Asks for each channel and controller number which parameter it drives and files the answer in
// the MIDI adapter. Every pair is written, with nullopt where there is none, so assignments the
// plug-in has given up disappear, and a controller without IMidiMapping clears them all. Only
// event bus 0 is asked.
void VST3PluginImpl::readMidiAssignments()
{
    if (!m_events)
        return;
    auto* mapping = queryFrom<vst3::IMidiMapping>(m_controller);
    for (int channel = 0; channel < vardun::dsp::Vst3MidiAdapter::kChannels; ++channel) {
        for (vst3::CtrlNumber controller = 0; controller < vst3::kMappedControllers; ++controller) {
            vst3::ParamID id = 0;
            // Only parameters the node has: a change needs its queue made beforehand.
            const bool mapped = mapping != nullptr &&
                                mapping->getMidiControllerAssignment(0, static_cast<std::int16_t>(channel), controller, id) ==
                                    vst3::kResultOk &&
                                m_parameterMap.count(id) != 0;
            m_events->setAssignment(channel, controller, mapped ? std::optional<vst3::ParamID>(id) : std::nullopt);
        }
    }
    releaseInto(mapping);
}

vst3::tresult VST3PluginImpl::setDirty(vst3::TBool state)
{
    // getState clears this again, since a saved state holds the changes.
    m_dirty = state != 0;
    return vst3::kResultOk;
}

vst3::tresult VST3PluginImpl::startGroupEdit()
{
    m_groupDepth.fetch_add(1);
    return vst3::kResultOk;
}

vst3::tresult VST3PluginImpl::finishGroupEdit()
{
    int depth = m_groupDepth.load();
    // Lowers the depth only while it is above 0. A failed exchange loads the current depth and the
    // test runs again. After a success depth still holds the old number, so going from 1 to 0
    // gives kResultOk, and a finish without a start gives kResultFalse.
    while (depth > 0 && !m_groupDepth.compare_exchange_weak(depth, depth - 1)) {
    }
    return depth > 0 ? vst3::kResultOk : vst3::kResultFalse;
}

// ---- Audio ------------------------------------------------------------------------------------

void VST3PluginImpl::processMidi(const std::shared_ptr<vardun::dsp::IMidiEvents>& events) noexcept
{
    // The events wait in the adapter until process hands it to the plug-in and clears it.
    if (m_events && events)
        m_events->addEvents(events);
}

// Turns each pending edit into a point at offset 0. The caller must hold the process gate, because
// nothing else keeps two threads from filling m_inputChanges at once.
void VST3PluginImpl::takePendingChanges() noexcept
{
    for (int i = 0; i < m_slotCount; ++i) {
        auto& slot = m_slots[static_cast<std::size_t>(i)];
        if (slot.pending.exchange(false, std::memory_order_acquire))
            m_inputChanges->addPoint(slot.inputQueue, 0, slot.value.load(std::memory_order_relaxed));
    }
}

// Runs one block: takes the gate, gathers the parameter points, fills in time and buffers, calls
// the plug-in, passes on what it changed and empties the lists before the gate opens again.
void VST3PluginImpl::process(float** inputs, float** outputs, int count) noexcept
{
    if (m_processor == nullptr)
        return;
    // Stored before the gate is taken, so that calls the plug-in makes from inside this block are
    // recognised by onAudioThread.
    m_audioThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    if (int free = kGateFree; !m_processGate.compare_exchange_strong(free, kGateBlock, std::memory_order_acquire)) {
        // A flush of edits before a save holds the plug-in for a moment: this block is silent.
        for (int c = 0; c < m_numOutputs; ++c)
            std::fill(outputs[c], outputs[c] + std::max(count, 0), 0.0f);
        // Pending edits and collected MIDI are not touched here and go out with the next block.
        return;
    }
    if (m_inputChanges != nullptr) {
        // Edits go in first. A queue keeps one value per offset, so a mapped controller's change
        // at offset 0 replaces the edit of the same parameter.
        takePendingChanges();
        // Mapped MIDI controllers, each at its message's place in the block.
        if (m_events) {
            // Offsets past the block are pulled back to its last sample: with count 64 an offset
            // of 70 becomes 63. A block without samples uses offset 0.
            const vst3::int32 last = std::max(count - 1, 0);
            for (const auto& change : m_events->getParameterChanges()) {
                const auto found = m_parameterMap.find(change.id);
                if (found != m_parameterMap.end() && found->second >= 0 && found->second < m_slotCount)
                    m_inputChanges->addPoint(m_slots[static_cast<std::size_t>(found->second)].inputQueue,
                                             std::min(change.sampleOffset, last), change.value);
            }
        }
    }
    fillProcessContext(count);
    int channel = 0;
    // The channel pointers come as one flat array, and each bus gets the address of its first one.
    // With a stereo and a mono bus, the first starts at inputs + 0 and the second at inputs + 2.
    // The caller must pass at least getNumInputs pointers, and the same holds for the outputs.
    for (auto& bus : m_inputBuses) {
        bus.silenceFlags = 0;
        bus.channelBuffers32 = inputs + channel;
        channel += bus.numChannels;
    }
    channel = 0;
    for (auto& bus : m_outputBuses) {
        // The plug-in may set these flags for its outputs, so each block starts them at zero.
        bus.silenceFlags = 0;
        bus.channelBuffers32 = outputs + channel;
        channel += bus.numChannels;
    }
    vst3::ProcessData data{};
    data.processMode = vst3::kRealtime;
    data.symbolicSampleSize = vst3::kSample32;
    data.numSamples = count;
    data.numInputs = static_cast<vst3::int32>(m_inputBuses.size());
    data.numOutputs = static_cast<vst3::int32>(m_outputBuses.size());
    data.inputs = m_inputBuses.empty() ? nullptr : m_inputBuses.data();
    data.outputs = m_outputBuses.empty() ? nullptr : m_outputBuses.data();
    data.inputParameterChanges = m_inputChanges;
    data.outputParameterChanges = m_outputChanges;
    data.inputEvents = m_events.get();
    data.processContext = &m_processContext;
    try {
        m_processor->process(data);
    } catch (...) {
        // a plug-in's exception must not reach the host's audio thread
    }
    // Reads the adapter's parameter changes, so it has to come before the clear below.
    followMappedChanges();
    if (m_events)
        m_events->clear();
    // Still inside the gate: parameterChanged then sees the audio thread and leaves the controller
    // for later.
    applyOutputChanges();
    if (m_inputChanges != nullptr)
        m_inputChanges->clearPoints();
    if (m_outputChanges != nullptr)
        m_outputChanges->clearPoints();
    // The release pairs with the acquire of the next taker, which thus finds the lists already
    // emptied.
    m_processGate.store(kGateFree, std::memory_order_release);
}

// Delivers edits that no block has taken, so that the component's state, read next by getState,
// contains them. Without an active processor or a pending edit it does nothing.
void VST3PluginImpl::flushPendingChanges()
{
    auto hasPending = [this] {
        for (int i = 0; i < m_slotCount; ++i)
            if (m_slots[static_cast<std::size_t>(i)].pending.load(std::memory_order_acquire))
                return true;
        return false;
    };
    if (m_processor == nullptr || m_inputChanges == nullptr || !m_active.load() || !hasPending())
        return;
    // Between blocks: a block under way ends soon; blocks that keep running would deliver the
    // edits themselves.
    for (int tries = 0;; ++tries) {
        if (int free = kGateFree; m_processGate.compare_exchange_strong(free, kGateFlush, std::memory_order_acquire))
            break;
        if (tries == kFlushTries)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    takePendingChanges();
    // A flush as hosts make it: the edits, no audio buffers, no samples.
    vst3::ProcessData data{};
    data.processMode = vst3::kRealtime;
    data.symbolicSampleSize = vst3::kSample32;
    data.inputParameterChanges = m_inputChanges;
    data.outputParameterChanges = m_outputChanges;
    data.processContext = &m_processContext;
    try {
        m_processor->process(data);
    } catch (...) {
        // the state is taken all the same
    }
    // The gate says flush and not block here, so on a thread not marked for audio parameterChanged
    // calls the controller directly.
    applyOutputChanges();
    m_inputChanges->clearPoints();
    if (m_outputChanges != nullptr)
        m_outputChanges->clearPoints();
    m_processGate.store(kGateFree, std::memory_order_release);
}

// Translates the host's time record into the context the plug-in reads. The fields are copied
// whether valid or not; the bits in state tell the plug-in which ones count.
void VST3PluginImpl::fillProcessContext(int count) noexcept
{
    using Context = vst3::ProcessContext;
    using Time = vardun::dsp::HostTimeInfo;
    // (the host's validity bit, the context's)
    static constexpr std::pair<std::uint32_t, std::uint32_t> kValid[] = {
        {Time::kNanosValid, Context::kSystemTimeValid}, {Time::kPpqPosValid, Context::kProjectTimeMusicValid},
        {Time::kTempoValid, Context::kTempoValid},      {Time::kBarsValid, Context::kBarPositionValid},
        {Time::kCyclePosValid, Context::kCycleValid},   {Time::kTimeSigValid, Context::kTimeSigValid},
        {Time::kClockValid, Context::kClockValid},
    };
    auto& context = m_processContext;
    const auto host = getHostInfo();
    const Time* time = host ? host->getTimeInfo(Time::kRequestAll) : nullptr;
    const double setupRate = m_sampleRate.load(std::memory_order_relaxed);
    if (time == nullptr) {
        // No time from the host: the position runs on, nothing else is claimed.
        context = Context{};
        context.sampleRate = setupRate;
        // A block of 64 samples at position 1000 makes the next one start at 1064.
        context.projectTimeSamples = m_samplesPlayed;
        m_samplesPlayed += count;
        return;
    }
    // The state bits are only added below, so those of the last block have to go first.
    context = Context{};
    for (const auto& [given, valid] : kValid)
        if ((time->valid & given) != 0)
            context.state |= valid;
    if (time->isPlaying())
        context.state |= Context::kPlaying;
    if (time->isRecording())
        context.state |= Context::kRecording;
    if (time->isCycleActive())
        context.state |= Context::kCycleActive;
    context.sampleRate = time->sampleRate > 0 ? time->sampleRate : setupRate;
    context.projectTimeSamples = static_cast<vst3::TSamples>(time->samplePos);
    context.systemTime = static_cast<vst3::int64>(time->nanoSeconds);
    context.projectTimeMusic = time->ppqPos;
    context.barPositionMusic = time->barStartPos;
    context.cycleStartMusic = time->cycleStartPos;
    context.cycleEndMusic = time->cycleEndPos;
    context.tempo = time->tempo;
    context.timeSigNumerator = time->timeSigNumerator;
    context.timeSigDenominator = time->timeSigDenominator;
    context.samplesToNextClock = time->samplesToNextClock;
    // Kept up while the host gives the time, so the position goes on from here should the host
    // stop giving it.
    m_samplesPlayed = context.projectTimeSamples + count;
}

void VST3PluginImpl::followMappedChanges() noexcept
{
    // The node's parameter shows what the processor was given; the controller hears of it later.
    auto* parameters = getParameters();
    if (!m_events || parameters == nullptr || m_events->getParameterChanges().empty())
        return;
    for (const auto& change : m_events->getParameterChanges()) {
        const auto found = m_parameterMap.find(change.id);
        if (found == m_parameterMap.end() || found->second < 0 || found->second >= m_slotCount ||
            found->second >= static_cast<int>(parameters->size()))
            continue;
        const int index = found->second;
        auto& slot = m_slots[static_cast<std::size_t>(index)];
        // The slot takes the value without being marked pending: the processor had it as a point
        // in this block and would get it a second time. With several changes of one parameter the
        // last one stays.
        slot.value.store(change.value, std::memory_order_relaxed);
        if (auto& parameter = (*parameters)[static_cast<std::size_t>(index)]) {
            // Makes parameterChanged return at once for this parameter, so that the value is not
            // posted. The flag for the controller is set here instead, and one request after the
            // loop serves all of them.
            m_audioGuard.store(index, std::memory_order_relaxed);
            try {
                parameter->setValue(static_cast<float>(change.value));
            } catch (...) {
            }
            m_audioGuard.store(-1, std::memory_order_relaxed);
        }
        slot.controllerPending.store(true, std::memory_order_release);
    }
    requestHostWork();
}

// Brings the values the processor reported to the node's parameters. setValue runs without a
// guard, so parameterChanged takes each change as any other: it posts it and marks it for the
// controller. Ids that are not mapped are passed over.
void VST3PluginImpl::applyOutputChanges() noexcept
{
    auto* parameters = getParameters();
    if (m_outputChanges == nullptr || parameters == nullptr)
        return;
    const vst3::int32 count = m_outputChanges->getParameterCount();
    for (vst3::int32 q = 0; q < count; ++q) {
        auto* queue = m_outputChanges->listedAt(q);
        vst3::int32 offset = 0;
        vst3::ParamValue value = 0.0;
        // The value at the end of the block: the last point.
        if (queue == nullptr || queue->getPointCount() == 0 ||
            queue->getPoint(queue->getPointCount() - 1, offset, value) != vst3::kResultOk)
            continue;
        const auto found = m_parameterMap.find(queue->getParameterId());
        if (found == m_parameterMap.end() || found->second < 0 || found->second >= static_cast<int>(parameters->size()))
            continue;
        // For a read-only parameter the slot must hold the new value before setValue. Otherwise
        // parameterChanged would see a difference, take the change for someone else's and put the
        // old value back.
        if (auto& parameter = (*parameters)[static_cast<std::size_t>(found->second)]) {
            // The plug-in's own value: a read-only parameter takes it.
            if (parameter->isReadOnly() && found->second < m_slotCount)
                m_slots[static_cast<std::size_t>(found->second)].value.store(value, std::memory_order_relaxed);
            try {
                parameter->setValue(static_cast<float>(value));
            } catch (...) {
            }
        }
    }
}

// ---- Information and state --------------------------------------------------------------------

void VST3PluginImpl::fillPluginInfo(::processing::PluginInfo& info)
{
    info.name.clear();
    for (const auto& [id, name] : m_classes)
        if (id == m_classId)
            info.name = name;
    // Happens for a class id that the factory does not list, which the constructor lets pass; the
    // name then comes from the module's path.
    if (info.name.empty())
        info.name = pluginNameFromLocation(getPath());
    vst3::PFactoryInfo factoryInfo{};
    if (auto* factory = getFactory(); factory != nullptr && factory->getFactoryInfo(&factoryInfo) == vst3::kResultOk)
        info.vendor = vst3::fieldText(factoryInfo.vendor, sizeof(factoryInfo.vendor));
    else
        info.vendor.clear();
    info.uidX = m_classId;
    info.plugin_type = kFormatVst3;
    // An instrument says so in its subcategories; an event input is taken as one too.
    info.is_synth = acceptsMidi() || m_subCategories.find("Instrument") != std::string::npos ? 1 : 0;
}

APluginImpl::State VST3PluginImpl::getState()
{
    // The controller's state must hold what changed on the audio thread, and the component's the
    // edits no block has delivered yet.
    serveHostWork();
    flushPendingChanges();
    // The result is made from a pointer into this buffer, so the buffer is a member and not a
    // local. The next getState replaces its contents.
    m_stateBuffer = VST3PluginState(m_component, m_controller).getState();
    m_dirty = false;
    return {static_cast<int>(m_stateBuffer.size()), m_stateBuffer.data()};
}

void VST3PluginImpl::setState(int size, const void* data)
{
    // An empty state leaves the plug-in and its pending edits as they are.
    if (size <= 0 || data == nullptr)
        return;
    VST3PluginState(m_component, m_controller, !m_controllerIsComponent).setState(size, data);
    // The restored processor has its values: what was posted before (the node's stored values) must
    // not reach it, and the parameters follow the restored controller without telling it.
    for (int i = 0; i < m_slotCount; ++i)
        m_slots[static_cast<std::size_t>(i)].pending.store(false, std::memory_order_release);
    if (m_controller != nullptr)
        readParameterValues();
}

void VST3PluginImpl::readParameterValues()
{
    for (int i = 0; i < m_slotCount; ++i) {
        auto& slot = m_slots[static_cast<std::size_t>(i)];
        // A change still waiting for the controller is withdrawn, because the slot is about to
        // take the controller's own value.
        slot.controllerPending.store(false, std::memory_order_relaxed);
        followController(i, m_controller->getParamNormalized(slot.id));
    }
}

// Makes slot, text and parameter show a value the controller already has, with the guard set so
// that no edit comes of it. Nothing goes to the processor: a caller that needs that posts the
// value itself, as tellController does.
void VST3PluginImpl::followController(int index, double value)
{
    auto* parameters = getParameters();
    m_slots[static_cast<std::size_t>(index)].value.store(value, std::memory_order_relaxed);
    refreshDisplay(index, value);
    if (parameters == nullptr || index >= static_cast<int>(parameters->size()))
        return;
    if (auto& parameter = (*parameters)[static_cast<std::size_t>(index)]) {
        m_editThread = std::this_thread::get_id();
        m_editGuard = index;
        try {
            parameter->setValue(static_cast<float>(value));
        } catch (...) {
            // The guard must not outlast the failure. Unlike in performEdit the exception goes on;
            // serveHostWork and restartComponent catch it.
            m_editGuard = -1;
            m_editThread = std::thread::id{};
            throw;
        }
        m_editGuard = -1;
        m_editThread = std::thread::id{};
    }
}

// ---- Host interfaces --------------------------------------------------------------------------

vst3::tresult VST3PluginImpl::queryInterface(const vst3::TUID iid, void** object)
{
    if (object == nullptr)
        return vst3::kInvalidArgument;
    // Each branch casts to the very interface asked for, because the bases can lie at different
    // addresses in the object. FUnknown is reached through more than one of them, so one path has
    // to be named.
    if (vst3::IComponentHandler::iid.matches(iid) || vst3::FUnknown::iid.matches(iid)) {
        *object = static_cast<vst3::IComponentHandler*>(this);
        return vst3::kResultOk;
    }
    if (vst3::IComponentHandler2::iid.matches(iid)) {
        *object = static_cast<vst3::IComponentHandler2*>(this);
        return vst3::kResultOk;
    }
    if (vst3::IPlugFrame::iid.matches(iid)) {
        *object = static_cast<vst3::IPlugFrame*>(this);
        return vst3::kResultOk;
    }
    if (vst3::IRunLoop::iid.matches(iid))
        return m_runLoop.queryInterface(iid, object);
    *object = nullptr;
    return vst3::kResultFalse;
}

// ---- Editor -----------------------------------------------------------------------------------

void VST3PluginImpl::openEditor(WindowPtr window)
{
    // An open view stays as it is: closeEditor has to come before another window can take it.
    if (m_view != nullptr || m_controller == nullptr || !window || !window->getWindowImpl())
        return;
    // Three ways to a view are tried: by the editor's name, with no name, and the controller
    // itself as the view. The last goes through queryFrom, which adds a reference, so releaseView
    // can release the view in the same way in each case.
    m_view = m_controller->createView(vst3::kEditorViewName);
    if (m_view == nullptr)
        m_view = m_controller->createView(nullptr);
    if (m_view == nullptr)
        m_view = queryFrom<vst3::IPlugView>(m_controller);
    if (m_view == nullptr)
        return;
    // The plug-in can ask the frame for its run loop and may need that as soon as it is attached,
    // so the frame is set first.
    m_view->setFrame(static_cast<vst3::IPlugFrame*>(this));
    vst3::ViewRect rect{};
    m_view->getSize(&rect);
    const int width = rect.getWidth();
    const int height = rect.getHeight();
    // Remembered so that tellView does not send the view the size it has just reported.
    m_toldSize = {width, height};
    if (width > 0 && height > 0)
        window->setWindowSize(vardun::tavik::Dimension(width, height));
    m_view->attached(window->getWindowImpl()->getNativeHandle(), vst3::kPlatformTypeX11EmbedWindowID);
    m_viewWindows[m_view] = window;
    // From now on requestHostWork leaves its work to editorIdle.
    m_viewOpen = true;
    m_windowSubscription = window->addPropertyChangeListener(
        [this](void*, const vardun::com::events::PropertyChanged& event) { onWindowProperty(event); });
}

void VST3PluginImpl::closeEditor(WindowPtr)
{
    releaseView();
}

void VST3PluginImpl::releaseView()
{
    // Makes a second call harmless: closeEditor may have run before close comes here through
    // releaseAll.
    if (m_view == nullptr)
        return;
    try {
        // Comes first, while the window is still known and the view is alive. An exception from it
        // does not stop the steps below, which must run in any case.
        m_view->removed();
    } catch (...) {
    }
    m_viewWindows.erase(m_view);
    m_windowSubscription.disconnect();
    releaseInto(m_view);
    // Cleared before the request, which would otherwise be left to an idle that serves the view no
    // more.
    m_viewOpen = false;
    requestHostWork();  // what the idle would have served
    // A view that left its timers registered would be called after its code is gone.
    m_runLoop.dropAll();
}

vst3::tresult VST3PluginImpl::resizeView(vst3::IPlugView* view, vst3::ViewRect* newSize)
{
    try {
        const auto found = m_viewWindows.find(view);
        // A view that is not open here is answered with kResultOk and nothing is resized.
        if (found == m_viewWindows.end() || newSize == nullptr)
            return vst3::kResultOk;
        const int width = newSize->getWidth();
        const int height = newSize->getHeight();
        // The window is held weakly, so a waiting resize does not keep it alive. view is only
        // compared with m_view later and not used, so it may be gone by then.
        std::weak_ptr<vardun::tavik::components::Window> weakWindow = found->second;
        vardun::tavik::components::WindowToolkit::getDefaultToolkit()->invokeLater(
            [this, weakWindow, view, width, height] {
                auto window = weakWindow.lock();
                if (!window)
                    return;
                window->setWindowSize(vardun::tavik::Dimension(width, height));
                // A window already of that size sends no event: the view is told here as well.
                if (view == m_view)
                    tellView(width, height);
            },
            kResizeDelayMs, std::weak_ptr<int>(m_lifetime));
    } catch (...) {
        // no exception reaches the plug-in
    }
    return vst3::kResultOk;
}

void VST3PluginImpl::onWindowProperty(const vardun::com::events::PropertyChanged& event)
{
    std::pair<vardun::tavik::Rectangle, vardun::tavik::Rectangle> bounds;
    // Window events that do not carry a pair of rectangles end here; of the pair, the second is
    // passed on.
    if (m_view == nullptr || !event.getValues(bounds))
        return;
    tellView(static_cast<int>(bounds.second.getWidth()), static_cast<int>(bounds.second.getHeight()));
}

// The delayed resize and the window's own event both lead here, often with one and the same size.
// m_toldSize lets the second pass without effect: 800 x 600 told twice makes one onSize.
void VST3PluginImpl::tellView(int width, int height)
{
    if (m_view == nullptr || width <= 0 || height <= 0 || m_toldSize == std::pair<int, int>{width, height})
        return;
    // Set before onSize, so that a call leading back here with the same size stops at the test
    // above.
    m_toldSize = {width, height};
    vst3::ViewRect rect{0, 0, width, height};
    try {
        m_view->onSize(&rect);
    } catch (...) {
    }
}

}  // namespace kel::processing
