// portable: real FFTs over the primitive library and the multi-resolution
// FFT bank of the spectrum analysis.
#pragma once

#include "BaseTypes.h"
#include "Classes.h"

#include <vector>

// The smallest n >= 1 with 2^n >= Value (Value up to 2^30).
Int32 CeilLog2(Int32 Value);

// A real FFT of 2^FOrder values, spectra in packed form
// (Re X0, Re X1, Im X1, ..., Re X(N/2)).
class TFFT : public TObject {
public:
    Int32 FOrder = 0;
    Byte FPrecision = 0; // 1 = Single, 2 = Double
    void* FData = nullptr; // internal data array, N values
    void* FSpec = nullptr; // the library's FFT set-up, inside FSpecMem
    void* FBuffer = nullptr; // the library's work buffer
    Int32 FHint = 0;
    Int32 FFlag = 0;
    void* FSpecMem = nullptr;

    TFFT();
    void BeforeDestruction() override;

    virtual void FreeFFT();
    bool Init(Int32 Order, Byte Precision, Int32 Hint, Int32 Flag);
    // Nil Src or Dst means the internal array; nil Buffer the internal work buffer.
    void Forward(void* Src, void* Dst, void* Buffer);
    void Inverse(void* Src, void* Dst, void* Buffer);
    Int32 GetBufferSize() const;
    void AllocBuffer();
    void ResolveData(void*& P);

private:
    void Transform(void* Src, void* Dst, void* Buffer, bool Inv);
};

class TFFTBankFFT : public TFFT {
public:
    Single* FWindow = nullptr;
    Int32 FWindowLength = 0; // -1 after FreeWindow
    Double FNorm = 0; // 1 / (sum of the window)^2
    Int32 FBins = 0; // useful bins, up to N/2 + 1
    Int32 FLag = 0; // lag of the frequency-estimating transform; 0 = none

    void FreeFFT() override;
    void SetWindow(Int32 Length, Int32 WindowType, Double Param);
    void FreeWindow();
    // Power (N/2 + 1 values) of one windowed block; with Freq, also each
    // bin's frequency in fractional bins. Scratch: 2E + max(E, work buffer).
    void Analyse(const Single* Samples, Single* Power, Single* Freq, void* Scratch);
};

class TFFTBank : public TObject {
public:
    std::vector<TFFTBankFFT*> FMembers; // owned; member 0 has the largest order
    Int32 FCurrent = 0;
    Int32 FReassign = 0;

    void BeforeDestruction() override;

    void Clear();
    bool Init(Int32 MaxOrder, Int32 MinOrder, Byte Precision, Int32 Hint, Int32 Flag);
    void FreeWindows();
    void SetWindows(Int32 Length, Int32 WindowType, Double Param);
    void ResetBins();
    void LimitBins(Int32 MaxBins, Single Threshold);
    void SelectMember(Int32 Length);
    Int32 WorkBufferSize() const;
    void SetReassign(Int32 Value);
};

// The combined spectrum of one block; True (and zeros) when it is silent.
bool FFTBankSpectrum(TFFTBank* Bank, const Single* Samples, Single* Out, void* Work);
