// libFuzzer target: arbitrary bytes as blocks of samples and working settings (see
// ProcessInputCheck.h).

#include "FuzzerSupport.h"
#include "ProcessInputCheck.h"

#include <sanitizer/allocator_interface.h>

namespace
{
// Every allocation the sanitizer's allocator serves, malloc and operator new alike,
// counted per thread. Plain thread-local integer: counting never allocates.
thread_local std::uint64_t allocationCount = 0;

void countAllocation (const volatile void*, std::size_t)
{
    ++allocationCount;
}

void ignoreRelease (const volatile void*) {}

std::uint64_t allocationsOnThisThread()
{
    return allocationCount;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzInputs::initialiseFrameworkOnce();
    __sanitizer_install_malloc_and_free_hooks (countAllocation, ignoreRelease);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    FuzzInputs::reportFinding (FuzzInputs::checkProcessInput (data, size, allocationsOnThisThread));
    return 0;
}
