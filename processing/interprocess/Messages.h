#pragma once
// Every message the sessions between the plug-in side and the bridge program carry: the opcode of
// each, its name, and the layout of its request data and its answer. This header is the one list;
// a session kind's senders and handlers use these names, and its logs and errors name a message
// through messageName / describeMessage.
//
// Three session kinds, each with two directions, and one table of opcodes per direction (an opcode
// means something else in the other direction and in another kind):
//   bridge session  "bs-…": made by the plug-in side (BridgeSessionClient), joined by the bridge
//                   program (BridgeSession); asks for plug-in sessions and drops them.
//   plug-in session "ps-…": made by the bridge (PluginSessionHost), joined by the plug-in side
//                   (PluginSessionClient); one hosted plug-in.
//   window session  "ws-…": made by the bridge (gui's WindowSessionHost), joined by the plug-in side
//                   (WindowSessionClient); one bridged editor's window.
// The audio streams and the channel table (Stream, SessionManager) carry no messages: they are
// shared layouts, described in their headers.
//
// Layouts: "int32 index @4" is a field at byte 4 of the area; little-endian; int32 and float are 4 bytes,
// uint64 and double 8; a text is single-byte characters ended by a NUL within its field (the peer's
// texts are read within the field only). "-" is an area the message leaves unused. A message is
// answered when the peer's handler returns; a handler that throws makes it a failed request
// (Session::Exception at the sender). The negative opcodes are the session's own (Session.h): -1
// idle, -2 a transfer chunk, -3 a transfer reset, -4 failed; transfers (data larger than the areas,
// in 128-byte chunks) carry the opcode of the message they belong to as their tag.
//
// The numbers are the wire format: both ends of a bridge are built from this source, but an opcode
// keeps its number for good; a new message takes the next one and a case in its nameOf.

#include <cstddef>
#include <cstdint>
#include <string>

namespace kel::processing::interprocess {

// ---- Bridge session -----------------------------------------------------------------------------

/// Plug-in side to bridge. Areas: request data 520 bytes, answer 129 bytes
/// (BridgeSessionClient::kRequestBytes, kAnswerBytes). Each waits 10 s for its answer.
enum BridgeOpcode : std::int32_t {
    /// Load a plug-in and make its plug-in session. Request: float sample rate @0, int32 block
    /// size @4, the plug-in's location @8 (text, 512 bytes). Answer: a text @0 (128 bytes: the new
    /// session's name "ps-…", or why it failed), a status byte @128 (1 made, 0 failed).
    kBridgeOpCreatePluginSession = 0,
    /// Drop a plug-in session, its plug-in and its regions. Request: the session's name @0 (text,
    /// 128 bytes). Answer: -.
    kBridgeOpClosePluginSession = 1,
};

/// Bridge to plug-in side. Areas: 1 byte each way.
enum BridgeNotice : std::int32_t {
    /// The bridge closes (its table stayed empty BridgeSession::kIdleSeconds): the plug-in side
    /// retires it. Request: -. Answer: -.
    kBridgeNoticeClosing = 0,
};

// ---- Plug-in session ----------------------------------------------------------------------------

/// Plug-in side to bridge, through record A. Areas: request data and answer sized at creation for
/// the plug-in's channels and the block size (at least 264 and 1036 bytes). Each waits 30 s, the
/// editor's (11 to 14) PluginSessionClient::kWindowWaitMs, the blocks' (10, 18) the block's deadline.
enum PluginOpcode : std::int32_t {
    /// Open the plug-in. Request: -. Answer: -.
    kOpOpen = 0,
    /// Close the plug-in. Request: -. Answer: -.
    kOpClose = 1,
    /// The plug-in's description. Request: -. Answer (780 bytes, PluginSessionHost::kInfoResultBytes):
    /// location @0 (text, 512 bytes), name @512 and vendor @640 (texts, 128 bytes), synth byte @768
    /// (0 or 1), int32 VST 2 unique id @772, int32 plug-in type @776 (1 VST 2, 2 VST 3).
    kOpFillPluginInfo = 2,
    /// Resume the plug-in. Request: -. Answer: -.
    kOpResume = 3,
    /// Suspend the plug-in. Request: -. Answer: -.
    kOpSuspend = 4,
    /// Request: -. Answer: int32 number of inputs @0 (0..PluginSessionHost::kMaxIO).
    kOpNumInputs = 5,
    /// Request: -. Answer: int32 number of outputs @0 (0..PluginSessionHost::kMaxIO).
    kOpNumOutputs = 6,
    /// Request: -. Answer: int32 number of parameters @0 (0..PluginSessionClient::kMaxParameters).
    kOpNumParameters = 7,
    /// One parameter as the plug-in has it. Request: int32 index @0. Answer (396 bytes,
    /// PluginSessionHost::kParameterBytes): name @0, display text @128, unit @256 (texts, 128 bytes),
    /// float value @384, int32 flags @388 (kHiddenFlag 1, kReadOnlyFlag 2), int32 steps @392.
    kOpUpdateParameter = 8,
    /// Set a parameter. Request: int32 index @0, float value @4 (held to the parameter's range; a
    /// value that is no number counts as 0). Answer: the parameter's display text now @0 (text, 128 bytes).
    kOpSetParameterValue = 9,
    /// One block, served in place (audio thread). Request: int32 frames @0, then the input channels
    /// from byte 4, each 16-byte aligned at a stride of the frames rounded up to 4 floats
    /// (ChannelPlacement). Answer: the output channels from byte 0, placed alike.
    kOpProcess = 10,
    /// Request: -. Answer: the editor's window session name @0 (text, 128 bytes: "ws-…", or empty
    /// without an editor).
    kOpEditorSessionName = 11,
    /// Request: -. Answer: a byte @0, 1 when the plug-in has an editor.
    kOpHasEditor = 12,
    /// Open the plug-in's editor in the window session's window. Request: -. Answer: -.
    kOpOpenEditor = 13,
    /// Close the plug-in's editor (its window stays). Request: -. Answer: -.
    kOpCloseEditor = 14,
    /// The plug-in's state. Request: -. Answer: -; before it, the bridge sends the state's bytes as
    /// a transfer tagged 15.
    kOpGetState = 15,
    /// Hand the plug-in a state, sent first as a transfer tagged 16. Request: -. Answer (129 bytes,
    /// PluginSessionHost::kRefusalBytes): a refusal byte @0 (1: the plug-in refused it), its reason @1
    /// (text, 128 bytes). A refusal is an answer, not a failed request.
    kOpSetState = 16,
    /// Request: -. Answer: a byte @0, 1 when the plug-in takes MIDI.
    kOpAcceptsMidi = 17,
    /// The block's MIDI events, served in place (audio thread). Request: int32 count @0, then per
    /// event int32 length, int32 delta frames and its bytes; a record that leaves the area ends the
    /// list. Answer: -.
    kOpProcessMidi = 18,
    /// The sample rate and block size from now on (the plug-in side suspends before, resumes after).
    /// Request: float sample rate @0, int32 block size @4. Answer: -.
    kOpSetAudioConfig = 19,
    /// Every parameter read back from the plug-in. Request: -. Answer: -; before it, the bridge sends
    /// a transfer tagged 20 of PluginSessionHost::kSyncedBytes (132) per parameter: float value, then
    /// its display text (128 bytes).
    kOpSyncParameters = 20,
    /// How the host schedules its audio thread: the bridge's worker that runs the blocks takes it.
    /// Request: int32 policy @0 (SCHED_OTHER, SCHED_FIFO or SCHED_RR), int32 priority @4. Answer: -.
    kOpSetScheduling = 21,
};

/// Bridge to plug-in side, through record B. Areas: request data 136 bytes
/// (PluginSessionHost::kNoticeBytes), answer 780 bytes. Each waits 30 s.
enum PluginNotice : std::int32_t {
    /// The plug-in's editor size (at opening, and when the plug-in resizes it). Request: int32 width
    /// @0, int32 height @4 (1..16384 each). Answer: -.
    kPluginNoticeEditorSize = 0,
    /// The host's time information. Request: int32 flags @0 (what the plug-in asks for). Answer: the
    /// 92 bytes of vardun::dsp::HostTimeInfo up to its validity bits, as the host gave them.
    kPluginNoticeTimeInfo = 1,
    /// The plug-in changed a parameter itself (its editor, its automation, a state it took). Request:
    /// int32 index @0, float value @4, display text @8 (128 bytes). Answer: -.
    kPluginNoticeParameter = 2,
};

// ---- Window session -----------------------------------------------------------------------------

/// Plug-in side to bridge, while the bridge holds the frame. Areas: 128 bytes each way; the values
/// as detail/WindowSessionValues.h lays them out (rectangle: x, y, width, height as doubles;
/// dimension: width, height; point: x, y; a boolean as a byte; a text of up to 127 characters). Each
/// waits WindowSessionClient::kWaitMs.
enum WindowOpcode : std::int32_t {
    /// The frame to nest the bridge's window in, or to follow in size when already nested in it.
    /// Request: uint64 the frame's X11 id @0, uint64 the number of the frame's opening @8. Answer: -;
    /// a refused one (a bridge without a display) fails with its reason in the answer area (text).
    kWindowOpFrame = 0,
    /// Let go of the frame: close the editor and drop the window. Request: -. Answer: -.
    kWindowOpRelease = 1,
    /// Request: rectangle. Answer: -.
    kWindowOpSetBounds = 2,
    /// Request: -. Answer: rectangle (relative to the root window).
    kWindowOpGetBounds = 3,
    /// Request: -. Answer: rectangle, the frame's bounds.
    kWindowOpGetParentBounds = 4,
    /// Request: -. Answer: dimension.
    kWindowOpGetSize = 5,
    /// Request: dimension. Answer: -.
    kWindowOpSetSize = 6,
    /// Request: -. Answer: point.
    kWindowOpGetLocation = 7,
    /// Request: point. Answer: -.
    kWindowOpSetLocation = 8,
    /// Request: -. Answer: boolean, 1 when the window is mapped.
    kWindowOpIsOpen = 9,
    /// Request: text. Answer: -.
    kWindowOpSetTitle = 10,
    /// Request: -. Answer: text.
    kWindowOpGetTitle = 11,
};

/// Bridge to plug-in side. Areas: 128 bytes each way. Each waits WindowSessionHost::kNoticeWaitMs.
enum WindowNotice : std::int32_t {
    /// The bridge's window opened in the frame. Request: uint64 the opening it is about @0. Answer: -.
    kWindowNoticeOpened = 0,
    /// The bridge's window went. Request: uint64 the opening it is about @0. Answer: -.
    kWindowNoticeClosed = 1,
};

// ---- Names ----------------------------------------------------------------------------------------

/// The session kinds, and which way a message goes.
enum class SessionKind : std::uint8_t { Bridge, Plugin, Window };
enum class Direction : std::uint8_t { ToBridge, ToPluginSide };

namespace detail {

// One case per message: a message of its own number without a name does not compile (a switch over
// its enum that misses a value of it is an error here), nor a number named twice (a case value twice).
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"

constexpr const char* nameOf(BridgeOpcode opcode) noexcept
{
    switch (opcode) {
    case kBridgeOpCreatePluginSession: return "createPluginSession";
    case kBridgeOpClosePluginSession: return "closePluginSession";
    }
    return nullptr;
}

constexpr const char* nameOf(BridgeNotice opcode) noexcept
{
    switch (opcode) {
    case kBridgeNoticeClosing: return "notifyClosing";
    }
    return nullptr;
}

constexpr const char* nameOf(PluginOpcode opcode) noexcept
{
    switch (opcode) {
    case kOpOpen: return "open";
    case kOpClose: return "close";
    case kOpFillPluginInfo: return "fillPluginInfo";
    case kOpResume: return "resume";
    case kOpSuspend: return "suspend";
    case kOpNumInputs: return "getNumInputs";
    case kOpNumOutputs: return "getNumOutputs";
    case kOpNumParameters: return "getNumParameters";
    case kOpUpdateParameter: return "updateParameter";
    case kOpSetParameterValue: return "setParameterValue";
    case kOpProcess: return "process";
    case kOpEditorSessionName: return "getEditorSessionName";
    case kOpHasEditor: return "hasEditor";
    case kOpOpenEditor: return "openEditor";
    case kOpCloseEditor: return "closeEditor";
    case kOpGetState: return "getState";
    case kOpSetState: return "setState";
    case kOpAcceptsMidi: return "acceptsMidi";
    case kOpProcessMidi: return "processMidi";
    case kOpSetAudioConfig: return "setAudioConfig";
    case kOpSyncParameters: return "syncParameters";
    case kOpSetScheduling: return "setScheduling";
    }
    return nullptr;
}

constexpr const char* nameOf(PluginNotice opcode) noexcept
{
    switch (opcode) {
    case kPluginNoticeEditorSize: return "notifyEditorSize";
    case kPluginNoticeTimeInfo: return "requestTimeInfo";
    case kPluginNoticeParameter: return "notifyParameter";
    }
    return nullptr;
}

constexpr const char* nameOf(WindowOpcode opcode) noexcept
{
    switch (opcode) {
    case kWindowOpFrame: return "sendFrame";
    case kWindowOpRelease: return "release";
    case kWindowOpSetBounds: return "setBounds";
    case kWindowOpGetBounds: return "getBounds";
    case kWindowOpGetParentBounds: return "getParentBounds";
    case kWindowOpGetSize: return "getSize";
    case kWindowOpSetSize: return "setSize";
    case kWindowOpGetLocation: return "getLocation";
    case kWindowOpSetLocation: return "setLocation";
    case kWindowOpIsOpen: return "isOpen";
    case kWindowOpSetTitle: return "setTitle";
    case kWindowOpGetTitle: return "getTitle";
    }
    return nullptr;
}

constexpr const char* nameOf(WindowNotice opcode) noexcept
{
    switch (opcode) {
    case kWindowNoticeOpened: return "opened";
    case kWindowNoticeClosed: return "closed";
    }
    return nullptr;
}

#pragma GCC diagnostic pop

}  // namespace detail

/// The session's own messages of a transfer, the same in every session kind: "transferChunk" (-2),
/// "transferReset" (-3); null for any other opcode.
constexpr const char* transferMessageName(std::int32_t opcode) noexcept
{
    return opcode == -2 ? "transferChunk" : opcode == -3 ? "transferReset" : nullptr;
}

/// The name of message `opcode` of `kind` going `direction` ("setState"), or transferMessageName's;
/// null for an opcode the table does not hold.
constexpr const char* messageName(SessionKind kind, Direction direction, std::int32_t opcode) noexcept
{
    if (opcode < 0)
        return transferMessageName(opcode);
    // Every int32 is a value of these enums (their underlying type is fixed): an opcode no message
    // has finds no case.
    const bool toBridge = direction == Direction::ToBridge;
    switch (kind) {
    case SessionKind::Bridge:
        return toBridge ? detail::nameOf(BridgeOpcode(opcode)) : detail::nameOf(BridgeNotice(opcode));
    case SessionKind::Plugin:
        return toBridge ? detail::nameOf(PluginOpcode(opcode)) : detail::nameOf(PluginNotice(opcode));
    case SessionKind::Window:
        return toBridge ? detail::nameOf(WindowOpcode(opcode)) : detail::nameOf(WindowNotice(opcode));
    }
    return nullptr;
}

/// How logs and errors name a message: "setState OPC(16)", or "OPC(16)" where it has no name.
std::string describeMessage(const char* name, std::int32_t opcode);
inline std::string describeMessage(SessionKind kind, Direction direction, std::int32_t opcode)
{
    return describeMessage(messageName(kind, direction, opcode), opcode);
}

}  // namespace kel::processing::interprocess
