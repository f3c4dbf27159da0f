#pragma once
// The images compiled into the module: a table from resource id to the bytes of a PNG file.
// The table is generated at build time from resources/images/.

#include <cstddef>
#include <optional>
#include <span>

namespace vardun::com {

struct EmbeddedResource {
    int id;
    const unsigned char* data;
    std::size_t size;
};

/// The bytes of the embedded resource with this id, or nothing when no image has it. Any thread.
std::optional<std::span<const unsigned char>> findEmbeddedResource(int id);

namespace detail {
extern const EmbeddedResource kEmbeddedResources[];
extern const std::size_t kEmbeddedResourceCount;
}

}  // namespace vardun::com
