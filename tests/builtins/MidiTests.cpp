/*
 * Covers the path of MIDI events through a node: a channel filter decides what reaches its
 * handler, and a send switch decides whether listeners hear what it sends. A small recording node
 * shows the filter by itself, and a receiver that turns controllers and pitch bend into parameters
 * shows it in use. Two kinds of event list must filter alike, one with a fixed room and one that
 * grows. The closing tests read both nodes back from an archive, including a part written in
 * version 0.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>

#include "ArchiveRig.h"
#include "processing/StateInputArchive.h"
#include "processing/concreteAdapter/MidiProcessor.h"
#include "processing/node/MidiEventProcessor.h"
#include "processing/parameter/Parameter.h"
#include "vardun/dsp/DefaultMidiEvents.h"
#include "vardun/dsp/ReservedMidiEvents.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using processing::MidiEventProcessor;
using processing::MidiProcessor;
using vardun::dsp::DefaultMidiEvents;
using vardun::dsp::IMidiEvents;

// The position in the list is also the delta, so event 1 has delta 1, which lets a test see
// whether a filter kept the timing. The list has to copy the bytes, since the vectors passed in
// are often temporaries.
std::shared_ptr<DefaultMidiEvents> listOf(const std::vector<Bytes>& events)
{
    auto list = DefaultMidiEvents::create();
    int delta = 0;
    for (const Bytes& e : events)
        list->add(e.data(), static_cast<std::int32_t>(e.size()), delta++);
    return list;
}

std::vector<Bytes> bytesOf(const IMidiEvents& list)
{
    std::vector<Bytes> events;
    for (int i = 0; i < list.getNumEvents(); ++i) {
        const auto e = list.getMidiEvent(i);
        events.emplace_back(e.data, e.data + e.length);
    }
    return events;
}

// The MIDI part alone: remembers what passed its filter.
class RecordingMidiNode : public MidiEventProcessor {
public:
    void handleMidiEvents(const std::shared_ptr<IMidiEvents>& events) override
    {
        // Keeps the list itself, to tell whether it was passed on or rebuilt, and a copy of its
        // bytes for comparison.
        received = events;
        passed = bytesOf(*events);
    }
    std::shared_ptr<IMidiEvents> received;
    std::vector<Bytes> passed;
};

TEST(MidiEventProcessor, StartsOnAllChannelsAndSending)
{
    RecordingMidiNode node;
    EXPECT_EQ(node.getMidiChannelParameter()->getName(), "midi channel");
    EXPECT_EQ(node.getMidiChannelParameter()->getDisplayText(), "all");
    EXPECT_EQ(node.getSendMidiParameter()->getName(), "send midi");
    EXPECT_EQ(node.getSendMidiParameter()->getDisplayText(), "yes");
    EXPECT_EQ(node.getChannelChoice(), MidiEventProcessor::kAllChannels);
}

TEST(MidiEventProcessor, TheChannelChoiceFiltersWhatReachesTheNode)
{
    // The low four bits of a status byte are the channel, so 0x98 is channel 9. The third event is
    // a system exclusive message, which belongs to no channel and passes for each choice. The last
    // one packs two messages for different channels into one event.
    const auto incoming = listOf({{0x90, 60, 100}, {0x91, 61, 100}, {0xF0, 1, 2, 0xF7}, {0x98, 62, 90, 0x90, 63, 80}});
    struct Case {
        float value;
        const char* shown;
        std::vector<Bytes> passed;
    };
    // Seventeen choices share the range, sixteen channels and then "all": 0.5 × 17 = 8.5 gives
    // index 8, shown as 9. The added 0.001 steps clear of the edge between two choices. An event
    // with nothing for the chosen channel stays as an empty one, so the others keep their places.
    const std::vector<Case> cases = {
        {1.f, "all", bytesOf(*incoming)},
        {16.f / 17.f + 0.001f, "all", bytesOf(*incoming)},
        {0.f, "1", {{0x90, 60, 100}, {}, {0xF0, 1, 2, 0xF7}, {0x90, 63, 80}}},
        {0.5f, "9", {{}, {}, {0xF0, 1, 2, 0xF7}, {0x98, 62, 90}}},
        {1.f / 17.f + 0.001f, "2", {{}, {0x91, 61, 100}, {0xF0, 1, 2, 0xF7}, {}}},
    };
    for (const Case& c : cases) {
        RecordingMidiNode node;
        node.getMidiChannelParameter()->setValue(c.value);
        EXPECT_EQ(node.getMidiChannelParameter()->getDisplayText(), c.shown) << c.value;
        node.processMidiEvents(incoming);
        EXPECT_EQ(node.passed, c.passed) << c.value;
        if (node.getChannelChoice() == MidiEventProcessor::kAllChannels)
            EXPECT_EQ(node.received, incoming);  // the list itself, unfiltered
        else
            EXPECT_EQ(node.received->getMidiEvent(1).deltaFrames, 1);
    }
    RecordingMidiNode empty;
    empty.getMidiChannelParameter()->setValue(0.f);
    empty.processMidiEvents(DefaultMidiEvents::create());
    EXPECT_TRUE(empty.passed.empty());
}

TEST(MidiEventProcessor, SendMidiDecidesWhetherListenersHearTheNode)
{
    RecordingMidiNode node;
    int heard = 0;
    void* from = nullptr;
    auto connection = node.addMidiListener([&](void* sender, const std::shared_ptr<IMidiEvents>&) {
        ++heard;
        from = sender;
    });
    // The count goes 1, still 1 while sending is off, then 12 when both listeners hear the event,
    // and 13 after the tracked one has gone. An empty list is passed on like any other.
    node.sendMidiEvents(listOf({{0x90, 1, 2}}));
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(from, node.midiSenderId());
    node.getSendMidiParameter()->setValue(0.4f);
    EXPECT_EQ(node.getSendMidiParameter()->getDisplayText(), "no");
    node.sendMidiEvents(listOf({{0x90, 1, 2}}));
    EXPECT_EQ(heard, 1);

    auto owner = std::make_shared<int>(0);
    node.getSendMidiParameter()->setValue(1.f);
    node.addTrackedMidiListener([&](void*, const std::shared_ptr<IMidiEvents>&) { heard += 10; }, owner);
    node.sendMidiEvents(listOf({}));
    EXPECT_EQ(heard, 12);
    // The listener is tied to this object without keeping it alive; once it is gone the listener
    // is no longer called.
    owner.reset();
    node.sendMidiEvents(listOf({}));
    EXPECT_EQ(heard, 13);
}

TEST(ReservedMidiEvents, LeavesOutWhatDoesNotFitItsRoom)
{
    // Room for two events and eight bytes in all. An event that does not fit is left out whole,
    // and the result is false.
    vardun::dsp::ReservedMidiEvents list(2, 8);
    EXPECT_FALSE(list.assignChannel(*listOf({{0x90, 1, 2}, {0x90, 3, 4, 0x90, 5, 6}, {0x90, 7, 8}}), 0));
    // The second needs 6 of the 5 bytes left; the third still fits.
    EXPECT_EQ(bytesOf(list), (std::vector<Bytes>{{0x90, 1, 2}, {0x90, 7, 8}}));
    // Each call starts afresh with the full room. The event for the other channel takes one of the
    // two places but no bytes.
    EXPECT_TRUE(list.assignChannel(*listOf({{0x90, 1, 2}, {0x91, 3, 4}}), 1));
    EXPECT_EQ(bytesOf(list), (std::vector<Bytes>{{}, {0x91, 3, 4}}));
}

// The input is awkward on purpose: a status byte inside a system exclusive message, messages cut
// short, and an event that begins with a data byte. No expected bytes are written down; the two
// lists only have to agree.
TEST(ReservedMidiEvents, FiltersAsTheDefaultListDoes)
{
    const auto incoming = listOf({{0x90, 60, 100, 0x81, 1, 2}, {0xF0, 1, 0x92, 0xF7, 0x92, 5}, {0xC0, 5, 0x90, 1, 2},
                                  {0x80, 1}, {0x7F, 0x90, 3, 4}});
    for (int channel : {0, 1, 2}) {
        vardun::dsp::ReservedMidiEvents reserved;
        ASSERT_TRUE(reserved.assignChannel(*incoming, channel));
        auto allocated = DefaultMidiEvents::create();
        allocated->assignChannel(*incoming, channel);
        EXPECT_EQ(bytesOf(reserved), bytesOf(*allocated)) << channel;
    }
}

// Goes in through processMidiEvents, so the channel filter applies before the receiver sees
// anything.
MidiProcessor& receive(MidiProcessor& receiver, const std::vector<Bytes>& events)
{
    receiver.processMidiEvents(listOf(events));
    return receiver;
}

// Pitch bend is parameter 0 and controller n is parameter n + 1, which makes 1 + 128 = 129. Pitch
// bend starts in the middle, at 0.5, which means no bend.
TEST(MidiProcessor, IsBuiltWithPitchBendAndOneParameterPerController)
{
    auto receiver = processing::makeObject<MidiProcessor>(std::make_shared<corvane::test::ArchivedHost>());
    EXPECT_EQ(receiver->getName(), "midi_receiver");
    EXPECT_EQ(receiver->getNumInputNodes(), 0);
    EXPECT_EQ(receiver->getNumOutputNodes(), 0);
    ASSERT_EQ(receiver->getNumParameters(), 129);
    EXPECT_EQ(receiver->getParameter(0)->getName(), "pitchbend");
    EXPECT_FLOAT_EQ(receiver->getParameter(0)->getValue(), 0.5f);
    EXPECT_EQ(receiver->getParameter(8)->getName(), "cc(7)Main volume");
    EXPECT_EQ(receiver->getParameter(8)->getIndex(), 8);
    EXPECT_EQ(receiver->getParameter(4)->getName(), "cc(3)unnamed");
    EXPECT_EQ(receiver->getParameter(1)->getName(), "cc(0)Bank select");
    EXPECT_EQ(receiver->getParameter(128)->getName(), "cc(127)poly on / mono off");
    EXPECT_EQ(receiver->getParameter(124)->getName(), "cc(123)all notes off");
    EXPECT_EQ(receiver->getParameter(129), nullptr);
    EXPECT_EQ(receiver->getExtraParameter(), nullptr);
}

TEST(MidiProcessor, ControlChangesAndPitchBendSetTheirParameters)
{
    auto receiver = processing::makeObject<MidiProcessor>(std::make_shared<corvane::test::ArchivedHost>());
    receive(*receiver, {{0xB0, 7, 100}});
    EXPECT_FLOAT_EQ(receiver->getParameter(8)->getValue(), 100.f / 127.f);
    struct Bend {
        Bytes bytes;
        float value;
    };
    // The low seven bits come first: 0x00, 0x40 is 64 × 128 + 0 = 8192, and 0x7F twice is 16383,
    // the largest value. 0xE3 is another channel, but the filter still stands at "all".
    for (const Bend& b : {Bend{{0xE0, 0x00, 0x40}, 8192.f / 16383.f}, Bend{{0xE3, 0x7F, 0x7F}, 1.f},
                          Bend{{0xE0, 0x00, 0x00}, 0.f}}) {
        receive(*receiver, {b.bytes});
        EXPECT_FLOAT_EQ(receiver->getParameter(0)->getValue(), b.value);
    }
    // Both messages of one event count: 0x10 = 16 goes to controller 1 and 0x20 = 32 to controller
    // 2.
    receive(*receiver, {{0xB0, 1, 0x10, 0xB0, 2, 0x20}});
    EXPECT_FLOAT_EQ(receiver->getParameter(2)->getValue(), 16.f / 127.f);
    EXPECT_FLOAT_EQ(receiver->getParameter(3)->getValue(), 32.f / 127.f);
}

TEST(MidiProcessor, OtherMessagesChangeNothing)
{
    auto receiver = processing::makeObject<MidiProcessor>(std::make_shared<corvane::test::ArchivedHost>());
    // The last two are control changes that must be ignored: 0x80 is no valid controller number,
    // and the other lacks its value byte.
    receive(*receiver, {{0xC0, 5}, {0x90, 60, 100}, {0x80, 60, 0}, {0xB0, 0x80, 0x10}, {0xB0, 7}});
    EXPECT_FLOAT_EQ(receiver->getParameter(0)->getValue(), 0.5f);
    for (int i = 1; i < 129; ++i)
        ASSERT_EQ(receiver->getParameter(i)->getValue(), 0.f) << i;
}

TEST(MidiProcessor, TheChannelFilterComesFirst)
{
    auto receiver = processing::makeObject<MidiProcessor>(std::make_shared<corvane::test::ArchivedHost>());
    receiver->getMidiChannelParameter()->setValue(0.f);  // channel 1
    // 0xB1 is channel 2 and is dropped, so controller 7 keeps 0 while controller 8 on channel 1
    // gets through.
    receive(*receiver, {{0xB1, 7, 100}, {0xB0, 8, 127}});
    EXPECT_EQ(receiver->getParameter(8)->getValue(), 0.f);
    EXPECT_EQ(receiver->getParameter(9)->getValue(), 1.f);
}

TEST(MidiProcessor, ReadBackWithItsParametersAndFilter)
{
    auto host = std::make_shared<corvane::test::ArchivedHost>();
    auto receiver = processing::makeObject<MidiProcessor>(host);
    // Sent while the receiver still listens to all channels; the settings changed after it must
    // not touch the stored value.
    receive(*receiver, {{0xB0, 7, 64}});
    receiver->getMidiChannelParameter()->setValue(0.f);
    receiver->getSendMidiParameter()->setValue(0.f);
    auto loaded = std::dynamic_pointer_cast<MidiProcessor>(corvane::test::reload(host, receiver).processor);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->getNumParameters(), 129);
    EXPECT_EQ(loaded->getParameter(8)->getName(), "cc(7)Main volume");
    EXPECT_FLOAT_EQ(loaded->getParameter(8)->getValue(), 64.f / 127.f);
    EXPECT_EQ(loaded->getChannelChoice(), 0);
    EXPECT_FALSE(loaded->isSending());
    EXPECT_EQ(loaded->getExtraParameter(), nullptr);
    loaded->getMidiChannelParameter()->setValue(1.f);  // handlers connected again
    EXPECT_EQ(loaded->getMidiChannelParameter()->getDisplayText(), "all");
    loaded->getSendMidiParameter()->setValue(1.f);
    EXPECT_EQ(loaded->getSendMidiParameter()->getDisplayText(), "yes");
}

// Version 0 holds the channel parameter but not the send switch. The written node has sending off,
// so the "yes" read back can come only from the constructor of the new node.
TEST(MidiEventProcessorArchive, AVersionZeroPartKeepsSendMidiAsConstructed)
{
    RecordingMidiNode written;
    written.getMidiChannelParameter()->setValue(0.5f);
    written.getSendMidiParameter()->setValue(0.f);
    std::stringstream text;
    {
        boost::archive::text_oarchive out(text);
        // Boost numbers the registered types in order, so reading has to register the same types
        // in the same order.
        out.register_type<processing::parameter::Parameter>();
        written.serialize(out, 0);
    }
    RecordingMidiNode read;
    {
        kel::processing::StateInputArchive state(text);
        boost::archive::text_iarchive& in = state;
        in.register_type<processing::parameter::Parameter>();
        // Calls serialize directly to choose version 0 by hand; the stream operators would use the
        // current version of the class.
        read.serialize(in, 0);
    }
    // 0.5 × 17 = 8.5, index 8, so the choice follows from the loaded value.
    EXPECT_EQ(read.getChannelChoice(), 8);
    EXPECT_TRUE(read.isSending());
    EXPECT_EQ(read.getSendMidiParameter()->getDisplayText(), "yes");
    // The loaded channel parameter reaches the node.
    read.getMidiChannelParameter()->setValue(0.f);
    EXPECT_EQ(read.getChannelChoice(), 0);
    EXPECT_EQ(read.getMidiChannelParameter()->getDisplayText(), "1");
}

}  // namespace
