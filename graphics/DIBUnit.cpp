// Start-up and close of the bitmap units.
#include "DIB.h"
#include "DIB_Files.h"
#include "QuickCursors_DIB.h"

void InitFillRoutines() {
    // AVX with the operating system saving its state; both routines store the same values.
    InitPixelRows(__builtin_cpu_supports("avx"));
}

void InitDIBmp() {
    // Made here, on the loading thread, so no two threads race to make them.
    EmptyDIBStore();
    PaletteManager();
    CreateScratchPool();
    LookUpRendererFactory();
    RegisterDIBPictureFormats();
    InstallGlyphCursorDrawer();
}

void DoneDIBmp() {
    RemoveGlyphCursorDrawer();
    UnregisterDIBPictureFormats();
    DestroyScratchPool();
    FinalizeDIBStores();
}
