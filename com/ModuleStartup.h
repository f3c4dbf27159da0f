#pragma once
// What every plug-in instance's creation does to the process before the wrapper is built: the
// module's images and resource manager, the settings, the module handle for the window code and the
// window toolkit. It only keeps or replaces process-wide state, so running it again per instance is
// harmless.

#include <string>

namespace com {

/// Installs `kel::CorvaneResourceManager` with the module's images, initialises the settings from
/// `moduleFolder`, stores `moduleHandle` as the toolkit's "win32.hinstance" and makes the calling
/// thread the toolkit's window thread. Throws what a step throws (a null handle: "no HINSTANCE
/// set."); the steps before it stay done. The thread that creates plug-in instances.
void initiateModule(void* moduleHandle, const std::string& moduleFolder);

}  // namespace com
