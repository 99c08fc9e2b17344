// portable: real FFTs and the multi-resolution FFT bank.
#include "DSP_FFT.h"

#include "IppEntries.h"
#include "SoundProcs.h"
#ifndef LC_NATIVE
#include "DSP_IPP.h"
#endif

#include <algorithm>
#include <cstdlib>

// Wraps the primitive library's real FFT in either precision and builds on it a bank of transforms
// whose orders fall by one from member to member. FFTBankSpectrum starts at the selected short
// member and works up to member 0, stretching each spectrum to the next member's bins before
// combining the two. A bank needs Init and then SetWindows, because Analyse takes its block length
// and scaling from the window. The caller supplies the work memory, and its layout is an agreement
// between WorkBufferSize, FFTBankSpectrum and Analyse.
Int32 CeilLog2(Int32 Value) {
    // Values up to 2 give 1, and 5 gives 3. The bound of 30 keeps the shift inside a signed Int32.
    Int32 n = 1;
    while (n < 30 && (Int32(1) << n) < Value) ++n;
    return n;
}

namespace {
inline Int32 ValueSize(Byte precision) { return precision == 2 ? 8 : 4; }
// The full bin count of a member; a member whose transform could not be made
// (order 0) has one.
inline Int32 FullBins(const TFFTBankFFT* m) { return m->FOrder >= 1 ? (Int32(1) << (m->FOrder - 1)) + 1 : 1; }
inline Int32 RoundUp4(Int32 v) { return (v + 3) & ~3; }
} // namespace

// ---------------------------------------------------------------------------
// TFFT

TFFT::TFFT() {
#ifndef LC_NATIVE
    LoadIPP(); // a new attempt when the library could not be loaded at start-up
#endif
}

// FreeFFT is virtual, so a bank member drops its window here too.
void TFFT::BeforeDestruction() { FreeFFT(); }

// FSpec points into FSpecMem and is never freed by itself. Each pointer is cleared, so a repeated
// call does nothing.
void TFFT::FreeFFT() {
    FSpec = nullptr;
    if (FSpecMem) ippFree(FSpecMem);
    FSpecMem = nullptr;
    std::free(FData);
    FData = nullptr;
    std::free(FBuffer);
    FBuffer = nullptr;
}

// A bad precision is refused before anything is freed. Past that point the old set-up is gone, and
// for a bank member its window as well, so SetWindow has to follow Init.
bool TFFT::Init(Int32 Order, Byte Precision, Int32 Hint, Int32 Flag) {
    if (Precision != 1 && Precision != 2) return false;
    FHint = Hint;
    FFlag = Flag;
    FreeFFT();
    int specSize = 0, buildSize = 0, bufSize = 0;
    const IppHintAlgorithm hint = static_cast<IppHintAlgorithm>(Hint);
    const IppStatus st = Precision == 1 ? ippsFFTGetSize_R_32f(Order, Flag, hint, &specSize, &buildSize, &bufSize)
                                        : ippsFFTGetSize_R_64f(Order, Flag, hint, &specSize, &buildSize, &bufSize);
    if (st != ippStsNoErr) return false;
    FSpecMem = ippMalloc(specSize);
    if (!FSpecMem) return false;
    // The build memory serves the set-up call alone and may have size 0.
    Ipp8u* build = buildSize > 0 ? static_cast<Ipp8u*>(ippMalloc(buildSize)) : nullptr;
    IppStatus r;
    if (Precision == 1) {
        IppsFFTSpec_R_32f* fftSpec = nullptr;
        r = ippsFFTInit_R_32f(&fftSpec, Order, Flag, hint, static_cast<Ipp8u*>(FSpecMem), build);
        FSpec = fftSpec;
    } else {
        IppsFFTSpec_R_64f* fftSpec = nullptr;
        r = ippsFFTInit_R_64f(&fftSpec, Order, Flag, hint, static_cast<Ipp8u*>(FSpecMem), build);
        FSpec = fftSpec;
    }
    if (build) ippFree(build);
    if (r != ippStsNoErr) {
        FSpec = nullptr;
        return false;
    }
    FOrder = Order;
    FPrecision = Precision;
    return true;
}

// Asks the library again with the values Init stored; before a successful Init the precision is 0
// and so is the result.
Int32 TFFT::GetBufferSize() const {
    int a = 0, b = 0, c = 0;
    const IppHintAlgorithm hint = static_cast<IppHintAlgorithm>(FHint);
    IppStatus st;
    if (FPrecision == 1)
        st = ippsFFTGetSize_R_32f(FOrder, FFlag, hint, &a, &b, &c);
    else if (FPrecision == 2)
        st = ippsFFTGetSize_R_64f(FOrder, FFlag, hint, &a, &b, &c);
    else
        return 0;
    return st == ippStsNoErr ? c : 0;
}

void TFFT::AllocBuffer() {
    const Int32 size = GetBufferSize();
    // At least one byte is requested, because realloc with size 0 may free the block and return
    // null. On failure FBuffer still owns the old block.
    void* p = std::realloc(FBuffer, size_t(std::max(size, 1)));
    if (!p) throw std::bad_alloc();
    FBuffer = p;
}

// The array is made on first use for the current order. FreeFFT drops it, so a new order gets a
// new size.
void TFFT::ResolveData(void*& P) {
    if (P) return;
    if (!FData) {
        FData = std::malloc(size_t(ValueSize(FPrecision)) << FOrder);
        if (!FData) throw std::bad_alloc();
    }
    P = FData;
}

// Nil pointers are resolved first, so nil for both Src and Dst ends as one shared array and takes
// the in-place branch.
void TFFT::Transform(void* Src, void* Dst, void* Buffer, bool Inv) {
    ResolveData(Src);
    ResolveData(Dst);
    if (!Buffer) {
        if (!FBuffer) AllocBuffer();
        Buffer = FBuffer;
    }
    Ipp8u* buf = static_cast<Ipp8u*>(Buffer);
    if (FPrecision == 1) {
        auto* fftSpec = static_cast<const IppsFFTSpec_R_32f*>(FSpec);
        auto* s = static_cast<Ipp32f*>(Src);
        auto* d = static_cast<Ipp32f*>(Dst);
        if (Src == Dst)
            Inv ? ippsFFTInv_PackToR_32f_I(s, fftSpec, buf) : ippsFFTFwd_RToPack_32f_I(s, fftSpec, buf);
        else
            Inv ? ippsFFTInv_PackToR_32f(s, d, fftSpec, buf) : ippsFFTFwd_RToPack_32f(s, d, fftSpec, buf);
    } else if (FPrecision == 2) {
        auto* fftSpec = static_cast<const IppsFFTSpec_R_64f*>(FSpec);
        auto* s = static_cast<Ipp64f*>(Src);
        auto* d = static_cast<Ipp64f*>(Dst);
        if (Src == Dst)
            Inv ? ippsFFTInv_PackToR_64f_I(s, fftSpec, buf) : ippsFFTFwd_RToPack_64f_I(s, fftSpec, buf);
        else
            Inv ? ippsFFTInv_PackToR_64f(s, d, fftSpec, buf) : ippsFFTFwd_RToPack_64f(s, d, fftSpec, buf);
    }
}

void TFFT::Forward(void* Src, void* Dst, void* Buffer) { Transform(Src, Dst, Buffer, false); }
void TFFT::Inverse(void* Src, void* Dst, void* Buffer) { Transform(Src, Dst, Buffer, true); }

// ---------------------------------------------------------------------------
// TFFTBankFFT

void TFFTBankFFT::FreeFFT() {
    TFFT::FreeFFT();
    FreeWindow();
}

void TFFTBankFFT::FreeWindow() {
    std::free(FWindow);
    FWindow = nullptr;
    // SetWindow stores no negative length, so -1 makes TFFTBank::SetWindows see a change and
    // rebuild.
    FWindowLength = -1;
}

void TFFTBankFFT::SetWindow(Int32 Length, Int32 WindowType, Double Param) {
    Length = std::max(Length, 0);
    FWindowLength = Length;
    void* p = std::realloc(FWindow, size_t(std::max(Length, 1)) * sizeof(Single));
    if (!p) throw std::bad_alloc();
    FWindow = static_cast<Single*>(p);
    const Double S = MakeWindow(FWindow, Length, WindowType, Param);
    // An empty window has no power to normalise: it contributes zeros, not NaN.
    FNorm = S != 0 ? 1 / (S * S) : 0;
}

// Scratch holds A (the spectrum) at 0, B (the windowed block) at E and C (the library's work
// buffer) at 2E. With Freq, FLag more samples are read past the window length.
void TFFTBankFFT::Analyse(const Single* Samples, Single* Power, Single* Freq, void* Scratch) {
    const Int32 N = Int32(1) << FOrder, half = N / 2, H = half - 1;
    if (FPrecision != 1 || N < 2) return; // the bank works on Singles only
    const Int32 E = RoundUp4(N * 4);
    Single* A = static_cast<Single*>(Scratch);
    Single* B = reinterpret_cast<Single*>(static_cast<Byte*>(Scratch) + E);
    void* C = static_cast<Byte*>(Scratch) + 2 * E;
    // The window never reaches past the transform (the caller keeps it so).
    const Int32 W = std::clamp(FWindowLength, 0, N);

    // Fills B with the windowed samples and pads it with zeros up to N; without a window the whole
    // block becomes zero.
    auto windowed = [&](const Single* src) {
        if (W > 0 && FWindow) ippsMul_32f(FWindow, src, B, W);
        if (N - W > 0) ippsZero_32f(B + (FWindow ? W : 0), N - (FWindow ? W : 0));
    };
    windowed(Samples);
    Forward(B, A, C);
    // From A + 1 the packed values are Re, Im pairs. With N = 8, A[1] to A[6] are bins 1 to 3,
    // while A[0] and A[7] are the purely real bins 0 and 4.
    if (H > 0) ippsPowerSpectr_32fc(reinterpret_cast<const Ipp32fc*>(A + 1), Power + 1, H);
    Power[0] = A[0] * A[0];
    Power[half] = A[N - 1] * A[N - 1];
    // For a window of W ones FNorm is 1 / W^2, so the factor is 1 / W.
    ippsMulC_32f_I(Single(W * FNorm), Power, half + 1);

    if (!Freq) return;
    // C is free between transforms and is reused for 2H parts, fewer than N values. The first
    // phases must reach Freq before the second Forward overwrites C.
    Single* Cre = static_cast<Single*>(C);
    Single* Cim = Cre + H;
    if (H > 0) {
        ippsCplxToReal_32fc(reinterpret_cast<const Ipp32fc*>(A + 1), Cre, Cim, H);
        ippsAtan2_32f_A21(Cim, Cre, Freq + 1, H); // phase of the block
        windowed(Samples + FLag);
        Forward(B, A, C);
        ippsCplxToReal_32fc(reinterpret_cast<const Ipp32fc*>(A + 1), Cre, Cim, H);
        ippsAtan2_32f_A21(Cim, Cre, B + 1, H); // phase of the lagged block
        // F turns cycles of phase advance into bins. For N = 1024, lag 1 and a tone at 10.25, bin
        // 10 advances 10.25 / 1024 cycles; less the expected 10 / 1024 this leaves 0.25 / 1024,
        // times F is 0.25, so Freq[10] becomes 10.25.
        const Single F = Single(Double(N) / (FLag != 0 ? FLag : 1));
        // The first phases are subtracted before the next call overwrites them with the bin
        // numbers 1 to H.
        ippsSub_32f_I(Freq + 1, B + 1, H);
        ippsVectorSlope_32f(Freq + 1, H, 1.0f, 1.0f);
        ippsMulC_32f(Freq + 1, Single(-2 * 3.14159265358979323846 / F), A + 1, H);
        ippsAdd_32f_I(A + 1, B + 1, H);
        ippsMulC_32f_I(0.15915494f, B + 1, H);
        ippsRound_32f(B + 1, A + 1, H);
        ippsSub_32f_I(A + 1, B + 1, H); // deviation in cycles, -0.5 .. 0.5
        ippsMulC_32f_I(F, B + 1, H);
        ippsAdd_32f_I(B + 1, Freq + 1, H);
    }
    // The two real end bins have no usable phase and report their own bin numbers.
    Freq[0] = 0;
    Freq[half] = Single(half);
}

// ---------------------------------------------------------------------------
// TFFTBank

void TFFTBank::BeforeDestruction() { Clear(); }

void TFFTBank::Clear() {
    for (TFFTBankFFT* m : FMembers)
        if (m) m->Free();
    FMembers.clear();
}

bool TFFTBank::Init(Int32 MaxOrder, Int32 MinOrder, Byte Precision, Int32 Hint, Int32 Flag) {
    Clear();
    if (MaxOrder <= 0) return true;
    // Members stop at order 1: smaller ones have no transform to make.
    const Int32 Count = std::min(std::max(MaxOrder - MinOrder + 1, 1), MaxOrder);
    FMembers.assign(size_t(Count), nullptr);
    FCurrent = Count - 1;
    for (Int32 i = 0; i < Count; ++i) {
        TFFTBankFFT* m = New<TFFTBankFFT>();
        FMembers[size_t(i)] = m;
        const Int32 order = MaxOrder - i;
        // A member whose set-up fails keeps order 0, which FullBins counts as one bin and Analyse
        // skips.
        m->Init(order, Precision, Hint, Flag);
        m->FBins = FullBins(m);
    }
    FMembers[0]->FLag = FReassign != 0 ? 1 : 0;
    return true;
}

void TFFTBank::FreeWindows() {
    for (TFFTBankFFT* m : FMembers) m->FreeWindow();
}

// Only the length is compared, so a new type or Param at the same length needs FreeWindows first.
// A length of 4096 gives windows of 4096, 2048, 1024 and so on.
void TFFTBank::SetWindows(Int32 Length, Int32 WindowType, Double Param) {
    if (FMembers.empty() || Length == FMembers[0]->FWindowLength) return;
    for (size_t i = 0; i < FMembers.size(); ++i) FMembers[i]->SetWindow(Length >> i, WindowType, Param);
}

void TFFTBank::ResetBins() {
    for (TFFTBankFFT* m : FMembers) m->FBins = FullBins(m);
}

// Halving keeps the limit at the same frequency: 101 bins (0 to 100) become 51 (0 to 50). A
// Threshold of 8 goes 8, 4, 2, so members 0 and 1 are limited and member 2 is not. Members already
// limited stay as they are until ResetBins.
void TFFTBank::LimitBins(Int32 MaxBins, Single Threshold) {
    for (TFFTBankFFT* m : FMembers) {
        const Int32 full = FullBins(m);
        if (m->FBins == full && Threshold > 3.5f) m->FBins = std::min(full, MaxBins);
        if (MaxBins > 0) MaxBins = (MaxBins - 1) / 2 + 1;
        Threshold = Threshold * 0.5f;
    }
}

// Window lengths fall along the bank, so the first match is the longest that fits: with 4096, 2048
// and 1024, a Length of 3000 selects member 1.
void TFFTBank::SelectMember(Int32 Length) {
    for (size_t i = 0; i < FMembers.size(); ++i)
        if (FMembers[i]->FWindowLength <= Length) {
            FCurrent = Int32(i);
            return;
        }
    FCurrent = Int32(FMembers.size()) - 1;
}

Int32 TFFTBank::WorkBufferSize() const {
    if (FMembers.empty()) return 0;
    const TFFTBankFFT* m0 = FMembers[0];
    const Int32 E = RoundUp4((Int32(1) << m0->FOrder) * ValueSize(m0->FPrecision));
    Int32 B = 0;
    for (const TFFTBankFFT* m : FMembers) B = std::max(B, m->GetBufferSize());
    // Two areas of E are S and U in FFTBankSpectrum, two are A and B in Analyse, and the last is
    // C, which holds either the library's buffer or the split parts.
    return 4 * E + std::max(E, B);
}

void TFFTBank::SetReassign(Int32 Value) {
    FReassign = Value;
    if (!FMembers.empty()) FMembers[0]->FLag = Value != 0 ? 1 : 0;
}

// Out needs N0 / 2 + 1 powers, and as many frequencies after them when FReassign is set.
bool FFTBankSpectrum(TFFTBank* Bank, const Single* Samples, Single* Out, void* Work) {
    if (!Bank || Bank->FMembers.empty()) return true; // nothing to analyse with
    TFFTBankFFT* m0 = Bank->FMembers[0];
    const Int32 N0 = Int32(1) << m0->FOrder, W0 = m0->FWindowLength;
    const Int32 E = RoundUp4(N0 * 4);
    if (IsSilent(Samples, W0, 1e-6f)) {
        ippsZero_32f(Out, N0 / 2 + 1);
        return true;
    }
    Single* S = static_cast<Single*>(Work);
    Single* U = reinterpret_cast<Single*>(static_cast<Byte*>(Work) + E);
    void* scratch = static_cast<Byte*>(Work) + 2 * E;
    const Int32 current = std::min(Bank->FCurrent, Int32(Bank->FMembers.size()) - 1);
    for (Int32 i = current; i >= 0; --i) {
        TFFTBankFFT* m = Bank->FMembers[size_t(i)];
        const Int32 Ni = Int32(1) << m->FOrder;
        // Intermediate spectra stay in S; member 0 writes straight to the result.
        Single* T = i > 0 ? S : Out;
        Single* freq = (i == 0 && Bank->FReassign != 0) ? Out + (N0 / 2 + 1) : nullptr;
        // All windows are centred on the same sample.
        m->Analyse(Samples + ((W0 >> 1) - (std::max(m->FWindowLength, 0) >> 1)), T, freq, scratch);
        if (i < current) {
            // Below Nb the member's own power is combined with the stretched one from the shorter
            // window, doubled because that window is half as long. From Nb upwards the shorter
            // member's values are taken alone.
            const Int32 Nb = std::clamp(m->FBins, 0, Ni / 2 + 1);
            if (Nb > 0) {
                ippsMulC_32f_I(2.0f, U, Nb);
                MinArrayF(U, T, Nb);
            }
            if (Ni / 2 + 1 - Nb > 0) ippsCopy_32f(U + Nb, T + Nb, Ni / 2 + 1 - Nb);
        }
        if (i > 0) {
            U[0] = T[0];
            // Each bin but the first covers two bins of the next member. For Ni = 4, T[1] goes to
            // U[1] and U[2], T[2] to U[3] and U[4], which fills the 5 bins of a transform of 8.
            for (Int32 j = 0; j < Ni / 2; ++j) U[2 * j + 1] = U[2 * j + 2] = T[j + 1];
        }
    }
    return false;
}
