/*
 * Feeds HostMidiBuffer with VST 2 event blocks built by hand and checks what its event list then
 * holds. HostBlock owns the events and lays them out the way a host passes them; append() reads
 * such a block, and the tests look at the result through events(), size() and empty(). One test
 * destroys the block before reading, so the buffer has to hold copies. The other overfills a small
 * buffer to see which events are kept.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "processing/graph/HostMidiBuffer.h"
#include "vardun/dsp/IMidiEvents.h"

namespace {

namespace vst2 = platform::vst2;
using kel::processing::HostMidiBuffer;

/// A host's event block over events that live as long as the block.
struct HostBlock {
    void midi(std::uint8_t status, std::uint8_t data1, std::int32_t frame)
    {
        auto event = std::make_unique<vst2::VstMidiEvent>();
        std::memset(event.get(), 0, sizeof(vst2::VstMidiEvent));
        event->type = vst2::kVstMidiType;
        event->byteSize = sizeof(vst2::VstMidiEvent);
        event->deltaFrames = frame;
        event->midiData[0] = static_cast<char>(status);
        event->midiData[1] = static_cast<char>(data1);
        pointers.push_back(reinterpret_cast<vst2::VstEvent*>(event.get()));
        midis.push_back(std::move(event));
    }
    void sysex(std::vector<char> bytes)
    {
        auto event = std::make_unique<vst2::VstMidiSysexEvent>();
        std::memset(event.get(), 0, sizeof(vst2::VstMidiSysexEvent));
        event->type = vst2::kVstSysExType;
        event->byteSize = sizeof(vst2::VstMidiSysexEvent);
        // The event takes its length and pointer from the stored copy, as the parameter is empty
        // after the move. A deque does not relocate its elements on push_back, so pointers given
        // to earlier events stay valid.
        dumps.push_back(std::move(bytes));
        event->dumpBytes = static_cast<std::int32_t>(dumps.back().size());
        event->sysexDump = dumps.back().data();
        pointers.push_back(reinterpret_cast<vst2::VstEvent*>(event.get()));
        sysexes.push_back(std::move(event));
    }
    void other()
    {
        auto event = std::make_unique<vst2::VstEvent>();
        std::memset(event.get(), 0, sizeof(vst2::VstEvent));
        // Neither of the two types above, so append() has to pass over it: the first test appends
        // four events and expects three.
        event->type = 3;
        pointers.push_back(event.get());
        others.push_back(std::move(event));
    }
    const vst2::VstEvents& events()
    {
        // The struct ends in an array of pointers, so its storage must grow with the number of
        // events. Counting in pointer units also keeps the block aligned. A second call reuses the
        // storage and invalidates the reference returned before.
        storage.assign(sizeof(vst2::VstEvents) / sizeof(void*) + pointers.size(), nullptr);
        auto* block = reinterpret_cast<vst2::VstEvents*>(storage.data());
        block->numEvents = static_cast<vst2::VstInt32>(pointers.size());
        std::memcpy(block->events, pointers.data(), pointers.size() * sizeof(void*));
        return *block;
    }

    std::vector<std::unique_ptr<vst2::VstMidiEvent>> midis;
    std::vector<std::unique_ptr<vst2::VstMidiSysexEvent>> sysexes;
    std::vector<std::unique_ptr<vst2::VstEvent>> others;
    std::deque<std::vector<char>> dumps;
    std::vector<vst2::VstEvent*> pointers;
    std::vector<void*> storage;
};

TEST(HostMidiBuffer, copiesMidiAndSysexAndOutlivesTheHostsBlock)
{
    HostMidiBuffer buffer(8, 16);
    {
        HostBlock host;
        host.midi(0x90, 60, 5);
        host.other();
        host.sysex({char(0xF0), 1, 2, char(0xF7)});
        buffer.append(host.events());
    }  // the host's events are gone now
    HostBlock more;
    more.midi(0x80, 60, 9);
    buffer.append(more.events());
    const auto& list = buffer.events();
    ASSERT_EQ(list->getNumEvents(), 3);
    EXPECT_EQ(list->getMidiEvent(0).deltaFrames, 5);
    EXPECT_EQ(list->getMidiEvent(0).data[1], 60);
    ASSERT_EQ(list->getMidiEvent(1).length, 4);
    EXPECT_EQ(list->getMidiEvent(1).data[3], 0xF7);
    EXPECT_EQ(list->getMidiEvent(2).data[0], 0x80);
    // The list fetched before clear() is the one that gets emptied, so a caller holding it sees no
    // stale events.
    buffer.clear();
    EXPECT_TRUE(buffer.empty());
    EXPECT_EQ(list->getNumEvents(), 0);
}

TEST(HostMidiBuffer, dropsWhatExceedsItsCapacity)
{
    // Two slots and six dump bytes. The first dump takes five bytes, the second needs three with
    // one left and is dropped without taking a slot, so note 1 still gets the second slot and note
    // 2 finds none.
    HostMidiBuffer buffer(2, 6);
    HostBlock host;
    host.sysex({char(0xF0), 1, 2, 3, char(0xF7)});
    host.sysex({char(0xF0), 4, char(0xF7)});  // the dump space is used up
    host.midi(0x90, 1, 0);
    host.midi(0x90, 2, 0);  // no slot left
    buffer.append(host.events());
    ASSERT_EQ(buffer.size(), 2);
    EXPECT_EQ(buffer.events()->getMidiEvent(0).length, 5);
    EXPECT_EQ(buffer.events()->getMidiEvent(1).data[1], 1);
}

}  // namespace
