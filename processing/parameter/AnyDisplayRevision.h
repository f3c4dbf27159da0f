#pragma once
// One word that moves on whenever the display text of any parameter of the process changes: a view
// of many parameters reads it to learn whether any of their texts may be new, without touching each.

#include <cstdint>

namespace processing::parameter {

/// Any thread; lock-free.
std::uint32_t anyDisplayRevision() noexcept;

}  // namespace processing::parameter
