// Host automation of a parameter the scene browser lists: a second thread plays the host's audio
// thread and goes through the plug-in's own entry points (blocks, then parameter changes) while the
// window thread draws the browser. The browser's listener only marks the window: the audio thread
// allocates nothing and runs on while the window thread holds the UI lock and the browser's and the view's tree locks.
// This area runs under ThreadSanitizer too (tools/test-tsan.sh).

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "browsers/BrowserSupport.h"
#include "processing/AllocationCounter.h"
#include "processing/model/IParameter.h"
#include "processing/model/ModelController.h"
#include "vardun/tavik/components/windows/UILock.h"

namespace browsers_test {

namespace {

constexpr int kBlock = 256;
constexpr int kParameter = 2;

/// The host's audio thread: blocks and automation of one host parameter through the effect's
/// record, the way a host calls them. Counts what it allocates.
class AudioThread {
public:
    AudioThread(platform::vst2::AEffect* effect, int blocks, int changesPerBlock)
        : m_effect(effect), m_blocks(blocks), m_changes(changesPerBlock)
    {
    }
    ~AudioThread() { join(); }

    void start()
    {
        m_thread = std::thread([this] { run(); });
    }
    bool finished() const { return m_finished.load(); }
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    long allocations() const { return m_allocations; }
    float lastValue() const { return m_lastValue; }

private:
    void run()
    {
        float* inputs[2] = {m_in[0].data(), m_in[1].data()};
        float* outputs[2] = {m_out[0].data(), m_out[1].data()};
        const int changes = m_blocks * m_changes;
        corvane::test::AllocationScope scope;
        for (int block = 0, change = 0; block < m_blocks; ++block) {
            m_effect->processReplacing(m_effect, inputs, outputs, kBlock);
            for (int i = 0; i < m_changes; ++i, ++change) {
                m_lastValue = float(change + 1) / float(changes);
                m_effect->setParameter(m_effect, kParameter, m_lastValue);
            }
        }
        m_allocations = scope.count();
        m_finished.store(true);
    }

    platform::vst2::AEffect* m_effect;
    int m_blocks;
    int m_changes;
    std::vector<float> m_in[2] = {std::vector<float>(kBlock, 0.0f), std::vector<float>(kBlock, 0.0f)};
    std::vector<float> m_out[2] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
    std::thread m_thread;
    std::atomic<bool> m_finished{false};
    long m_allocations = -1;
    float m_lastValue = 0.0f;
};

}  // namespace

class HostAutomation : public OpenSceneBrowserFixture {
protected:
    void SetUp() override
    {
        OpenSceneBrowserFixture::SetUp();
        if (HasFatalFailure())
            return;
        instance->setSampleRate(44100.0f);
        instance->setBlockSize(kBlock);
        effect = instance->getAeffect();
        parameter = kel::gui::getModelControllerForComponent(view)->getHostParameter(kParameter);
        ASSERT_TRUE(parameter);
    }

    platform::vst2::AEffect* effect = nullptr;
    std::shared_ptr<kel::processing::IParameter> parameter;
};

TEST_F(HostAutomation, aListedParameterAutomatedOnTheAudioThreadOnlyMarksTheBrowser)
{
    // The parameter's entry on screen, so the refresh timer draws its value bar.
    ASSERT_TRUE(clickEntry(0, "Main Scene"));
    ASSERT_TRUE(clickEntry(1, "Parameter"));
    ASSERT_TRUE(clickEntry(2, "Add Parameter"));
    ASSERT_TRUE(clickEntry(3, "Host Parameter"));
    const std::string entry = "Host Parameter: " + std::to_string(kParameter);
    ASSERT_TRUE(pumpUntil([&] { return rowOf(4, entry) >= 0 && !scrolling(); })) << entry << " was never listed";

    // Automation while the window thread runs its timers and draws the lists.
    {
        AudioThread audio(effect, 100, 8);
        audio.start();
        EXPECT_TRUE(pumpUntil([&] { return audio.finished(); }, 20000)) << "the audio thread never finished";
        audio.join();
        if (corvane::test::AllocationScope::available()) {
            EXPECT_EQ(audio.allocations(), 0) << "the audio thread allocated";
        }
        EXPECT_FLOAT_EQ(parameter->getValue(), audio.lastValue()) << "the automation did not reach the parameter";
    }
    pumpFor(2 * gc::KelMainBrowserCtrl::kRefreshMs);

    // Automation while the window thread holds the locks a redraw takes: the audio thread must not
    // need any of them.
    {
        AudioThread audio(effect, 50, 8);
        bool finishedUnderLocks = false;
        {
            const vtc::UILock::Guard ui;
            std::scoped_lock locks(browser->getTreeLock(), browser->getColumnBrowser()->getTreeLock(),
                                   view->getTreeLock(), parent->getTreeLock());
            audio.start();
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!audio.finished() && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            finishedUnderLocks = audio.finished();
        }
        audio.join();
        EXPECT_TRUE(finishedUnderLocks) << "the audio thread waited for a lock the window thread held";
        if (corvane::test::AllocationScope::available()) {
            EXPECT_EQ(audio.allocations(), 0) << "the audio thread allocated";
        }
        // The marks of the whole batch make one redraw, which the window thread does.
        EXPECT_TRUE(controller->refreshIfDirty()) << "the automation did not mark the browser";
        EXPECT_FALSE(controller->refreshIfDirty()) << "one batch of changes asked for two redraws";
    }
    pumpFor(2 * gc::KelMainBrowserCtrl::kRefreshMs);
    screenshot(browser, "scene-browser-automated.png");
}

}  // namespace browsers_test
