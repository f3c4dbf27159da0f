/*
 * Scans the table in order and returns a view of the first usable entry's bytes, without copying
 * them.
 */
#include "vardun/com/files/EmbeddedResources.h"

namespace vardun::com {

std::optional<std::span<const unsigned char>> findEmbeddedResource(int id)
{
    for (std::size_t i = 0; i < detail::kEmbeddedResourceCount; ++i) {
        const auto& entry = detail::kEmbeddedResources[i];
        if (entry.id == id && entry.data != nullptr)
            return std::span<const unsigned char>(entry.data, entry.size);
    }
    return std::nullopt;
}

}  // namespace vardun::com
