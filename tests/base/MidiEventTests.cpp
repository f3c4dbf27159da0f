/*
 * Feeds MIDI bytes through event lists and checks what comes out. One list type owns or refers to
 * its events; the other adapts a VST2 event block, either wrapping one from a host or building its
 * own from another list. The tests state their data as plain byte vectors with a frame offset,
 * turn them into lists with listOf and back with messagesOf, and compare the results. Further
 * tests cover the field readers, the sysex copy and the serialised byte form.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/vst2/Vst2.h"
#include "vardun/dsp/DefaultMidiEvents.h"
#include "vardun/dsp/MidiIterator.h"
#include "vardun/dsp/MidiMessages.h"
#include "vardun/dsp/VstMidiEventAdapter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using vardun::dsp::DefaultMidiEvents;
using vardun::dsp::MidiDataError;
using vardun::dsp::MidiEvent;
using vardun::dsp::VstMidiEventAdapter;
namespace vst2 = platform::vst2;

struct Message {
    Bytes bytes;
    int delta;
};

std::shared_ptr<DefaultMidiEvents> listOf(const std::vector<Message>& messages)
{
    auto list = DefaultMidiEvents::create();
    // Many callers pass temporaries and read the list later, so the tests count on add keeping its
    // own copy of the bytes.
    for (const auto& m : messages)
        list->add(m.bytes.data(), static_cast<std::int32_t>(m.bytes.size()), m.delta);
    return list;
}

std::vector<Message> messagesOf(const vardun::dsp::IMidiEvents& list)
{
    std::vector<Message> result;
    for (int i = 0; i < list.getNumEvents(); ++i) {
        const auto e = list.getMidiEvent(i);
        result.push_back({Bytes(e.data, e.data + e.length), e.deltaFrames});
    }
    return result;
}

bool operator==(const Message& a, const Message& b)
{
    return a.bytes == b.bytes && a.delta == b.delta;
}

// What a host passes to processEvents: standard MIDI event records and a sysex record.
struct HostBlock {
    vst2::VstMidiEvent midi[2]{};
    vst2::VstMidiSysexEvent sysex{};
    Bytes dump{0xF0, 0x7E, 0x01, 0xF7};
    // Laid out like the VST2 record but with room for three pointers. On a 64-bit system the count
    // takes 4 bytes, padding 4 and the reserved field 8, so the pointers start at offset 16.
    struct {
        std::int32_t numEvents;
        std::intptr_t reserved;
        void* events[3];
    } block{};

    // The block stores addresses of this object's own members, so a copy of a HostBlock would
    // still point into the original.
    HostBlock()
    {
        for (auto& m : midi) {
            m.type = vst2::kVstMidiType;
            m.byteSize = sizeof(vst2::VstMidiEvent);
        }
        midi[0].deltaFrames = 7;
        std::memcpy(midi[0].midiData, "\x90\x3C\x64", 3);
        midi[1].deltaFrames = 9;
        // Two bytes, with the rest of the record's data left zero; a reader has to work out the
        // length from the status byte.
        std::memcpy(midi[1].midiData, "\xC5\x07", 2);
        sysex.type = vst2::kVstSysExType;
        sysex.byteSize = sizeof(sysex);
        sysex.deltaFrames = 11;
        sysex.dumpBytes = static_cast<std::int32_t>(dump.size());
        sysex.sysexDump = reinterpret_cast<char*>(dump.data());
        block.numEvents = 3;
        block.events[0] = &midi[0];
        block.events[1] = &midi[1];
        block.events[2] = &sysex;
    }
    // The record with the pointer array as long as the host makes it.
    vst2::VstEvents* events() { return reinterpret_cast<vst2::VstEvents*>(&block); }
};

TEST(MidiEvents, HostBlockIsReadWhereVst2PutsTheBytes)
{
    HostBlock host;
    auto adapter = VstMidiEventAdapter::wrap(host.events());
    ASSERT_EQ(adapter->getNumEvents(), 3);
    const std::vector<Message> expected{{{0x90, 0x3C, 0x64}, 7}, {{0xC5, 0x07}, 9}, {{0xF0, 0x7E, 0x01, 0xF7}, 11}};
    EXPECT_EQ(messagesOf(*adapter), expected);
    EXPECT_EQ(messagesOf(*adapter->trim()), expected);
    EXPECT_EQ(vardun::dsp::describeVstEvents(host.events()), "[7]: 0x90, 0x3c, 0x64, [9]: 0xc5, 0x7, [11]: 0xf0, 0x7e, 0x1, 0xf7, ");
}

TEST(MidiEvents, OwnBlockHoldsStandardRecordsAndSysexEvents)
{
    auto source = listOf({{{0x91, 0x40, 0x7F}, 0}, {{0xF0, 0x01, 0x02, 0x03, 0x04, 0xF7}, 5}, {{0xD2, 0x10}, 6}});
    auto adapter = VstMidiEventAdapter::createFrom(source);
    vst2::VstEvents* block = adapter->getVstEvents();
    ASSERT_EQ(block->numEvents, 3);
    auto** records = reinterpret_cast<vst2::VstEvent**>(reinterpret_cast<std::uint8_t*>(block) + 16);
    const auto* note = reinterpret_cast<const vst2::VstMidiEvent*>(records[0]);
    EXPECT_EQ(note->type, vst2::kVstMidiType);
    EXPECT_EQ(note->byteSize, 32);
    EXPECT_EQ(note->noteLength, 0);
    EXPECT_EQ(note->noteOffset, 0);
    EXPECT_EQ(Bytes(note->midiData, note->midiData + 4), (Bytes{0x91, 0x40, 0x7F, 0x00}));
    const auto* sysex = reinterpret_cast<const vst2::VstMidiSysexEvent*>(records[1]);
    EXPECT_EQ(sysex->type, vst2::kVstSysExType);
    EXPECT_EQ(sysex->deltaFrames, 5);
    EXPECT_EQ(Bytes(sysex->sysexDump, sysex->sysexDump + sysex->dumpBytes), (Bytes{0xF0, 0x01, 0x02, 0x03, 0x04, 0xF7}));
    EXPECT_TRUE(vardun::dsp::eventsEqual(*adapter, *source));

    // An adapter built on another adapter uses its block.
    auto second = VstMidiEventAdapter::createFrom(adapter);
    EXPECT_EQ(second->getVstEvents(), adapter->getVstEvents());
    EXPECT_TRUE(vardun::dsp::eventsEqual(*second, *source));
}

TEST(MidiEvents, OwnBlockIsReusedWhileLargeEnough)
{
    auto adapter = VstMidiEventAdapter::createFrom(listOf(std::vector<Message>(5, {{0x90, 1, 2}, 0})));
    EXPECT_EQ(adapter->getCapacity(), 5);
    const void* block = adapter->getVstEvents();
    auto three = listOf(std::vector<Message>(3, {{0x80, 1, 0}, 1}));
    adapter->assign(three);
    // Three events fit into the five slots, so the block stays where it is; six do not, and the
    // capacity becomes exactly 6.
    EXPECT_EQ(adapter->getVstEvents(), block);
    EXPECT_EQ(adapter->getCapacity(), 5);
    EXPECT_TRUE(vardun::dsp::eventsEqual(*adapter, *three));
    auto six = listOf(std::vector<Message>(6, {{0xB0, 7, 100}, 2}));
    adapter->assign(six);
    EXPECT_EQ(adapter->getCapacity(), 6);
    EXPECT_TRUE(vardun::dsp::eventsEqual(*adapter, *six));
}

// Trim skips data bytes until a status byte, takes as many bytes as that status needs and drops
// the rest of the event. In the third case 00 12 is skipped, B1 takes 07 20, and the message 90 01
// 02 behind it is lost. An event with no status byte yields nothing.
TEST(MidiEvents, TrimTable)
{
    struct Case {
        const char* name;
        std::vector<Message> in;
        std::vector<Message> out;
    };
    // A sysex may run over several events and keeps the offset of the first: F0 01 02 at 10 and 03
    // F7 at 20 become one message at 10. What follows F7 in the closing event is dropped, and
    // reading goes on with the event after it.
    const Case cases[] = {
        {"note on", {{{0x90, 0x3C, 0x64}, 3}}, {{{0x90, 0x3C, 0x64}, 3}}},
        {"program change", {{{0xC5, 0x07}, 0}}, {{{0xC5, 0x07}, 0}}},
        {"data bytes skipped, one message per event", {{{0x00, 0x12, 0xB1, 0x07, 0x20, 0x90, 1, 2}, 4}}, {{{0xB1, 0x07, 0x20}, 4}}},
        {"system byte ends the event", {{{0xF8, 0x90, 0x3C, 0x64}, 0}, {{0xE0, 0x00, 0x40}, 1}}, {{{0xE0, 0x00, 0x40}, 1}}},
        {"sysex across events continues after the closing event",
         {{{0xF0, 0x01, 0x02}, 10}, {{0x03, 0xF7, 0x90, 1, 2}, 20}, {{0x80, 0x3C, 0x00}, 30}},
         {{{0xF0, 0x01, 0x02, 0x03, 0xF7}, 10}, {{0x80, 0x3C, 0x00}, 30}}},
        {"empty events", {{{}, 0}, {{0x00}, 1}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto adapter = VstMidiEventAdapter::createFrom(listOf(c.in));
        EXPECT_EQ(messagesOf(*adapter->trim()), c.out);
    }
}

TEST(MidiEvents, TrimRefusesCutMessages)
{
    try {
        // After the skipped 40, the note on 90 has 3C but no second data byte, so the message is
        // cut.
        VstMidiEventAdapter::createFrom(listOf({{{0x40, 0x90, 0x3C}, 0}}))->trim();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "IMidiEvents::trim incomplete midi data");
    }
    EXPECT_THROW(VstMidiEventAdapter::createFrom(listOf({{{0xC0}, 0}}))->trim(), std::runtime_error);
    try {
        VstMidiEventAdapter::createFrom(listOf({{{0x90, 1, 2}, 0}, {{0xF0, 0x01}, 1}}))->trim();
        FAIL();
    } catch (const MidiDataError& e) {
        EXPECT_STREQ(e.what(), "IMidiEvents::copySysex incomplete sysex");
    }
    EXPECT_EQ(VstMidiEventAdapter::wrap(nullptr)->trim()->getNumEvents(), 0);
}

TEST(MidiEvents, DefaultListTrimIsItself)
{
    // The adapter's trim would refuse this lone 90; the default list hands itself back unchanged.
    auto list = listOf({{{0x00, 0x90}, 0}});
    EXPECT_EQ(list->trim(), list);
}

TEST(MidiEvents, IteratorCrossesEventsAndRefusesPositionsOutside)
{
    auto list = listOf({{{1, 2}, 0}, {{}, 0}, {{3}, 0}});
    vardun::dsp::MidiIterator it(list);
    // Starting at byte 1 of event 0 gives 2, then the empty event is stepped over and event 2
    // gives 3.
    it.setPosition(0, 1);
    std::uint8_t byte = 0;
    Bytes read;
    while (it.next(byte))
        read.push_back(byte);
    EXPECT_EQ(read, (Bytes{2, 3}));
    // In turn: an event past the last, a byte past the end of event 0, a byte in the empty event,
    // and a negative event.
    for (auto [event, b] : {std::pair{3, 0}, {0, 2}, {1, 0}, {-1, 0}}) {
        try {
            it.setPosition(event, b);
            FAIL() << event << "," << b;
        } catch (const MidiDataError& e) {
            EXPECT_STREQ(e.what(), "midi iterator out of bounds");
        }
    }
}

TEST(MidiEvents, ChannelFilter)
{
    auto source = listOf({{{0x91, 0x3C, 0x64}, 1},
                          {{0x90, 0x3C, 0x64}, 2},
                          {{0xF0, 0x01, 0xF7, 0x91, 0x01, 0x02, 0x92, 0x00, 0x00}, 3},
                          {{0xC1, 0x05, 0x7F, 0xF8}, 4},
                          {{0x91, 0x3C}, 5}});
    auto filtered = DefaultMidiEvents::create();
    filtered->assignChannel(*source, 1);
    // Channels count from zero, so 1 means status bytes ending in 1. The list keeps its five
    // places and offsets, and an event with nothing left stays as an empty one. The sysex in the
    // third event passes the filter, 91 01 02 matches and 92 00 00 is removed. The fourth keeps
    // the bytes after its message, while the cut 91 3C in the fifth comes out empty.
    const std::vector<Message> expected{{{0x91, 0x3C, 0x64}, 1},
                                        {{}, 2},
                                        {{0xF0, 0x01, 0xF7, 0x91, 0x01, 0x02}, 3},
                                        {{0xC1, 0x05, 0x7F, 0xF8}, 4},
                                        {{}, 5}};
    EXPECT_EQ(messagesOf(*filtered), expected);
}

TEST(MidiEvents, AssignReferencesAndAssignCopyOwns)
{
    auto source = listOf({{{0x90, 1, 2}, 0}});
    auto referencing = DefaultMidiEvents::create(source);
    EXPECT_EQ(referencing->getMidiEvent(0).data, source->getMidiEvent(0).data);
    auto copy = DefaultMidiEvents::create();
    copy->assignCopy(*source);
    EXPECT_NE(copy->getMidiEvent(0).data, source->getMidiEvent(0).data);
    copy->assignCopy(*copy);  // copying a list onto itself keeps its events
    EXPECT_TRUE(vardun::dsp::eventsEqual(*copy, *source));
}

TEST(MidiEvents, Fields)
{
    const Bytes bend{0xE3, 0x00, 0x40}, program{0xC0, 0x05}, empty{};
    const MidiEvent bendEvent{3, 0, bend.data()}, programEvent{2, 0, program.data()}, emptyEvent{0, 0, empty.data()};
    // The first data byte holds the low seven bits: 0x40 times 128 plus 0 is 8192, the middle of
    // the 14-bit range.
    EXPECT_EQ(vardun::dsp::getPitchBendValue(bendEvent), 8192);
    EXPECT_EQ(vardun::dsp::getMidiChannel(bendEvent), 3);
    EXPECT_EQ(vardun::dsp::getMidiData1(programEvent), 5);
    EXPECT_EQ(vardun::dsp::getMidiData2(bendEvent), 0x40);
    EXPECT_EQ(vardun::dsp::getMidiNote(bendEvent), 0);
    EXPECT_THROW(vardun::dsp::getMidiNote(programEvent), MidiDataError);
    EXPECT_THROW(vardun::dsp::getMidiChannel(emptyEvent), MidiDataError);
    try {
        vardun::dsp::getMidiData2(programEvent);
    } catch (const MidiDataError& e) {
        EXPECT_STREQ(e.what(), "invalid midi data");
        EXPECT_EQ(e.getSourceFile(), "unknown location");
        EXPECT_EQ(e.getLine(), "unknown line number");
    }
}

TEST(MidiEvents, MessageKinds)
{
    // A note on with velocity 0 still counts as a note on. C0 05 gives 0 although C0 05 00 gives
    // 6, so a two-byte program change gets no kind of its own.
    const std::pair<Bytes, int> cases[] = {
        {{0x90, 0x3C, 0x00}, 1}, {{0x80, 0x3C, 0x00}, 2}, {{0xF0, 0x01, 0xF7}, 3}, {{0xA0, 1, 2}, 4}, {{0xD0, 1, 2}, 4},
        {{0xB0, 7, 1}, 5},       {{0xC0, 5, 0}, 6},       {{0xE0, 0, 0x40}, 7},    {{0xC0, 0x05}, 0}, {{0x10, 1, 2}, 0},
    };
    for (const auto& [bytes, kind] : cases)
        EXPECT_EQ(vardun::dsp::getMidiMessageKind({static_cast<std::int32_t>(bytes.size()), 0, bytes.data()}), kind) << int(bytes[0]);
}

TEST(MidiEvents, CopySysexBytes)
{
    const Bytes source{0xF0, 1, 2, 0xF7, 9};
    Bytes target(8, 0);
    // The copy includes F7 and leaves the 9 behind it. A limit of 2 cuts it short, and a source
    // not starting with F0 gives 0.
    EXPECT_EQ(vardun::dsp::copySysexBytes(source.data(), target.data(), 8), 4);
    EXPECT_EQ(Bytes(target.begin(), target.begin() + 4), (Bytes{0xF0, 1, 2, 0xF7}));
    EXPECT_EQ(vardun::dsp::copySysexBytes(source.data(), target.data(), 2), 2);
    EXPECT_EQ(vardun::dsp::copySysexBytes(source.data() + 1, target.data(), 8), 0);
}

TEST(MidiEvents, ByteFormRoundTrip)
{
    auto list = listOf({{{0x90, 0x3C, 0x64}, -3}});
    Bytes bytes;
    vardun::dsp::toBytes(*list, bytes);
    // Each event is written as length and offset, both four bytes little-endian, followed by its
    // bytes; the offset -3 becomes FD FF FF FF.
    EXPECT_EQ(bytes, (Bytes{3, 0, 0, 0, 0xFD, 0xFF, 0xFF, 0xFF, 0x90, 0x3C, 0x64}));
    EXPECT_TRUE(vardun::dsp::eventsEqual(*vardun::dsp::fromBytes(bytes.data(), bytes.size()), *list));

    // The empty event is a bare eight-byte header and must not end the reading.
    auto longer = listOf({{{0xF0, 1, 2, 3, 0xF7}, 1}, {{}, 2}, {{0xC0, 1}, 3}});
    Bytes more;
    vardun::dsp::toBytes(*longer, more);
    EXPECT_TRUE(vardun::dsp::eventsEqual(*vardun::dsp::fromBytes(more.data(), more.size()), *longer));
    EXPECT_EQ(vardun::dsp::fromBytes(nullptr, 0)->getNumEvents(), 0);
    EXPECT_EQ(vardun::dsp::describeMidiEvents(*list), "-3:90 -3:3c -3:64 ");
}

TEST(MidiEvents, MalformedByteFormsAreRefused)
{
    // In the last case the first record takes 8 + 1 bytes and leaves two, too few for another
    // header.
    const Bytes cases[] = {
        {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0},             // negative length
        {4, 0, 0, 0, 0, 0, 0, 0, 0x90, 1, 2},             // length past the end
        {0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 1},          // huge length
        {1, 0, 0, 0, 0, 0, 0, 0, 0x90, 1, 0},             // a cut header after a whole record
    };
    for (const auto& bytes : cases)
        EXPECT_THROW(vardun::dsp::fromBytes(bytes.data(), bytes.size()), MidiDataError);
}

}  // namespace
