#pragma once
// The folder of the loaded plug-in module: where settings, styles, scripts, logs and the bridge
// are looked up.

#include <string>

namespace com {

/// The folder of the module file this code is linked into: its path without the file name when the
/// path names a regular file, otherwise the path unchanged; empty when the loader cannot tell.
std::string getModuleDirectory();

}  // namespace com
