// Floating-point presets and the processor identification behind them.
#include "SysTools.h"

#include <windows.h>

#include <cpuid.h>
#include <xmmintrin.h>

Cardinal DefaultMXCSR = MXCSRBasePreset;
Int64 PerformanceFrequency = 0;
Cardinal CPUFeaturesEDX = 0;

Cardinal MXCSRPresetFor(Cardinal cpuidEdx) {
    // On the 64-bit platform FXSAVE support is taken as the sign that
    // denormals-are-zero exists; no finer test is made.
    return (cpuidEdx & (1u << 24)) ? (MXCSRBasePreset | MXCSRDenormalsAreZero) : MXCSRBasePreset;
}

void ResetFPU() {
    Word cw = FPUControlRoundNearest;
    asm volatile("fnclex\n\tfldcw %0" : : "m"(cw));
}

void SetFPURoundNearest() {
    Word cw = FPUControlRoundNearest;
    asm volatile("fldcw %0" : : "m"(cw));
}

void SetFPURoundDown() {
    Word cw = FPUControlRoundDown;
    asm volatile("fldcw %0" : : "m"(cw));
}

void LoadDefaultMXCSR() {
    _mm_setcsr(DefaultMXCSR);
}

void SysToolsInit() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d)) CPUFeaturesEDX = d;
    DefaultMXCSR = MXCSRPresetFor(CPUFeaturesEDX);
    LoadDefaultMXCSR();
    LARGE_INTEGER f;
    PerformanceFrequency = QueryPerformanceFrequency(&f) ? f.QuadPart : 0;
    // The runtime's allocator is always thread-safe here: no switch needed.
}

void SysToolsDone() {}
