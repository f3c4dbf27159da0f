#include "processing/pluginTypes/OS_VSTPlugNode2x.h"

#include <dlfcn.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <mutex>

#include "com/qebError/QEBError.h"
#include "com/qebError/QebTimedLock.h"
#include "processing/hosting/ModuleFiles.h"
#include "processing/model/ObjectAddress.h"
#include "processing/node/HostedAudioSetup.h"
#include "processing/node/IHostInfo.h"
#include "processing/parameter/Parameter.h"
#include "processing/pluginTypes/PluginFactory.h"
#include "vardun/com/threads/TimedLock.h"
#include "vardun/dsp/VstMidiEventAdapter.h"

namespace processing {

namespace vst2 = platform::vst2;

namespace {

constexpr std::int64_t kLoaderLockWait = 1'000'000;
constexpr int kMaxShellEntries = 4096;
constexpr int kReservedMidiEvents = 512;
// The range of a node parameter of a VST 2 plug-in: wide enough that no value is cut on the way.
constexpr float kUnclampedMinimum = -2147483648.0f;
constexpr float kUnclampedMaximum = 2147483648.0f;

vst2::VstIntPtr emptyDispatcher(vst2::AEffect*, vst2::VstInt32, vst2::VstInt32, vst2::VstIntPtr, void*, float)
{
    return 0;
}
void emptyProcess(vst2::AEffect*, float**, float**, vst2::VstInt32) {}
void emptyProcessDouble(vst2::AEffect*, double**, double**, vst2::VstInt32) {}
void emptySetParameter(vst2::AEffect*, vst2::VstInt32, float) {}
float emptyGetParameter(vst2::AEffect*, vst2::VstInt32)
{
    return 0.0f;
}

vst2::AEffect makeEmptyEffect()
{
    vst2::AEffect effect{};
    effect.magic = vst2::kEffectMagic;
    effect.dispatcher = &emptyDispatcher;
    effect.process = &emptyProcess;
    effect.setParameter = &emptySetParameter;
    effect.getParameter = &emptyGetParameter;
    effect.processReplacing = &emptyProcess;
    effect.processDoubleReplacing = &emptyProcessDouble;
    return effect;
}

std::timed_mutex& loaderLock()
{
    static std::timed_mutex mutex;
    return mutex;
}

// The pass-through lives per thread: only the thread that runs a module's entry sees it.
thread_local OS_VSTPlugNode2x::PassThrough t_passThrough;
thread_local OS_VSTPlugNode2x::PassThrough t_suspended;

std::int32_t decimalShellId(const std::string& text)
{
    std::int32_t id = 0;
    const auto* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, id);
    return error == std::errc() && stop == end ? id : 0;
}

// Sets the calling thread's pass-through for the duration of one load, whatever way it ends.
class PassThroughScope {
public:
    PassThroughScope(std::int32_t shellId, vst2::HostCallback host, vst2::AEffect* outer)
    {
        t_passThrough = {true, shellId, host, outer};
    }
    ~PassThroughScope() { t_passThrough = {}; }
    PassThroughScope(const PassThroughScope&) = delete;
    PassThroughScope& operator=(const PassThroughScope&) = delete;
};

}  // namespace

vst2::AEffect* OS_VSTPlugNode2x::emptyEffect() noexcept
{
    static vst2::AEffect effect = makeEmptyEffect();
    return &effect;
}

OS_VSTPlugNode2x::PassThrough OS_VSTPlugNode2x::passThrough() noexcept
{
    return t_passThrough;
}

void OS_VSTPlugNode2x::suspendPassThrough(bool suspended) noexcept
{
    if (suspended) {
        t_suspended = t_passThrough;
        t_passThrough = {};
    } else {
        t_passThrough = t_suspended;
        t_suspended = {};
    }
}

OS_VSTPlugNode2x::OS_VSTPlugNode2x(std::string location) : m_location(std::move(location)), m_effect(emptyEffect()) {}

bool OS_VSTPlugNode2x::load(vst2::HostCallback realHost, vst2::AEffect* outerEffect)
{
    if (m_location.empty())
        return false;
    auto [path, shellId] = kel::processing::splitPluginLocation(m_location);
    m_shellId = shellId;
    kel::processing::PluginFactory::checkArchitecture(path);
    {
        auto guard = QEB_TIMED_LOCK(loaderLock(), kLoaderLockWait);
        const PassThroughScope scope(decimalShellId(m_shellId), realHost, outerEffect);
        loadModule(path);
    }
    if (m_effect != emptyEffect())
        return true;
    m_effect = emptyEffect();
    if (m_module != nullptr && dlclose(m_module) != 0) {
        m_module = nullptr;
        QEB_THROW(com::qebError::DllError, "dll unload failed.");
    }
    m_module = nullptr;
    return false;
}

void OS_VSTPlugNode2x::loadModule(const std::string& path)
{
    m_effect = emptyEffect();
    dlerror();
    m_isVst3Module = false;
    m_module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_module == nullptr) {
        writeModuleLog("Err " + lastErrorText());
        return;
    }
    auto entry = reinterpret_cast<vst2::PluginEntryProc>(dlsym(m_module, "VSTPluginMain"));
    if (entry == nullptr)
        entry = reinterpret_cast<vst2::PluginEntryProc>(dlsym(m_module, "main"));
    if (entry == nullptr) {
        m_isVst3Module = dlsym(m_module, "GetPluginFactory") != nullptr;
        return;
    }
    vst2::AEffect* effect = nullptr;
    try {
        effect = entry(&vst2HostCallback);
    } catch (...) {
        effect = nullptr;  // an entry that throws made no effect
    }
    if (effect != nullptr && effect->magic == vst2::kEffectMagic)
        m_effect = effect;
}

bool OS_VSTPlugNode2x::unload()
{
    if (m_module == nullptr)
        return true;
    void* module = m_module;
    m_module = nullptr;
    m_effect = emptyEffect();
    return dlclose(module) == 0;
}

// ---- Talking to the effect -------------------------------------------------------------------

vst2::VstIntPtr OS_VSTPlugNode2x::dispatch(vst2::VstInt32 opcode, vst2::VstInt32 index, vst2::VstIntPtr value, void* ptr,
                                           float opt) const
{
    return m_effect->dispatcher(m_effect, opcode, index, value, ptr, opt);
}

std::string OS_VSTPlugNode2x::dispatchText(vst2::VstInt32 opcode, vst2::VstInt32 index, std::size_t size) const
{
    std::vector<char> buffer(size + 1, 0);
    dispatch(opcode, index, 0, buffer.data());
    buffer[size] = 0;
    return std::string(buffer.data());
}

std::vector<std::pair<std::string, std::string>> OS_VSTPlugNode2x::listShellPlugins() const
{
    std::vector<std::pair<std::string, std::string>> plugins;
    if (!m_shellId.empty() || dispatch(vst2::effGetPlugCategory) != vst2::kPlugCategShell)
        return plugins;
    for (int i = 0; i < kMaxShellEntries; ++i) {
        char name[257] = {};
        const auto id = dispatch(vst2::effShellGetNextPlugin, 0, 0, name);
        if (id == 0)
            break;
        name[256] = 0;
        if (name[0] != 0)
            plugins.emplace_back(std::to_string(static_cast<vst2::VstInt32>(id)), std::string(name));
    }
    return plugins;
}

std::vector<std::string> OS_VSTPlugNode2x::readProgramNames() const
{
    std::vector<std::string> names;
    for (int i = 0; i < m_effect->numPrograms; ++i) {
        std::vector<char> buffer(513, 0);
        if (dispatch(vst2::effGetProgramNameIndexed, i, 0, buffer.data()) == 0) {
            dispatch(vst2::effSetProgram, 0, i);
            buffer[0] = 0;
            dispatch(vst2::effGetProgramName, 0, 0, buffer.data());
        }
        buffer[512] = 0;
        std::string name(buffer.data());
        names.push_back(name.empty() ? "Init " + std::to_string(i) : name);
    }
    return names;
}

void OS_VSTPlugNode2x::sendParameterValue(int index, float value) const
{
    if (m_effect->getParameter(m_effect, index) != value)
        m_effect->setParameter(m_effect, index, value);
}

void OS_VSTPlugNode2x::readParameterTexts(parameter::Parameter& parameter, int index) const
{
    parameter.setName(dispatchText(vst2::effGetParamName, index, 255));
    parameter.setUnitText(dispatchText(vst2::effGetParamLabel, index, 255));
    parameter.setDisplayText(dispatchText(vst2::effGetParamDisplay, index, 255));
}

void OS_VSTPlugNode2x::processBlock(float** inputs, float** outputs, int count) const noexcept
{
    if ((m_effect->flags & vst2::effFlagsCanReplacing) != 0)
        m_effect->processReplacing(m_effect, inputs, outputs, count);
    else
        m_effect->process(m_effect, inputs, outputs, count);
}

void OS_VSTPlugNode2x::applyAudioSetup(kel::processing::IHostInfo& host) const
{
    dispatch(vst2::effSetSampleRate, 0, 0, nullptr, kel::processing::hostedSampleRate(host));
    dispatch(vst2::effSetBlockSize, 0, kel::processing::hostedBlockSize(host));
}

void OS_VSTPlugNode2x::setMains(bool on) const
{
    dispatch(vst2::effMainsChanged, 0, on ? 1 : 0);
}

float OS_VSTPlugNode2x::heldValue(int index) const
{
    return withinRange(m_effect->getParameter(m_effect, index));
}

float OS_VSTPlugNode2x::withinRange(float value)
{
    return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
}

std::shared_ptr<parameter::Parameter> OS_VSTPlugNode2x::makeParameter(int index, float value) const
{
    auto parameter = parameter::Parameter::create(index);
    parameter->setMinimum(kUnclampedMinimum);
    parameter->setMaximum(kUnclampedMaximum);
    parameter->setValue(value);
    readParameterTexts(*parameter, index);
    return parameter;
}

bool OS_VSTPlugNode2x::readAcceptsMidi() const
{
    return (m_effect->flags & vst2::effFlagsIsSynth) != 0 ||
           dispatch(vst2::effCanDo, 0, 0, const_cast<char*>("receiveVstMidiEvent")) == 1;
}

std::shared_ptr<vardun::dsp::VstMidiEventAdapter> OS_VSTPlugNode2x::makeMidiAdapter()
{
    auto adapter = std::make_shared<vardun::dsp::VstMidiEventAdapter>();
    adapter->reserveEvents(kReservedMidiEvents);
    return adapter;
}

void OS_VSTPlugNode2x::sendMidi(vardun::dsp::VstMidiEventAdapter& adapter,
                                const std::shared_ptr<vardun::dsp::IMidiEvents>& events) const
{
    adapter.assign(events);
    if (auto* block = adapter.getVstEvents())
        dispatch(vst2::effProcessEvents, 0, 0, block);
}

std::optional<std::pair<void*, int>> OS_VSTPlugNode2x::readChunk() const
{
    void* data = nullptr;
    const auto size = dispatch(vst2::effGetChunk, 0, 0, &data);
    if (size <= 0 || data == nullptr || size > std::numeric_limits<int>::max())
        return std::nullopt;
    return std::pair<void*, int>{data, static_cast<int>(size)};
}

// ---- Programs --------------------------------------------------------------------------------

int OS_VSTPlugNode2x::programCount() const
{
    return std::max(m_effect->numPrograms, 0);
}

std::string OS_VSTPlugNode2x::programName(int index) const
{
    if (index < 0 || index >= programCount() || index >= static_cast<int>(m_programNames.size()))
        return {};
    return m_programNames[static_cast<std::size_t>(index)];
}

int OS_VSTPlugNode2x::currentProgram() const
{
    return programCount() == 0 ? -1 : static_cast<int>(dispatch(vst2::effGetProgram));
}

bool OS_VSTPlugNode2x::selectProgram(int index) const
{
    if (index < 0 || index >= programCount())
        return false;
    dispatch(vst2::effSetProgram, 0, index);
    return true;
}

// ---- Editor ----------------------------------------------------------------------------------

bool OS_VSTPlugNode2x::effectHasEditor() const
{
    return (m_effect->flags & vst2::effFlagsHasEditor) != 0;
}

std::optional<std::pair<int, int>> OS_VSTPlugNode2x::editorRect() const
{
    vst2::ERect* rect = nullptr;
    dispatch(vst2::effEditGetRect, 0, 0, &rect);
    if (rect == nullptr)
        return std::nullopt;
    return std::pair<int, int>{rect->right - rect->left, rect->bottom - rect->top};
}

void OS_VSTPlugNode2x::showEditorIn(void* handle, bool open) const
{
    dispatch(open ? vst2::effEditOpen : vst2::effEditClose, 0, 0, handle);
}

}  // namespace processing
