#pragma once
// Runs the modules named in CORVANE_BRIDGE_MODULES in the build's Corvane.bridge for the scope's
// life; at its end the variable goes, a bridge still running is ended and waited for (bounded), and
// the bridge program is forgotten.

#include <signal.h>
#include <stdlib.h>

#include <string>

#include "processing/interprocess/BridgeSessionManager.h"
#include "support/Pump.h"

namespace corvane::test {

class BridgedModules {
public:
    explicit BridgedModules(const std::string& modules)
    {
        Manager::Instance().setProgramPath(std::string(CORVANE_DIST_DIR) + "/Corvane.bridge");
        ::setenv("CORVANE_BRIDGE_MODULES", modules.c_str(), 1);
    }
    ~BridgedModules()
    {
        ::unsetenv("CORVANE_BRIDGE_MODULES");
        if (const int pid = Manager::Instance().getBridgePid()) {
            ::kill(pid, SIGKILL);
            pumpUntil([] { return Manager::Instance().getBridgePid() == 0; }, 5000);
        }
        Manager::Instance().setProgramPath({});
    }
    BridgedModules(const BridgedModules&) = delete;
    BridgedModules& operator=(const BridgedModules&) = delete;

private:
    using Manager = kel::processing::interprocess::BridgeSessionManager;
};

}  // namespace corvane::test
