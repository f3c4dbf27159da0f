#pragma once
// A bench program's count of the malloc-family calls of the threads it marks: a measuring thread sets
// t_countMallocs around what it measures and reads t_mallocs; calls of every other thread pass
// uncounted. Brings the program's malloc hooks (MallocHooks.h) with it, so include it in one source
// of the program only, in place of MallocHooks.h.

namespace {
thread_local bool t_countMallocs = false;
thread_local long t_mallocs = 0;
}  // namespace

void onMalloc() noexcept
{
    if (t_countMallocs)
        ++t_mallocs;
}

#include "bench/support/MallocHooks.h"
