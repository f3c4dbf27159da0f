/*
 * Sorts each message of a list into one of two outputs. addEvents first tries toVst3Event; what
 * that refuses goes to toController, and the result becomes a parameter change if the assignment
 * table names a parameter for that channel and controller. Events, changes and held lists pile up
 * over several addEvents calls until clear, so the owner has to empty the adapter between blocks.
 * The assignment table is separate from this and survives clear.
 */
#include "vardun/dsp/Vst3MidiAdapter.h"

#include <algorithm>
#include <cstring>

namespace vardun::dsp {

namespace vst3 = platform::vst3;

Vst3MidiAdapter::Vst3MidiAdapter(int maxEvents, int maxLists)
    : m_maxEvents(static_cast<std::size_t>(std::max(maxEvents, 0))), m_maxLists(static_cast<std::size_t>(std::max(maxLists, 0)))
{
    // addEvents tests the sizes against these limits before each push_back, so the vectors never
    // grow past the reserved room and never reallocate.
    m_events.reserve(m_maxEvents);
    m_changes.reserve(m_maxEvents);
    m_heldLists.reserve(m_maxLists);
    // The table needs an explicit fill, because 0 is a usable parameter id and cannot stand for
    // "unassigned".
    clearAssignments();
}

vst3::tresult Vst3MidiAdapter::queryInterface(const vst3::TUID iid, void** object)
{
    if (object == nullptr)
        return vst3::kInvalidArgument;
    // The cast fixes which base pointer the caller gets. No count is raised, as addRef does
    // nothing but answer 1.
    if (vst3::FUnknown::iid.matches(iid) || vst3::IEventList::iid.matches(iid)) {
        *object = static_cast<vst3::IEventList*>(this);
        return vst3::kResultOk;
    }
    *object = nullptr;
    return vst3::kNotImplemented;
}

vst3::tresult Vst3MidiAdapter::getEvent(vst3::int32 index, vst3::Event& event)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_events.size())
        return vst3::kResultFalse;
    event = m_events[static_cast<std::size_t>(index)];
    return vst3::kResultOk;
}

vst3::tresult Vst3MidiAdapter::addEvent(vst3::Event&)
{
    return vst3::kResultFalse;
}

bool Vst3MidiAdapter::toVst3Event(const IMidiEvents& events, int index, vst3::Event& event)
{
    const MidiEvent message = events.getMidiEvent(index);
    // Two-byte messages such as channel pressure stop here and are left for toController.
    if (message.length < 3 || message.data == nullptr || message.data[0] < 0x80)
        return false;
    const std::uint8_t status = message.data[0];
    const std::uint8_t d1 = message.data[1];
    const std::uint8_t d2 = message.data[2];
    // Clears the whole event, union included, so that fields not set below are zero.
    std::memset(&event, 0, sizeof(event));
    event.busIndex = 0;
    event.sampleOffset = message.deltaFrames;
    const auto channel = static_cast<std::int16_t>(status & 0x0F);
    switch (status & 0xF0) {
    case 0x90:
        // A note on with velocity 0 means note off in MIDI, so it falls through and is sent as a
        // note off with velocity 0.
        if (d2 > 0) {
            event.type = vst3::Event::kNoteOnEvent;
            event.noteOn.channel = channel;
            event.noteOn.pitch = d1;
            event.noteOn.velocity = static_cast<float>(d2) / 127.0f;
            event.noteOn.tuning = 0.0f;
            event.noteOn.length = 0;
            event.noteOn.noteId = -1;
            return true;
        }
        [[fallthrough]];
    case 0x80:
        event.type = vst3::Event::kNoteOffEvent;
        event.noteOff.channel = channel;
        event.noteOff.pitch = d1;
        event.noteOff.velocity = static_cast<float>(d2) / 127.0f;
        event.noteOff.noteId = -1;
        event.noteOff.tuning = 0.0f;
        return true;
    case 0xA0:
        event.type = vst3::Event::kPolyPressureEvent;
        event.polyPressure.channel = channel;
        event.polyPressure.pitch = d1;
        event.polyPressure.pressure = static_cast<float>(d2) / 127.0f;
        event.polyPressure.noteId = -1;
        return true;
    case 0xF0:
        event.type = vst3::Event::kDataEvent;
        event.data.size = static_cast<vst3::uint32>(message.length);
        event.data.type = vst3::DataEvent::kMidiSysEx;
        // Only the pointer is stored, so the event is valid only as long as the list that owns the
        // bytes.
        event.data.bytes = message.data;
        return true;
    default:
        return false;
    }
}

bool Vst3MidiAdapter::toController(const MidiEvent& message, std::int16_t& channel, vst3::CtrlNumber& controller,
                                   vst3::ParamValue& value) noexcept
{
    if (message.length < 2 || message.data == nullptr)
        return false;
    const std::uint8_t status = message.data[0];
    const std::uint8_t d1 = message.data[1] & 0x7F;
    channel = static_cast<std::int16_t>(status & 0x0F);
    switch (status & 0xF0) {
    case 0xB0:
        if (message.length < 3)
            return false;
        controller = static_cast<vst3::CtrlNumber>(d1);
        // A data byte of 64 gives 64 / 127, about 0.504; 127 gives exactly 1.
        value = (message.data[2] & 0x7F) / 127.0;
        return true;
    case 0xD0:  // one data byte
        controller = vst3::kAfterTouch;
        value = d1 / 127.0;
        return true;
    case 0xE0:  // the low seven bits first
        if (message.length < 3)
            return false;
        controller = vst3::kPitchBend;
        // Data bytes 0x00 and 0x40 give 64 << 7 = 8192, and 8192 / 16383 is just above 0.5; both
        // bytes at 0x7F give exactly 1.
        value = (((message.data[2] & 0x7F) << 7) | d1) / 16383.0;
        return true;
    default:
        return false;
    }
}

void Vst3MidiAdapter::setAssignment(int channel, vst3::CtrlNumber controller, std::optional<vst3::ParamID> id) noexcept
{
    if (channel < 0 || channel >= kChannels || controller < 0 || controller >= vst3::kMappedControllers)
        return;
    // One row of kMappedControllers entries per channel. The 64-bit entry holds any 32-bit id
    // beside the -1 marker. Relaxed order is enough, since each entry stands alone and no other
    // data is published through it.
    m_assignments[static_cast<std::size_t>(channel * vst3::kMappedControllers + controller)].store(
        id ? static_cast<std::int64_t>(*id) : kUnassigned, std::memory_order_relaxed);
}

std::optional<vst3::ParamID> Vst3MidiAdapter::getAssignment(int channel, vst3::CtrlNumber controller) const noexcept
{
    if (channel < 0 || channel >= kChannels || controller < 0 || controller >= vst3::kMappedControllers)
        return std::nullopt;
    const auto id =
        m_assignments[static_cast<std::size_t>(channel * vst3::kMappedControllers + controller)].load(std::memory_order_relaxed);
    if (id == kUnassigned)
        return std::nullopt;
    return static_cast<vst3::ParamID>(id);
}

void Vst3MidiAdapter::clearAssignments() noexcept
{
    for (auto& assignment : m_assignments)
        assignment.store(kUnassigned, std::memory_order_relaxed);
}

void Vst3MidiAdapter::addEvents(const std::shared_ptr<IMidiEvents>& events) noexcept
{
    if (!events) {
        clear();
        return;
    }
    // Set once this call has stored the list, so several data events from one list use a single
    // slot.
    bool held = false;
    const int count = events->getNumEvents();
    // The scan ends when the event room is full, so controller messages further on yield no
    // changes either.
    for (int i = 0; i < count && m_events.size() < m_maxEvents; ++i) {
        vst3::Event event;
        if (!toVst3Event(*events, i, event)) {
            std::int16_t channel = 0;
            vst3::CtrlNumber controller = 0;
            vst3::ParamValue value = 0.0;
            const MidiEvent message = events->getMidiEvent(i);
            if (m_changes.size() < m_maxEvents && toController(message, channel, controller, value))
                if (const auto id = getAssignment(channel, controller))
                    m_changes.push_back(ParameterChange{*id, std::max(message.deltaFrames, 0), value});
            continue;
        }
        if (event.type == vst3::Event::kDataEvent && !held) {
            // The data event points into the list's bytes: without room to keep the list, it is dropped.
            if (m_heldLists.size() >= m_maxLists)
                continue;
            // Stored before the event is pushed, so no data event is ever in m_events without its
            // list being held.
            m_heldLists.push_back(events);
            held = true;
        }
        m_events.push_back(event);
    }
}

void Vst3MidiAdapter::clear() noexcept
{
    // The events go before the lists whose bytes they point into. Clearing keeps the reserved
    // capacity for the next block.
    m_events.clear();
    m_changes.clear();
    m_heldLists.clear();
}

}  // namespace vardun::dsp
