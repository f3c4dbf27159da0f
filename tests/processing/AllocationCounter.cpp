#include "AllocationCounter.h"

#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CORVANE_COUNT_ALLOCATIONS 0
#else
#define CORVANE_COUNT_ALLOCATIONS 1
#endif

namespace {

thread_local long t_allocations = 0;
thread_local int t_scopes = 0;

}  // namespace

namespace corvane::test {

AllocationScope::AllocationScope() : m_start(t_allocations)
{
    ++t_scopes;
}

AllocationScope::~AllocationScope()
{
    --t_scopes;
}

long AllocationScope::count() const
{
    return t_allocations - m_start;
}

bool AllocationScope::available()
{
    return CORVANE_COUNT_ALLOCATIONS != 0;
}

}  // namespace corvane::test

#if CORVANE_COUNT_ALLOCATIONS

namespace {

void* allocate(std::size_t size, std::size_t alignment)
{
    if (t_scopes > 0)
        ++t_allocations;
    if (size == 0)
        size = 1;
    void* p = alignment > alignof(std::max_align_t) ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                                                    : std::malloc(size);
    if (!p)
        throw std::bad_alloc();
    return p;
}

}  // namespace

void* operator new(std::size_t size)
{
    return allocate(size, alignof(std::max_align_t));
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return allocate(size, static_cast<std::size_t>(alignment));
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}

#endif
