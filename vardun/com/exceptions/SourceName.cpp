#include "vardun/com/exceptions/SourceName.h"

namespace vardun::com {

std::string sourceName(std::string_view file)
{
    const auto slash = file.find_last_of('/');
    const auto dot = file.find_last_of('.');
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash))
        file = file.substr(0, dot);
    // Ninja hands the compiler paths relative to the build folder ("../processing/Graph.cpp").
    while (file.starts_with("./") || file.starts_with("../"))
        file.remove_prefix(file.find('/') + 1);
    return std::string(file);
}

}  // namespace vardun::com
