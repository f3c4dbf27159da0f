#pragma once
// The editor a VST 2 effect hands to its host. The effect base owns it and deletes it with the effect.
// Window thread only: the host opens, idles and closes the editor from its window thread.

#include "platform/vst2/Vst2.h"

namespace platform::vst2 {

class AEffEditor {
public:
    virtual ~AEffEditor() = default;

    /// Sets `rect` to the editor's rectangle, which stays valid while the editor lives; false when unknown.
    virtual bool getRect(ERect** rect) = 0;
    /// Opens the editor inside `parent` (an X11 window id); false when it cannot.
    virtual bool open(void* parent) = 0;
    virtual void close() = 0;
    /// The host's idle call: the only time a Linux host gives the editor to pump its events.
    virtual void idle() {}
};

}  // namespace platform::vst2
