#pragma once
// Hands out consecutive pieces of one fixed block of memory (a shared-memory layout) through a
// cursor: the current address and the bytes left. It never frees, aligns or constructs anything:
// every shared-memory layout of the system is a sequence of items placed back to back with it, so
// the place of an item depends only on the sizes before it.

#include <cstddef>
#include <cstdint>

namespace vardun::com {

class PlacementAlloc {
public:
    /// The cursor: where the next piece starts and how many bytes remain behind it.
    struct PointerIterator {
        std::uint8_t* address = nullptr;
        std::size_t left = 0;

        /// Moves on by `bytes`. Throws exceptions::IllegalStateException "PointerIterator==NULL"
        /// for a cursor without an address.
        void advance(std::size_t bytes);
    };

    PlacementAlloc(void* start, std::size_t size) noexcept;

    /// The address of `n` objects of T. Throws exceptions::IllegalStateException "PlacementAlloc out
    /// of bounds." when fewer than n of them fit into what is left; the cursor then stays.
    template <class T>
    T* allocate(std::size_t n)
    {
        if (m_cursor.left / sizeof(T) < n)
            throwOutOfBounds();
        return static_cast<T*>(take(n * sizeof(T)));
    }

    /// The address of `bytes` bytes; the same exception when they do not fit.
    void* allocate(std::size_t bytes)
    {
        if (m_cursor.left < bytes)
            throwOutOfBounds();
        return take(bytes);
    }

    const PointerIterator& cursor() const noexcept { return m_cursor; }

private:
    void* take(std::size_t bytes);
    [[noreturn]] static void throwOutOfBounds();

    PointerIterator m_cursor;
};

}  // namespace vardun::com
