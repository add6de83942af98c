/*
 * Joins a processor check, made on the first query and kept, with a switch read afresh on every
 * query, so flipping the switch takes effect without detecting again.
 */
#include "gfx/cpu_features.h"

namespace {

bool ProcessorHasAvx2()
{
#if defined(__x86_64__) && defined(__GNUC__)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

bool ProcessorHasAvx512Vbmi()
{
#if defined(__x86_64__) && defined(__GNUC__)
    // One missing feature refuses the whole set: avx512f without avx512vbmi gives false.
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("bmi2");
#else
    return false;
#endif
}

// Returned by reference so that AllowAvx2 writes the same flag CanUseAvx2 reads.
bool& Avx2Allowed()
{
    static bool allowed = true;
    return allowed;
}

bool& Avx512VbmiAllowed()
{
    static bool allowed = true;
    return allowed;
}

}  // namespace

bool CanUseAvx2()
{
    static const bool present = ProcessorHasAvx2();
    return present && Avx2Allowed();
}

void AllowAvx2(bool allowed)
{
    Avx2Allowed() = allowed;
}

bool CanUseAvx512Vbmi()
{
    static const bool present = ProcessorHasAvx512Vbmi();
    return present && Avx512VbmiAllowed() && CanUseAvx2();
}

void AllowAvx512Vbmi(bool allowed)
{
    Avx512VbmiAllowed() = allowed;
}
