// Which vector instructions the processor running the rasterizer offers, for
// the few loops that have an AVX2 form beside their plain one. Both forms
// give the same results; the plain one serves every other processor.
#pragma once

// Whether AVX2 and FMA may be used. Thread-safe.
inline bool cpuHasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
}
