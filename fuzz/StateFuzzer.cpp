// libFuzzer target: arbitrary bytes as a saved state (see StateInputCheck.h).

#include "FuzzerSupport.h"
#include "StateInputCheck.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzInputs::initialiseFrameworkOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    FuzzInputs::reportFinding (FuzzInputs::checkStateInput (data, size));
    return 0;
}
