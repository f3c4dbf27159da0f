/*
 * Runs a VST 2 plug-in as a graph node. Construction loads the module, turns a shell away with the
 * list of its plug-ins, adds the nodes and reads names, parameters and programs; reading an
 * archive loads the module likewise but puts the stored parameters in place. Parameter changes
 * reach the plug-in through parameterChanged, and the plug-in's own reports come back through
 * answerHostCall, which finds the node by its AEffect record in a shared table. m_automationGuard
 * keeps a reported value from being sent back to the plug-in it came from.
 */
#include "processing/pluginTypes/legacy/VSTPlugin2x.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstring>
#include <sstream>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/binary_object.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>

#include "com/qebError/QEBError.h"
#include "com/qebError/QebTimedLock.h"
#include "platform/vst2/AudioEffectX.h"
#include "processing/StateInputArchive.h"
#include "processing/StatePointerShortcuts.h"
#include "processing/hosting/EffectTable.h"
#include "processing/hosting/PluginFormat.h"
#include "processing/hosting/ShellPluginException.h"
#include "processing/model/ModelFactory.h"
#include "processing/model/ObjectAddress.h"
#include "processing/node/HostedAudioSetup.h"
#include "processing/node/IHostInfo.h"
#include "processing/parameter/Parameter.h"
#include "vardun/com/dialogs/MessageBox.h"
#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/com/threads/TimedLock.h"
#include "vardun/dsp/VstMidiEventAdapter.h"
#include "vardun/tavik/components/windows/Window.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"
#include "vardun/tavik/geometry/Dimension.h"

namespace processing {

namespace vst2 = platform::vst2;
using vardun::com::exceptions::IllegalStateException;

namespace {

// Limit for the timed lock taken while a stored node is read; automation reports only try the same
// lock.
constexpr std::int64_t kNodeLockWait = 1'000'000;

// Built on first use, so the table exists however early a host call looks for a node.
EffectTable<VSTPlugin>& instanceTable()
{
    static EffectTable<VSTPlugin> table;
    return table;
}

std::shared_ptr<kel::processing::IHostInfo> requireHost(const std::shared_ptr<kel::processing::IHostInfo>& host)
{
    if (!host)
        VARDUN_THROW(IllegalStateException, "Hostinfo == NULL");
    return host;
}

}  // namespace

// ---- Construction -----------------------------------------------------------------------------

VSTPlugin::VSTPlugin() : OS_VSTPlugNode2x(std::string()) {}

VSTPlugin::VSTPlugin(const std::shared_ptr<kel::processing::IHostInfo>& hostInfo, const std::string& location)
    : OS_VSTPlugNode2x(location), Plugin(hostInfo, location)
{
    loadModuleOf(hostInfo);
    listShellOrThrow();
    addNodes();
    initialise();
}

VSTPlugin::~VSTPlugin()
{
    instanceTable().erase(m_effect, this);
    m_parameterConnections.clear();
    try {
        setMains(false);
        dispatch(vst2::effClose);
        if (isLoaded())
            unload();
    } catch (...) {
        // a plug-in that fails while closing cannot be helped
    }
}

// Whatever the host information lacks, its callback or its effect, is passed to load as null.
void VSTPlugin::loadModuleOf(const std::shared_ptr<kel::processing::IHostInfo>& hostInfo)
{
    vst2::HostCallback host = nullptr;
    vst2::AEffect* outer = nullptr;
    if (hostInfo) {
        host = hostInfo->getAudioMaster();
        if (auto* effect = hostInfo->getEffect())
            outer = effect->getAeffect();
    }
    load(host, outer);
}

// An empty list means an ordinary module, and construction goes on. The throw leaves the
// constructor, and for an object that was never completed the destructor of this class does not
// run, so closing and unloading have to happen here.
void VSTPlugin::listShellOrThrow()
{
    auto plugins = listShellPlugins();
    if (plugins.empty())
        return;
    // The node is not made: its plug-in is closed and the module released before the choice goes up.
    dispatch(vst2::effClose);
    unload();
    throw ShellPluginException(m_info.location, std::move(plugins));
}

void VSTPlugin::addNodes()
{
    // Channels are grouped in pairs, rounded up: 3 inputs give (3 + 1) / 2 = 2 nodes, 0 inputs
    // give none, and a negative count is taken as 0.
    for (int i = 0; i < (std::max(m_effect->numInputs, 0) + 1) / 2; ++i)
        addInputNode(PObject::getName() + " InputNode(" + std::to_string(i) + ")");
    for (int i = 0; i < (std::max(m_effect->numOutputs, 0) + 1) / 2; ++i)
        addOutputNode(PObject::getName() + " OutputNode(" + std::to_string(i) + ")");
}

// Fills the node from the plug-in now in m_effect. The record is filed first, so that host calls
// the plug-in makes while it opens already find this node. m_info.location must be set beforehand,
// because the fallback name and the load error text are made from it.
void VSTPlugin::initialise()
{
    instanceTable().insert(m_effect, this);
    m_info.name = dispatchText(vst2::effGetEffectName, 0, 2048);
    if (getName().empty())
        m_info.name = kel::processing::pluginNameFromLocation(m_info.location);
    m_vendor = dispatchText(vst2::effGetVendorString, 0, 2048);
    setSynth((m_effect->flags & vst2::effFlagsIsSynth) != 0);
    setUidText(std::to_string(m_effect->uniqueID));
    setPluginFormat(kel::processing::kFormatVst2);
    m_latency = m_effect->initialDelay;
    if (!isLoaded())
        m_statusText = "could not load " + m_info.location;
    m_acceptsMidiEvent = readAcceptsMidi();
    auto host = requireHost(getHostInfo());
    applyAudioSetup(*host);
    dispatch(vst2::effOpen);
    const int count = std::max(m_effect->numParams, 0);
    m_parameterConnections.clear();
    m_parameters.clear();
    for (int i = 0; i < count; ++i) {
        // The value as the plug-in gives it: the states this node writes have always kept it so.
        auto parameter = makeParameter(i, m_effect->getParameter(m_effect, i));
        // Connected after the parameter has its first value, so that this value is not sent back
        // to the plug-in it was just read from.
        m_parameterConnections.emplace_back(
            parameter->addValueChangedListener([this](void* sender, float value) { parameterChanged(sender, value); }));
        m_parameters.push_back(std::move(parameter));
    }
    m_programNames = readProgramNames();
    m_eventAdapter = makeMidiAdapter();
    setMains(true);
    setMains(false);
    setMains(true);
    allocateBuffers();
}

void VSTPlugin::allocateBuffers()
{
    auto host = requireHost(getHostInfo());
    // A host block size below 1 is taken as 1.
    m_blockSize = std::max(host->getBlockSize(), 1);
    m_channels.allocate(getNumInputNodes(), getNumOutputNodes(), m_blockSize);
}

// ---- Processing -------------------------------------------------------------------------------

void VSTPlugin::hostSettingsChanged()
{
    auto host = requireHost(getHostInfo());
    // The plug-in stays switched off while the buffers are replaced and the audio setup is
    // applied, and is switched on only when both agree with the host again.
    setMains(false);
    allocateBuffers();
    applyAudioSetup(*host);
    setMains(true);
}

// Refreshes the cached latency although it is const. The audioMasterIOChanged case depends on that
// and reads m_latency before calling: with 0 cached and initialDelay now 256, it fires a change
// from 0 to 256.
int VSTPlugin::processDelay() const
{
    m_latency = m_effect->initialDelay;
    return m_latency;
}

void VSTPlugin::process(int n)
{
    const int count = m_channels.gather(getInputNodes(), n);
    // With the output stopped the plug-in is not called, yet the block is still gathered and
    // pushed, so the output nodes go on being served.
    if (!m_outputStopped)
        processBlock(m_channels.inputs(), m_channels.outputs(), count);
    m_channels.push(getOutputNodes(), m_effect->numOutputs == 1, count);
}

bool VSTPlugin::acceptsMidi() const
{
    return m_acceptsMidiEvent;
}

void VSTPlugin::handleMidiEvents(const std::shared_ptr<vardun::dsp::IMidiEvents>& events)
{
    if (!acceptsMidi() || !events || !m_eventAdapter)
        return;
    sendMidi(*m_eventAdapter, events);
}

// ---- Parameters -------------------------------------------------------------------------------

std::shared_ptr<parameter::Parameter> VSTPlugin::getParameter(int index) const
{
    return m_parameters.at(static_cast<std::size_t>(index));
}

// The passed value is ignored and the parameter is asked instead. While a report for index 5 is
// being applied the guard is 5, so this listener returns and nothing echoes; the resting value -1
// matches no real index. The texts are read after sending, because the plug-in words them for the
// value it holds.
void VSTPlugin::parameterChanged(void* sender, float)
{
    auto* parameter = static_cast<parameter::Parameter*>(sender);
    const int index = parameter->getIndex();
    // Stored parameters past the plug-in's count are kept but never sent.
    if (index == m_automationGuard.load() || index < 0 || index >= static_cast<int>(m_parameters.size()) ||
        index >= m_effect->numParams)
        return;
    sendParameterValue(index, parameter->getValue());
    readParameterTexts(*parameter, index);
}

// ---- Programs and editor ----------------------------------------------------------------------

int VSTPlugin::getNumPrograms() const
{
    return programCount();
}

std::string VSTPlugin::getProgramName(int index) const
{
    return programName(index);
}

void VSTPlugin::setProgram(int index)
{
    if (!selectProgram(index))
        return;
    // The node's parameters and the plug-in's can differ in number after a load: with 10 kept and
    // 8 offered, the first 8 are updated.
    const int count = std::min(static_cast<int>(m_parameters.size()), std::max(m_effect->numParams, 0));
    for (int j = 0; j < count; ++j)
        m_parameters[static_cast<std::size_t>(j)]->setValue(m_effect->getParameter(m_effect, j));
}

int VSTPlugin::getProgram() const
{
    return currentProgram();
}

bool VSTPlugin::hasEditor() const
{
    return effectHasEditor();
}

void VSTPlugin::openEditor(WindowPtr window)
{
    if (!window || !window->getWindowImpl())
        return;
    // The size is announced before the editor opens, so listeners can fit the window first.
    // Without a rectangle from the plug-in the editor opens with no size event.
    if (const auto rect = editorRect()) {
        const vardun::tavik::Dimension size(static_cast<std::uint32_t>(rect->first), static_cast<std::uint32_t>(rect->second));
        firePropertyChanged("editor-size", size, size);
    }
    showEditorIn(window->getWindowImpl()->getNativeHandle(), true);
}

void VSTPlugin::closeEditor(WindowPtr window)
{
    if (window && window->getWindowImpl())
        showEditorIn(window->getWindowImpl()->getNativeHandle(), false);
}

void VSTPlugin::editorIdle()
{
    dispatch(vst2::effEditIdle);
}

// ---- State text -------------------------------------------------------------------------------

std::string VSTPlugin::getStateText() const
{
    // A plug-in that does not keep its state as a chunk yields an empty text.
    if ((m_effect->flags & vst2::effFlagsProgramChunks) == 0)
        return {};
    std::ostringstream stream;
    {
        boost::archive::text_oarchive archive(stream);
        // The id text the reader compares with: the one initialisation took from the plug-in.
        std::string id = m_info.uidX;
        const auto chunk = readChunk();
        // When no chunk can be had, size 0 is written with no bytes after it, which setStateText
        // takes as nothing to apply.
        unsigned int bytes = chunk ? static_cast<unsigned int>(chunk->second) : 0u;
        archive << id;
        archive << bytes;
        if (bytes != 0)
            archive << boost::serialization::make_binary_object(chunk->first, bytes);
    }
    return stream.str();
}

// Reads id, size and bytes in the order getStateText writes them. Both checks come before the
// plug-in is touched, and the size is checked before memory is reserved: 3,000,000,000 is above an
// INT_MAX of 2,147,483,647 and throws.
void VSTPlugin::setStateText(const std::string& text)
{
    std::istringstream stream(text);
    kel::processing::StateInputArchive archive(stream);
    std::string id;
    archive >> id;
    if (id != m_info.uidX)
        throw std::runtime_error("preset data dosen't match to plugin");
    unsigned long size = 0;
    archive >> size;
    if (size == 0)
        return;
    if (size > static_cast<unsigned long>(INT_MAX))
        throw std::runtime_error("preset data size out of range");
    std::vector<char> chunk(size);
    archive >> boost::serialization::make_binary_object(chunk.data(), size);
    applyChunk(chunk);
}

// Index 0 hands over a whole bank, not a single program. Switching the mains off and on restarts
// the plug-in with the new state and leaves it switched on, whatever it was before.
void VSTPlugin::applyChunk(const std::vector<char>& chunk)
{
    dispatch(vst2::effSetChunk, 0, static_cast<vst2::VstIntPtr>(chunk.size()), const_cast<char*>(chunk.data()));
    setMains(false);
    setMains(true);
}

// ---- Host calls -------------------------------------------------------------------------------

bool VSTPlugin::answerHostCall(vst2::AEffect* effect, vst2::VstInt32 opcode, vst2::VstInt32 index,
                               vst2::VstIntPtr value, void* ptr, float opt, vst2::VstIntPtr& answer)
{
    // Held for the call: the node may be destroyed meanwhile on another thread.
    const auto node = instanceTable().find(effect);
    // No node is filed under this record: answer stays untouched and the result tells the caller
    // so.
    if (!node)
        return false;
    answer = node->answer(opcode, index, value, ptr, opt);
    return true;
}

vst2::VstIntPtr VSTPlugin::answer(vst2::VstInt32 opcode, vst2::VstInt32 index, vst2::VstIntPtr value, void* ptr,
                                  float opt)
{
    switch (opcode) {
    case vst2::audioMasterAutomate: {
        // Tried, not waited for, since a plug-in may report from the audio thread. A report that
        // finds the lock taken is dropped.
        std::unique_lock<std::timed_mutex> lock(m_nodeLock, std::try_to_lock);
        if (!lock.owns_lock() || index < 0 || index >= static_cast<int>(m_parameters.size()) ||
            index >= m_effect->numParams)
            return 0;
        // The value the plug-in holds, not the one it reports: some report on a scale of their own.
        const float held = heldValue(index);
        // Set around setValue because its listener, parameterChanged, would otherwise send the
        // value straight back to the plug-in.
        m_automationGuard = index;
        m_parameters[static_cast<std::size_t>(index)]->setValue(held);
        m_automationGuard = -1;
        return 0;
    }
    case vst2::audioMasterIOChanged: {
        const int old = m_latency;
        const int now = processDelay();
        if (old != now)
            firePropertyChanged("process delay", old, now);
        return 0;
    }
    case vst2::audioMasterSizeWindow: {
        // index carries the width and value the height; the answer 1 tells the plug-in that its
        // request was taken.
        const vardun::tavik::Dimension size(index, static_cast<double>(value));
        firePropertyChanged("editor-size", size, size);
        return 1;
    }
    // Other requests go on to the host around this one under the outer effect's record, as if that
    // effect had asked. Without a callback the answer is 0.
    default: {
        auto host = requireHost(getHostInfo());
        auto* callback = host->getAudioMaster();
        if (callback == nullptr)
            return 0;
        auto* outer = host->getEffect();
        return callback(outer != nullptr ? outer->getAeffect() : nullptr, opcode, index, value, ptr, opt);
    }
    }
}

// ---- State archive ----------------------------------------------------------------------------

void VSTPlugin::warnIOChanged()
{
    const std::string name = PObject::getName();
    // The name is captured by value, because the box may be shown after the node is gone.
    auto show = [name] {
        int kind = 2;
        vardun::com::showMessageBox(name, name + " I/O configuration has changed. Plugin output ist stopped until reload!", kind);
    };
    // The archive is read on whatever thread restores the state; boxes belong to the window thread.
    try {
        if (auto* toolkit = vardun::tavik::components::WindowToolkit::getDefaultToolkit()) {
            toolkit->invokeLater(show, 0);
            return;
        }
    } catch (...) {
        // no toolkit: shown here
    }
    show();
}

// Both branches must keep one order: base, description, parameters, channel counts, chunk size,
// chunk. On loading, the stored parameter values go to the plug-in first and the chunk last, so
// the chunk has the final word where the two disagree.
template <class Archive>
void VSTPlugin::serialize(Archive& ar, const unsigned int)
{
    if constexpr (Archive::is_saving::value) {
        ar & boost::serialization::base_object<Plugin>(*this);
        // A second description besides the one the base writes; the loading branch takes the
        // format and the location from this one.
        PluginInfo copy = m_info;
        ar & copy;
        ar & m_parameters;
        int inputs = m_effect->numInputs;
        int outputs = m_effect->numOutputs;
        ar & inputs;
        ar & outputs;
        unsigned int size = 0;
        void* data = nullptr;
        if ((m_effect->flags & vst2::effFlagsProgramChunks) != 0) {
            if (const auto chunk = readChunk()) {
                data = chunk->first;
                size = static_cast<unsigned int>(chunk->second);
            }
        }
        ar & size;
        if (size != 0)
            ar & boost::serialization::make_binary_object(data, size);
    } else {
        // Held for the whole load, so that an automation report from another thread is dropped and
        // does not reach parameters that are being replaced.
        auto guard = QEB_TIMED_LOCK(m_nodeLock, kNodeLockWait);
        ar & boost::serialization::base_object<Plugin>(*this);
        PluginInfo stored;
        ar & stored;
        m_effect = emptyEffect();
        if (stored.plugin_type != kel::processing::kFormatVst2)
            QEB_THROW(com::qebError::SerializationError, "incompatible plugin types");
        ParameterList storedParameters;
        ar & storedParameters;
        if (std::any_of(storedParameters.begin(), storedParameters.end(), [](const auto& p) { return !p; }))
            QEB_THROW(com::qebError::SerializationError, "older plug-in node without its parameters");
        m_info.location = stored.location;
        auto host = requireHost(getHostInfo());
        // The location has to be in place before loading, and the copy in m_info before initialise
        // uses it.
        setModuleLocation(stored.location);
        try {
            loadModuleOf(host);
        } catch (...) {
            m_effect = emptyEffect();  // reading goes on with the stand-in
        }
        // Makes parameters from the plug-in as for a new node. The stored ones replace them just
        // below, once the listeners of the fresh ones are disconnected.
        initialise();
        m_parameterConnections.clear();
        m_parameters = std::move(storedParameters);
        int inputs = 0;
        int outputs = 0;
        ar & inputs;
        ar & outputs;
        // The plug-in has to match what was saved. A node stored with 2 outputs whose plug-in now
        // has 4 is stopped, and so is one with a single stored input node facing 3 inputs, as 2 *
        // 1 < 3. A changed parameter count stops it too.
        if (inputs != m_effect->numInputs || outputs != m_effect->numOutputs ||
            m_effect->numParams != static_cast<int>(m_parameters.size()) || 2 * getNumInputNodes() < m_effect->numInputs ||
            2 * getNumOutputNodes() < m_effect->numOutputs) {
            m_outputStopped = true;
            warnIOChanged();
        }
        for (std::size_t i = 0; i < m_parameters.size(); ++i) {
            auto& parameter = m_parameters[i];
            // The index comes first, because parameterChanged looks the parameter up by it.
            // Setting the parameter to its own value afterwards is meant for that listener, which
            // sends the stored value to the plug-in.
            parameter->setIndex(static_cast<int>(i));
            m_parameterConnections.emplace_back(
                parameter->addValueChangedListener([this](void* sender, float value) { parameterChanged(sender, value); }));
            parameter->setValue(parameter->getValue());
        }
        // Saved as unsigned int; a text archive holds the number as digits, so it can be read into
        // another integer type and checked before memory is reserved.
        unsigned long size = 0;
        ar & size;
        if (size > static_cast<unsigned long>(INT_MAX))
            QEB_THROW(com::qebError::SerializationError, "older plug-in node state size out of range");
        if (size != 0) {
            std::vector<char> chunk(size);
            ar & boost::serialization::make_binary_object(chunk.data(), size);
            applyChunk(chunk);
        }
    }
}

// The template is defined in this source file, so the archives it serves are instantiated here.
template void VSTPlugin::serialize(boost::archive::text_oarchive&, const unsigned int);
template void VSTPlugin::serialize(boost::archive::text_iarchive&, const unsigned int);

// ---- Registration -----------------------------------------------------------------------------

namespace {

// The name is the key under which the factory knows this class; the creator makes a node from host
// information and a location.
bool registerOlderNode(kel::processing::ModelFactory& factory)
{
    return factory.registerClass<VSTPlugin>(
        "legacy.VST2xPlugin",
        kel::processing::ModelFactory::TextCreator(
            [](std::shared_ptr<kel::processing::IHostInfo> hostInfo, const std::string& location)
                -> kel::processing::ModelFactory::Product { return makeObject<VSTPlugin>(hostInfo, location); }));
}

// Exists for its initialiser, which registers the class while static objects are set up.
[[maybe_unused]] const bool s_registered = registerOlderNode(kel::processing::ModelFactory::instance());

}  // namespace

}  // namespace processing
