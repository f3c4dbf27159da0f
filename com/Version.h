#pragma once
// The build's version text, as the settings report it under "version" and the host is told.

#include <string>

/// "1.0.72.7b53dad  - TAVIK": numbers and build mark joined by ".", then " ", " - " and "TAVIK".
std::string buildVersionString();
