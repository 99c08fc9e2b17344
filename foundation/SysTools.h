// The floating-point control presets and the cached performance-counter
// frequency. The library's floating-point code runs with every exception
// masked and denormal results flushed to zero; these presets are that state.
#pragma once

#include "BaseTypes.h"

// x87 control words: all exceptions masked, 64-bit precision, and rounding
// to nearest or toward minus infinity.
constexpr Word FPUControlRoundNearest = 0x033F;
constexpr Word FPUControlRoundDown = 0x073F;

// SSE control preset: all exceptions masked, round to nearest, flush to zero.
constexpr Cardinal MXCSRBasePreset = 0x9F80;
constexpr Cardinal MXCSRDenormalsAreZero = 0x0040;

// The SSE preset in use: MXCSRBasePreset, plus denormals-are-zero when the
// processor supports it (set once by the start-up).
extern Cardinal DefaultMXCSR;
// Counts per second of the high-resolution performance counter.
extern Int64 PerformanceFrequency;
// EDX of CPUID leaf 1, from the processor identification at start-up.
extern Cardinal CPUFeaturesEDX;

// The preset for a processor whose CPUID leaf 1 reports this EDX: bit 24
// (FXSAVE/FXRSTOR) counts as support for denormals-are-zero.
Cardinal MXCSRPresetFor(Cardinal cpuidEdx);

// Each acts on the calling thread only.
void ResetFPU();           // clears pending x87 exceptions, loads 0x033F
void SetFPURoundNearest(); // loads 0x033F, pending exceptions kept
void SetFPURoundDown();    // loads 0x073F
void LoadDefaultMXCSR();   // loads DefaultMXCSR

// Unit start-up (processor identification, the preset, loading it on this
// thread, the counter frequency) and unload.
void SysToolsInit();
void SysToolsDone();
