/*
 * Carries one hosted plug-in across two processes: PluginSessionHost answers requests by calling
 * the plug-in, and PluginSessionClient turns calls on the plug-in side into those requests. Both
 * halves read and write the same fixed byte offsets in shared areas, so they must change together.
 * Audio and MIDI blocks are served in place under a deadline, while states and the synced
 * parameter list travel as tagged transfers beside a plain request. Editor sizes and parameter
 * changes come back as notices, which the client passes to the window thread. Both factories set
 * m_self before they start the worker, because handlers running there take it.
 */
#include "processing/interprocess/PluginSession.h"


#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <thread>

#include "processing/hosting/APluginImpl.h"
#include "processing/hosting/ModuleFiles.h"
#include "processing/interprocess/BridgePluginDelegate.h"
#include "processing/interprocess/BridgeSession.h"
#include "processing/interprocess/IEditorWindowSession.h"
#include "processing/interprocess/SilentBlockLog.h"
#include "processing/model/ObjectAddress.h"
#include "processing/node/IHostInfo.h"
#include "processing/parameter/Parameter.h"
#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/dsp/DefaultMidiEvents.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"

namespace kel::processing::interprocess {

namespace ex = vardun::com::exceptions;

namespace {

// The host half uses the client's limit for its notices as well, so a change of that constant
// moves both directions.
constexpr std::int64_t kWaitMs = PluginSessionClient::kRequestWaitMs;
// Much shorter than the ordinary wait because tellScheduling runs in the client's worker tick,
// which also reports lost blocks and must not be held up for long.
constexpr std::int64_t kSchedulingWaitMs = 1000;
constexpr std::uint32_t kTimeInfoBytes = 92;  // the values, the flags and the validity bits
// Copied as it is into the time information answer: the same offsets in the x86-64 and the i386
// build (only the tail padding differs, and it is not copied).
using vardun::dsp::HostTimeInfo;
// requestTimeInfo and the client's notice handler copy this record as raw bytes, so a changed
// layout has to stop the build here. The copied part ends 4 bytes past the start of `valid`: 88 +
// 4 = 92.
static_assert(sizeof(HostTimeInfo) >= kTimeInfoBytes && offsetof(HostTimeInfo, sampleRate) == 8 &&
                  offsetof(HostTimeInfo, ppqPos) == 16 && offsetof(HostTimeInfo, cycleEndPos) == 56 &&
                  offsetof(HostTimeInfo, timeSigNumerator) == 64 && offsetof(HostTimeInfo, smpteFrameRate) == 76 &&
                  offsetof(HostTimeInfo, flags) == 84 && offsetof(HostTimeInfo, valid) == 88,
              "time information record");

// kOpFillPluginInfo's answer.
constexpr std::size_t kInfoLocation = 0, kInfoName = 512, kInfoVendor = 640, kInfoSynth = 768, kInfoUid = 772,
                      kInfoType = 776;
// Passed to writeText in place of its default of 128: the location takes bytes 0 to 511 and the
// name follows at 512.
constexpr std::size_t kLocationField = 512;

// Copies instead of casting the pointer because an offset need not be a multiple of 4: after a
// MIDI record at 4 with 3 data bytes the next record starts at 4 + 8 + 3 = 15.
std::int32_t readInt(const std::uint8_t* area, std::size_t offset)
{
    std::int32_t value;
    std::memcpy(&value, area + offset, 4);
    return value;
}
void writeInt(std::uint8_t* area, std::size_t offset, std::int32_t value) { std::memcpy(area + offset, &value, 4); }
float readFloat(const std::uint8_t* area, std::size_t offset)
{
    float value;
    std::memcpy(&value, area + offset, 4);
    return value;
}
void writeFloat(std::uint8_t* area, std::size_t offset, float value) { std::memcpy(area + offset, &value, 4); }

/// A text into a 128-byte field, cut to 127 characters.
void writeText(std::uint8_t* area, std::size_t offset, const std::string& text, std::size_t field = 128)
{
    // Keeps one byte for the NUL: 200 characters for a field of 128 copy 127, and the NUL lands at
    // offset + 127. Bytes behind the NUL keep their old content. A field of 0 would wrap `field -
    // 1`, so it must be at least 1.
    const std::size_t length = std::min(text.size(), field - 1);
    std::memcpy(area + offset, text.data(), length);
    area[offset + length] = 0;
}
// The field's size goes along so that a text the peer left without a NUL is not read into the next
// field.
std::string readText(const std::uint8_t* area, std::size_t offset, std::size_t field = 128)
{
    return readField(reinterpret_cast<const char*>(area + offset), field);
}

/// The area of a message, when it holds `bytes`; else IllegalStateException "<message>: area too small".
std::uint8_t* need(std::uint8_t* area, std::uint32_t size, std::uint32_t bytes, const char* message)
{
    // Callers pass the end of the last field they touch, for example 8 for an int32 at 0 and a
    // float at 4. Nothing later checks the offsets again, so a new field needs a larger number
    // here.
    if (area == nullptr || size < bytes)
        throw ex::IllegalStateException(std::string(message != nullptr ? message : "message") + ": area too small",
                                        "processing/interprocess/PluginSession", std::to_string(__LINE__));
    return area;
}
// The enum type picks the table the name comes from, since a number alone is ambiguous: 2 is
// fillPluginInfo towards the bridge and notifyParameter towards the plug-in side.
std::uint8_t* need(std::uint8_t* area, std::uint32_t size, std::uint32_t bytes, PluginOpcode message)
{
    return need(area, size, bytes, messageName(SessionKind::Plugin, Direction::ToBridge, message));
}
std::uint8_t* need(std::uint8_t* area, std::uint32_t size, std::uint32_t bytes, PluginNotice message)
{
    return need(area, size, bytes, messageName(SessionKind::Plugin, Direction::ToPluginSide, message));
}

// Next multiple of 16: 33 becomes 48, and 48 stays. It works on the address, not on the offset in
// the area, so the two processes find the same places only while their mappings agree modulo 16.
std::uintptr_t alignUp(std::uintptr_t value) { return (value + 15) & ~std::uintptr_t(15); }
// Bytes from one channel to the next, padded to whole groups of 4 floats: 441 frames become 444
// floats, or 1776 bytes. As a multiple of 16 it keeps each following channel aligned once the
// first one is.
std::uint32_t strideOf(int frames) { return std::uint32_t((frames + 3) & ~3) * 4u; }

}  // namespace

// ---- Channel placement -------------------------------------------------------------------------

std::uint32_t ChannelPlacement::areaBytes(int channels, int frames) noexcept
{
    // The 16 covers the up to 15 bytes alignUp may skip, and the 64 is further slack. Two channels
    // of 512 frames need 2 * 2048 + 80 = 4176 bytes. Bytes in front of the first channel are not
    // counted, so create adds kArgumentStart itself.
    return std::uint32_t(channels) * strideOf(frames) + 16 + 64;
}

// The largest frame count that place accepts for these channels. The client's process cuts its
// blocks by it, and place refuses by it, so the two cannot disagree about what fits.
int ChannelPlacement::capacity(std::uint8_t* area, std::uint32_t areaSize, std::uint32_t start, int channels) noexcept
{
    if (area == nullptr || areaSize <= start)
        return 0;
    const auto begin = alignUp(reinterpret_cast<std::uintptr_t>(area) + start);
    const auto end = reinterpret_cast<std::uintptr_t>(area) + areaSize;
    // Alignment alone can use up a tiny area. The values are unsigned, so without this test `end -
    // begin` would wrap to an enormous capacity.
    if (begin >= end)
        return 0;
    // No channels need no sample space, and the division below would be by zero. The large number
    // lets the other direction's capacity decide when process takes the smaller of the two.
    if (channels <= 0)
        return 1 << 20;
    // Rounds each channel's share down to whole 16-byte units of 4 floats: 4168 bytes for 2
    // channels give 2084 each, which is 130 units or 520 frames. Being a multiple of 4, the result
    // leaves room for the padded stride too.
    return int(((end - begin) / std::uintptr_t(channels) / 16) * 4);
}

// Writes one pointer per channel, so `pointers` must have room for `channels` entries; on false
// none is written. The stride follows the frame count, so both ends must call it with the same
// frames: channel 1 lies 400 bytes after channel 0 for 100 frames, but 512 for 128.
bool ChannelPlacement::place(std::uint8_t* area, std::uint32_t areaSize, std::uint32_t start, int channels, int frames,
                             float** pointers) noexcept
{
    if (frames < 0 || channels < 0 || frames > capacity(area, areaSize, start, channels))
        return false;
    auto at = alignUp(reinterpret_cast<std::uintptr_t>(area) + start);
    for (int i = 0; i < channels; ++i, at += strideOf(frames))
        pointers[i] = reinterpret_cast<float*>(at);
    return true;
}

// ---- Bridge side -------------------------------------------------------------------------------

std::shared_ptr<PluginSessionHost> PluginSessionHost::create(const std::shared_ptr<BridgePluginDelegate>& delegate,
                                                             BridgeSession* bridge)
{
    if (!delegate || bridge == nullptr)
        throw ex::IllegalArgumentException("NULL Ptr", "processing/interprocess/PluginSession", std::to_string(__LINE__));
    const float rate = delegate->getSampleRate();
    const std::int32_t block = delegate->getBlockSize();
    // Written as a negated comparison so that a rate that is no number is refused as well; `rate
    // <= 0` would let it through.
    if (!(rate > 0.0f) || block <= 0)
        throw ex::IllegalArgumentException("BridgeSession illegal audio setup: sr(" + std::to_string(rate) + ") bs(" +
                                               std::to_string(block) + ")",
                                           "processing/interprocess/PluginSession", std::to_string(__LINE__));
    // A plug-in that knows its channels only once opened (VST 3) gets areas for kUnopenedChannels
    // each way; the plug-in side runs more channels than fit as shorter sub-blocks.
    const bool known = delegate->getImplementation()->isLoaded();
    const int nIn = known ? delegate->getNumInputs() : kUnopenedChannels;
    const int nOut = known ? delegate->getNumOutputs() : kUnopenedChannels;
    // kMaxIO is also the length of the pointer lists on both sides, which place fills without
    // knowing their size.
    if (nIn < 0 || nOut < 0 || nIn > kMaxIO || nOut > kMaxIO)
        throw ex::IllegalStateException("plug-in channels out of range", "processing/interprocess/PluginSession",
                                        std::to_string(__LINE__));
    // The areas keep this size for the session's life: a larger block size set later does not grow
    // them, and the client then sends sub-blocks. The floor of 256 serves the small requests of a
    // plug-in with few channels and gives the least size, 256 + 8 = 264.
    const std::uint32_t argumentBytes =
        std::max<std::uint32_t>(ChannelPlacement::areaBytes(nIn, block) + ChannelPlacement::kArgumentStart, 256) + 8;
    // The area must hold the output channels as well as the fixed answers, of which the plug-in's
    // description is the longest. Adding the two covers either; the least is 256 + 780 = 1036
    // bytes.
    const std::uint32_t resultBytes =
        std::max<std::uint32_t>(ChannelPlacement::areaBytes(nOut, block), 256) + kInfoResultBytes;
    std::shared_ptr<PluginSessionHost> host(
        new PluginSessionHost("ps-" + createUniqueName(), delegate, argumentBytes, resultBytes));
    // A plain pointer without ownership: the bridge session has to outlive this one, since
    // noteEditorRegion calls it.
    host->m_bridge = bridge;
    host->m_self = host;
    // Before the worker starts: its blocks ask the delegate for the session (a plug-in's time info).
    delegate->setSession(host);
    host->startWorker();
    return host;
}

// The last two sizes passed on belong to the notices this end sends. Their answer area must hold
// the 92 bytes of time information, which kInfoResultBytes does amply.
PluginSessionHost::PluginSessionHost(const std::string& name, const std::shared_ptr<BridgePluginDelegate>& delegate,
                                     std::uint32_t argumentBytes, std::uint32_t resultBytes)
    : Session(name, argumentBytes, resultBytes, kNoticeBytes, kInfoResultBytes), m_delegate(delegate)
{
    // The direction named here is that of the messages this end sends; the client passes the
    // opposite one.
    nameMessages(SessionKind::Plugin, Direction::ToPluginSide);
    setPollingMode(1);
    // Made at full length once, so that serveProcess can point at up to kMaxIO channels without
    // allocating while a block runs.
    m_inputs.resize(kMaxIO);
    m_outputs.resize(kMaxIO);
    m_numInputs = delegate->getNumInputs();
    m_numOutputs = delegate->getNumOutputs();
    // The listener holds a plain `this`, so the destructor must disconnect it. The values are a
    // pair of old and new size, of which `second` is sent; an event with values of another type is
    // passed over.
    m_propertyConnection = delegate->addEventListener([this](void*, const vardun::com::events::PropertyChanged& event) {
        if (event.getName() != "editor size")
            return;
        std::pair<std::pair<int, int>, std::pair<int, int>> sizes;
        if (event.getValues(sizes))
            notifyEditorSize(sizes.second.first, sizes.second.second);
    });
}

PluginSessionHost::~PluginSessionHost()
{
    // The worker goes first: its requests and ticks use the delegate and the lists cleared below,
    // so they must have ended before these are taken apart.
    stopWorker();
    m_propertyConnection.disconnect();
    m_parameterConnections.clear();
}

// Subscribes to the value changes of the parameters and notes the display revision each has now.
// It runs after each open, and dropping the old connections first keeps a plug-in opened twice
// from telling each change twice.
void PluginSessionHost::watchParameters()
{
    m_parameterConnections.clear();
    auto& parameters = m_delegate->getParameters();
    // m_toldRevisions has no lock. Remembering the thread that serves requests lets a listener
    // called on another thread leave that list alone.
    m_watchingThread = std::this_thread::get_id();
    m_toldRevisions.assign(parameters.size(), 0);
    // What the parameters show at this moment counts as told, so ticks report later changes only.
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i])
            m_toldRevisions[i] = parameters[i]->getDisplayRevision();
    std::weak_ptr<PluginSessionHost> weak = m_self;
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (!parameters[i])
            continue;
        auto* parameter = parameters[i].get();
        // Runs on whichever thread changes the value. The weak reference makes it do nothing once
        // the session is gone, and the plain parameter pointer is that of the parameter which
        // calls it.
        m_parameterConnections.emplace_back(parameter->addValueChangedListener([weak, i, parameter](void*, const float& value) {
            auto self = weak.lock();
            // Values the plug-in side gets anyway are not sent: the parameter it is setting right
            // now, whose answer carries the text, and those changed during a sync, whose transfer
            // carries them. While index 3 is being set, a change the plug-in makes to index 5 in
            // response is still told.
            if (!self || int(i) == self->m_settingIndex.load() || self->m_syncing.load() || self->isPeerGone())
                return;
            try {
                // Taken before the text: if the text changes in between, the older number is
                // recorded and the next tick sends the text again. The other order could record a
                // change nobody was told.
                const std::uint32_t revision = parameter->getDisplayRevision();
                self->notifyParameter(int(i), value, parameter->getDisplay());
                // On the worker (the blocks' thread) the tick's record is this thread's too.
                if (std::this_thread::get_id() == self->m_watchingThread.load() && i < self->m_toldRevisions.size())
                    self->m_toldRevisions[i] = revision;
            } catch (const std::exception&) {
                // The plug-in side did not take it: its mirror keeps the older value.
            }
        }));
    }
}

// Finds display texts that changed without a value change by comparing revisions. A change told by
// a listener on another thread was not recorded there, so it goes out once more here, which only
// repeats the current value to the client.
void PluginSessionHost::onWorkerTick() noexcept
{
    if (isPeerGone())
        return;
    auto& parameters = m_delegate->getParameters();
    // The plug-in's list may have another length than when watchParameters ran, so the shorter of
    // the two bounds the loop.
    const std::size_t count = std::min(parameters.size(), m_toldRevisions.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (!parameters[i])
            continue;
        const std::uint32_t revision = parameters[i]->getDisplayRevision();
        if (revision == m_toldRevisions[i])
            continue;
        // Recorded before the notice is sent, so one that fails is not tried again at each tick.
        // It goes out anew when the revision next moves.
        m_toldRevisions[i] = revision;
        try {
            notifyParameter(int(i), parameters[i]->getValue(), parameters[i]->getDisplay());
        } catch (...) {
            // The plug-in side did not take it: its mirror keeps the older text.
        }
    }
}

// Waits until the plug-in side has answered and throws when it does not; both callers catch that.
// The notice fills its area exactly: index, value, then the text from byte 8 to 135.
void PluginSessionHost::notifyParameter(int index, float value, const std::string& display)
{
    auto guard = getRequestMemory(kWaitMs);
    auto* arguments = need(guard->getArguments(), guard->getArgumentSize(), kNoticeBytes, kPluginNoticeParameter);
    writeInt(arguments, 0, index);
    writeFloat(arguments, 4, value);
    writeText(arguments, 8, display);
    request(kPluginNoticeParameter, guard, kWaitMs);
}

// Lets the bridge session link the editor's window session to this plug-in session by name.
// Without a window session name it does nothing.
void PluginSessionHost::noteEditorRegion()
{
    if (auto editor = m_delegate->getWindowSessionName(); !editor.empty() && m_bridge != nullptr)
        m_bridge->noteRegion(getName(), editor);
}

// The range of 1 to 16384 is tested at the receiving end, so a size outside it comes back as a
// failed request and throws here.
void PluginSessionHost::notifyEditorSize(int width, int height)
{
    auto guard = getRequestMemory(kWaitMs);
    auto* arguments = need(guard->getArguments(), guard->getArgumentSize(), 8, kPluginNoticeEditorSize);
    writeInt(arguments, 0, width);
    writeInt(arguments, 4, height);
    request(kPluginNoticeEditorSize, guard, kWaitMs);
}

vardun::dsp::HostTimeInfo PluginSessionHost::requestTimeInfo(std::int32_t flags)
{
    auto guard = getRequestMemory(kWaitMs);
    auto* arguments = need(guard->getArguments(), guard->getArgumentSize(), 4, kPluginNoticeTimeInfo);
    auto* results = need(guard->getResults(), guard->getResultSize(), kTimeInfoBytes, kPluginNoticeTimeInfo);
    writeInt(arguments, 0, flags);
    request(kPluginNoticeTimeInfo, guard, kWaitMs);
    // Zeroed because the copy stops at 92 bytes and would leave a longer tail undefined. It copies
    // while the guard still holds the record, as `results` points into the shared area.
    vardun::dsp::HostTimeInfo info{};
    std::memcpy(&info, results, kTimeInfoBytes);
    return info;
}

// Runs a block without copying at this end: the plug-in reads its inputs from and writes its
// outputs to the shared areas, at places worked out from the frame count the client wrote.
void PluginSessionHost::serveProcess(std::uint8_t* arguments, std::uint8_t* results)
{
    auto* in = need(arguments, getIncomingArgumentSize(), 4, kOpProcess);
    const std::int32_t frames = readInt(in, 0);
    // The plug-in's channels as it has them now (a VST 3 plug-in knows them once opened); a block
    // that does not fit the areas fails instead of handing the plug-in too few channels.
    auto& impl = *m_delegate->getImplementation();
    m_numInputs = impl.getNumInputs();
    m_numOutputs = impl.getNumOutputs();
    // The order of the tests matters: the channel counts are held to kMaxIO before place writes
    // one pointer per channel. place in turn refuses a frame count that is negative or larger than
    // either area holds, before a sample is touched.
    if (m_numInputs < 0 || m_numOutputs < 0 || m_numInputs > kMaxIO || m_numOutputs > kMaxIO ||
        !ChannelPlacement::place(arguments, getIncomingArgumentSize(), ChannelPlacement::kArgumentStart, m_numInputs,
                                 frames, m_inputs.data()) ||
        !ChannelPlacement::place(results, getIncomingResultSize(), ChannelPlacement::kResultStart, m_numOutputs, frames,
                                 m_outputs.data()))
        throw ex::IllegalStateException("PlacementAlloc out of bounds.", "processing/interprocess/PluginSession",
                                        std::to_string(__LINE__));
    // The answer area still holds the previous block or answer, which would be heard from a
    // channel the plug-in leaves unwritten.
    for (int i = 0; i < m_numOutputs; ++i)
        std::memset(m_outputs[std::size_t(i)], 0, std::size_t(frames) * 4);
    m_delegate->getImplementation()->process(m_inputs.data(), m_outputs.data(), frames);
}

// Returning answers the request, so answers and transfers must be complete by then. An exception
// that leaves here fails the request at the sender.
void PluginSessionHost::processRequest(std::int32_t opcode, std::uint8_t* arguments, std::uint8_t* results)
{
    auto& impl = *m_delegate->getImplementation();
    const std::uint32_t resultSize = getIncomingResultSize();
    auto& parameters = m_delegate->getParameters();
    // The index comes from the other process, so a negative one, one past the end and one of an
    // empty slot all raise here instead of reaching the list.
    auto parameterAt = [&parameters](std::int32_t index) -> ::processing::parameter::Parameter& {
        if (index < 0 || std::size_t(index) >= parameters.size() || !parameters[std::size_t(index)])
            throw ex::IllegalArgumentException("parameter index out of range", "processing/interprocess/PluginSession",
                                               std::to_string(__LINE__));
        return *parameters[std::size_t(index)];
    };
    switch (opcode) {
    case kOpOpen:
        // Opened first, so that the revisions recorded are those of the opened plug-in.
        impl.open();
        watchParameters();
        break;
    case kOpClose: impl.close(); break;
    case kOpFillPluginInfo: {
        auto* out = need(results, resultSize, kInfoResultBytes, kOpFillPluginInfo);
        const auto info = m_delegate->getPluginInfo();
        // Also clears the padding and the bytes behind each text's NUL, which would otherwise
        // still be those of an earlier answer.
        std::memset(out, 0, kInfoResultBytes);
        writeText(out, kInfoLocation, info.location, kLocationField);
        writeText(out, kInfoName, info.name);
        writeText(out, kInfoVendor, info.vendor);
        out[kInfoSynth] = info.is_synth != 0 ? 1 : 0;
        std::int32_t uid = 0;
        // Takes a decimal number of at most 11 characters, the length of "-2147483648". Any other
        // text leaves 0; for plug-in type 2 the client ignores this field and takes the id from
        // the location.
        if (!info.uidX.empty() && info.uidX.size() < 12 &&
            std::all_of(info.uidX.begin(), info.uidX.end(), [](char c) { return (c >= '0' && c <= '9') || c == '-'; }))
            uid = std::int32_t(std::strtoll(info.uidX.c_str(), nullptr, 10));
        writeInt(out, kInfoUid, uid);
        writeInt(out, kInfoType, info.plugin_type);
        break;
    }
    case kOpResume: impl.resume(); break;
    case kOpSuspend: impl.suspend(); break;
    case kOpNumInputs: writeInt(need(results, resultSize, 4, kOpNumInputs), 0, impl.getNumInputs()); break;
    case kOpNumOutputs: writeInt(need(results, resultSize, 4, kOpNumOutputs), 0, impl.getNumOutputs()); break;
    case kOpNumParameters: writeInt(need(results, resultSize, 4, kOpNumParameters), 0, int(parameters.size())); break;
    case kOpUpdateParameter: {
        auto& parameter = parameterAt(readInt(need(arguments, getIncomingArgumentSize(), 4, kOpUpdateParameter), 0));
        // Three texts of 128 bytes end at 384, and three 4-byte values bring the record to 396
        // bytes, which kParameterBytes has to match.
        auto* out = need(results, resultSize, kParameterBytes, kOpUpdateParameter);
        writeText(out, 0, parameter.getName());
        writeText(out, 128, parameter.getDisplay());
        writeText(out, 256, parameter.getUnitText());
        writeFloat(out, 384, parameter.getValue());
        writeInt(out, 388, (parameter.isHidden() ? kHiddenFlag : 0) | (parameter.isReadOnly() ? kReadOnlyFlag : 0));
        writeInt(out, 392, parameter.getSteps());
        break;
    }
    case kOpSetParameterValue: {
        auto* in = need(arguments, getIncomingArgumentSize(), 8, kOpSetParameterValue);
        auto& parameter = parameterAt(readInt(in, 0));
        float value = readFloat(in, 4);
        // The clamp below would return a value that is no number unchanged, since comparisons with
        // it are false. Infinities become 0 as well, not the end of the range; 0 is then held to
        // the range, so a minimum of 20 gives 20.
        if (!std::isfinite(value))
            value = 0.0f;
        m_settingIndex.store(readInt(in, 0));
        // Takes the mark back even when setValue throws. A mark left standing would keep this
        // parameter's own changes from the plug-in side until another set request replaced it.
        struct Clear {
            std::atomic<int>& index;
            ~Clear() { index.store(-1); }
        } clear{m_settingIndex};
        parameter.setValue(std::clamp(value, parameter.getMinimum(), parameter.getMaximum()));
        // Taken before the text, as in the listener: a change in between leaves the older number
        // recorded, and the tick tells the newer text.
        const std::uint32_t revision = parameter.getDisplayRevision();
        writeText(need(results, resultSize, 128, kOpSetParameterValue), 0, parameter.getDisplay());
        // The answer carries this text: no notice repeats it.
        if (const auto index = std::size_t(readInt(in, 0)); index < m_toldRevisions.size())
            m_toldRevisions[index] = revision;
        break;
    }
    case kOpProcess: serveProcess(arguments, results); break;
    case kOpHasEditor: need(results, resultSize, 1, kOpHasEditor)[0] = impl.hasEditor() ? 1 : 0; break;
    case kOpEditorSessionName: {
        auto* out = need(results, resultSize, 128, kOpEditorSessionName);
        writeText(out, 0, impl.hasEditor() ? m_delegate->getWindowSessionHost()->getName() : std::string());
        // Noted before the answer goes out, so the bridge already knows the window session when
        // the client starts to use its name.
        noteEditorRegion();
        break;
    }
    case kOpOpenEditor:
        m_delegate->openEditor();
        noteEditorRegion();
        break;
    case kOpCloseEditor: m_delegate->closeEditor(); break;
    case kOpGetState: {
        const auto state = impl.getState();
        // A null pointer or a size of 0 or less counts as an empty state. The transfer is made all
        // the same, and before this handler returns, because the client reads the tagged bytes as
        // soon as it has the answer.
        const std::size_t size = state.size > 0 && state.data != nullptr ? std::size_t(state.size) : 0;
        auto transfer = beginDataTransfer(kWaitMs);
        transferData(kOpGetState, state.data, size, transfer);
        break;
    }
    case kOpSetState: {
        // A plug-in that refuses its state is an answer, not a failure of the request: its reason
        // travels back, so that the plug-in side says what it would say in process.
        auto* out = need(results, resultSize, kRefusalBytes, kOpSetState);
        // The area may hold an earlier answer, so the refusal byte is cleared before either of the
        // early exits below.
        out[0] = 0;
        const auto size = getTransferSize(kOpSetState);
        // An empty state is not handed to the plug-in: it keeps the one it has, and the answer
        // says not refused.
        if (size == 0)
            break;
        auto [data, hold] = getTransferData(kOpSetState);
        if (data == nullptr)
            break;
        try {
            impl.setState(int(size), data);
        } catch (const std::exception& error) {
            out[0] = 1;
            writeText(out, 1, error.what());
        } catch (...) {
            // Something thrown that is no std::exception has no text. The byte still tells the
            // refusal, with an empty reason.
            out[0] = 1;
            writeText(out, 1, "");
        }
        break;
    }
    case kOpSyncParameters: {
        // Set before the plug-in is read, because syncParameters may change many values and each
        // would send a notice of its own and wait for it. The guard object clears it at the end of
        // the case, also after an exception.
        m_syncing.store(true);
        struct Clear {
            std::atomic<bool>& syncing;
            ~Clear() { syncing.store(false); }
        } clear{m_syncing};
        impl.syncParameters();
        // An empty slot keeps its 132 zero bytes, which read as value 0 with no text. That way the
        // position in the transfer stays the parameter's index.
        std::vector<std::uint8_t> bytes(parameters.size() * kSyncedBytes, 0);
        for (std::size_t i = 0; i < parameters.size(); ++i) {
            if (!parameters[i])
                continue;
            // The transfer tells this text, so the tick need not. The number is taken before the
            // text for the reason given in the listener.
            if (i < m_toldRevisions.size())
                m_toldRevisions[i] = parameters[i]->getDisplayRevision();
            writeFloat(bytes.data(), i * kSyncedBytes, parameters[i]->getValue());
            writeText(bytes.data(), i * kSyncedBytes + 4, parameters[i]->getDisplay());
        }
        auto transfer = beginDataTransfer(kWaitMs);
        transferData(kOpSyncParameters, bytes.data(), bytes.size(), transfer);
        break;
    }
    case kOpProcessMidi: {
        const std::uint32_t size = getIncomingArgumentSize();
        auto* in = need(arguments, size, 4, kOpProcessMidi);
        const std::int32_t count = readInt(in, 0);
        auto events = vardun::dsp::DefaultMidiEvents::create();
        std::size_t at = 4;
        // The count is the peer's word, so the loop also requires that a record's 8-byte header
        // lies within the area before it is read. Two events of 3 bytes lie at 4 and 15 and end at
        // 26.
        for (std::int32_t i = 0; i < count && at + 8 <= size; ++i) {
            const std::int32_t length = readInt(in, at);
            const std::int32_t delta = readInt(in, at + 4);
            // Compared by subtraction, which the loop condition keeps from falling below zero, so
            // a huge length cannot wrap the sum. A length of 0 or less would not describe a record
            // and ends the list too.
            if (length <= 0 || std::size_t(length) > size - at - 8)
                break;  // a record that leaves the area ends the list
            events->add(in + at + 8, length, delta);
            at += 8 + std::size_t(length);
        }
        // Held in a member so that the list outlives this call, until the next MIDI request
        // replaces it.
        m_lastEvents = events;
        impl.processMidi(m_lastEvents);
        break;
    }
    case kOpAcceptsMidi: need(results, resultSize, 1, kOpAcceptsMidi)[0] = impl.acceptsMidi() ? 1 : 0; break;
    case kOpSetScheduling: {
        // The plug-in runs its blocks on this worker: scheduled as the host's audio thread, as it
        // would be in the host's process. Under load a block served at normal priority for a host
        // that runs real time takes many times as long, and a host's export then starts elsewhere.
        auto* in = need(arguments, getIncomingArgumentSize(), 8, kOpSetScheduling);
        const std::int32_t policy = readInt(in, 0);
        sched_param parameter{};
        parameter.sched_priority = readInt(in, 4);
        // Tested before the priority, because the two range functions answer -1 for a policy they
        // do not know, and the comparison would then mean nothing.
        if (policy != SCHED_OTHER && policy != SCHED_FIFO && policy != SCHED_RR)
            throw ex::IllegalArgumentException("scheduling policy out of range", "processing/interprocess/PluginSession",
                                               std::to_string(__LINE__));
        // The range depends on the policy: on Linux it is only 0 for SCHED_OTHER, and 1 to 99 for
        // SCHED_FIFO and SCHED_RR.
        if (parameter.sched_priority < sched_get_priority_min(policy) ||
            parameter.sched_priority > sched_get_priority_max(policy))
            throw ex::IllegalArgumentException("scheduling priority out of range",
                                               "processing/interprocess/PluginSession", std::to_string(__LINE__));
        // Refused (no real-time rights): the blocks keep the worker's own scheduling.
        pthread_setschedparam(pthread_self(), policy, &parameter);
        break;
    }
    case kOpSetAudioConfig: {
        auto* in = need(arguments, getIncomingArgumentSize(), 8, kOpSetAudioConfig);
        const float rate = readFloat(in, 0);
        const std::int32_t block = readInt(in, 4);
        if (!(rate > 0.0f) || block <= 0)
            throw ex::IllegalArgumentException("BridgeSession illegal audio setup: sr(" + std::to_string(rate) + ") bs(" +
                                                   std::to_string(block) + ")",
                                               "processing/interprocess/PluginSession", std::to_string(__LINE__));
        // The plug-in side suspends before this request and resumes after it, as the node does in
        // process: a second suspend and resume here would reach the plug-in twice.
        m_delegate->setAudioSetup(rate, block);
        // Takes no values itself, so the delegate must already hold the new rate and block size.
        impl.setAudioConfig();
        break;
    }
    default:
        throw ex::IllegalStateException("unsupported opc", "processing/interprocess/PluginSession",
                                        std::to_string(__LINE__));
    }
}

// ---- Plug-in side ------------------------------------------------------------------------------

std::shared_ptr<PluginSessionClient> PluginSessionClient::create(const std::string& name)
{
    std::shared_ptr<PluginSessionClient> client(new PluginSessionClient(name));
    client->m_self = client;
    client->startWorker();
    return client;
}

// Joins by name and gives no sizes, since the host fixed them. This end therefore reads the sizes
// from the guard each time instead of assuming them.
PluginSessionClient::PluginSessionClient(const std::string& name) : Session(name)
{
    nameMessages(SessionKind::Plugin, Direction::ToBridge);
}

// Ends the worker while the members its ticks and notices use still exist.
PluginSessionClient::~PluginSessionClient() { stopWorker(); }

void PluginSessionClient::setHostInfo(const std::shared_ptr<IHostInfo>& hostInfo)
{
    // The time information notice reads this pointer on the worker, hence the lock.
    const std::lock_guard lock(m_mutex);
    m_hostInfo = hostInfo;
}

void PluginSessionClient::simpleRequest(std::int32_t opcode) { simpleRequest(opcode, kWaitMs); }

// For messages without request data whose answer needs no reading. The wait is granted once for
// the record and once more for the answer, so a call can last nearly twice `waitMs`.
void PluginSessionClient::simpleRequest(std::int32_t opcode, std::int64_t waitMs)
{
    auto guard = getRequestMemory(waitMs);
    request(opcode, guard, waitMs);
}

void PluginSessionClient::open() { simpleRequest(kOpOpen); }
void PluginSessionClient::close() { simpleRequest(kOpClose); }
void PluginSessionClient::resume() { simpleRequest(kOpResume); }
void PluginSessionClient::suspend() { simpleRequest(kOpSuspend); }
void PluginSessionClient::openEditor() { simpleRequest(kOpOpenEditor, kWindowWaitMs); }
void PluginSessionClient::closeEditor() { simpleRequest(kOpCloseEditor, kWindowWaitMs); }

// Checks a count against `limit` because callers size loops and arrays by it; process, for one,
// has room for kMaxIO channel pointers. A count outside the range throws, and the caller's stored
// one stays as it was.
std::int32_t PluginSessionClient::readCount(std::int32_t opcode, int limit)
{
    auto guard = getRequestMemory(kWaitMs);
    auto* results = need(guard->getResults(), guard->getResultSize(), 4, PluginOpcode(opcode));
    request(opcode, guard, kWaitMs);
    const std::int32_t count = readInt(results, 0);
    if (count < 0 || count > limit)
        throw ex::IllegalStateException(toString() + " " + describeOutgoing(opcode) + " answer out of range: " +
                                            std::to_string(count),
                                        "processing/interprocess/PluginSession", std::to_string(__LINE__));
    return count;
}

// Also stores the count for process, which must not ask the bridge during a block. If the
// plug-in's channels change, process works with the old number until this is called again.
int PluginSessionClient::getNumInputs()
{
    const int count = readCount(kOpNumInputs, PluginSessionHost::kMaxIO);
    m_numInputs.store(count);
    return count;
}

int PluginSessionClient::getNumOutputs()
{
    const int count = readCount(kOpNumOutputs, PluginSessionHost::kMaxIO);
    m_numOutputs.store(count);
    return count;
}

int PluginSessionClient::getNumParameters() { return readCount(kOpNumParameters, kMaxParameters); }

void PluginSessionClient::updateParameter(::processing::parameter::Parameter& parameter, int index, bool everything,
                                          std::int64_t waitMs)
{
    // The answer is copied into locals and the record released before the parameter is touched:
    // its setters can call listeners, and one that sends a request would otherwise wait for the
    // record held here.
    std::string name, display, label;
    float value = 0.0f;
    std::int32_t flags = 0, steps = 0;
    {
        auto guard = getRequestMemory(waitMs);
        auto* arguments = need(guard->getArguments(), guard->getArgumentSize(), 4, kOpUpdateParameter);
        auto* results =
            need(guard->getResults(), guard->getResultSize(), PluginSessionHost::kParameterBytes, kOpUpdateParameter);
        writeInt(arguments, 0, index);
        request(kOpUpdateParameter, guard, waitMs);
        name = readText(results, 0);
        display = readText(results, 128);
        label = readText(results, 256);
        value = readFloat(results, 384);
        flags = readInt(results, 388);
        steps = readInt(results, 392);
    }
    parameter.setHidden((flags & PluginSessionHost::kHiddenFlag) != 0);
    parameter.setReadOnly((flags & PluginSessionHost::kReadOnlyFlag) != 0);
    parameter.setSteps(std::clamp<std::int32_t>(steps, 0, 1 << 16));
    // Without `everything` the flags and steps alone are taken, and the parameter keeps its name,
    // texts and value.
    if (!everything)
        return;
    parameter.setName(name);
    parameter.setDisplayText(display);
    parameter.setUnitText(label);
    parameter.setValue(std::isfinite(value) ? value : 0.0f);
}

void PluginSessionClient::setParameterValue(::processing::parameter::Parameter& parameter, int index,
                                            std::int64_t waitMs)
{
    std::string display;
    {
        // A record not had in time means the value was not sent: the caller sends it again, where
        // a value sent and not answered must not go twice.
        std::shared_ptr<MemoryGuard> guard;
        try {
            guard = getRequestMemory(waitMs);
        } catch (const NotAnswering&) {
            throw;
        } catch (const TimeOut& error) {
            // Only the wait for the record is turned into NotAnswering. A TimeOut from the request
            // further down stays what it is, since by then the value may have reached the bridge.
            VARDUN_THROW(NotAnswering, error.what());
        }
        auto* arguments = need(guard->getArguments(), guard->getArgumentSize(), 8, kOpSetParameterValue);
        auto* results = need(guard->getResults(), guard->getResultSize(), 128, kOpSetParameterValue);
        writeInt(arguments, 0, index);
        // Read once the record is held, so after a wait the newest value goes out and not the one
        // from when the call began.
        writeFloat(arguments, 4, parameter.getValue());
        request(kOpSetParameterValue, guard, waitMs);
        display = readText(results, 0);
    }
    // Set after the record is released, as in updateParameter, because it may call listeners.
    parameter.setDisplayText(display);
}

// The caller must have filled in `info.location`: the answer's location is not read, and for
// plug-in type 2 the id is split from the caller's. Other types take the number the bridge sent.
void PluginSessionClient::fillPluginInfo(::processing::PluginInfo& info)
{
    auto guard = getRequestMemory(kWaitMs);
    auto* results = need(guard->getResults(), guard->getResultSize(), PluginSessionHost::kInfoResultBytes, kOpFillPluginInfo);
    request(kOpFillPluginInfo, guard, kWaitMs);
    info.name = readText(results, kInfoName);
    info.vendor = readText(results, kInfoVendor);
    info.is_synth = results[kInfoSynth] != 0 ? 1 : 0;
    info.plugin_type = readInt(results, kInfoType);
    if (info.plugin_type == 2)
        info.uidX = splitPluginLocation(info.location).second;
    else
        info.uidX = std::to_string(readInt(results, kInfoUid));
}

std::string PluginSessionClient::getEditorSessionName()
{
    auto guard = getRequestMemory(kWindowWaitMs);
    auto* results = need(guard->getResults(), guard->getResultSize(), 128, kOpEditorSessionName);
    request(kOpEditorSessionName, guard, kWindowWaitMs);
    auto name = readText(results, 0);
    // Locked after the request, not around it: the time information notice needs the same mutex
    // and would wait as long as the bridge takes to answer.
    const std::lock_guard lock(m_mutex);
    m_editorSessionName = name;  // the bridge made its region: removed here should the bridge die
    return name;
}

bool PluginSessionClient::hasEditor()
{
    // A plug-in has an editor or not for its life: the bridge is asked once.
    if (const int known = m_hasEditor.load(std::memory_order_acquire); known >= 0)
        return known != 0;
    auto guard = getRequestMemory(kWindowWaitMs);
    auto* results = need(guard->getResults(), guard->getResultSize(), 1, kOpHasEditor);
    results[0] = 0;
    request(kOpHasEditor, guard, kWindowWaitMs);
    const bool has = results[0] != 0;
    // Reached only after an answer, since a failed request throws above. Nothing is remembered
    // then, and the next call asks again. Two threads asking at once merely ask twice.
    m_hasEditor.store(has ? 1 : 0, std::memory_order_release);
    return has;
}

bool PluginSessionClient::acceptsMidi()
{
    auto guard = getRequestMemory(kWaitMs);
    auto* results = need(guard->getResults(), guard->getResultSize(), 1, kOpAcceptsMidi);
    // Cleared beforehand so that a byte left by an earlier answer cannot be read as yes.
    results[0] = 0;
    request(kOpAcceptsMidi, guard, kWaitMs);
    return results[0] != 0;
}

std::vector<std::uint8_t> PluginSessionClient::getState()
{
    // Held to the end of the method, past the copy of the bytes, so that no other request from
    // this end comes between the answer and the reading of its transfer.
    auto guard = getRequestMemory(kWaitMs);
    request(kOpGetState, guard, kWaitMs);
    // The request succeeded, so the transfer tagged kOpGetState is this one's (a failed request raised above).
    auto [data, hold] = getTransferData(kOpGetState);
    const auto size = getTransferSize(kOpGetState);
    if (data == nullptr || size == 0)
        return {};
    return std::vector<std::uint8_t>(data, data + size);
}

void PluginSessionClient::setState(int size, const void* data)
{
    // No data or a size of 0 or less is sent as an empty state, for which the bridge does not call
    // the plug-in.
    const std::size_t bytes = size > 0 && data != nullptr ? std::size_t(size) : 0;
    {
        // Sent first, because the bridge looks for the bytes under this tag when the request
        // arrives. The inner scope ends the transfer before the request asks for the record.
        auto transfer = beginDataTransfer(kWaitMs);
        transferData(kOpSetState, data, bytes, transfer);
    }
    std::string refusal;
    bool refused = false;
    {
        auto guard = getRequestMemory(kWaitMs);
        auto* results = need(guard->getResults(), guard->getResultSize(), PluginSessionHost::kRefusalBytes, kOpSetState);
        results[0] = 0;
        request(kOpSetState, guard, kWaitMs);
        refused = results[0] != 0;
        if (refused)
            refusal = readText(results, 1);
    }
    // Thrown once the record is free again. The text is the plug-in's own reason, cut to 127
    // characters by its field, or empty if it gave none.
    if (refused)
        throw std::runtime_error(refusal);
}

std::vector<PluginSessionClient::SyncedParameter> PluginSessionClient::syncParameters()
{
    {
        // Notices still waiting are older than the list about to come, and delivered after it they
        // would put old values back. m_noticesPosted stays as it is: a delivery already posted
        // finds what has arrived since, or nothing.
        const std::lock_guard lock(m_noticeMutex);
        m_notices.clear();
    }
    simpleRequest(kOpSyncParameters);
    // The request succeeded, so the transfer tagged kOpSyncParameters is this one's.
    auto [data, hold] = getTransferData(kOpSyncParameters);
    const auto size = getTransferSize(kOpSyncParameters);
    std::vector<SyncedParameter> synced;
    // 264 bytes are two parameters of 132; 265 fit no whole number of them and give an empty list,
    // not an exception. The upper limit keeps a wrong size from causing a huge allocation.
    if (data == nullptr || size % PluginSessionHost::kSyncedBytes != 0 ||
        size / PluginSessionHost::kSyncedBytes > std::size_t(kMaxParameters))
        return synced;  // an answer of another shape is no answer
    synced.resize(size / PluginSessionHost::kSyncedBytes);
    for (std::size_t i = 0; i < synced.size(); ++i) {
        const float value = readFloat(data, i * PluginSessionHost::kSyncedBytes);
        synced[i].value = std::isfinite(value) ? value : 0.0f;
        synced[i].display = readText(data, i * PluginSessionHost::kSyncedBytes + 4);
    }
    return synced;
}

void PluginSessionClient::setAudioConfig(float sampleRate, std::int32_t blockSize)
{
    auto guard = getRequestMemory(kWaitMs);
    auto* arguments = need(guard->getArguments(), guard->getArgumentSize(), 8, kOpSetAudioConfig);
    writeFloat(arguments, 0, sampleRate);
    writeInt(arguments, 4, blockSize);
    request(kOpSetAudioConfig, guard, kWaitMs);
}

// Runs on the audio thread and reports failure as false, never by throwing. When a later sub-block
// fails, the earlier ones are already in `outputs`, so after false the caller must not take the
// buffers as filled or as untouched.
bool PluginSessionClient::process(float** inputs, float** outputs, int frames, std::int64_t waitMs) noexcept
{
    // Only every kSchedulingLook-th block asks the system. The result is just stored, because
    // sending it would hold up the audio thread; tellScheduling sends it from the worker.
    if (++m_blocksSinceLook >= kSchedulingLook) {
        m_blocksSinceLook = 0;
        int policy = 0;
        sched_param parameter{};
        if (pthread_getschedparam(pthread_self(), &policy, &parameter) == 0) {
            // Stored before the policy, whose release pairs with the acquire in tellScheduling: a
            // reader that sees the policy also sees a priority at least as new as the one looked
            // up with it.
            m_audioPriority.store(parameter.sched_priority, std::memory_order_relaxed);
            m_audioPolicy.store(policy, std::memory_order_release);
        }
    }
    const int nIn = m_numInputs.load();
    const int nOut = m_numOutputs.load();
    if (nIn < 0 || nOut < 0 || frames < 0 || isPeerGone())
        return false;
    // One deadline for the whole block, sub-blocks included; the guard lives on this stack.
    const auto deadline = deadlineIn(waitMs);
    auto guard = makeRequestMemory();
    // Under the lock a busy record holds a request the bridge has not answered yet: its arguments
    // (a parameter's index, say) must stay as they are until the bridge has read them.
    if (lockRequestMemory(guard, deadline) != RequestStatus::Done || awaitOutgoingIdle(deadline) != RequestStatus::Done)
        return false;
    auto* arguments = guard.getArguments();
    auto* results = guard.getResults();
    // Both directions must hold the same part, so the smaller capacity counts. With room for 520
    // frames of input and 600 of output, a block of 1200 runs as 520, 520 and 160.
    const int room =
        std::min(ChannelPlacement::capacity(arguments, guard.getArgumentSize(), ChannelPlacement::kArgumentStart, nIn),
                 ChannelPlacement::capacity(results, guard.getResultSize(), ChannelPlacement::kResultStart, nOut));
    if (room <= 0)
        return false;
    // On the stack, so nothing is allocated; readCount holds the channel counts to this length.
    float* inPlaces[PluginSessionHost::kMaxIO];
    float* outPlaces[PluginSessionHost::kMaxIO];
    // A block longer than the areas runs as sub-blocks.
    for (int done = 0; done < frames || (frames == 0 && done == 0);) {
        const int part = std::min(room, frames - done);
        // Placed anew for each part because the stride follows its length: 2080 bytes for 520
        // frames, but 640 for a last part of 160. The bridge repeats this from the frame count
        // written at 0.
        ChannelPlacement::place(arguments, guard.getArgumentSize(), ChannelPlacement::kArgumentStart, nIn, part,
                                inPlaces);
        ChannelPlacement::place(results, guard.getResultSize(), ChannelPlacement::kResultStart, nOut, part, outPlaces);
        for (int i = 0; i < nIn; ++i)
            std::memcpy(inPlaces[i], inputs[i] + done, std::size_t(part) * 4);
        writeInt(arguments, 0, part);
        if (requestInPlace(kOpProcess, guard, deadline) != RequestStatus::Done)
            return false;
        for (int i = 0; i < nOut; ++i)
            std::memcpy(outputs[i] + done, outPlaces[i], std::size_t(part) * 4);
        // A block of 0 frames still makes one request, which reaches the plug-in. Without this
        // exit `done` would stay 0 and the loop would never end.
        if (frames == 0)
            break;
        done += part;
    }
    return true;
}

// Success means that the bridge took the list, not that each event was in it: those that do not
// fit are left out and the result is still true.
bool PluginSessionClient::processMidi(const vardun::dsp::IMidiEvents& events, std::int64_t waitMs) noexcept
{
    const int count = events.getNumEvents();
    if (count <= 0)
        return true;
    if (isPeerGone())
        return false;
    const auto deadline = deadlineIn(waitMs);
    auto guard = makeRequestMemory();
    if (lockRequestMemory(guard, deadline) != RequestStatus::Done || awaitOutgoingIdle(deadline) != RequestStatus::Done)
        return false;  // as process: the arguments of a request still out stay
    auto* arguments = guard.getArguments();
    const std::uint32_t size = guard.getArgumentSize();
    if (arguments == nullptr || size < 4)
        return false;
    std::size_t at = 4;
    // Counted apart from `count`, since events are skipped or left out below and the bridge must
    // not look for records that were not written.
    std::int32_t written = 0;
    try {  // the list is the host's: an event it cannot give ends it
        for (int i = 0; i < count; ++i) {
            const auto event = events.getMidiEvent(i);
            // Skipped because the bridge ends its list at a length of 0 or less, which would lose
            // the events behind it.
            if (event.length <= 0 || event.data == nullptr)
                continue;
            // The first event that does not fit ends the list, even if a shorter one behind it
            // would fit.
            if (at + 8 + std::size_t(event.length) > size)
                break;
            writeInt(arguments, at, event.length);
            writeInt(arguments, at + 4, event.deltaFrames);
            std::memcpy(arguments + at + 8, event.data, std::size_t(event.length));
            at += 8 + std::size_t(event.length);
            ++written;
        }
    } catch (...) {
    }
    // Written last: if the host's list throws halfway, this still counts exactly the records that
    // are complete.
    writeInt(arguments, 0, written);
    return requestInPlace(kOpProcessMidi, guard, deadline) == RequestStatus::Done;
}

// Answers without asking the bridge, so it also works after the bridge has ended. It is empty
// until getEditorSessionName has had an answer.
std::string PluginSessionClient::getKnownEditorSessionName() const
{
    const std::lock_guard lock(m_mutex);
    return m_editorSessionName;
}

void PluginSessionClient::setLabel(const std::string& label)
{
    const std::lock_guard lock(m_mutex);
    m_label = label;
}

// Does what the audio thread leaves to others: sends the scheduling it saw and turns the counter
// of lost blocks into a summary, a log line and events.
void PluginSessionClient::onWorkerTick() noexcept
{
    tellScheduling();
    const std::uint64_t lost = m_lostBlocks.load(std::memory_order_relaxed);
    // The counter only tells the total, so the difference is this tick's share: 120 now and 117 at
    // the last tick make 3 silent blocks.
    const std::uint64_t silent = lost - m_loggedLostBlocks;
    m_loggedLostBlocks = lost;
    SilentBlockLog::instance().note(silent, m_summaryPeriod, std::chrono::steady_clock::now());
    // The node's own line once when it falls silent (an ended bridge has told its own), and its text
    // on the window thread whenever the bridge stops or starts answering its blocks again.
    if (silent > 0 && !m_toldSilent) {
        // Set whether or not the line below is written, so a stretch of silence tells the status
        // once and not at each tick.
        m_toldSilent = true;
        if (!isPeerGone()) {
            try {
                ::processing::writeModuleLog("bridged plug-in " + getLabel() +
                                             ": its bridge did not answer a block in time; it plays silent while "
                                             "the bridge does not answer");
            } catch (...) {
            }
        }
        tellStatus();
    } else if (silent == 0 && m_toldSilent && !isPeerGone() && !isOutgoingBusy()) {
        // A tick without lost blocks is not proof enough, as the host may have run none. That is
        // why a request still out, or a peer that is gone, keeps the node marked as silent.
        m_toldSilent = false;
        tellStatus();
    }
    // The order of the tests matters: the mark is taken only once no request is out, so one set
    // while the bridge is busy survives for a later tick.
    if (!isOutgoingBusy() && m_tellAnswering.exchange(false, std::memory_order_acq_rel) && !isPeerGone()) {
        try {
            EventSender<vardun::com::events::PropertyChanged>::fireEvent(
                static_cast<void*>(this),
                vardun::com::events::PropertyChanged(kAnsweringEvent, std::string(), std::string()));
        } catch (...) {
            // A listener that failed: its work waits for the next time it asks.
        }
    }
}

void PluginSessionClient::tellScheduling() noexcept
{
    const int policy = m_audioPolicy.load(std::memory_order_acquire);
    const int priority = m_audioPriority.load(std::memory_order_relaxed);
    // A negative policy means process has not looked yet, and a pair already told is not sent
    // again. While a request is out this waits for a later tick, so as not to queue behind it.
    if (policy < 0 || (policy == m_toldPolicy && priority == m_toldPriority) || isPeerGone() || isOutgoingBusy())
        return;
    try {
        auto guard = getRequestMemory(kSchedulingWaitMs);
        auto* arguments = need(guard->getArguments(), guard->getArgumentSize(), 8, kOpSetScheduling);
        writeInt(arguments, 0, policy);
        writeInt(arguments, 4, priority);
        request(kOpSetScheduling, guard, kSchedulingWaitMs);
    } catch (...) {
        // Not taken (a bridge of another build, one that does not answer): told once all the same,
        // the blocks keep running at the bridge's own priority.
    }
    m_toldPolicy = policy;
    m_toldPriority = priority;
}

std::string PluginSessionClient::getLabel() const
{
    const std::lock_guard lock(m_mutex);
    return m_label;
}

void PluginSessionClient::tellStatus() noexcept
{
    // On the calling thread, as other processors tell their status: whoever shows it (the circuit's
    // view) moves it to the window thread, and with no view open nothing reaches the toolkit.
    try {
        EventSender<vardun::com::events::PropertyChanged>::fireEvent(
            static_cast<void*>(this), vardun::com::events::PropertyChanged(kStatusEvent, std::string(), std::string()));
    } catch (...) {
        // A listener that failed: the node's text is read anew when its view is made.
    }
}

// Empty as long as the bridge has not ended.
std::string PluginSessionClient::getEndText() const
{
    const std::lock_guard lock(m_mutex);
    return m_endText;
}

// The editor may be tied before or after the bridge ends. Since both methods use the same lock,
// either this one finds the end text or markBridgeEnded finds the editor, so the editor's session
// is marked in both orders.
void PluginSessionClient::tieEditorSession(const std::shared_ptr<Session>& editor)
{
    bool ended = false;
    {
        const std::lock_guard lock(m_mutex);
        m_editorSession = editor;
        ended = !m_endText.empty();
    }
    if (ended && editor)
        editor->markPeerGone();
}

void PluginSessionClient::markBridgeEnded(const std::string& text) noexcept
{
    bool first = false;
    std::string label;
    std::shared_ptr<Session> editor;
    try {
        const std::lock_guard lock(m_mutex);
        // The text doubles as the mark that the bridge has ended, so callers must pass one that is
        // not empty; otherwise each call would count as the first.
        first = m_endText.empty();
        if (first)
            m_endText = text;
        label = m_label;
        editor = m_editorSession.lock();
    } catch (...) {
    }
    // Outside the try, so the sessions are marked even if copying a text failed, and before the
    // log line and the event, so that listeners already find the peer gone. It is repeated on
    // later calls, unlike the telling below.
    markPeerGone();
    if (editor)
        editor->markPeerGone();
    if (!first)
        return;  // told once
    try {
        ::processing::writeModuleLog("bridged plug-in " + label + ": " + text + "; it stays silent until it is loaded again");
    } catch (...) {
    }
    tellStatus();
}

// Serves the bridge's notices. The bridge waits for each answer, sometimes on the thread that runs
// its blocks, so work for the window is posted and not done here.
void PluginSessionClient::processRequest(std::int32_t opcode, std::uint8_t* arguments, std::uint8_t* results)
{
    switch (opcode) {
    case kPluginNoticeTimeInfo: {
        auto* in = need(arguments, getIncomingArgumentSize(), 4, kPluginNoticeTimeInfo);
        auto* out = need(results, getIncomingResultSize(), kTimeInfoBytes, kPluginNoticeTimeInfo);
        std::shared_ptr<IHostInfo> host;
        {
            // Only the pointer is copied under the lock. The host is called without it, so its
            // code cannot hold up the other users of m_mutex, and the copy keeps the object alive
            // meanwhile.
            const std::lock_guard lock(m_mutex);
            host = m_hostInfo;
        }
        if (!host)
            return;
        if (const auto* info = host->getTimeInfo(readInt(in, 0)))
            std::memcpy(out, info, kTimeInfoBytes);
        break;
    }
    case kPluginNoticeEditorSize: {
        // The editor's size, handed to the window thread: the request is answered at once.
        auto* in = need(arguments, getIncomingArgumentSize(), 8, kPluginNoticeEditorSize);
        const std::pair<int, int> size{readInt(in, 0), readInt(in, 4)};
        if (size.first < 1 || size.first > 16384 || size.second < 1 || size.second > 16384)
            throw ex::IllegalStateException("editor size out of range", "processing/interprocess/PluginSession",
                                            std::to_string(__LINE__));
        // The posted call holds the session weakly and fires only if it still exists when the
        // window thread gets to it.
        std::weak_ptr<PluginSessionClient> weak = m_self;
        vardun::tavik::components::WindowToolkit::getDefaultToolkit()->invokeLater(
            [weak, size] {
                if (auto self = weak.lock())
                    self->EventSender<vardun::com::events::PropertyChanged>::fireEvent(
                        static_cast<void*>(self.get()),
                        vardun::com::events::PropertyChanged("editor size", std::pair<int, int>{0, 0}, size));
            },
            50, m_self.lock());
        break;
    }
    case kPluginNoticeParameter: {
        // The plug-in's own change, for the window thread: the request is answered at once.
        auto* in = need(arguments, getIncomingArgumentSize(), PluginSessionHost::kNoticeBytes, kPluginNoticeParameter);
        const int index = readInt(in, 0);
        const float value = readFloat(in, 4);
        if (index < 0 || index >= kMaxParameters || !std::isfinite(value))
            throw ex::IllegalStateException("parameter notice out of range", "processing/interprocess/PluginSession",
                                            std::to_string(__LINE__));
        const auto display = readText(in, 8);
        const std::lock_guard lock(m_noticeMutex);
        // One entry per index, the latest winning: three changes of parameter 5 before the window
        // thread runs become a single call with the third value.
        m_notices[index] = Notice{value, display};
        // One posted call delivers whatever has gathered, so a notice arriving before it runs only
        // joins the map.
        if (m_noticesPosted)
            break;
        m_noticesPosted = true;
        std::weak_ptr<PluginSessionClient> weak = m_self;
        vardun::tavik::components::WindowToolkit::getDefaultToolkit()->invokeLater(
            [weak] {
                auto self = weak.lock();
                if (!self)
                    return;
                std::map<int, Notice> notices;
                ParameterListener listener;
                {
                    const std::lock_guard lock(self->m_noticeMutex);
                    // Emptied and unmarked in one step under the lock, so a notice that comes
                    // later posts a call of its own. The listener runs without the lock and may
                    // therefore call syncParameters or setParameterListener, which take it.
                    notices.swap(self->m_notices);
                    self->m_noticesPosted = false;
                    listener = self->m_parameterListener;
                }
                // Called in the order of the indices, not of arrival. Without a listener the
                // gathered notices are dropped.
                if (listener)
                    for (const auto& [index, notice] : notices)
                        listener(index, notice.value, notice.display);
            },
            0, m_self.lock());
        break;
    }
    default:
        throw ex::IllegalStateException("unsupported opc", "processing/interprocess/PluginSession",
                                        std::to_string(__LINE__));
    }
}

void PluginSessionClient::setParameterListener(ParameterListener listener)
{
    // A delivery already running has its own copy of the listener and may still call the old one
    // after this returns.
    const std::lock_guard lock(m_noticeMutex);
    m_parameterListener = std::move(listener);
}

}  // namespace kel::processing::interprocess
