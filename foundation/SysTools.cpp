// Minimal presets: to be replaced by the full unit.
#include "SysTools.h"

#include <xmmintrin.h>

void ResetFPU() {
    unsigned short cw = 0x033F;
    asm volatile("fnclex\n\tfldcw %0" : : "m"(cw));
}

void LoadDefaultMXCSR() { _mm_setcsr(0x9FC0); }
