#pragma once
// The loaded plug-in module: its handle (what its own resources are read from) and its folder, where
// settings, styles, scripts, logs and the bridge are looked up.

#include <string>

namespace com {

/// The folder of the module file this code is linked into (vardun::com::getModuleFolder): its path,
/// links resolved, without the file name when the path names a regular file, otherwise the path.
std::string getModuleDirectory();

/// The handle of the module this code is linked into (its load address), null when the loader
/// cannot tell.
void* getModuleHandle();

}  // namespace com
