/*
 * Checks how a graph spreads MIDI events: those from the host go to each member that implements
 * the MIDI interface, wired or not, and those a member sends go to the others but not back to it.
 * MidiMember stores the pointers it receives and fires a signal on send, and MidiFixture adds it
 * through a janitor, which registers it. Results are read right after the call, so delivery has to
 * be synchronous.
 */
#include <gtest/gtest.h>

#include <vector>

#include <boost/signals2/signal.hpp>

#include "graph/GraphTestSupport.h"
#include "processing/node/IMidiEventProcessor.h"
#include "support/DelayAdapter.h"
#include "vardun/dsp/DefaultMidiEvents.h"

namespace {

using namespace corvane::test;
using vardun::dsp::IMidiEvents;

/// A graph member that takes part in MIDI: it records what it receives and sends on request.
class MidiMember : public DelayAdapter, public processing::IMidiEventProcessor {
public:
    using DelayAdapter::DelayAdapter;

    void processMidiEvents(const std::shared_ptr<IMidiEvents>& events) override { received.push_back(events); }
    boost::signals2::connection addMidiListener(MidiListener listener) override
    {
        return m_sent.connect(std::move(listener));
    }
    boost::signals2::connection addTrackedMidiListener(MidiListener listener, const std::weak_ptr<void>& tracked) override
    {
        // track_foreign takes a std::weak_ptr; once the tracked object has expired, the signal
        // drops the slot instead of calling it.
        return m_sent.connect(Signal::slot_type(std::move(listener)).track_foreign(tracked));
    }
    void send(const std::shared_ptr<IMidiEvents>& events) { m_sent(midiSenderId(), events); }

    std::vector<std::shared_ptr<IMidiEvents>> received;

private:
    using Signal = boost::signals2::signal<void(void*, const std::shared_ptr<IMidiEvents>&)>;
    Signal m_sent;
};

struct MidiFixture : GraphFixture {
    std::shared_ptr<MidiMember> member()
    {
        auto m = processing::makeObject<MidiMember>(host, 1, 1, 0);
        graph->getJanitor()->addProcessAdapter(m);
        return m;
    }
    std::shared_ptr<IMidiEvents> events = vardun::dsp::DefaultMidiEvents::create();
};

TEST(GraphMidi, hostEventsReachEveryMemberConnectedOrNot)
{
    MidiFixture f;
    auto a = f.member();
    auto b = f.member();
    // This adapter has no MIDI interface, so the dispatch has to pass over it without failing.
    auto plain = DelayAdapter::create(f.host);
    f.graph->getJanitor()->addProcessAdapter(plain);
    f.connect(f.graph->getStartNode(), a->getInputNode(0));
    f.graph->dispatchHostMidiEvents(f.events);
    ASSERT_EQ(a->received.size(), 1u);
    ASSERT_EQ(b->received.size(), 1u);
    EXPECT_EQ(a->received[0], f.events);  // shared, not copied
    EXPECT_EQ(b->received[0], f.events);
}

TEST(GraphMidi, aMembersEventsReachEveryOtherMemberButItself)
{
    MidiFixture f;
    auto a = f.member();
    auto b = f.member();
    auto c = f.member();
    a->send(f.events);
    EXPECT_TRUE(a->received.empty());
    EXPECT_EQ(b->received.size(), 1u);
    EXPECT_EQ(c->received.size(), 1u);
}

TEST(GraphMidi, aMemberThatLeavesAndReturnsIsRegisteredOnce)
{
    MidiFixture f;
    auto a = f.member();
    auto b = f.member();
    f.graph->getJanitor()->removeProcessAdapter(a);
    a->send(f.events);
    EXPECT_TRUE(b->received.empty());
    f.graph->getJanitor()->addProcessAdapter(a);
    a->send(f.events);
    // A registration left over from before the removal would deliver the event twice and give 2.
    EXPECT_EQ(b->received.size(), 1u);
    f.graph->dispatchHostMidiEvents(f.events);
    // The 1 is the host's event alone: neither of a's own sends came back to it.
    EXPECT_EQ(a->received.size(), 1u);
}

TEST(GraphMidi, aGraphWithoutMembersDispatchesNothing)
{
    MidiFixture f;
    EXPECT_NO_THROW(f.graph->dispatchHostMidiEvents(f.events));
    EXPECT_NO_THROW(f.graph->dispatchMidiEvents(nullptr, f.events));
}

}  // namespace
