/*
 * Loads the primitive library at run time, fills the function variables it is called through and
 * reports whether they can be used. LoadIPP obtains the module handle, then sends each row of
 * IppEntryTable through BindIPPFunction, which writes the address found, or null, into the row's
 * variable. The handle is the shared state: binding, unloading and the readiness test depend on
 * it. Unloading leaves the variables as they were, so IPPReady has to be asked, not the variables
 * themselves.
 */
#include "DSP_IPP.h"

#include <windows.h>

#include "DebugOutput.h"
#include "HNLibrary.h"
#include "SysTools.h"

String IPPLibraryName = L"quorin.dll";

namespace {
HMODULE Library = nullptr;

// The entries that the system calls (without a nil test), in binding order.
#define E(n) reinterpret_cast<void* const*>(&n)
// Holds the addresses of the variables, not their values, so this constant table sees whatever
// LoadIPP binds later. An entry missing from it is not checked by IPPReady.
void* const* const CalledEntries[] = {
    E(ippMalloc), E(ippFree), E(ippSetFlushToZero), E(ippSetDenormAreZeros), E(ippsInterleave_16s),
    E(ippsInterleave_32f), E(ippsDeinterleave_16s), E(ippsDeinterleave_32f), E(ippsLog10_32f_A11), E(ippsCopy_8u),
    E(ippsCopy_32f), E(ippsCopy_32s), E(ippsCopy_64s), E(ippsMove_8u), E(ippsMove_32f), E(ippsZero_8u),
    E(ippsZero_32f), E(ippsZero_32s), E(ippsSet_32s), E(ippsSet_32f), E(ippsSet_64s), E(ippsConvert_16s32f),
    E(ippsConvert_32f32s_Sfs), E(ippsConvert_16s32f_Sfs), E(ippsConvert_32f24s_Sfs), E(ippsAdd_32f_I),
    E(ippsAddC_32f), E(ippsSub_32f_I), E(ippsSubCRev_32f), E(ippsMul_32f), E(ippsMul_32f_I), E(ippsMulC_32f),
    E(ippsAddC_32f_I), E(ippsMulC_32f_I), E(ippsExp_32f_I), E(ippsExp_32f_A11), E(ippsLn_32f_A11),
    E(ippsSin_64f_A50), E(ippsSqr_32f_I), E(ippsSqr_32f), E(ippsAddProductC_32f), E(ippsPowerSpectr_32fc),
    E(ippsMax_16s), E(ippsMin_16s), E(ippsMinMax_32f), E(ippsMinMax_16s), E(ippsSum_32f), E(ippsMulPack_32f),
    E(ippsSqrt_32f_A11), E(ippsSqrt_32f_A21), E(ippsCplxToReal_32fc), E(ippsRealToCplx_32f), E(ippsFFTInit_R_32f),
    E(ippsFFTInit_R_64f), E(ippsFFTFwd_RToPack_32f), E(ippsFFTInv_PackToR_32f), E(ippsFFTFwd_RToPack_32f_I),
    E(ippsFFTInv_PackToR_32f_I), E(ippsFFTFwd_RToPack_64f), E(ippsFFTInv_PackToR_64f), E(ippsFFTFwd_RToPack_64f_I),
    E(ippsFFTInv_PackToR_64f_I), E(ippsFFTGetSize_R_32f), E(ippsFFTGetSize_R_64f), E(ippsVectorSlope_32f),
    E(ippsVectorSlope_64f), E(ippsThreshold_LT_32f_I), E(ippsThreshold_LT_64f_I), E(ippsThreshold_LT_32s_I),
    E(ippsThreshold_GT_32f), E(ippsThreshold_GT_32f_I), E(ippsThreshold_GT_32s_I), E(ippsAtan_32f_A11),
    E(ippsAtan2_32f_A21), E(ippsSubCRev_32f_I), E(ippsOrC_32u_I), E(ippsWinKaiser_32f_I), E(ippsRound_32f),
    E(ippiSet_8u_C3R), E(ippiCopy_8u_C3R), E(ippiCopy_8u_C4R), E(ippiCopy_8u_C1C4R), E(ippiCopy_8u_C3AC4R),
    E(ippiCopy_8u_AC4C3R), E(ippiCopyManaged_8u_C1R), E(ippiAlphaPremul_8u_AC4IR), E(ippiAlphaCompC_8u_C3R),
    E(ippiAlphaCompC_8u_C4R), E(ippiFilterBox_8u_C3IR), E(ippiFilterBox_8u_C4IR),
    E(ippiFilterBoxBorderGetBufferSize), E(ippiFilterBoxBorder_8u_C4R), E(ippiAddC_8u_C3IRSfs),
    E(ippiAddC_8u_C4IRSfs), E(ippiSubC_8u_C3IRSfs), E(ippiSubC_8u_C4IRSfs), E(ippiMulC_8u_C3IRSfs),
    E(ippiResizeSqrPixel_8u_C1R), E(ippiResizeSqrPixel_8u_C3R), E(ippiResizeSqrPixel_8u_C4R),
    E(ippiResizeGetBufSize), E(ippiWarpPerspectiveQuad_8u_C4R), E(ippiCopyConstBorder_8u_C3R),
    E(ippiCopyConstBorder_8u_C4R), E(ippiCopyReplicateBorder_8u_C3R), E(ippiCopyReplicateBorder_8u_C4R),
};
#undef E

// GetProcAddress takes byte names. A character outside ASCII becomes '?', one byte for one
// character.
std::string Narrow(const String& s) {
    std::string out;
    out.reserve(s.size());
    for (wchar_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}
} // namespace

// Entry is cleared first, so a failed lookup never leaves an earlier address behind. With no
// library loaded the lookup is skipped and the call ends as a failure.
bool BindIPPFunction(void*& Entry, const String& Name, bool UnloadOnFailure) {
    Entry = nullptr;
    if (Library) {
        const std::string name = Narrow(Name);
        Entry = reinterpret_cast<void*>(GetProcAddress(Library, name.c_str()));
        if (!Entry) Entry = reinterpret_cast<void*>(GetProcAddress(Library, ("legacy90" + name).c_str()));
    }
    if (Entry) return true;
    if (UnloadOnFailure) UnloadIPP();
    DebugOutput(L"IPP function not found: " + Name);
    return false;
}

// A missing entry does not stop the binding: the rest are still tried and the library stays
// loaded. A second call then returns true because it tests the handle alone, so completeness has
// to be asked of IPPReady.
bool LoadIPP() {
    if (Library) return true;
    Library = LoadSharedLibrary(IPPLibraryName, true);
    if (!Library) return false;
    bool result = true;
    for (const TIppEntry& e : IppEntryTable) {
        String name(e.Name, e.Name + std::char_traits<char>::length(e.Name));
        if (!BindIPPFunction(*e.Entry, name, false)) result = false;
    }
    // These two are bound by the loop above and may be null themselves, hence the tests.
    if (ippSetFlushToZero) ippSetFlushToZero(1, nullptr);
    if (ippSetDenormAreZeros) ippSetDenormAreZeros(1);
    ResetFPU();
    LoadDefaultMXCSR();
    return result;
}

// Clearing the handle makes a repeated call do nothing and lets LoadIPP load again.
void UnloadIPP() {
    if (Library) {
        FreeLibrary(Library);
        Library = nullptr;
    }
}

HINSTANCE__* GetIPPLibraryHandle() { return Library; }

bool IPPReady() {
    if (!Library) return false;
    for (void* const* e : CalledEntries)
        if (!*e) return false;
    return true;
}

void InitDSP_IPP() { LoadIPP(); }
void DoneDSP_IPP() { UnloadIPP(); }
