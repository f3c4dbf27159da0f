#include "vardun/com/PlacementAlloc.h"

#include "vardun/com/exceptions/Exceptions.h"

namespace vardun::com {

void PlacementAlloc::PointerIterator::advance(std::size_t bytes)
{
    if (address == nullptr)
        VARDUN_THROW(exceptions::IllegalStateException, "PointerIterator==NULL");
    address += bytes;
    left -= bytes;
}

PlacementAlloc::PlacementAlloc(void* start, std::size_t size) noexcept
    : m_cursor{static_cast<std::uint8_t*>(start), size}
{
}

void* PlacementAlloc::take(std::size_t bytes)
{
    void* piece = m_cursor.address;
    m_cursor.advance(bytes);
    return piece;
}

void PlacementAlloc::throwOutOfBounds()
{
    VARDUN_THROW(exceptions::IllegalStateException, "PlacementAlloc out of bounds.");
}

}  // namespace vardun::com
