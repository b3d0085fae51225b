#pragma once

#include <cstdint>

// A counting global allocator for real-time safety tests. Linking the target
// velmora_allocation_counter into a test executable replaces the global operator new and
// delete (every form) and, on glibc without a sanitizer, malloc, calloc, realloc and the
// aligned allocation functions as well, so memory that the framework takes with malloc is
// seen too. Counts are kept per thread: what another thread allocates (a timer thread, for
// example) never shows up in the calling thread's count.
namespace AllocationCounter
{
// Allocations made by the calling thread since it started.
std::uint64_t allocationsOnThisThread() noexcept;

// Counts the calling thread's allocations from its construction on.
class Scope
{
public:
    Scope() noexcept;

    // Allocations the constructing thread made since this scope began.
    std::uint64_t allocations() const noexcept;

private:
    std::uint64_t start;
};
} // namespace AllocationCounter
