// The scanning dialog and the setup controller's scan: one refresh tick that moves 10,000 queued
// file rows (5,000 files, each loading and then finished) into the dialog's list, and a first scan
// of the fixture plug-in folder through SetupCtrl::startScan, timed per file. Needs a display
// (xvfb-run): the dialog is a real window, never opened.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "com/ModuleDirectory.h"
#include "com/ModuleStartup.h"
#include "com/Settings.h"
#include "gui/components/setup/ScanningDialog.h"
#include "gui/components/setup/SetupCtrl.h"
#include "support/FakeHostInfo.h"

namespace {

namespace fs = std::filesystem;
namespace gc = kel::gui::components;

// Prepares the module on the first call and returns the same folder on later ones. The static
// initialiser runs once per process, so the copies and initiateModule are not repeated when the
// second benchmark calls in.
const fs::path& benchBase()
{
    static const fs::path base = [] {
        // The final 0 keeps a value that the caller's environment already sets.
        setenv("CORVANE_NO_DIALOGS", "1", 0);
        // The process id keeps runs that overlap in separate folders.
        const fs::path folder = fs::temp_directory_path() / ("corvane_setup_bench_" + std::to_string(::getpid()));
        fs::create_directories(folder / "plugins");
        const fs::path vst = "/usr/lib/vst";
        const fs::path test = CORVANE_TEST_PLUGIN_DIR;
        // skip_existing matters when a folder of the same name is left from an earlier run:
        // without it copy_file would throw on the file already there.
        fs::copy_file(vst / "3BandEQ-vst.so", folder / "plugins" / "3BandEQ-vst.so", fs::copy_options::skip_existing);
        fs::copy_file(vst / "PingPongPan-vst.so", folder / "plugins" / "PingPongPan-vst.so", fs::copy_options::skip_existing);
        fs::copy_file(test / "hostingNoMagic.so", folder / "plugins" / "hostingNoMagic.so", fs::copy_options::skip_existing);
        fs::copy_file(test / "hostingShell.so", folder / "plugins" / "hostingShell.so", fs::copy_options::skip_existing);
        ::com::initiateModule(::com::getModuleHandle(), folder.string());
        return folder;
    }();
    return base;
}

void BM_DrainTenThousandRowsInOneTick(benchmark::State& state)
{
    benchBase();
    constexpr int kFiles = 5000;
    std::vector<std::string> paths;
    for (int i = 0; i < kFiles; ++i)
        paths.push_back("/home/user/.vst/collection/plugin-" + std::to_string(i) + ".so");
    for (auto _ : state) {
        state.PauseTiming();
        auto dialog = gc::ScanningDialog::create(nullptr);
        const auto sink = dialog->getSink();
        // Two rows per file, Loading and then Succeed, are queued while the clock is stopped, so
        // only flushPending is timed.
        for (const auto& path : paths) {
            sink->onFileStatus(path, gc::SetupCtrl::Loading);
            sink->onFileStatus(path, gc::SetupCtrl::Succeed);
        }
        state.ResumeTiming();
        dialog->flushPending();
        state.PauseTiming();
        // The size must be 5,000 and not 10,000: the finished row of a path has to end up in the
        // same entry as its loading row.
        if (dialog->getList()->gc::ScanningDialog::TextList::Model::getSize() != kFiles)
            state.SkipWithError("the tick did not list every file");
        dialog.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 2 * kFiles);
}
BENCHMARK(BM_DrainTenThousandRowsInOneTick)->Unit(benchmark::kMillisecond);

void BM_FirstScanPerFixtureFile(benchmark::State& state)
{
    const fs::path base = benchBase();
    auto& settings = com::Settings::instance();
    settings.addPluginFolder((base / "plugins").string());
    settings.setBool("fastScan", false);  // every module is opened
    const auto controller = std::make_shared<gc::SetupCtrl>();
    controller->setHostInfo(std::make_shared<corvane::test::FakeHostInfo>());
    // Must equal the number of modules benchBase copies into the plugins folder, as the check
    // after the scan compares against it.
    constexpr int kFiles = 4;
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code ignored;
        // Removing the database and its SQLite side files makes every iteration a first scan.
        fs::remove(settings.getDbDumpPath(), ignored);
        fs::remove(settings.getDbDumpPath() + "-wal", ignored);
        fs::remove(settings.getDbDumpPath() + "-shm", ignored);
        // Both callbacks hold references to these locals, so the scan must be joined before the
        // iteration ends.
        std::atomic<int> files{0};
        std::atomic<bool> ended{false};
        state.ResumeTiming();
        controller->startScan(
            [&files](const std::string&, gc::SetupCtrl::FileStatus status) {
                // Loading is skipped so that a file counts once, by its outcome, whether that is
                // success or not.
                if (status != gc::SetupCtrl::Loading)
                    ++files;
            },
            [&ended](int, int, int) { ended = true; }, [&ended](std::string) { ended = true; });
        // Polling can add about 200 microseconds to an iteration, some 50 per file.
        while (!gc::SetupCtrl::isScanFinished())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        controller->joinScan();
        state.PauseTiming();
        // Either closing callback sets ended, so the count is what shows that all four files were
        // reported.
        if (!ended || files != kFiles)
            state.SkipWithError("the scan did not report every fixture file");
        state.ResumeTiming();
    }
    // Wall time: the scan runs on its own thread. Files per second, so one over it is the time per file.
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_FirstScanPerFixtureFile)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

}  // namespace
