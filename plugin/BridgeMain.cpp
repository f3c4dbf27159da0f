// Corvane.bridge: runs hosted plug-ins for a plug-in module in another process. Its one argument is
// the name of the bridge session that the plug-in side made before starting it. With "--scan" it
// probes one plug-in file for a folder scan instead (plugin/BridgeScan.h).
//
// It ends when the process that started it is gone (the watchdog, whatever the plug-ins are doing),
// or after its table of plug-in sessions was empty for BridgeSession::idleSeconds() (telling the
// plug-in side first); its sessions remove their regions as they end.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "plugin/BridgeScan.h"
#include "processing/interprocess/BridgeSession.h"
#include "processing/interprocess/BridgeSessionManager.h"
#include "processing/interprocess/BridgeWatchdog.h"
#include "processing/interprocess/BridgeWindowThread.h"
#include "vardun/com/exceptions/Exception.h"

// Last: Xlib defines macros (None, Status) that other headers use as names.
#include <X11/Xlib.h>

namespace {

// This program is the X client of the plug-ins' editors: an error of theirs (a window of an editor
// whose frame on the plug-in side is already gone) is logged, never the end of every plug-in here.
int logXError(Display*, XErrorEvent* error)
{
    std::fprintf(stderr, "Corvane.bridge: X error %d (request %d)\n", int(error->error_code), int(error->request_code));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace kel::processing::interprocess;
    // Before any thread starts, so that every thread inherits the blocked signal.
    BridgeWatchdog::prepareProcess();
    const pid_t parent = ::getppid();
    if (argc >= 2 && std::strcmp(argv[1], "--scan") == 0)
        return corvane::plugin::runBridgeScan(argc, argv);
    if (argc != 2 || std::strncmp(argv[1], "bs-", 3) != 0) {
        std::fprintf(stderr, "usage: Corvane.bridge bs-SESSION\n");
        return 2;
    }
    // This process is the bridge: it neither starts bridges nor makes bridged plug-ins.
    BridgeSessionManager::Instance().setRecursionGuard(true);
    ::XSetErrorHandler(logXError);
    try {
        BridgeSession session(argv[1]);
        const BridgeWatchdog watchdog(parent, [&session] { session.removeRegionNames(); });
        const int idleLimit = BridgeSession::idleSeconds();
        int idle = 0;
        for (;;) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            int sessions = 1;
            try {
                sessions = session.getNumberOfPluginSessions();
            } catch (const vardun::com::DeadLockException&) {
                // A plug-in is being made under the table lock and does not come back: not idle.
            }
            idle = sessions == 0 ? idle + 1 : 0;
            if (idle >= idleLimit) {
                try {
                    session.notifyClosing();
                } catch (const std::exception&) {
                }
                break;
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Corvane.bridge: %s\n", error.what());
        BridgeWindowThread::instance().stop();
        return 1;
    }
    // The sessions (and with them the editors) are gone: the window thread's loop may end.
    BridgeWindowThread::instance().stop();
    return 0;
}
