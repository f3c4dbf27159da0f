// The scanning dialog and the controller's scan thread: rows made from what arrived within one tick,
// the report and the failure, "Cancel" that waits for the scan without blocking the window thread,
// a second scan refused by name, a database held by another process, and a setup window closed in
// the middle of a scan before the module ends.

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>

#include "processing/collection/PluginCollection.h"
#include "setup/SetupSupport.h"
#include "support/FakeHostInfo.h"
#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/com/threads/TimedLock.h"

namespace setup_test {

namespace {

/// Makes the collection's probe wait at each file until opened (bounded, so a failing test ends).
class Gate {
public:
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    /// Installs a probe on `collection` that waits here, then probes for real.
    void install(com::PluginCollection& collection)
    {
        collection.setProbe([this](const std::shared_ptr<kel::processing::IHostInfo>& host, ::processing::PluginInfo& info) {
            ++m_entries;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_open; });
            }
            com::PluginCollection::defaultProbe(host, info);
        });
    }
    bool entered() const { return m_entries.load() > 0; }
    /// How many files the probe was asked for.
    int entries() const { return m_entries.load(); }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    std::atomic<int> m_entries{0};
};

/// What one scan's callbacks received, from the scan thread.
struct Recorder {
    std::mutex mutex;
    std::vector<std::pair<std::string, gc::SetupCtrl::FileStatus>> files;
    std::vector<std::array<int, 3>> done;
    std::vector<std::string> errors;

    gc::SetupCtrl::FileCallback file()
    {
        return [this](const std::string& path, gc::SetupCtrl::FileStatus status) {
            std::lock_guard lock(mutex);
            files.emplace_back(path, status);
        };
    }
    gc::SetupCtrl::DoneCallback finished()
    {
        return [this](int succeeded, int failed, int skipped) {
            std::lock_guard lock(mutex);
            done.push_back({succeeded, failed, skipped});
        };
    }
    gc::SetupCtrl::ErrorCallback error()
    {
        return [this](std::string message) {
            std::lock_guard lock(mutex);
            errors.push_back(std::move(message));
        };
    }
};

}  // namespace

class ScanningDialogTest : public SetupFixture {
protected:
    void TearDown() override
    {
        gate.open();
        SetupFixture::TearDown();
        collection.reset();
    }

    gc::SetupCtrl::Ptr controller()
    {
        auto made = std::make_shared<gc::SetupCtrl>();
        made->setHostInfo(std::make_shared<corvane::test::FakeHostInfo>());
        made->setCircuitView(view);
        return made;
    }
    gc::ScanningDialog::Ptr openDialog()
    {
        auto dialog = gc::ScanningDialog::create(editor);
        dialog->validate();
        dialog->pack();
        dialog->centerTo({});
        dialog->open();
        EXPECT_TRUE(pumpUntil([&] { return dialog->isOpen(); })) << "the scanning dialog did not open";
        return dialog;
    }
    /// The collection of the base folder, held by the test so that the scan uses its probe.
    com::PluginCollection& heldCollection()
    {
        if (!collection)
            collection = com::PluginCollection::instance();
        return *collection;
    }

    /// The fixture folder's modules, each of which a whole scan probes.
    std::set<std::string> fixtureModules() const
    {
        std::set<std::string> modules;
        for (const char* name : {"3BandEQ-vst.so", "PingPongPan-vst.so", "hostingNoMagic.so", "hostingShell.so"})
            modules.insert((base.plugins / name).string());
        return modules;
    }
    /// Waits for the held lock of another process on the collection's file: a write of ours is refused.
    bool writeLockHeld()
    {
        for (int i = 0; i < 100; ++i) {
            if (sqliteShell(base.db(), "BEGIN IMMEDIATE; ROLLBACK;").find("locked") != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    /// The dialog's failure: "Scan Failed:" and `message` as its last rows, "OK" disabled, and
    /// "Cancel" the way out.
    void expectFailureWithCancelAsTheOnlyWayOut(const gc::ScanningDialog::Ptr& dialog, const std::string& message)
    {
        const auto listed = rows(dialog->getList());
        ASSERT_GE(listed.size(), 2u);
        EXPECT_EQ(std::vector<std::string>(listed.end() - 2, listed.end()),
                  (std::vector<std::string>{"Scan Failed:", message}));
        EXPECT_FALSE(dialog->getOkButton()->isEnabled());
        EXPECT_TRUE(dialog->getCancelButton()->isEnabled());
        click(dialog->getCancelButton());
        EXPECT_TRUE(pumpUntil([&] { return !dialog->isOpen(); })) << "Cancel did not close the failed dialog";
    }
    /// Over the editor, a scanning dialog whose scan of the fixture folder is held at its first
    /// file; empty on failure.
    gc::ScanningDialog::Ptr dialogScanHeldAtItsFirstFile()
    {
        configure({base.plugins}, false);
        gate.install(heldCollection());
        openEditor();
        if (HasFatalFailure())
            return nullptr;
        auto dialog = openDialog();
        dialog->setController(controller());
        EXPECT_TRUE(pumpUntil([&] { return gate.entered(); }, 10000)) << "the scan never reached a file";
        return gate.entered() ? dialog : nullptr;
    }
    /// A rescan from the setup window, held at its first file; then the setup window's "Cancel",
    /// and the scanning dialog goes with it while the scan still runs.
    void closeTheSetupWindowMidScan()
    {
        configure({base.plugins}, false);
        gate.install(heldCollection());
        openEditor();
        openSetup();
        ASSERT_FALSE(HasFatalFailure());
        click(button("rescan"));
        gc::ScanningDialog::Ptr dialog;
        ASSERT_TRUE(pumpUntil([&] { return (dialog = findWindow<gc::ScanningDialog>()) != nullptr; }));
        EXPECT_FALSE(setup->getRescanButton()->isEnabled());
        ASSERT_TRUE(pumpUntil([&] { return gate.entered(); }, 10000)) << "the scan never reached a file";

        click(button("Cancel"));  // the setup window's: the dialog goes with it
        ASSERT_TRUE(pumpUntil([&] { return !dialog->isOpen() && !setup->isOpen(); })) << "the dialog outlived its parent";
        setup.reset();
    }

    Gate gate;
    com::PluginCollection::Ptr collection;
};

TEST_F(ScanningDialogTest, whatArrivesWithinOneTickBecomesOneRowPerFileThenTheReport)
{
    openEditor();
    ASSERT_FALSE(HasFatalFailure());
    auto dialog = openDialog();
    const auto sink = dialog->getSink();
    sink->onFileStatus("/a/skipped.so", gc::SetupCtrl::Loading);
    sink->onFileStatus("/a/skipped.so", gc::SetupCtrl::Skipped);
    sink->onFileStatus("/a/working.so", gc::SetupCtrl::Loading);
    dialog->flushPending();
    EXPECT_EQ(rows(dialog->getList()), (std::vector<std::string>{"/a/skipped.so->SKIPPED", "/a/working.so"}));

    sink->onFileStatus("/a/working.so", gc::SetupCtrl::Succeed);
    sink->onFileStatus("/a/broken.so", gc::SetupCtrl::Loading);
    sink->onFileStatus("/a/broken.so", gc::SetupCtrl::Failed);
    sink->onScanDone(7, 1, 0);  // the collection's whole table, not the rows of this scan
    dialog->flushPending();
    EXPECT_EQ(rows(dialog->getList()),
              (std::vector<std::string>{"/a/skipped.so->SKIPPED", "/a/working.so->SUCCEED", "/a/broken.so->FAILED",
                                        gc::ScanningDialog::kRule, "Scan complete.", "Succeed: 7.", "Failed: 1.",
                                        "Skipped: 0.", "Don't forget to rescan when folder content changed!",
                                        gc::ScanningDialog::kRule}));
    EXPECT_TRUE(dialog->getOkButton()->isEnabled());
    EXPECT_FALSE(dialog->getCancelButton()->isEnabled());

    // Once the dialog is gone the sink drops what the scan still sends.
    dialog->close();
    pumpFor(100);
    std::weak_ptr<gc::ScanningDialog> gone = dialog;
    dialog.reset();
    ASSERT_TRUE(pumpUntil([&] { return gone.expired(); })) << "the toolkit kept the closed dialog";
    sink->onFileStatus("/a/late.so", gc::SetupCtrl::Loading);
    EXPECT_TRUE(sink->take().rows.empty());
}

TEST_F(ScanningDialogTest, aScanWithoutHostInformationDoesNotStart)
{
    gc::SetupCtrl bare;
    Recorder recorder;
    EXPECT_THROW(bare.startScan(recorder.file(), recorder.finished(), recorder.error()),
                 vardun::com::exceptions::IllegalStateException);
    EXPECT_TRUE(gc::SetupCtrl::isScanFinished());
}

TEST_F(ScanningDialogTest, aSecondScanWhileOneRunsIsRefusedByNameAndTheFirstRunsToItsEnd)
{
    configure({base.plugins}, false);
    gate.install(heldCollection());
    const auto first = controller();
    const auto second = controller();
    Recorder one, two;
    first->startScan(one.file(), one.finished(), one.error());
    second->startScan(two.file(), two.finished(), two.error());
    {
        std::lock_guard lock(two.mutex);
        EXPECT_EQ(two.errors, std::vector<std::string>{"scan already running."});
    }
    EXPECT_FALSE(gc::SetupCtrl::isScanFinished());
    gate.open();
    ASSERT_TRUE(pumpUntil([] { return gc::SetupCtrl::isScanFinished(); }, 60000)) << "the scan did not end";
    first->joinScan();

    std::lock_guard lockOne(one.mutex);
    std::lock_guard lockTwo(two.mutex);
    EXPECT_TRUE(two.files.empty());
    EXPECT_TRUE(two.done.empty());
    EXPECT_TRUE(one.errors.empty());
    ASSERT_EQ(one.done.size(), 1u);
    // Every file first as loading, then with its result, once.
    std::map<std::string, std::vector<gc::SetupCtrl::FileStatus>> byFile;
    for (const auto& [path, status] : one.files)
        byFile[path].push_back(status);
    EXPECT_GE(byFile.size(), 4u);
    for (const auto& [path, statuses] : byFile) {
        ASSERT_EQ(statuses.size(), 2u) << path;
        EXPECT_EQ(statuses[0], gc::SetupCtrl::Loading) << path;
        EXPECT_NE(statuses[1], gc::SetupCtrl::Loading) << path;
    }
    const auto count = [&](const char* access) {
        return std::stoi(sqliteShell(base.db(), std::string("select count(*) from plugins where access=") + access));
    };
    EXPECT_EQ(one.done[0], (std::array<int, 3>{count("1"), count("2"), count("0")}));
}

TEST_F(ScanningDialogTest, cancelDuringAScanKeepsTheWindowThreadRunningAndClosesOnceTheScanEnded)
{
    const auto dialog = dialogScanHeldAtItsFirstFile();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(pumpUntil([&] { return !rows(dialog->getList()).empty(); })) << "the loading file was not listed";

    click(dialog->getCancelButton());
    EXPECT_TRUE(dialog->isCancelling());
    // The scan thread is held at its file: the dialog waits for it, the window thread does not.
    int ticks = 0;
    auto timer = vtc::ToolkitTimerType::create(20);
    timer->setRepetitions(-1);
    timer->addEventListener([&ticks](void*, const vtc::TimerEvent&) { ++ticks; });
    timer->start();
    pumpFor(400);
    timer->stop();
    EXPECT_GT(ticks, 5) << "the window thread was blocked";
    EXPECT_TRUE(dialog->isOpen());
    EXPECT_FALSE(gc::SetupCtrl::isScanFinished());

    gate.open();
    EXPECT_TRUE(pumpUntil([&] { return !dialog->isOpen(); }, 30000)) << "the dialog did not close after the scan ended";
    EXPECT_TRUE(gc::SetupCtrl::isScanFinished());
}

TEST_F(ScanningDialogTest, aDatabaseHeldByAnotherProcessShowsTheFailureWithCancelAsTheOnlyWayOut)
{
    configure({base.plugins});
    heldCollection();
    collection.reset();
    // A file of an older build, in rollback-journal mode: the other process's exclusive lock keeps
    // even readers out beyond the (shortened) busy wait.
    ASSERT_EQ(sqliteShell(base.db(), "PRAGMA journal_mode=DELETE;"), "delete\n");
    vardun::com::LockWaits::setTestDivisor(100);
    struct RestoreWaits {
        ~RestoreWaits() { vardun::com::LockWaits::setTestDivisor(1); }
    } restore;
    ForeignLock lock(base.db());
    bool held = false;
    for (int i = 0; i < 100 && !held; ++i) {
        held = sqliteShell(base.db(), "SELECT COUNT(*) FROM sqlite_master;").find("locked") != std::string::npos;
        if (!held)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(held) << "sqlite3 did not take the lock within 5 s";

    openEditor();
    ASSERT_FALSE(HasFatalFailure());
    auto dialog = openDialog();
    dialog->setController(controller());
    ASSERT_TRUE(pumpUntil([&] { return dialog->hasFailed(); }, 20000)) << "no failure reported";
    EXPECT_EQ(rows(dialog->getList()), (std::vector<std::string>{"Scan Failed:", "database access failed."}));
    expectFailureWithCancelAsTheOnlyWayOut(dialog, "database access failed.");
}

TEST_F(ScanningDialogTest, aSetupWindowClosedMidScanStopsItsDialogAndTheModulesEndJoinsTheScan)
{
    closeTheSetupWindowMidScan();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(gc::SetupWindow::getCurrentScanningDialog(), nullptr);
    EXPECT_FALSE(gc::SetupCtrl::isScanFinished());

    // The last instance goes while the scan still runs: its end waits for the scan.
    std::thread opener([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        gate.open();
    });
    kel::processing::CorvanePlug::unregisterView(view);
    view.reset();
    instance->close();
    instance.reset();
    opener.join();
    EXPECT_TRUE(gc::SetupCtrl::isScanFinished());
    EXPECT_EQ(readFile(com::Settings::instance().getLogFilePath()).find("did not end"), std::string::npos);
}

TEST_F(ScanningDialogTest, aFailingDatabaseDuringTheScanShowsTheUpdateFailureWithCancelAsTheOnlyWayOut)
{
    vardun::com::LockWaits::setTestDivisor(100);
    struct RestoreWaits {
        ~RestoreWaits() { vardun::com::LockWaits::setTestDivisor(1); }
    } restore;
    const auto dialog = dialogScanHeldAtItsFirstFile();
    ASSERT_TRUE(dialog);
    {
        // While the first file is probed another process takes the write lock: its row cannot be
        // written beyond the (shortened) busy wait.
        ForeignLock lock(base.db());
        ASSERT_TRUE(writeLockHeld()) << "sqlite3 did not take the lock within 5 s";
        gate.open();
        ASSERT_TRUE(pumpUntil([&] { return dialog->hasFailed(); }, 20000)) << "no failure reported";
    }
    EXPECT_TRUE(pumpUntil([] { return gc::SetupCtrl::isScanFinished(); })) << "the failed scan's thread did not end";
    expectFailureWithCancelAsTheOnlyWayOut(dialog, "database update failed.");
}

TEST_F(ScanningDialogTest, aDialogClosedWithItsParentAsksTheScanToStopBeforeItsNextFile)
{
    closeTheSetupWindowMidScan();
    ASSERT_FALSE(HasFatalFailure());
    gate.open();
    ASSERT_TRUE(pumpUntil([] { return gc::SetupCtrl::isScanFinished(); }, 30000)) << "the scan did not end";
    EXPECT_EQ(gate.entries(), 1) << "the scan went on to further files after its dialog was gone";
}

TEST_F(ScanningDialogTest, aRefusedDialogsCancelAndItsCloseWithItsParentLeaveTheRunningScanAlone)
{
    configure({base.plugins}, false);
    gate.install(heldCollection());
    openEditor();
    ASSERT_FALSE(HasFatalFailure());
    const auto running = controller();
    Recorder recorder;
    running->startScan(recorder.file(), recorder.finished(), recorder.error());
    ASSERT_TRUE(pumpUntil([&] { return gate.entered(); }, 10000)) << "the scan never reached a file";

    // Refused, then "Cancel".
    auto cancelled = openDialog();
    cancelled->setController(controller());
    click(cancelled->getCancelButton());
    EXPECT_TRUE(pumpUntil([&] { return !cancelled->isOpen(); })) << "Cancel left the refused dialog open";

    // Refused, then closed with its parent before its first tick showed the refusal.
    auto parent = vtc::FramedWindow::create(nullptr);
    parent->setWindowBounds(Rectangle(100, 100, 300, 200));
    parent->open();
    ASSERT_TRUE(pumpUntil([&] { return parent->isOpen(); }));
    auto closed = gc::ScanningDialog::create(parent);
    closed->validate();
    closed->pack();
    closed->open();
    ASSERT_TRUE(pumpUntil([&] { return closed->isOpen(); }));
    closed->setController(controller());
    parent->close();
    EXPECT_TRUE(pumpUntil([&] { return !closed->isOpen(); })) << "the dialog outlived its parent";

    gate.open();
    ASSERT_TRUE(pumpUntil([] { return gc::SetupCtrl::isScanFinished(); }, 60000)) << "the scan did not end";
    running->joinScan();
    std::lock_guard lock(recorder.mutex);
    EXPECT_TRUE(recorder.errors.empty());
    EXPECT_EQ(recorder.done.size(), 1u);
    std::set<std::string> finished;
    for (const auto& [path, status] : recorder.files)
        if (status != gc::SetupCtrl::Loading)
            finished.insert(path);
    EXPECT_EQ(finished, fixtureModules()) << "the running scan was stopped by a dialog it never belonged to";
}

}  // namespace setup_test
