#pragma once
// The events of the editor's script controller and of script timers.

#include <string>

namespace kel::scripts {

/// An editor script failed; `message` says how.
struct ScriptExeFailedEvent {
    std::string message;
};

/// An editor script ended.
struct ScriptEnded {
};

/// A script timer's code failed on a tick; the sender is the timer.
struct TimerExecFailed {
    std::string message;
};

}  // namespace kel::scripts
