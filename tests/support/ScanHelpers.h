#pragma once
// Points the scan helper (and the bridges) at the build's bridge programs for a scope: a test
// program's own folder has none, and the scan probes every plug-in file in them.

#include <string>

#include "processing/interprocess/BridgeSessionManager.h"

namespace corvane::test {

class ScanHelpers {
public:
    ScanHelpers()
    {
        using kel::processing::interprocess::BridgeKind;
        using kel::processing::interprocess::BridgeSessionManager;
        for (const auto kind : {BridgeKind::kNative, BridgeKind::kI386})
            BridgeSessionManager::Instance().setProgramPath(std::string(CORVANE_DIST_DIR) + "/" + BridgeSessionManager::programName(kind), kind);
    }
    ~ScanHelpers()
    {
        using kel::processing::interprocess::BridgeKind;
        using kel::processing::interprocess::BridgeSessionManager;
        for (const auto kind : {BridgeKind::kNative, BridgeKind::kI386})
            BridgeSessionManager::Instance().setProgramPath({}, kind);
    }
    ScanHelpers(const ScanHelpers&) = delete;
    ScanHelpers& operator=(const ScanHelpers&) = delete;
};

}  // namespace corvane::test
