#pragma once
// The folder scan's probe of one plug-in file in a process of its own: the bridge program's scan
// mode (Corvane.bridge for modules of this processor and for scripts, Corvane.bridge32 for i386
// modules) loads the plug-in, asks it what the in-process probe asks (kel::processing::Plugin::
// probePluginInfo) and answers through a pipe (processing/collection/ProbeAnswer.h). A plug-in that crashes, aborts,
// exits or hangs in its entry ends only that process; a helper without an answer after the time
// limit is killed, with every process it started. No plug-in takes the scanning process down or
// holds the scan longer than the limit.
//
// Threads: any; each call starts its own helper and waits for it.

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

#include "processing/hosting/PluginInfo.h"

namespace kel::processing {
class IHostInfo;
}

namespace com {

class IsolatedProbe {
public:
    /// How long a helper may take for one plug-in file.
    static constexpr std::chrono::milliseconds kTimeLimit{10'000};

    /// Why a probe found no plug-in: the text says what happened ("... died of signal 11
    /// (Segmentation fault)", "... gave no answer within 10 s", the plug-in's own failure).
    class Failed : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };
    /// The helper crashed, ended or hung before it answered: the plug-in would do the same to a
    /// process that loads it.
    class Ended : public Failed {
    public:
        using Failed::Failed;
    };

    /// The probe of PluginCollection::Probe: fills name, vendor, id text, type and synth flag of
    /// `info` (location set) and access 1; processing::ShellPluginException with the plug-ins of a
    /// module of several; Failed with the reason when the plug-in did not load (access 2 in the
    /// helper included) or the helper gave a damaged answer, Ended when it gave none. The host
    /// information is not passed on: the helper gives plug-ins its own (processing/collection/ScanHostInfo.h).
    static void probe(const std::shared_ptr<kel::processing::IHostInfo>& hostInfo, processing::PluginInfo& info);

    /// kTimeLimit shortened by the process-wide test setting of the lock waits
    /// (vardun::com::LockWaits).
    static std::chrono::milliseconds timeLimit();
};

}  // namespace com
