// portable: the FFT filter: kernel from a response, overlap-save blocks, mix-back.
#include "DSP_FFTFilter.h"

#include "DSP_FFT.h"
#include "IppEntries.h"
#include "AllTools.h"
#include "SoundProcs.h"
#include "WAV.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Turns a frequency response into a windowed FIR kernel, runs a range of a sample through it by
// overlap-save FFT blocks and writes the result back over that range. SetResponse builds the
// kernel and its delay, Filter fills FOutput and records in FFiltered how far it came, and Mix
// applies gain and dry signal and copies that much back. The sample is set first, then the
// response, then Filter and Mix run with the same range, which Filter may rescale. GaussianSmooth
// uses this same path to smooth a sample, including a response.
TWAVSample* NewMonoSingle(Int32 Frames) {
    TWAVSample* s = New<TWAVSample>();
    s->SetFormat(1, 1);
    // Nobody else owns the new sample yet, so it is freed before the exception leaves.
    if (!s->Allocate(Frames, true)) {
        s->Free();
        throw std::bad_alloc();
    }
    return s;
}

} // namespace

#ifdef LC_NATIVE
// The native build has no application object to show it.
void FFTFilterDebugMessage(const String&) {}
#endif

TFFTFilter::TFFTFilter() = default;

void TFFTFilter::AfterConstruction() {
    TObject::AfterConstruction();
    // A limit of zero or less turns the peak check in Filter off. Reset leaves this field alone.
    FPeakLimit = -1.0f;
    FFFT = New<TFFT>();
    FKernel = New<TWAVSample>();
    FOutput = New<TWAVSample>();
    Reset();
}

void TFFTFilter::BeforeDestruction() {
    FreeAndNil(FOutput);
    FreeAndNil(FKernel);
    FreeAndNil(FFFT);
    TObject::BeforeDestruction();
}

void TFFTFilter::Reset() {
    FDelay = 0;
    FScaleTail = FZeroBefore = FZeroAfter = true;
    FLevelMode = 0;
    FGain = 1.0f;
    FDryGain = 0;
    FGain2 = 1.0f;
}

void TFFTFilter::SetResponse(TWAVSample* Response, bool Smooth) {
    // Gains and level mode return to their defaults here, so they have to be set after the
    // response.
    Reset();
    if (!Response) return;
    if (Smooth) GaussianSmooth(Response, 1.0 / 128);
    const Int32 len = Response->Length;
    // The response must hold 2^order + 1 points, bins 0 to N / 2: 1025 points give order 10 and N
    // = 2048.
    const Int32 order = CeilLog2(std::max(len - 1, 1));
    if ((Int64(1) << order) + 1 != len) {
        // Nothing is built from a response of the wrong length: points past
        // its end do not exist.
        FFTFilterDebugMessage(L"Wrong EQ length.");
        return;
    }
    TOwned<TFFT> fft(New<TFFT>());
    if (!fft->Init(order + 1, 1, 2, 2)) return;
    const Int32 N = 1 << (order + 1);
    // Allocated with malloc because the kernel takes this block over in AdoptData.
    Single* S = static_cast<Single*>(std::malloc(sizeof(Single) * N));
    if (!S) throw std::bad_alloc();
    std::vector<Single> T(size_t(N) + 2);
    // A second channel holds the phase in radians; without it the phase is zero.
    const bool phase = Response->Channels >= 2;
    for (Int32 k = 0; k <= N / 2; ++k) {
        const Single M = Response->GetSample(k, 0);
        const Single P = phase ? Response->GetSample(k, 1) : 0.0f;
        // Both end bins are real in packed form, so their phase is ignored.
        if (k == 0)
            S[0] = M;
        else if (k == N / 2)
            S[N - 1] = M;
        else {
            S[2 * k - 1] = M * std::cos(P);
            S[2 * k] = M * std::sin(P);
        }
    }
    fft->Inverse(S, T.data(), nullptr);
    fft.reset();
    // The inverse puts time zero at index 0, with negative times wrapped to the end. Rotating by
    // half moves the centre to N / 2.
    for (Int32 k = 0; k < N; ++k) S[k] = T[(k + N / 2) % N];
    // The window is two points longer than the kernel and its end points are skipped: k = 0 uses
    // T[1] and k = N - 1 uses T[N].
    MakeWindow(T.data(), N + 2, 2, 0.25);
    for (Int32 k = 0; k < N; ++k) S[k] *= T[k + 1];
    FKernel->FreeData(true);
    FKernel->SetFormat(1, 1);
    FKernel->SetSampleRate(FSample ? FSample->SampleRate : Response->SampleRate, 0);
    FKernel->AdoptData(S, N);
    // With N = 1024 the centre is at 512 and the delay is 511. Filter starts at First - 511, and
    // its first kept output, index 1023, is centred on start + 1023 - 512 = First.
    FDelay = (N - 1) / 2;
    // From here on the kernel sees the real samples around the range instead of silence.
    FScaleTail = FZeroBefore = FZeroAfter = false;
}

// The sample is raised to the kernel's rate when that is higher; the kernel is not resampled.
// First and Last follow: from 44100 to 88200 Hz, frame 1000 becomes 2000.
void TFFTFilter::MatchRate(Int32& First, Int32& Last) {
    if (FKernel->IsEmpty() || !FSample) return;
    FSample->MakeResident();
    const Double rate = std::max(FSample->SampleRate, FKernel->SampleRate);
    // Taken before SetSampleRate changes the rate it divides by.
    const Double factor = FSample->SampleRate > 0 ? rate / FSample->SampleRate : 1.0;
    ThreadProgress().ProgressText = FCaption + L"Resampling to " + std::to_wstring(Round(rate)) + L"Hz";
    FSample->ConvertFormat(FKernel->Channels, 1, true, false);
    FSample->SetSampleRate(rate, 9);
    First = Round(First * factor);
    Last = Round(Last * factor);
    FSample->ClampRange(First, Last);
}

void TFFTFilter::Filter(Int32& First, Int32& Last) {
    // Cleared first, so that Mix changes nothing if this run ends early.
    FFiltered = 0;
    if (FKernel->IsEmpty() || !FSample) return;
    MatchRate(First, Last);
    if (FSample->IsEmpty()) return;
    ThreadProgress().ProgressText = FCaption + L"Filtering...";
    const Int32 K = FKernel->Length;
    if (!FFFT->Init(CeilLog2(K + 32768), 1, 2, 2)) return;
    FFFT->AllocBuffer();
    const Int32 N = 1 << FFFT->FOrder;
    // The first K - 1 results of a block are wrapped round by the circular convolution, which
    // leaves N - K + 1 good ones. K = 1024 gives N = 65536 and a hop of 64513.
    const Int32 hop = N - K + 1;
    const Int32 ch = FSample->Channels;

    std::vector<Single> kernelSpec(N, 0.0f);
    {
        Single* p[1] = {kernelSpec.data()};
        FKernel->ReadChannels(reinterpret_cast<void**>(p), 0, N - 1);
        FFFT->Forward(kernelSpec.data(), kernelSpec.data(), nullptr);
    }
    std::vector<std::vector<Single>> blocks(ch, std::vector<Single>(N, 0.0f));
    std::vector<Single> work(N);
    Single* ptrs[2] = {blocks[0].data(), ch > 1 ? blocks[1].data() : nullptr};

    const Int32 start = First - FDelay;
    // One whole hop for each pass of the loop below: with a hop of 64513 and Last - start =
    // 100000, two hops or 129026 frames.
    const Int64 outFrames = ((Int64(Last) - start + hop) / hop) * hop;
    FOutput->FreeData(true);
    FOutput->SetFormat(FSample->Channels, FSample->SampleFormat);
    // Zeroed: after an early stop nothing undefined may reach the sample.
    if (outFrames > INT32_MAX || !FOutput->Allocate(static_cast<Int32>(outFrames), true)) throw std::bad_alloc();
    FPeak = 0;
    for (Int64 pos = start; pos <= Last; pos += hop) {
        const Int32 p = static_cast<Int32>(pos);
        FSample->ReadChannels(reinterpret_cast<void**>(ptrs), p, p + N - 1);
        if (p < First && FZeroBefore) {
            const Int32 z = static_cast<Int32>(std::min<Int64>(Int64(First) - p, N));
            for (auto& b : blocks) std::fill(b.begin(), b.begin() + z, 0.0f);
        }
        if (Int64(p) + N - 1 > Last && FZeroAfter) {
            // z0 is the first index after Last. For p = 0, N = 8 and Last = 5 it is 6, and n is 2.
            const Int32 z0 = static_cast<Int32>(std::max<Int64>(Int64(Last) - p + 1, 0));
            const Int32 n = static_cast<Int32>(std::min<Int64>(Int64(p) + N - 1 - Last, N - z0));
            for (auto& b : blocks) std::fill(b.begin() + z0, b.begin() + z0 + n, 0.0f);
        }
        for (auto& b : blocks) {
            FFFT->Forward(b.data(), work.data(), nullptr);
            ippsMulPack_32f(work.data(), kernelSpec.data(), b.data(), N);
            FFFT->Inverse(b.data(), b.data(), nullptr);
        }
        // Skips the K - 1 wrapped results.
        Single* outPtrs[2] = {blocks[0].data() + K - 1, ch > 1 ? blocks[1].data() + K - 1 : nullptr};
        const Int32 o = p - start;
        FOutput->WriteChannels(reinterpret_cast<void**>(outPtrs), o, o + hop - 1);
        FFiltered = o + hop;
        ReportProgress(this, o, FOutput->Length);
        if (FPeakLimit > 0) {
            FPeak = std::max(FPeak, FOutput->Peak(o, o + hop - 1));
            if (FPeak >= FPeakLimit) {
                // -1 tells the caller that the limit was reached.
                FPeak = -1.0f;
                break;
            }
        }
    }
    // The limit field also carries the result back, so a caller who wants a limit sets it before
    // each run.
    FPeakLimit = FPeak;
}

void TFFTFilter::Mix(Int32 First, Int32 Last) {
    if (FOutput->IsEmpty() || !FSample || FSample->IsEmpty()) return;
    ReportProgressText(this, FCaption + L"Mixing...", 0, 0);
    FSample->ClampRange(First, Last);
    // The result only fits a Single sample of its own channel count.
    if (FSample->SampleFormat != 1 || FSample->Channels != FOutput->Channels) return;
    // Only what the last run produced: after an early stop the rest of the
    // sample stays as it was.
    const Int32 frames = std::min({Last - First + 1, FFiltered, FOutput->Length});
    if (frames <= 0) return;
    Single G = FGain;
    // Mode 2 matches the filtered loudness to the original and leaves FGain2 out: RMS 0.2 against
    // 0.1 doubles the gain. A silent output keeps FGain.
    if (FLevelMode == 2) {
        const Double r1 = FSample->RMS(First, Last);
        const Double r2 = FOutput->RMS(0, Last - First);
        if (r2 > 0) G = static_cast<Single>(G * r1 / r2);
    } else {
        G *= FGain2;
    }
    if (G != 1.0f) {
        const Int32 last = std::min(Last - First + (FScaleTail ? FDelay : 0), FOutput->Length - 1);
        FOutput->Gain(0, last, G);
    }
    const Int32 ch = FSample->Channels;
    Single* out = static_cast<Single*>(FOutput->Data);
    Single* dst = static_cast<Single*>(FSample->Data) + size_t(First) * ch;
    const Int64 n = Int64(frames) * ch;
    // Added after the gain, so the dry part is scaled by FDryGain alone, and before the copy
    // overwrites the original.
    if (FDryGain != 0) {
        for (Int64 i = 0; i < n; ++i) out[i] += dst[i] * FDryGain;
    }
    std::memmove(dst, out, size_t(n) * sizeof(Single));
    FSample->DataChanged(false);
}

void TFFTFilter::GaussianSmooth(TWAVSample* Sample, Double Width) {
    if (!Sample || Sample->IsEmpty()) return;
    // Written as a negated test so that NaN also gets the minimum width.
    if (!(Width > 1.0 / 256)) Width = 1.0 / 256;
    // One more than a power of two, as SetResponse demands: a width of 1 / 128 gives 65537 points.
    const Int32 P = (1 << CeilLog2(Round(512 / Width))) + 1;
    const Double E = P * Width;
    TOwned<TWAVSample> response(NewMonoSingle(P));
    Single* r = static_cast<Single*>(response->Data);
    for (Int32 k = 0; k < P; ++k) {
        const Single x = static_cast<Single>(k) * static_cast<Single>(4 / E);
        r[k] = std::exp(-0.5f * x * x);
    }
    TOwned<TFFTFilter> filter(New<TFFTFilter>());
    // Set before the response so that the kernel takes this sample's rate and Filter does not
    // resample.
    filter->SetSample(Sample);
    filter->SetResponse(response.get(), false);
    response.reset();
    const Int32 L = Sample->Length;
    Sample->ConvertFormat(Sample->Channels, 1, true, false);
    // Makes room for L frames on either side, filled with the edge values so that the ends are not
    // smoothed towards silence.
    Sample->InsertOrDelete(0, L, true);
    Sample->InsertOrDelete(2 * L, L, true);
    const Int32 ch = Sample->Channels;
    Single* d = static_cast<Single*>(Sample->Data);
    for (Int32 c = 0; c < ch; ++c) {
        const Single first = d[size_t(L) * ch + c], last = d[size_t(2 * L - 1) * ch + c];
        for (Int32 i = 0; i < L; ++i) {
            d[size_t(i) * ch + c] = first;
            d[size_t(2 * L + i) * ch + c] = last;
        }
    }
    Int32 first = 0, last = 3 * L - 1;
    filter->Filter(first, last);
    filter->Mix(first, last);
    // After the front padding is gone the original starts at 0 again, and the rear padding starts
    // at L.
    Sample->InsertOrDelete(0, -L, true);
    Sample->InsertOrDelete(L, -L, true);
}
