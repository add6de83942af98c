/*
 * CanUseAvx2 keeps the processor's answer from its first call but rereads the switch, so AllowAvx2
 * takes effect later too, yet cannot grant what the processor lacks.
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

bool& Allowed()
{
    static bool allowed = true;
    return allowed;
}

}  // namespace

bool CanUseAvx2()
{
    static const bool present = ProcessorHasAvx2();
    return present && Allowed();
}

void AllowAvx2(bool allowed)
{
    Allowed() = allowed;
}
