// "Remote Channel Receivers" with channels that another program publishes: the test sender runs as a
// process of its own, after the section was opened; its channel shows up at the next poll, and
// adding it makes a receiver of that channel that plays the sender's stream. A channel in slot 5 of
// the table (the slots before it taken) shows up too.

#include <cstring>

#include "browsers/BrowserSupport.h"
#include "gui/KelBrowserCircuit.h"
#include "interprocess/InterprocessSupport.h"
#include "processing/interprocess/RemoteChReceiver.h"
#include "processing/interprocess/RemoteChannelManager.h"
#include "processing/interprocess/SessionManager.h"
#include "processing/model/ProcessorAdapter.h"

namespace browsers_test {

namespace {

namespace ip = kel::processing::interprocess;
using corvane::test::ChildProcess;
using corvane::test::RawRegion;
using corvane::test::RegionNames;
using Table = ip::SessionManager;
constexpr int kBlock = 256;

}  // namespace

class RemoteChannels : public OpenSceneBrowserFixture {
protected:
    void SetUp() override
    {
        OpenSceneBrowserFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Receivers are the real ones the component factory makes, placed by the circuit controller.
        receivers->real = kel::gui::getBrowserCircuit();
        controller->setCircuit(receivers);
        // The host's settings, as a host gives them before the editor opens: the receiver takes the
        // sender's stream only at the host's block size.
        instance->setSampleRate(44100.0f);
        instance->setBlockSize(kBlock);
    }
    void TearDown() override
    {
        for (auto& sender : senders) {
            sender->kill(SIGTERM);  // it unpublishes its channel and leaves
            EXPECT_TRUE(sender->waitForExit(std::chrono::seconds(5))) << "a sender did not leave on SIGTERM";
        }
        senders.clear();
        for (const auto& filler : fillers)
            ip::RemoteChannelManager::instance().unpublish(filler);
        BrowserFixture::TearDown();
    }

    /// A sender process publishing `channel`; empty when it did not come up.
    ChildProcess* startSender(const std::string& channel)
    {
        senders.push_back(std::make_unique<ChildProcess>(
            std::vector<std::string>{CORVANE_TEST_SENDER, channel, names.make("corvane-stream-"), std::to_string(kBlock), "2"}));
        const std::string line = senders.back()->readLine();
        EXPECT_EQ(line, "ready") << "the sender of " << channel;
        return line == "ready" ? senders.back().get() : nullptr;
    }
    static std::string labelOf(const std::string& channel) { return "test sender " + channel; }

    /// Waits for the channel's row; the section polls every 3 s, so one poll and some room.
    bool listed(const std::string& channel)
    {
        return pumpUntil([&] { return rowOf(2, labelOf(channel)) >= 0 && !scrolling(); },
                         gc::KelMainBrowserCtrl::kChannelPollMs + 3000);
    }

    /// Selects the channel's row, presses "add to scene" and checks that a receiver of that channel
    /// joined the circuit and plays the sender's stream.
    void addAndCheckReceiver(const std::string& channel)
    {
        ASSERT_TRUE(clickEntry(2, labelOf(channel)));
        ASSERT_TRUE(pumpUntil([&] { return browser->getAddButton()->isEnabled(); })) << "the channel armed nothing";
        const std::size_t before = receivers->calls.size();
        clickButton(browser->getAddButton());
        ASSERT_TRUE(pumpUntil([&] { return receivers->calls.size() >= before + 2; })) << "adding did nothing";
        EXPECT_EQ(receivers->calls[before], "receiver " + channel);
        EXPECT_EQ(statusText().find(" added to scene."), statusText().size() - std::strlen(" added to scene."))
            << statusText();

        std::shared_ptr<ip::RemoteChReceiver> receiver;
        for (const auto& child : view->getContentPanel()->getComponents()) {
            const auto node = std::dynamic_pointer_cast<gc::KelProcessorNode>(child.get());
            if (!node)
                continue;
            const auto adapter = std::dynamic_pointer_cast<kel::processing::ProcessorAdapter>(
                kel::gui::getBrowserCircuit()->findModel(view, node));
            const auto model =
                adapter ? std::dynamic_pointer_cast<ip::RemoteChReceiver>(adapter->getProcessor()) : nullptr;
            if (model && model->getChannelName() == channel)
                receiver = model;
        }
        ASSERT_TRUE(receiver) << "no receiver of " << channel << " in the circuit";
        EXPECT_TRUE(pumpUntil([&] { return receiver->isConnected(); }, 2 * ip::RemoteChReceiver::kReconnectMs + 2000))
            << "the receiver never joined the sender's stream: " << receiver->getText();
    }

    /// The channel name in slot `slot` of the table, read as another process would see it.
    static std::string slotName(const RawRegion& table, std::size_t slot)
    {
        const auto* entry = reinterpret_cast<const Table::Entry*>(table.base + offsetof(Table::Layout, entries)) + slot;
        return std::string(entry->name, strnlen(entry->name, Table::kFieldSize));
    }

    RegionNames names;
    std::vector<std::unique_ptr<ChildProcess>> senders;
    std::vector<std::string> fillers;
    std::shared_ptr<RecordingCircuit> receivers = std::make_shared<RecordingCircuit>();
};

TEST_F(RemoteChannels, aSenderProcessStartedAfterTheSectionOpenedIsListedAndAddsItsReceiver)
{
    ASSERT_TRUE(clickEntry(0, "Main Scene"));
    ASSERT_TRUE(clickEntry(1, "Remote Channel Receivers"));
    pumpFor(200);

    const std::string channel = "browser-ch-" + ip::createUniqueName();
    ASSERT_TRUE(startSender(channel));
    ASSERT_TRUE(listed(channel)) << "the sender's channel was not listed after a poll";
    addAndCheckReceiver(channel);
    screenshot(browser, "remote-channels.png");
}

TEST_F(RemoteChannels, aChannelInSlotFiveIsListedAfterTheSlotsBeforeItWereTaken)
{
    ASSERT_TRUE(clickEntry(0, "Main Scene"));
    ASSERT_TRUE(clickEntry(1, "Remote Channel Receivers"));

    // Take every free slot below 5 (a new entry goes to the first free slot), and wait until the
    // browser shows the fillers: from then on the sender's channel is the only change.
    auto& channels = ip::RemoteChannelManager::instance();
    RawRegion table(ip::RemoteChannelManager::kRegionName);
    // Counted by their rows, not by the table's length: tests beside this one publish and leave
    // channels of their own meanwhile.
    const auto fillerRows = [&] {
        const auto list = browser->getColumnBrowser()->getColumnView()->getList(2);
        int count = 0;
        for (int i = 0; list && i < list->gc::KelBrowser::ListType::Model::getSize(); ++i)
            count += list->getElementAt(i).data.name == "filler";
        return count;
    };
    const auto slotOf = [&](const std::string& name) {
        for (std::size_t slot = 0; slot < Table::kEntries; ++slot)
            if (slotName(table, slot) == name)
                return int(slot);
        return -1;
    };
    // A program beside this one may leave a slot below 5 between the fill and the sender's start:
    // the sender then lands there, and goes, and the slots are filled again (a few tries).
    std::string channel;
    for (int attempt = 0; attempt < 3; ++attempt) {
        for (std::size_t slot = 0; slot < 5; ++slot)
            if (slotName(table, slot).empty())
                fillers.push_back(channels.publishUnique("corvane-stream-none", "filler"));
        for (std::size_t slot = 0; slot < 5; ++slot)
            ASSERT_FALSE(slotName(table, slot).empty()) << "slot " << slot << " stayed free";
        ASSERT_TRUE(slotName(table, 5).empty()) << "slot 5 is taken by another program: " << slotName(table, 5);
        ASSERT_TRUE(pumpUntil([&] { return fillerRows() >= int(fillers.size()) && !scrolling(); },
                              gc::KelMainBrowserCtrl::kChannelPollMs + 3000))
            << "the fillers were not listed";
        channel = "browser-ch-" + ip::createUniqueName();
        ChildProcess* sender = startSender(channel);
        ASSERT_NE(sender, nullptr);
        const int landed = slotOf(channel);
        if (landed < 0 || landed >= 5)
            break;
        sender->kill(SIGTERM);
        ASSERT_TRUE(sender->waitForExit(std::chrono::seconds(5))) << "a sender did not leave on SIGTERM";
        senders.pop_back();
    }
    ASSERT_EQ(slotName(table, 5), channel) << "the sender's channel did not land in slot 5";
    ASSERT_TRUE(listed(channel)) << "the channel in slot 5 was not listed after a poll";
    addAndCheckReceiver(channel);
}

}  // namespace browsers_test

namespace browsers_test {

TEST_F(RemoteChannels, aChannelNamedWithQuotesAndParenthesesMakesAReceiverOfExactlyThatChannel)
{
    ASSERT_TRUE(clickEntry(0, "Main Scene"));
    ASSERT_TRUE(clickEntry(1, "Remote Channel Receivers"));

    // Written into an address as it stands, the name would end the argument early.
    const std::string channel = "q'(\")x') ('y\\" + ip::createUniqueName();
    ASSERT_LT(channel.size(), Table::kFieldSize);
    ASSERT_TRUE(startSender(channel));
    ASSERT_TRUE(listed(channel)) << "the channel was not listed after a poll";
    addAndCheckReceiver(channel);
}

}  // namespace browsers_test
