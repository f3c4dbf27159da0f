// The lists a VST 3 plug-in's process call gets: per-parameter queues of points in offset order, the
// change list that hands over only the queues with points, and the event list made from the
// program's MIDI lists with the changes of the MIDI controllers a plug-in maps.
#include <gtest/gtest.h>

#include <tuple>

#include "processing/pluginTypes/vst3/VST3ParamValueQueue.h"
#include "processing/pluginTypes/vst3/VST3ParameterChanges.h"
#include "vardun/dsp/DefaultMidiEvents.h"
#include "vardun/dsp/Vst3MidiAdapter.h"

namespace {

namespace vst3 = platform::vst3;
using kel::processing::VST3ParameterChanges;
using kel::processing::VST3ParamValueQueue;

// Each test starts with a new list whose reference count is 1. The destructor gives that reference
// back with release instead of delete, so a test must return each extra reference it takes.
struct ChangesFixture : ::testing::Test {
    ~ChangesFixture() override { changes->release(); }
    VST3ParameterChanges* changes = new VST3ParameterChanges();
};

// Reads a queue through its interface, as a plug-in would. Offset and value start at -1 so that a
// getPoint that answers kResultOk without writing them shows up in the comparison. The checks are
// EXPECT because gtest's ASSERT cannot be used in a function that returns a value.
std::vector<std::pair<vst3::int32, double>> pointsOf(vst3::IParamValueQueue& queue)
{
    std::vector<std::pair<vst3::int32, double>> points;
    for (vst3::int32 i = 0; i < queue.getPointCount(); ++i) {
        vst3::int32 offset = -1;
        double value = -1;
        EXPECT_EQ(queue.getPoint(i, offset, value), vst3::kResultOk);
        points.emplace_back(offset, value);
    }
    return points;
}

TEST_F(ChangesFixture, aQueueKeepsItsPointsInOffsetOrderOneValuePerOffset)
{
    using Points = std::vector<std::pair<vst3::int32, double>>;
    vst3::int32 index = -1;
    auto* queue = changes->addParameterData(5, index);
    ASSERT_NE(queue, nullptr);
    // (offset, value, the place it answers)
    const std::tuple<vst3::int32, double, vst3::int32> given[] = {{0, 0.2, 0}, {0, 0.7, 0}, {32, 0.9, 1}, {16, 0.4, 1}, {32, 0.1, 2}};
    // The second point at offset 0 replaces 0.2 with 0.7 and answers place 0 again. Offset 32 is
    // appended at place 1; offset 16 then goes in before it, takes place 1 and moves 32 to place
    // 2. The last entry finds 32 there and overwrites 0.9 with 0.1, so five calls leave three
    // points.
    for (const auto& [offset, value, place] : given) {
        EXPECT_EQ(queue->addPoint(offset, value, index), vst3::kResultOk);
        EXPECT_EQ(index, place) << offset;
    }
    EXPECT_EQ(pointsOf(*queue), (Points{{0, 0.7}, {16, 0.4}, {32, 0.1}}));
    vst3::int32 offset = 99;
    double value = -1;
    // With three points the valid indexes are 0 to 2. A refused read leaves its arguments alone,
    // which the marker 99 in offset shows.
    EXPECT_EQ(queue->getPoint(3, offset, value), vst3::kResultFalse);
    EXPECT_EQ(queue->getPoint(-1, offset, value), vst3::kResultFalse);
    EXPECT_EQ(offset, 99);

    // Full: a later point takes the last one's place (the block ends on the newest value), an
    // earlier one is refused.
    auto* full = changes->addParameterData(6, index);
    // Point i lies at offset 2 * i with value i, so the odd offsets stay free. Offset 3 below
    // therefore falls between two points and cannot pass as a replacement of an existing one.
    for (vst3::int32 i = 0; i < VST3ParamValueQueue::kMaxPoints; ++i)
        full->addPoint(i * 2, i, index);
    EXPECT_EQ(full->addPoint(1000, 0.5, index), vst3::kResultOk);
    EXPECT_EQ(index, VST3ParamValueQueue::kMaxPoints - 1);
    // A refusal also resets the index to -1, so a caller does not go on with the place of the call
    // before.
    EXPECT_EQ(full->addPoint(3, 0.5, index), vst3::kResultFalse);
    EXPECT_EQ(index, -1);
    const auto points = pointsOf(*full);
    ASSERT_EQ(points.size(), static_cast<std::size_t>(VST3ParamValueQueue::kMaxPoints));
    EXPECT_EQ(points.back(), std::make_pair(1000, 0.5));
    // The neighbour before the refused offset 3 is unchanged: point 1 still has offset 2 and value
    // 1.0.
    EXPECT_EQ(points[1], std::make_pair(2, 1.0));
}

TEST_F(ChangesFixture, onlyQueuesWithPointsAreListedAndClearingKeepsThemForTheNextBlock)
{
    // The host prepares every parameter's queue; a block lists those it gives points to.
    changes->reserve(4);
    // prepare answers a handle for the id, the same one when asked again. The host's addPoint
    // takes this handle, not the parameter id.
    const auto five = changes->prepare(5);
    const auto nine = changes->prepare(9);
    EXPECT_EQ(changes->prepare(5), five);
    EXPECT_NE(five, nine);
    // Prepared queues have no points yet, so the list counts none of them and place 0 answers
    // null.
    EXPECT_EQ(changes->getParameterCount(), 0);
    EXPECT_EQ(changes->getParameterData(0), nullptr);

    // The first point lists the queue; the second has the same offset, replaces the value and must
    // not list the queue again.
    changes->addPoint(nine, 0, 0.1);
    changes->addPoint(nine, 0, 0.3);
    ASSERT_EQ(changes->getParameterCount(), 1);
    auto* queue = changes->getParameterData(0);
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(queue->getParameterId(), 9u);
    vst3::int32 offset = -1;
    double value = 0;
    ASSERT_EQ(queue->getPoint(queue->getPointCount() - 1, offset, value), vst3::kResultOk);
    EXPECT_DOUBLE_EQ(value, 0.3);

    // The plug-in's own (output) call lists the queue it names, once; an unknown id gets a queue.
    vst3::int32 index = -1;
    // Id 9 is already listed through the host's points, so the call answers that same queue and
    // its place 0.
    EXPECT_EQ(changes->addParameterData(9, index), queue);
    EXPECT_EQ(index, 0);
    // Unlike prepare, addParameterData lists the queue at once, still empty, because the caller
    // adds its points through the returned pointer afterwards.
    auto* made = changes->addParameterData(77, index);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(made->getPointCount(), 0);

    // The queue pointer is used again after this call: clearing empties and unlists the queues but
    // does not destroy them.
    changes->clearPoints();
    EXPECT_EQ(changes->getParameterCount(), 0);
    EXPECT_EQ(queue->getPointCount(), 0);
    EXPECT_EQ(changes->getParameterData(-1), nullptr);
    // The handle from before the clearing still names the queue of id 5. The handles -1 and 99
    // name no queue and are dropped, so the count stays at 1.
    changes->addPoint(five, 3, 0.5);
    changes->addPoint(-1, 0, 0.5);
    changes->addPoint(99, 0, 0.5);
    ASSERT_EQ(changes->getParameterCount(), 1);
    EXPECT_EQ(changes->getParameterData(0)->getParameterId(), 5u);
    // Id 77 comes back without points and is listed behind id 5, hence place 1.
    EXPECT_EQ(changes->addParameterData(77, index)->getPointCount(), 0);
    EXPECT_EQ(index, 1);
}

TEST_F(ChangesFixture, queriesAnswerTheOwnInterfacesAndCountReferences)
{
    void* object = nullptr;
    // A successful query adds a reference, so the release below must come back to the fixture's
    // own 1. Leaving that release out would keep the list alive after the test.
    EXPECT_EQ(changes->queryInterface(vst3::IParameterChanges::iid.bytes, &object), vst3::kResultOk);
    EXPECT_EQ(object, static_cast<vst3::IParameterChanges*>(changes));
    EXPECT_EQ(changes->release(), 1u);
    // object still holds the pointer from the first query, so the null check proves that a refused
    // query clears it. No reference was added, and none is released.
    EXPECT_EQ(changes->queryInterface(vst3::IEventList::iid.bytes, &object), vst3::kNoInterface);
    EXPECT_EQ(object, nullptr);
    vst3::int32 index = 0;
    auto* queue = changes->addParameterData(1, index);
    EXPECT_EQ(queue->queryInterface(vst3::IParamValueQueue::iid.bytes, &object), vst3::kResultOk);
    EXPECT_EQ(queue->release(), 1u);  // the list's own reference stays
}

/// A MIDI list of the given messages, each at delta frames = its position.
std::shared_ptr<vardun::dsp::IMidiEvents> midi(const std::vector<std::vector<std::uint8_t>>& messages)
{
    auto list = vardun::dsp::DefaultMidiEvents::create();
    int frame = 0;
    for (const auto& message : messages)
        list->add(message.data(), static_cast<std::int32_t>(message.size()), frame++);
    return list;
}

TEST(Vst3MidiAdapter, messagesBecomeTheirEventsAndOthersAreLeftOut)
{
    vardun::dsp::Vst3MidiAdapter adapter;
    const std::vector<std::uint8_t> sysex{0xF0, 0x7E, 0x01, 0x02, 0xF7};
    adapter.addEvents(midi({{0x91, 60, 127}, {0x92, 61, 0}, {0x83, 62, 64}, {0xB0, 7, 100}, {0xE0, 0, 64},
                            {0xC0, 5, 0}, {0xA3, 60, 100}, sysex, {0x90, 1}}));
    // Nine messages give five events: note-on, two note-offs, poly pressure and the system
    // exclusive message. Controller 7, the bend and the program change have no assignment here,
    // and the last note-on is cut off after two bytes.
    ASSERT_EQ(adapter.getEventCount(), 5);
    vst3::Event event{};
    ASSERT_EQ(adapter.getEvent(0, event), vst3::kResultOk);
    EXPECT_EQ(event.type, vst3::Event::kNoteOnEvent);
    EXPECT_EQ(event.sampleOffset, 0);
    // The channel is the low half of the status byte, counted from 0: 0x91 gives 1.
    EXPECT_EQ(event.noteOn.channel, 1);
    EXPECT_EQ(event.noteOn.pitch, 60);
    EXPECT_FLOAT_EQ(event.noteOn.velocity, 1.0f);
    EXPECT_EQ(event.noteOn.noteId, -1);
    ASSERT_EQ(adapter.getEvent(1, event), vst3::kResultOk);  // note-on with velocity 0
    EXPECT_EQ(event.type, vst3::Event::kNoteOffEvent);
    EXPECT_EQ(event.sampleOffset, 1);
    EXPECT_EQ(event.noteOff.pitch, 61);
    EXPECT_FLOAT_EQ(event.noteOff.velocity, 0.0f);
    ASSERT_EQ(adapter.getEvent(2, event), vst3::kResultOk);
    EXPECT_EQ(event.type, vst3::Event::kNoteOffEvent);
    EXPECT_EQ(event.noteOff.channel, 3);
    ASSERT_EQ(adapter.getEvent(3, event), vst3::kResultOk);  // control change, pitch bend, program: none
    EXPECT_EQ(event.type, vst3::Event::kPolyPressureEvent);
    EXPECT_EQ(event.polyPressure.channel, 3);
    EXPECT_EQ(event.polyPressure.pitch, 60);
    EXPECT_FLOAT_EQ(event.polyPressure.pressure, 100.0f / 127.0f);
    // The offset is the message's own, 6, although this is the event at index 3; messages left out
    // do not move the later ones forward.
    EXPECT_EQ(event.sampleOffset, 6);
    ASSERT_EQ(adapter.getEvent(4, event), vst3::kResultOk);
    EXPECT_EQ(event.type, vst3::Event::kDataEvent);
    // The data holds the whole message with its leading 0xF0 and closing 0xF7, five bytes here.
    EXPECT_EQ(event.data.size, sysex.size());
    EXPECT_EQ(event.data.type, vst3::DataEvent::kMidiSysEx);
    EXPECT_EQ(std::vector<std::uint8_t>(event.data.bytes, event.data.bytes + event.data.size), sysex);
    EXPECT_EQ(adapter.getEvent(5, event), vst3::kResultFalse);
    EXPECT_EQ(adapter.getEvent(-1, event), vst3::kResultFalse);
    // The plug-in reads this list as its input and cannot add to it.
    EXPECT_EQ(adapter.addEvent(event), vst3::kResultFalse);
}

TEST(Vst3MidiAdapter, mappedControllersBecomeParameterChangesAtTheirOffsets)
{
    vardun::dsp::Vst3MidiAdapter adapter;
    // Channels count from 0, so channel 2 here matches status 0xB2. VST 3 numbers channel pressure
    // and pitch bend 128 and 129, after the MIDI controllers, which makes 130 the first number out
    // of range.
    adapter.setAssignment(0, vst3::kPitchBend, 40u);
    adapter.setAssignment(2, 7, 41u);
    adapter.setAssignment(2, vst3::kAfterTouch, 42u);
    adapter.setAssignment(16, 7, 43u);   // no such channel: ignored
    adapter.setAssignment(0, 130, 44u);  // no such controller: ignored
    EXPECT_EQ(adapter.getAssignment(0, vst3::kPitchBend), 40u);
    EXPECT_FALSE(adapter.getAssignment(1, vst3::kPitchBend));
    // Bend up fully, centre, down fully; volume on channel 3; pressure; unmapped messages; a note.
    adapter.addEvents(midi({{0xE0, 0x7F, 0x7F}, {0xE0, 0x00, 0x40}, {0xE0, 0x00, 0x00}, {0xB2, 7, 127}, {0xD2, 64},
                            {0xB2, 8, 10}, {0xE1, 0, 0}, {0xC2, 5}, {0x90, 60, 100}}));
    using Change = std::tuple<vst3::ParamID, vst3::int32, double>;
    std::vector<Change> changes;
    for (const auto& change : adapter.getParameterChanges())
        changes.emplace_back(change.id, change.sampleOffset, change.value);
    // A bend is 14 bits, low byte first: 0x7F 0x7F is 16383 and gives 1.0, while 0x00 0x40 is 64 *
    // 128 = 8192, just above one half. Controller 8, the bend on channel 1 and the program change
    // have no assignment and leave nothing.
    const std::vector<Change> expected{{40u, 0, 1.0}, {40u, 1, 8192.0 / 16383.0}, {40u, 2, 0.0}, {41u, 3, 1.0}, {42u, 4, 64.0 / 127.0}};
    EXPECT_EQ(changes, expected);
    EXPECT_EQ(adapter.getEventCount(), 1) << "the note stays an event";
    adapter.clear();
    EXPECT_TRUE(adapter.getParameterChanges().empty());
    // nullopt removes an assignment: the bend that gave 1.0 above now gives no change.
    adapter.setAssignment(0, vst3::kPitchBend, std::nullopt);
    adapter.addEvents(midi({{0xE0, 0x7F, 0x7F}}));
    EXPECT_TRUE(adapter.getParameterChanges().empty());
}

TEST(Vst3MidiAdapter, eventsAccumulateUntilEmptiedAndTheReservedRoomIsNotExceeded)
{
    // Room for three events and for one list kept alive for its data bytes.
    vardun::dsp::Vst3MidiAdapter adapter(3, 1);
    auto withSysex = midi({{0xF0, 1, 2, 0xF7}});
    const std::uint8_t* bytes = withSysex->getMidiEvent(0).data;
    adapter.addEvents(withSysex);
    withSysex.reset();  // the adapter keeps the list whose bytes its data event points into
    adapter.addEvents(midi({{0xF0, 3, 4, 0xF7}}));  // no room to keep a second list: dropped
    adapter.addEvents(midi({{0x90, 60, 1}, {0x90, 61, 1}, {0x90, 62, 1}}));
    // The first list takes one place and the notes 60 and 61 the other two; note 62 finds no room
    // and is dropped. The event at index 2 is therefore pitch 61.
    ASSERT_EQ(adapter.getEventCount(), 3);
    vst3::Event event{};
    adapter.getEvent(0, event);
    // The same address as in the list: the event points at the message's bytes and does not copy
    // them, so they must outlive the caller's own pointer.
    EXPECT_EQ(event.data.bytes, bytes);
    EXPECT_EQ(event.data.bytes[1], 1);
    adapter.getEvent(2, event);
    EXPECT_EQ(event.noteOn.pitch, 61);
    // A null list empties the adapter instead of adding nothing to it.
    adapter.addEvents(nullptr);
    EXPECT_EQ(adapter.getEventCount(), 0);
}

}  // namespace
