#include "vardun/dsp/DefaultMidiEvents.h"

#include <algorithm>

#include "vardun/dsp/ChannelFilter.h"

namespace vardun::dsp {

std::shared_ptr<DefaultMidiEvents> DefaultMidiEvents::create(const std::shared_ptr<IMidiEvents>& source)
{
    auto list = std::make_shared<DefaultMidiEvents>();
    if (source)
        list->assign(*source);
    return list;
}

void DefaultMidiEvents::assign(const IMidiEvents& source)
{
    if (&source == this)
        return;
    m_events.clear();
    m_buffers.clear();
    const int count = source.getNumEvents();
    for (int i = 0; i < count; ++i)
        m_events.push_back(source.getMidiEvent(i));
}

void DefaultMidiEvents::assignCopy(const IMidiEvents& source)
{
    std::vector<MidiEvent> events;
    const int count = source.getNumEvents();
    for (int i = 0; i < count; ++i)
        events.push_back(source.getMidiEvent(i));
    const auto previous = std::move(m_buffers);  // the source may be this list: its bytes stay until copied
    m_events.clear();
    m_buffers.clear();
    for (const auto& event : events)
        add(event);
}

void DefaultMidiEvents::add(const MidiEvent& event)
{
    add(event.data, event.length, event.deltaFrames);
}

void DefaultMidiEvents::add(const std::uint8_t* bytes, std::int32_t length, std::int32_t deltaFrames)
{
    const auto size = static_cast<std::size_t>(std::max(length, 0));
    std::shared_ptr<std::uint8_t[]> buffer(new std::uint8_t[size == 0 ? 1 : size]);
    if (size > 0)
        std::copy(bytes, bytes + size, buffer.get());
    m_buffers.push_back(buffer);
    m_events.push_back({static_cast<std::int32_t>(size), deltaFrames, buffer.get()});
}

void DefaultMidiEvents::assignChannel(const IMidiEvents& source, int channel)
{
    std::vector<MidiEvent> events;
    const int count = source.getNumEvents();
    for (int i = 0; i < count; ++i)
        events.push_back(source.getMidiEvent(i));
    const auto previous = std::move(m_buffers);
    m_events.clear();
    m_buffers.clear();
    for (const auto& event : events) {
        const auto length = static_cast<std::size_t>(std::max(event.length, 0));
        std::shared_ptr<std::uint8_t[]> buffer(new std::uint8_t[length == 0 ? 1 : length]);
        const std::size_t copied = filterChannel(event.data, length, channel, buffer.get());
        m_buffers.push_back(buffer);
        m_events.push_back({static_cast<std::int32_t>(copied), event.deltaFrames, buffer.get()});
    }
}

}  // namespace vardun::dsp
