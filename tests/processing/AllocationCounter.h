#pragma once
// Counts the heap allocations the calling thread makes while a scope is open, so a test can show
// that an audio-thread path allocates nothing. The counting replaces the global operator new of the
// test program; under the sanitizers, which bring their own, counting is off (available() is false).

namespace corvane::test {

class AllocationScope {
public:
    AllocationScope();
    ~AllocationScope();
    AllocationScope(const AllocationScope&) = delete;
    AllocationScope& operator=(const AllocationScope&) = delete;

    /// Allocations made on this thread since the scope opened.
    long count() const;
    static bool available();

private:
    long m_start;
};

}  // namespace corvane::test
