// The processor features that this build was compiled for, checked when the
// programs start: a processor without them would stop at the first such
// instruction, with no word of why.
#pragma once

#include <string>

namespace vorta {

// Empty when this processor can run the build, else what it lacks, in words.
inline std::string missing_processor_features() {
#if defined(__x86_64__) && defined(__AVX2__)
    __builtin_cpu_init();
#if defined(__clang__)
    // clang names the level's features one by one, not all of them.
    const bool v3 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
                    __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
#else
    const bool v3 = __builtin_cpu_supports("x86-64-v3");
#endif
    if (v3) return {};
    return "this build needs an x86-64 processor with AVX2, FMA and BMI2 (x86-64-v3), which this one lacks; "
           "build VORTA for it with cmake -DVORTA_X86_64_V3=OFF";
#elif defined(__x86_64__) && defined(__SSE4_2__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("sse4.2") && __builtin_cpu_supports("popcnt")) return {};
    return "this build needs an x86-64 processor with SSE4.2 and POPCNT (x86-64-v2), which this one lacks; "
           "build VORTA for it with cmake -DVORTA_X86_64_V2=OFF";
#else
    return {};
#endif
}

}  // namespace vorta
