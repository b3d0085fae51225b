/*
 * Replaces the global allocator with one that adds one to a thread-local counter for each
 * allocation, so a test can see how many allocations its own thread made between two points. On
 * glibc without a sanitizer, the C allocation functions are replaced too and forward to glibc's
 * __libc_ entry points. Operator new there calls those entry points directly, so one new counts
 * once, not twice. Elsewhere new and delete go through the C library's malloc and free, with the
 * aligned forms using the platform's aligned allocator. Scope records the counter when it is built
 * and reports the difference.
 */
#include "common/AllocationCounter.h"

#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// Clang reports sanitizers through __has_feature and GCC through the macros below; both may define
// this to the same value, which the preprocessor allows.
#define VELMORA_SANITIZED_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELMORA_SANITIZED_ALLOCATOR 1
#endif

// A sanitizer brings its own malloc; only operator new is replaced under one.
#if defined(__GLIBC__) && !defined(VELMORA_SANITIZED_ALLOCATOR)
#define VELMORA_COUNT_MALLOC 1
#else
// Here malloc stays the library's own, so only the operator new and delete forms below are
// counted.
#define VELMORA_COUNT_MALLOC 0
#endif

namespace
{
// Plain thread-local counter: zero-initialised, no constructor or destructor, so reading
// it from inside an allocation never allocates itself.
thread_local std::uint64_t allocationCount = 0;

// No locking is needed: each thread increments only its own copy.
void countOne() noexcept
{
    ++allocationCount;
}
} // namespace

#if VELMORA_COUNT_MALLOC
extern "C"
{
    // glibc's exported allocator entry points; the overrides call these rather than malloc so that
    // they do not recurse into themselves.
    void* __libc_malloc (std::size_t) noexcept;
    void* __libc_calloc (std::size_t, std::size_t) noexcept;
    void* __libc_realloc (void*, std::size_t) noexcept;
    void* __libc_memalign (std::size_t, std::size_t) noexcept;
    void __libc_free (void*) noexcept;

    void* malloc (std::size_t size) noexcept
    {
        countOne();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size) noexcept
    {
        countOne();
        return __libc_calloc (count, size);
    }

    void* realloc (void* pointer, std::size_t size) noexcept
    {
        countOne();
        return __libc_realloc (pointer, size);
    }

    // Releases are not counted, so a Scope reports allocations made, not the number of blocks
    // still held.
    void free (void* pointer) noexcept
    {
        __libc_free (pointer);
    }

    void* memalign (std::size_t alignment, std::size_t size) noexcept
    {
        countOne();
        return __libc_memalign (alignment, size);
    }

    // memalign serves this too, so a size that is not a multiple of the alignment still succeeds.
    void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
    {
        countOne();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
    {
        // The alignment must be a power of two and at least a pointer's size: for example, 4 on a
        // 64-bit target, or 0, is rejected before anything is counted.
        if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
            return 22; // EINVAL

        countOne();
        void* pointer = __libc_memalign (alignment, size);

        if (pointer == nullptr)
            return 12; // ENOMEM

        *result = pointer;
        return 0;
    }
}

namespace
{
// malloc above counts already.
void* allocate (std::size_t size) noexcept
{
    // Size 0 becomes 1, so that new of zero bytes still returns a usable non-null pointer instead
    // of leading to bad_alloc.
    return __libc_malloc (size == 0 ? 1 : size);
}

void* allocateAligned (std::size_t size, std::size_t alignment) noexcept
{
    return __libc_memalign (alignment, size == 0 ? 1 : size);
}

void release (void* pointer) noexcept
{
    __libc_free (pointer);
}

// glibc's aligned blocks go back through the ordinary free.
void releaseAligned (void* pointer) noexcept
{
    __libc_free (pointer);
}
} // namespace
#else
namespace
{
void* allocate (std::size_t size) noexcept
{
    return std::malloc (size == 0 ? 1 : size);
}

// Windows' C library has no aligned_alloc; its aligned blocks need their own free.
void* allocateAligned (std::size_t size, std::size_t alignment) noexcept
{
#if defined(_WIN32)
    return _aligned_malloc (size == 0 ? 1 : size, alignment);
#else
    // aligned_alloc wants a size that is a multiple of the alignment.
    const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
    // For example, size 10 with alignment 16 requests 16, and size 0 rounds to 0, so the alignment
    // itself is requested.
    return std::aligned_alloc (alignment, rounded == 0 ? alignment : rounded);
#endif
}

void release (void* pointer) noexcept
{
    std::free (pointer);
}

void releaseAligned (void* pointer) noexcept
{
#if defined(_WIN32)
    _aligned_free (pointer);
#else
    std::free (pointer);
#endif
}
} // namespace
#endif

namespace
{
void* countedNew (std::size_t size)
{
    // Counted before allocating, so a request that fails and throws bad_alloc still adds one.
    countOne();

    if (auto* pointer = allocate (size))
        return pointer;

    throw std::bad_alloc();
}

void* countedNew (std::size_t size, std::align_val_t alignment)
{
    countOne();

    if (auto* pointer = allocateAligned (size, static_cast<std::size_t> (alignment)))
        return pointer;

    throw std::bad_alloc();
}

// The nothrow forms count the same way but hand a null result back instead of throwing.
void* countedNewNoThrow (std::size_t size) noexcept
{
    countOne();
    return allocate (size);
}

void* countedNewNoThrow (std::size_t size, std::align_val_t alignment) noexcept
{
    countOne();
    return allocateAligned (size, static_cast<std::size_t> (alignment));
}
} // namespace

// Scalar and array forms share one path, so each call counts exactly one, whatever its size.
void* operator new (std::size_t size)
{
    return countedNew (size);
}

void* operator new[] (std::size_t size)
{
    return countedNew (size);
}

void* operator new (std::size_t size, std::align_val_t alignment)
{
    return countedNew (size, alignment);
}

void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    return countedNew (size, alignment);
}

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    return countedNewNoThrow (size);
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    return countedNewNoThrow (size);
}

void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return countedNewNoThrow (size, alignment);
}

void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return countedNewNoThrow (size, alignment);
}

void operator delete (void* pointer) noexcept
{
    release (pointer);
}

void operator delete[] (void* pointer) noexcept
{
    release (pointer);
}

void operator delete (void* pointer, std::size_t) noexcept
{
    release (pointer);
}

void operator delete[] (void* pointer, std::size_t) noexcept
{
    release (pointer);
}

// Every aligned delete form goes to releaseAligned and every plain one to release, so each block
// returns to the allocator that gave it.
void operator delete (void* pointer, std::align_val_t) noexcept
{
    releaseAligned (pointer);
}

void operator delete[] (void* pointer, std::align_val_t) noexcept
{
    releaseAligned (pointer);
}

void operator delete (void* pointer, std::size_t, std::align_val_t) noexcept
{
    releaseAligned (pointer);
}

void operator delete[] (void* pointer, std::size_t, std::align_val_t) noexcept
{
    releaseAligned (pointer);
}

void operator delete (void* pointer, const std::nothrow_t&) noexcept
{
    release (pointer);
}

void operator delete[] (void* pointer, const std::nothrow_t&) noexcept
{
    release (pointer);
}

void operator delete (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept
{
    releaseAligned (pointer);
}

void operator delete[] (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept
{
    releaseAligned (pointer);
}

namespace AllocationCounter
{
std::uint64_t allocationsOnThisThread() noexcept
{
    return allocationCount;
}

// Example: with the counter at 40 here and at 43 when allocations() is called on the same thread,
// it reports 3.
Scope::Scope() noexcept
    : start (allocationCount)
{
}

std::uint64_t Scope::allocations() const noexcept
{
    return allocationCount - start;
}
} // namespace AllocationCounter
