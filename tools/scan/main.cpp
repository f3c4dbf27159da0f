// corvane-scan --base DIR [--bridges DIR] [--fast] FOLDER...
// Scans the plug-in folders into the collection database of the base folder DIR (the module folder
// a host would give), as the setup window does, and prints the counts, and on the standard error
// each failed file with its reason. Every file is probed in the bridge programs of --bridges
// (default: the base folder when it holds Corvane.bridge, else the build's dist folder) in their
// scan mode, as a module would.
// Exit status 0 when the scan ran through, 1 when it was interrupted, 2 on wrong arguments (a folder
// that is missing or not absolute included) or when the database cannot be opened. Without a
// display, a module that the start log names as having crashed the last scan is skipped (nobody
// could be asked).

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "com/Settings.h"
#include "processing/collection/PluginCollection.h"
#include "processing/collection/ScanHostInfo.h"
#include "processing/interprocess/BridgeSessionManager.h"

namespace {

int usage()
{
    std::fprintf(stderr, "usage: corvane-scan --base DIR [--bridges DIR] [--fast] FOLDER...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string base;
    std::string bridges;
    bool fast = false;
    std::vector<std::string> folders;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--base" && i + 1 < argc)
            base = argv[++i];
        else if (argument == "--bridges" && i + 1 < argc)
            bridges = argv[++i];
        else if (argument == "--fast")
            fast = true;
        else if (argument.rfind("--", 0) == 0)
            return usage();
        else
            folders.push_back(argument);
    }
    if (base.empty())
        return usage();
    for (const auto& folder : folders) {
        // A relative folder would be stored against whatever folder the tool ran in.
        std::error_code error;
        if (folder.empty() || folder.front() != '/') {
            std::fprintf(stderr, "corvane-scan: %s: not an absolute folder\n", folder.c_str());
            return 2;
        }
        if (!std::filesystem::is_directory(folder, error)) {
            std::fprintf(stderr, "corvane-scan: %s: no such folder\n", folder.c_str());
            return 2;
        }
    }
    if (bridges.empty()) {
        // The base folder when it is a module folder with its bridge, else the build's own.
        std::error_code error;
        using kel::processing::interprocess::BridgeSessionManager;
        const bool hasBridge = std::filesystem::exists(std::filesystem::path(base) / BridgeSessionManager::kProgramName, error);
        bridges = hasBridge ? base : std::string(CORVANE_DIST_DIR);
    }
    using kel::processing::interprocess::BridgeKind;
    using kel::processing::interprocess::BridgeSessionManager;
    for (const auto kind : {BridgeKind::kNative, BridgeKind::kI386})
        BridgeSessionManager::Instance().setProgramPath(bridges + "/" + BridgeSessionManager::programName(kind), kind);
    try {
        auto& settings = com::Settings::instance();
        settings.init(base);
        for (const auto& folder : settings.getPluginFolders())
            settings.removePluginFolder(folder);
        for (const auto& folder : folders)
            settings.addPluginFolder(folder);
        settings.setBool("fastScan", fast);

        auto collection = com::PluginCollection::instance();
        std::string interrupted;
        collection->com::events::EventSender<com::ScanInterrupted>::addEventListener(
            [&interrupted](void*, const com::ScanInterrupted& event) { interrupted = event.reason; });
        // One line per failed file, with its reason, on the standard error; the counts stay the
        // standard output's one line.
        collection->com::events::EventSender<com::OnFileLoaded>::addEventListener([](void*, const com::OnFileLoaded& event) {
            if (event.info.access == 2)
                std::fprintf(stderr, "failed %s: %s\n", event.file.c_str(), event.reason.c_str());
        });
        collection->update(std::make_shared<com::ScanHostInfo>());
        if (!interrupted.empty()) {
            std::fprintf(stderr, "scan interrupted: %s\n", interrupted.c_str());
            return 1;
        }
        std::printf("succeeded %d failed %d skipped %d\n", collection->getSucceededCount(), collection->getFailedCount(),
                    collection->getSkippedCount());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "corvane-scan: %s\n", e.what());
        return 2;
    }
}
