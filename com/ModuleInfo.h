#pragma once
// Facts about the loaded plug-in module: the folder it lies in (where settings, styles, scripts,
// logs and the bridge are looked up) and the product's version text.

#include <string>

namespace com {

/// The folder of the module file this code is linked into: its path without the file name when the
/// path names a regular file, otherwise the path unchanged; empty when the loader cannot tell.
std::string getModuleDirectory();

/// "1.0.72.7b53dad  - TAVIK": the version the settings report.
std::string buildVersionString();

}  // namespace com
