#pragma once
// The name an exception gives for the code that threw it: the source file's path below the source
// root, without extension ("processing/graph/Graph"). The build maps __FILE__ to that root.

#include <string>
#include <string_view>

namespace vardun::com {

std::string sourceName(std::string_view file);

}  // namespace vardun::com

/// Source name of the current file, for the exception constructors.
#define VARDUN_SOURCE ::vardun::com::sourceName(__FILE__)
