#pragma once
// The malloc family of a bench program, counted: operator new and every library of the process reach
// these through the program's own symbols. The program defines `onMalloc()`, called on every
// allocation of any thread before it is served. Include in one source of the program only. Sanitizer
// builds keep their own allocator: there nothing is hooked and CORVANE_HOOK_MALLOC is 0.

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CORVANE_HOOK_MALLOC 0
#else
#define CORVANE_HOOK_MALLOC 1
#endif

void onMalloc() noexcept;

#if CORVANE_HOOK_MALLOC
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);

void* malloc(std::size_t size)
{
    onMalloc();
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size)
{
    onMalloc();
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size)
{
    onMalloc();
    return __libc_realloc(p, size);
}
void* memalign(std::size_t alignment, std::size_t size)
{
    onMalloc();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    onMalloc();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size)
{
    onMalloc();
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr)
        return 12;  // ENOMEM
    *out = p;
    return 0;
}
}
#endif
