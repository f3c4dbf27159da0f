/*
 * Runs one hosted plug-in as a graph node: audio, MIDI, programs and editor calls are forwarded to
 * m_impl, and its events are passed on under the node's own identity. The constructor and archive
 * reading both go through init, which creates, connects and opens the implementation; only then
 * are channel counts known. Buffers are sized from the node counts, so allocateBuffers has to
 * follow any change to nodes or block size. Reading first sets aside what was stored, then tries
 * to bring the plug-in up. On failure keepStored switches the node to writing its stored data back
 * at the next save.
 */
#include "processing/Plugin.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/binary_object.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>

#include "com/qebError/QEBError.h"
#include "processing/StatePointerShortcuts.h"
#include "processing/collection/CrashJournal.h"
#include "processing/collection/PluginCollection.h"
#include "processing/hosting/APluginImpl.h"
#include "processing/hosting/ModuleFiles.h"
#include "processing/hosting/PluginFormat.h"
#include "processing/model/ModelFactory.h"
#include "processing/model/ObjectAddress.h"
#include "processing/node/IHostInfo.h"
#include "processing/node/ProcessAdapterNode.h"
#include "processing/parameter/Parameter.h"
#include "processing/pluginTypes/PluginFactory.h"
#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/tavik/geometry/Dimension.h"
#include "vardun/tavik/geometry/Point2D.h"

namespace kel::processing {

namespace {

using ::processing::parameter::Parameter;
using vardun::com::exceptions::IllegalStateException;
using PropertySender = vardun::com::events::EventSender<vardun::com::events::PropertyChanged>;

// Events fired under these three names carry the same value as old and new, so a listener learns
// the current value but cannot work out a difference.
const std::string kEditorSize = "editor-size";
const std::string kEditorPosition = "editor-position";
const std::string kEditorOpenState = "editor-openstate";
const std::string kIOChangedText =
    " I/O configuration has changed between save and restore. Processing is stopped. Please remove and load new.";

// Closes an implementation whose open or probe failed, so that its module does not stay loaded.
void closeQuietly(const std::shared_ptr<APluginImpl>& impl) noexcept
{
    // Null is accepted, because a node may be destroyed without ever having had an implementation.
    try {
        if (impl)
            impl->close();
    } catch (...) {
        // the original failure is the one the caller reports
    }
}

}  // namespace

// ---- Construction -----------------------------------------------------------------------------

Plugin::Plugin() : ProcessAdapter() {}

// The order of the body matters: init reads location and plugin_type from m_info, the channel
// counts exist only after init has opened the plug-in, and the buffers are sized from the nodes
// added last.
Plugin::Plugin(const std::shared_ptr<IHostInfo>& hostInfo, const std::string& location, int format)
    : ProcessAdapter(hostInfo, 0, 0),
      m_editorX(Parameter::create(0)),
      m_editorY(Parameter::create(0)),
      m_editorVisibility(Parameter::create(0))
{
    m_info.location = location;
    m_info.plugin_type = format;
    init();
    m_editorX->setName("editor_X");
    m_editorY->setName("editor_Y");
    m_editorVisibility->setName("editor_visibility");
    // -1 stands for "not set" and lies inside the range, whose lower end is -2. Real positions are
    // above 0.
    for (const auto& position : {m_editorX, m_editorY}) {
        position->setMinimum(-2.0f);
        position->setDisplayText("not set");
        position->setValue(-1.0f);
    }
    m_editorVisibility->setValue(0.0f);
    // Connected after the starting values are set, so setting those fires no property change from
    // a node still under construction.
    connectEditorParameters();
    const int inputs = m_impl->getNumInputs();
    // Rounds up, so an odd last channel still gets a node: 1 input gives 1 node, 3 give 2, and 0
    // give none.
    for (int i = 0; i < (inputs + 1) / 2; ++i)
        addInputNode(PObject::getName() + " InputNode(" + std::to_string(i) + ")");
    const int outputs = m_impl->getNumOutputs();
    for (int i = 0; i < (outputs + 1) / 2; ++i)
        addOutputNode(PObject::getName() + " OutputNode(" + std::to_string(i) + ")");
    allocateBuffers();
}

Plugin::~Plugin()
{
    // The listeners capture this, so they are disconnected before close; whatever the
    // implementation sends while closing no longer reaches a node that is being destroyed.
    m_implConnections.clear();
    m_editorConnections.clear();
    closeQuietly(m_impl);
    m_impl.reset();
}

// Needs m_info.location and m_info.plugin_type to be set. It either leaves an opened, connected
// implementation or throws with m_impl empty. An implementation from an earlier call is
// disconnected and closed first.
void Plugin::init()
{
    if (m_impl) {
        m_implConnections.clear();
        m_impl->close();
        m_impl.reset();
    }
    // The host is held weakly and may be gone, so it is checked before anything is created.
    auto host = getHostInfo();
    if (!host)
        VARDUN_THROW(IllegalStateException, "Hostinfo == NULL");
    // A module that ended a process loading it (or the scan's helper) would end this one too, and a
    // saved project would then end its host at every load: it stays out until a rescan finds it
    // sound. A load in process is journaled while it runs, so that a crash in it leaves that mark.
    std::unique_ptr<::com::CrashJournal::Load> journaled;
    // The journal entry is held by a local that lives until init returns or throws, so it covers
    // creating, opening and the first queries, not just the loading of the module.
    if (PluginFactory::loadsInProcess(m_info.location, m_info.plugin_type)) {
        const std::string module = splitPluginLocation(PluginFactory::toAbsoluteLocation(m_info.location)).first;
        std::string why;
        journaled = ::com::CrashJournal::ofCollection().beginLoad(module, why);
        if (!why.empty())
            VARDUN_THROW(IllegalStateException, "not loaded: " + why + "; it stays out of process until a rescan finds it sound");
    }
    // The implementation receives the address of m_parameters, so it works on the same list that
    // getParameter reads. That list may therefore change during create and open.
    m_impl = PluginFactory::instance().create(host, &m_parameters, m_info.location, m_info.plugin_type);
    if (!m_impl)
        VARDUN_THROW(IllegalStateException, "try to creating plugin without impl.");
    // Connected before open, so that events sent while opening already reach the node.
    connectImpl();
    try {
        m_impl->open();
    } catch (...) {
        // Disconnected before closing, so a half-opened implementation cannot report into the
        // node. Resetting m_impl makes isReady false before the original exception goes on.
        m_implConnections.clear();
        closeQuietly(m_impl);
        m_impl.reset();
        throw;
    }
    m_impl->fillPluginInfo(m_info);
    // The starting value is asked for directly; later changes arrive as "process delay" events.
    m_latency = m_impl->getLatency();
}

// The connections are scoped, so clearing m_implConnections is what detaches the node. Do that
// before m_impl is closed or replaced.
void Plugin::connectImpl()
{
    m_implConnections.emplace_back(m_impl->addPropertyListener(
        [this](void*, const vardun::com::events::PropertyChanged& event) { onImplPropertyChanged(event); }));
    m_implConnections.emplace_back(m_impl->addMidiListener(
        [this](void*, const std::shared_ptr<vardun::dsp::IMidiEvents>& events) { sendMidiEvents(events); }));
}

// Call again whenever the block size or the number of nodes changes. Throws when the host is gone.
void Plugin::allocateBuffers()
{
    auto host = getHostInfo();
    if (!host)
        VARDUN_THROW(IllegalStateException, "Hostinfo == NULL");
    m_channels.allocate(getNumInputNodes(), getNumOutputNodes(), host->getBlockSize());
}

void Plugin::probePluginInfo(const std::shared_ptr<IHostInfo>& hostInfo, ::processing::PluginInfo& info,
                             std::string* whyNotLoaded)
{
    if (!hostInfo)
        VARDUN_THROW(IllegalStateException, "Hostinfo == NULL");
    // A throwaway list for the probe. It is declared before impl and so destroyed after it, which
    // keeps the address given to create valid for as long as this function holds the
    // implementation.
    ParameterList parameters;
    auto impl = PluginFactory::instance().create(hostInfo, &parameters, info.location, kFormatUnknown);
    if (!impl)
        VARDUN_THROW(IllegalStateException, "failed to open " + info.location);
    try {
        impl->open();
        impl->fillPluginInfo(info);
        // A bridged plug-in is loaded in its bridge (the bridge refuses a session for one it cannot load).
        info.access = impl->isLoaded() || impl->isBridged() ? 1 : 2;
        // whyNotLoaded is written only for access 2; after a successful probe the caller's string
        // is unchanged.
        if (info.access == 2 && whyNotLoaded)
            *whyNotLoaded = impl->getErrorText();
    } catch (...) {
        closeQuietly(impl);
        throw;
    }
    impl->close();
}

// ---- Editor parameters and the implementation's events ----------------------------------------

void Plugin::connectEditorParameters()
{
    // Either coordinate reports the whole position: setting X to 120 while Y is still -1 fires
    // (120, -1) and clears the "not set" text of X only. The cast relies on the sender being the
    // Parameter itself.
    auto onPosition = [this](void* sender, float value) {
        const vardun::tavik::Point2D position(m_editorX->getValue(), m_editorY->getValue());
        firePropertyChanged(kEditorPosition, position, position);
        if (value > 0.0f)
            static_cast<Parameter*>(sender)->setDisplayText("");
    };
    m_editorConnections.emplace_back(m_editorX->addValueChangedListener(onPosition));
    m_editorConnections.emplace_back(m_editorY->addValueChangedListener(onPosition));
    // Above 0.5 counts as open, so exactly 0.5 is closed. The display text below uses the same
    // threshold; keep the two in step.
    m_openStateConnection = m_editorVisibility->addValueChangedListener([this](void*, float value) {
        const bool open = value > 0.5f;
        firePropertyChanged(kEditorOpenState, open, open);
    });
    m_editorConnections.emplace_back(m_editorVisibility->addValueChangedListener(
        [](void* sender, float value) { static_cast<Parameter*>(sender)->setDisplayText(value > 0.5f ? "open" : "closed"); }));
}

void Plugin::onImplPropertyChanged(const vardun::com::events::PropertyChanged& event)
{
    if (event.getName() == "process delay") {
        // The second number of the pair becomes the latency. If the values cannot be read as two
        // ints, the old latency stays, but the event is still passed on.
        std::pair<int, int> delay;
        if (event.getValues(delay))
            m_latency = delay.second;
        // The sender travels as void*, and with several bases the address depends on the type it
        // was cast from. Going through ProcessAdapter* fixes which one listeners get, so they must
        // cast back to that type.
        PropertySender::fireEvent(static_cast<void*>(static_cast<::processing::ProcessAdapter*>(this)), event);
    } else if (event.getName() == APluginImpl::kStatusMessage) {
        // A text kept from the load (a failure, a stored state) is what the node says.
        if (m_storedError.empty())
            PropertySender::fireEvent(static_cast<void*>(static_cast<::processing::ProcessAdapter*>(this)), event);
    } else if (event.getName() == "editor size") {
        // The second pair is the size passed on: ((400, 300), (800, 600)) is fired as 800 by 600.
        // An event that does not hold two pairs is dropped.
        std::pair<std::pair<int, int>, std::pair<int, int>> size;
        if (!event.getValues(size))
            return;
        const vardun::tavik::Dimension dimension(size.second.first, size.second.second);
        firePropertyChanged(kEditorSize, dimension, dimension);
    }
}

// ---- Processing -------------------------------------------------------------------------------

void Plugin::hostSettingsChanged()
{
    if (!getHostInfo())
        VARDUN_THROW(IllegalStateException, "Hostinfo == NULL");
    if (!m_impl)
        return;
    // Suspended first, because allocateBuffers replaces the buffers that process hands to the
    // plug-in. The new audio settings are given before resume, so the plug-in does not restart
    // with the old ones.
    m_impl->suspend();
    allocateBuffers();
    m_impl->setAudioConfig();
    m_impl->resume();
}

std::string Plugin::getText() const
{
    // The kept error comes first because a node that refused its state still has an
    // implementation, whose own error text may be empty.
    if (!m_storedError.empty())
        return m_storedError;
    return m_impl ? m_impl->getErrorText() : std::string();
}

void Plugin::process(int n)
{
    // The count returned by gather, not n, is the length used for the plug-in and the outputs
    // alike. The push below runs even when the plug-in is skipped.
    const int count = m_channels.gather(getInputNodes(), n);
    if (m_processingEnabled && m_impl)
        m_impl->process(m_channels.inputs(), m_channels.outputs(), count);
    // The flag is true for exactly one output; a plug-in with three outputs gets false although
    // its last pair is half used.
    m_channels.push(getOutputNodes(), m_impl && m_impl->getNumOutputs() == 1, count);
}

std::shared_ptr<Parameter> Plugin::getParameter(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_parameters.size()))
        return nullptr;
    return m_parameters[static_cast<std::size_t>(index)];
}

void Plugin::handleMidiEvents(const std::shared_ptr<vardun::dsp::IMidiEvents>& events)
{
    if (m_impl)
        m_impl->processMidi(events);
}

// ---- IPlugin ----------------------------------------------------------------------------------

bool Plugin::hasEditor() const
{
    // A node kept without an implementation must still answer its callers, so this and the methods
    // below test m_impl and fall back to false, 0, an empty string or doing nothing.
    return m_impl && m_impl->hasEditor();
}

void Plugin::setEditorWindow(WindowPtr window)
{
    if (m_impl)
        m_impl->setEditorWindow(std::move(window));
}

void Plugin::openEditor(WindowPtr window)
{
    if (m_impl)
        m_impl->openEditor(std::move(window));
}

void Plugin::closeEditor(WindowPtr window)
{
    if (m_impl)
        m_impl->closeEditor(std::move(window));
}

void Plugin::editorIdle()
{
    if (m_impl)
        m_impl->editorIdle();
}

int Plugin::getNumPrograms() const
{
    return m_impl ? m_impl->getNumPrograms() : 0;
}

std::string Plugin::getProgramName(int program) const
{
    return m_impl ? m_impl->getProgramName(program) : std::string();
}

void Plugin::setProgram(int program)
{
    if (m_impl)
        m_impl->setProgram(program);
}

int Plugin::getProgram() const
{
    // -1 means no implementation, as 0 is a usable program index.
    return m_impl ? m_impl->getProgram() : -1;
}

void Plugin::setStateText(const std::string& state)
{
    if (m_impl)
        m_impl->setStateText(state);
}

std::string Plugin::getStateText() const
{
    return m_impl ? m_impl->getStateText() : std::string();
}

// ---- State archive ----------------------------------------------------------------------------

void Plugin::restore(int storedInputs, int storedOutputs)
{
    // Needs m_impl, so it is called only after initStored returned true. Each node carries two
    // channels: a plug-in with 3 inputs needs 2 stored nodes, since one gives 2 * 1 < 3 and turns
    // processing off.
    const int inputs = m_impl->getNumInputs();
    const int outputs = m_impl->getNumOutputs();
    // The stored nodes must also hold the channels the plug-in reads and writes: a damaged state
    // with fewer nodes would hand the plug-in too few channel pointers.
    if (storedInputs != inputs || storedOutputs != outputs || 2 * getNumInputNodes() < inputs ||
        2 * getNumOutputNodes() < outputs) {
        // An error the implementation already reports is more specific than the general text, so
        // it is not overwritten.
        if (m_impl->getErrorText().empty())
            m_impl->setErrorText(kIOChangedText);
        m_processingEnabled = false;
    }
}

bool Plugin::initStored()
{
    // Copied because init lets the implementation overwrite m_info through fillPluginInfo.
    const auto stored = m_info;
    try {
        init();
    } catch (const std::exception& error) {
        m_storedError = error.what();
    } catch (...) {
        m_storedError = "unknown failure";
    }
    // Opening can end without an exception and still have no plug-in. Only a non-empty error text
    // makes that a failure, so an implementation that is not loaded here but reports no error
    // passes.
    if (m_impl && m_storedError.empty() && !m_impl->isLoaded() && !m_impl->getErrorText().empty())
        m_storedError = m_impl->getErrorText();  // made, but without its plug-in
    if (m_storedError.empty())
        return true;
    if (m_impl) {
        m_implConnections.clear();
        closeQuietly(m_impl);
        m_impl.reset();
    }
    m_info = stored;  // what an implementation without its plug-in filled in is not the plug-in's
    return false;
}

// The list is taken by value, so a caller may pass m_parameters itself. The error may also refer
// to m_storedError: the new text is built completely before it is assigned, giving for example
// "Name: unknown failure".
void Plugin::keepStored(const std::string& error, ParameterList storedParameters)
{
    m_keepStoredState = true;
    m_processingEnabled = false;
    m_parameters = std::move(storedParameters);
    m_storedError = m_info.name + ": " + error;
    ::processing::writeModuleLog("Err " + m_storedError + " (" + m_info.location + "); the node stays silent");
}

void Plugin::resolveLocation()
{
    // A plug-in whose file moved is found again in the collection. A plug-in the collection does not
    // know (or a collection that cannot be opened) keeps the stored location, id included: without
    // the id a shell module could not be opened again.
    const auto stored = m_info;
    // The lookup may alter m_info, so the copy is put back both when no location comes out and
    // when the collection throws.
    try {
        if (::com::PluginCollection::instance()->resolvePlugin(m_info).location.empty())
            m_info = stored;
    } catch (...) {
        m_info = stored;
    }
}

// Saving and reading share one field order, which is the stored format. Moving, adding or dropping
// a field on one side shifts everything after it, and existing states no longer load.
template <class Archive>
void Plugin::serialize(Archive& ar, const unsigned int)
{
    if constexpr (Archive::is_saving::value) {
        // The values saved are the plug-in's, read back now: its editor may have moved them without
        // a word, or with a wrong one.
        if (m_impl && !m_keepStoredState) {
            // A std::exception here does not stop the save; the parameters are then written with
            // the values they already hold.
            try {
                m_impl->syncParameters();
            } catch (const std::exception& error) {
                ::processing::writeModuleLog("Err " + m_info.name + ": parameters not read back before saving: " +
                                             error.what());
            }
        }
    }
    ar & boost::serialization::base_object<::processing::ProcessAdapter>(*this);
    ar & boost::serialization::base_object<::processing::MidiEventProcessor>(*this);
    ar & m_info;
    ar & m_reservedText;
    ar & m_editorX;
    ar & m_editorY;
    ar & m_editorVisibility;
    // Part of the format although m_info was already written above; on reading, this second copy
    // is the one that stays.
    ar & m_info;
    ar & m_parameters;
    if constexpr (Archive::is_saving::value) {
        // A node that keeps its stored state writes the stored counts, not those of its
        // implementation, so that a later load with a working plug-in compares against the
        // original layout.
        int inputs = m_keepStoredState ? m_storedInputs : m_impl ? m_impl->getNumInputs() : 0;
        int outputs = m_keepStoredState ? m_storedOutputs : m_impl ? m_impl->getNumOutputs() : 0;
        ar & inputs;
        ar & outputs;
        const auto state = m_keepStoredState ? APluginImpl::State{static_cast<int>(m_storedState.size()), m_storedState.data()}
                           : m_impl      ? m_impl->getState()
                                         : APluginImpl::State{};
        // A null pointer or a size of 0 or less is written as 0 with no data block after it; the
        // reading side skips the block on the same condition.
        int size = state.data != nullptr && state.size > 0 ? state.size : 0;
        ar & size;
        if (size != 0)
            ar & boost::serialization::make_binary_object(const_cast<void*>(state.data), static_cast<std::size_t>(size));
    } else {
        // Checked before use, because the code below dereferences all of these pointers and a
        // damaged state can hold null ones.
        if (!m_editorX || !m_editorY || !m_editorVisibility ||
            std::any_of(m_parameters.begin(), m_parameters.end(), [](const auto& p) { return !p; }))
            QEB_THROW(com::qebError::SerializationError, "hosted plug-in without its parameters");
        // The plug-in is told the stored values: a plug-in without a state chunk keeps its
        // settings only through them.
        std::vector<float> storedValues;
        // The numbers are copied, not just the pointers, because making the implementation may
        // change the parameter objects or the list.
        for (const auto& parameter : m_parameters)
            storedValues.push_back(parameter->getValue());
        // Has to come before initStored, which opens whatever location m_info then holds.
        resolveLocation();
        const ParameterList storedParameters = m_parameters;
        const bool made = initStored();
        if (!made)
            m_parameters = storedParameters;  // an implementation may have resized the list
        // Done whether or not the plug-in was made, since a silent node still runs gather and
        // push. The node counts come from the base read above.
        allocateBuffers();
        int storedInputs = 0;
        int storedOutputs = 0;
        ar & storedInputs;
        ar & storedOutputs;
        // Read as unsigned: the state archive refuses a size longer than its text, and a negative
        // size reads as a huge one.
        unsigned long size = 0;
        ar & size;
        // Tested before the vector is allocated; the limit is INT_MAX because setState takes the
        // size as an int.
        if (size > static_cast<unsigned long>(INT_MAX))
            QEB_THROW(com::qebError::SerializationError, "hosted plug-in state size out of range");
        std::vector<char> state(size);
        if (size != 0)
            ar & boost::serialization::make_binary_object(state.data(), size);
        // Kept before either failure path below, since the next save of a node that keeps its
        // state writes these counts.
        m_storedInputs = storedInputs;
        m_storedOutputs = storedOutputs;
        // The stored counts and state had to be read before leaving here, or the archive would
        // stand in the middle of this node for whatever is read next.
        if (!made) {
            m_storedState = std::move(state);
            keepStored(m_storedError, storedParameters);
            connectEditorParameters();
            return;
        }
        restore(storedInputs, storedOutputs);
        // Values are matched by position. With 10 stored and 8 present now, the first 8 are set;
        // with more present than stored, the extra ones keep their own values.
        const int count = std::min(static_cast<int>(m_parameters.size()), static_cast<int>(storedValues.size()));
        for (int i = 0; i < count; ++i)
            m_parameters[static_cast<std::size_t>(i)]->setValue(storedValues[static_cast<std::size_t>(i)]);
        // A refusal is collected as text instead of being thrown on, so one plug-in does not end
        // the loading of the whole circuit.
        std::string refusal;
        try {
            m_impl->setState(static_cast<int>(size), size != 0 ? state.data() : nullptr);
        } catch (const std::exception& error) {
            refusal = std::string("refused its stored state: ") + error.what();
        } catch (...) {
            refusal = "refused its stored state";
        }
        // The values are set a second time below because setState may have moved some parameters
        // before it failed.
        if (!refusal.empty()) {
            m_storedState = std::move(state);
            // The plug-in stays open but silent; the parameters keep their stored values.
            for (int i = 0; i < count; ++i)
                m_parameters[static_cast<std::size_t>(i)]->setValue(storedValues[static_cast<std::size_t>(i)]);
            keepStored(refusal, m_parameters);
            connectEditorParameters();
            return;
        }
        // Asked again so that m_info describes the plug-in after its state was applied.
        m_impl->fillPluginInfo(m_info);
        // The archive constructor connects nothing, so each way out of reading that leaves a
        // usable node makes this call itself.
        connectEditorParameters();
    }
}

// The template is defined in this source file, so these two instantiations are what other sources
// link against; another archive type needs its own line here.
template void Plugin::serialize(boost::archive::text_oarchive&, const unsigned int);
template void Plugin::serialize(boost::archive::text_iarchive&, const unsigned int);

// ---- Registration -----------------------------------------------------------------------------

namespace {

ModelFactory::TextCreator creatorFor(int format)
{
    // The format is captured by value, as the returned creator outlives this call.
    return [format](std::shared_ptr<IHostInfo> hostInfo, const std::string& location) -> ModelFactory::Product {
        return ::processing::makeObject<Plugin>(hostInfo, location, format);
    };
}

// A node's kind is not in its archive name but in m_info.plugin_type, which init reads when a
// stored node is opened again.
bool registerPluginCreators(ModelFactory& factory)
{
    // Every kind is the same class: its archive types are filed once, under the first name.
    if (factory.registerCreator("unknown-plugin.Plugin", creatorFor(kFormatUnknown)))
        factory.registerArchiveTypes<Plugin>("unknown-plugin.Plugin");
    factory.registerCreator("vst2x.Plugin", creatorFor(kFormatVst2));
    factory.registerCreator("vst3x.Plugin", creatorFor(kFormatVst3));
    factory.registerCreator("au.Plugin", creatorFor(kFormatAu));
    factory.registerCreator("lua.Plugin", creatorFor(kFormatLua));
    return true;
}

// The variable exists for its initialiser, which registers the creators during static
// initialisation.
[[maybe_unused]] const bool s_registered = registerPluginCreators(ModelFactory::instance());

}  // namespace

}  // namespace kel::processing
