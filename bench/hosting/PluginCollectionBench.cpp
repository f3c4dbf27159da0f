// The plug-in collection's own cost: scans of 2,000 plug-in files (normal and fast, first scan and
// rescan) and reading a folder of 1,000 rows. The normal scan's probe is replaced by one that fills
// the record at once, so the figures are the walk's and the database's, not a plug-in's start-up.
// Beside them: what one file's probe costs in the scan helper and in process, and what the crash
// journal adds to every load in process (its file holding 0 or 100 marks).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "com/Settings.h"
#include "processing/Plugin.h"
#include "processing/collection/CrashJournal.h"
#include "processing/collection/IsolatedProbe.h"
#include "processing/collection/PluginCollection.h"
#include "processing/interprocess/BridgeSessionManager.h"
#include "tests/support/FakeHostInfo.h"

namespace {

namespace fs = std::filesystem;

void quickProbe(const std::shared_ptr<kel::processing::IHostInfo>&, processing::PluginInfo& info)
{
    info.name = fs::path(info.location).stem().string();
    info.uidX = "1234";
    info.plugin_type = 1;
    info.access = 1;
}

// A base folder with 2,000 plug-in files in 20 folders of 100, under CORVANE_BENCH_DIR when set
// (a folder on the disk to measure) or the temporary folder.
struct ScanSetup {
    explicit ScanSetup(bool fast)
    {
        const char* root = std::getenv("CORVANE_BENCH_DIR");
        base = (root != nullptr && *root != '\0' ? fs::path(root) : fs::temp_directory_path()) /
               ("corvane_scanbench_" + std::to_string(::getpid()));
        fs::remove_all(base);
        for (int folder = 0; folder < 20; ++folder) {
            const auto dir = base / "plugins" / ("group" + std::to_string(folder));
            fs::create_directories(dir);
            for (int file = 0; file < 100; ++file)
                std::ofstream(dir / ("plugin" + std::to_string(file) + ".so")) << "x";
        }
        auto& settings = com::Settings::instance();
        settings.init(base.string());
        for (const auto& folder : settings.getPluginFolders())
            settings.removePluginFolder(folder);
        settings.addPluginFolder((base / "plugins").string());
        settings.setBool("fastScan", fast);
        collection = com::PluginCollection::instance();
        collection->setProbe(quickProbe);
        // Stamps may repeat within a second here: the bench does not wait for the clock.
        collection->setClock([this] { return ++clock; });
    }
    ~ScanSetup()
    {
        collection.reset();
        fs::remove_all(base);
    }
    void clearRows() { collection->getDataBase()->getExecuter()->exec("DELETE FROM folders WHERE id != 1;"); }

    fs::path base;
    std::shared_ptr<com::PluginCollection> collection;
    std::shared_ptr<corvane::test::FakeHostInfo> host = std::make_shared<corvane::test::FakeHostInfo>();
    std::int64_t clock = 1'700'000'000;
};

void firstScan(benchmark::State& state, bool fast)
{
    ScanSetup setup(fast);
    for (auto _ : state) {
        state.PauseTiming();
        setup.clearRows();
        state.ResumeTiming();
        setup.collection->update(setup.host);
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}

void BM_ScanNew2000Normal(benchmark::State& state) { firstScan(state, false); }
void BM_ScanNew2000Fast(benchmark::State& state) { firstScan(state, true); }

void BM_Rescan2000Unchanged(benchmark::State& state)
{
    ScanSetup setup(false);
    setup.collection->update(setup.host);
    for (auto _ : state)
        setup.collection->update(setup.host);
    state.SetItemsProcessed(state.iterations() * 2000);
}

void BM_GetPlugins1000(benchmark::State& state)
{
    ScanSetup setup(false);
    auto executer = setup.collection->getDataBase()->getExecuter();
    executer->exec("INSERT INTO folders (name, parentFolderID, location) VALUES ('many', 1, '/many');");
    const auto folder = executer->getLastInsertId();
    executer->exec("BEGIN;");
    for (int i = 0; i < 1000; ++i)
        executer->exec("INSERT INTO plugins (location, uid, uidX, plugin_type, folderID, name, access) VALUES (?, 0, '1', 1, ?, ?, 1);",
                       {std::make_shared<vardun::cpsqlite::TextParameter>(1, "/many/p" + std::to_string(i) + ".so"),
                        std::make_shared<vardun::cpsqlite::Int64Parameter>(2, folder),
                        std::make_shared<vardun::cpsqlite::TextParameter>(3, "Plug-in " + std::to_string(i))});
    executer->exec("COMMIT;");
    for (auto _ : state) {
        com::PluginCollection::PluginList plugins;
        setup.collection->getPlugins(folder, plugins, false);
        benchmark::DoNotOptimize(plugins);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

}  // namespace

// Wall time: the database's syncs wait for the disk, which CPU time does not count.
// One plug-in file probed as the scan probes it, in the scan helper (a process of its own, with
// its start), against the same probe in this process.
void probeOne(benchmark::State& state, const std::string& file, bool isolated)
{
    kel::processing::interprocess::BridgeSessionManager::Instance().setProgramPath(CORVANE_BRIDGE_PROGRAM);
    auto host = std::make_shared<corvane::test::FakeHostInfo>();
    for (auto _ : state) {
        processing::PluginInfo info;
        info.location = file;
        if (isolated)
            com::IsolatedProbe::probe(host, info);
        else
            kel::processing::Plugin::probePluginInfo(host, info);
        benchmark::DoNotOptimize(info.name);
    }
    state.SetLabel(isolated ? "scan helper" : "in process");
}
void BM_ProbeVst2(benchmark::State& state) { probeOne(state, "/usr/lib/vst/3BandEQ-vst.so", state.range(0) != 0); }
void BM_ProbeScript(benchmark::State& state) { probeOne(state, CORVANE_SOURCE_DIR "/resources/scripts/gain.lua", state.range(0) != 0); }

BENCHMARK(BM_ProbeVst2)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_CrashJournalLoad(benchmark::State& state)
{
    const fs::path folder = fs::temp_directory_path() / ("corvane_journalbench_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const com::CrashJournal journal((folder / com::CrashJournal::kFileName).string());
    for (int i = 0; i < state.range(0); ++i)
        journal.mark("/plugins/marked" + std::to_string(i) + ".so", "a host ended while it loaded this module");
    std::string why;
    for (auto _ : state) {
        auto load = journal.beginLoad("/usr/lib/vst/3BandEQ-vst.so", why);
        benchmark::DoNotOptimize(load.get());
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_CrashJournalLoad)->Arg(0)->Arg(100)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_ProbeScript)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScanNew2000Normal)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScanNew2000Fast)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Rescan2000Unchanged)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GetPlugins1000)->Unit(benchmark::kMicrosecond);
