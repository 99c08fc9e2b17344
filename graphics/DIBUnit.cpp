// Start-up and close of the bitmap units.
#include "DIB.h"
#include "DIB_Files.h"

void InitFillRoutines() {
    // AVX with the operating system saving its state; both routines store the same values.
    InitPixelRows(__builtin_cpu_supports("avx"));
}

void InitDIBmp() {
    CreateScratchPool();
    LookUpRendererFactory();
    RegisterDIBPictureFormats();
}

void DoneDIBmp() {
    UnregisterDIBPictureFormats();
    DestroyScratchPool();
    FinalizeDIBStores();
}
