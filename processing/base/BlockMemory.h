#pragma once
// Memory for what a block walks: the graph's objects (nodes, processors, parameters) and the
// sample buffers of their blocks. A large circuit's block touches a few lines of each of thousands
// of objects; taken from the general heap they lie among every other allocation of the process, on
// as many 4 kB pages as there are objects, and the walk misses the address translation cache once
// the circuit passes a few hundred processors. Here they come out of 2 MB regions the kernel is
// asked to back with large pages, one after the other in the order they are made (a circuit built
// or loaded in its processing order lies in that order), so the whole walk spans a few pages.
//
// Sample buffers come from regions of their own (allocateSamples): a block touches every object it
// passes but only the few buffers its audio runs through, and buffers laid between the objects
// would spread a processor's objects over lines and pages of their own, at strides of whole
// buffers that crowd a few cache sets, the more so the longer the host's block.
//
// Pieces up to kLargestPiece bytes are cut from the regions in 16-byte steps (from 256 bytes on,
// on whole cache lines) and, once released, kept per size for the next piece of that size; larger
// ones, and any asked for on the audio thread (which must not wait for the lock here, and whose
// allocations the tests count on the heap), come from the heap. Regions are kept while any piece
// is out; once none is, the module's unloading gives them back. Under the address sanitizer
// everything comes from the heap, so that it still sees every piece.
//
// Threads: any thread; a lock guards the regions and the lists of released pieces.

#include <cstddef>
#include <memory>
#include <vector>

namespace processing {

class BlockMemory {
public:
    static constexpr std::size_t kLargestPiece = 4096;

    /// `size` bytes aligned to at least 16 (64 from 256 bytes on). Throws std::bad_alloc.
    static void* allocate(std::size_t size);
    /// Gives back what allocate (size) returned; nothing for null.
    static void release(void* piece, std::size_t size) noexcept;
    /// As allocate and release, for sample buffers: from the buffers' own regions.
    static void* allocateSamples(std::size_t size);
    static void releaseSamples(void* piece, std::size_t size) noexcept;
    /// Bytes of the regions' pieces handed out and not yet released (the heap's pieces are the
    /// heap's to count); the regions themselves are mapped, not taken from the heap.
    static std::size_t bytesInUse() noexcept;

    /// A standard allocator over allocate and release (std::allocate_shared of the graph's objects).
    template <class T>
    struct Allocator {
        using value_type = T;
        Allocator() noexcept = default;
        template <class U>
        Allocator(const Allocator<U>&) noexcept
        {
        }
        T* allocate(std::size_t n) { return static_cast<T*>(BlockMemory::allocate(n * sizeof(T))); }
        void deallocate(T* p, std::size_t n) noexcept { BlockMemory::release(p, n * sizeof(T)); }
        template <class U>
        bool operator==(const Allocator<U>&) const noexcept
        {
            return true;
        }
    };
    /// A vector whose elements a block reads (a node's frame stack, a switch's fades).
    template <class T>
    using Vector = std::vector<T, Allocator<T>>;
};

}  // namespace processing
