// Real FFTs, the FFT bank's spectrum per analyser column and the meter's
// per-frame level scans.
#include "Bench.h"

#include "DSP_FFT.h"
#include "DSP_IPP.h"
#include "IppEntries.h"
#include "SoundProcs.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

// The static makes LoadIPP run on the first call alone. The callers here ignore the result and
// call it just for that load, before they initialise their FFT objects.
bool Bound() {
    static const bool ok = LoadIPP();
    return ok;
}

struct TFFTCase {
    std::unique_ptr<TFFT, TObjectDeleter> F;
    std::vector<float> In, Out;
    std::vector<double> InD, OutD;
    explicit TFFTCase(int order, Byte precision) : F(New<TFFT>()) {
        Bound();
        F->Init(order, precision, 1, 8);
        const size_t n = size_t(1) << order;
        In.resize(n);
        Out.resize(n);
        InD.resize(n);
        OutD.resize(n);
        // Assigns right to left, so InD receives the value already rounded to float and both
        // precisions transform the same numbers.
        for (size_t i = 0; i < n; ++i) InD[i] = In[i] = float(std::sin(double(i) * 0.37) + 0.1 * double(i % 7));
        F->AllocBuffer();
    }
};

void RunFFT(lcbench::TBenchResult& result, int order, Byte precision) {
    // Cases are made on first use and kept, so later runs skip the setup. The indexes allow
    // precision 1 (float) or 2 (double) and orders 0 to 23; order 12 in double lands in
    // cases[1][12].
    static std::unique_ptr<TFFTCase> cases[2][24];
    auto& c = cases[precision - 1][order];
    if (!c) c = std::make_unique<TFFTCase>(order, precision);
    if (precision == 1)
        c->F->Forward(c->In.data(), c->Out.data(), nullptr);
    else
        c->F->Forward(c->InD.data(), c->OutD.data(), nullptr);
    // The casts give both branches one type, since float* and double* have no common one.
    lcbench::Keep(precision == 1 ? static_cast<void*>(c->Out.data()) : static_cast<void*>(c->OutD.data()));
    result.Items = double(size_t(1) << order) / 1e6;
    result.Unit = "Msample";
}

} // namespace

LC_BENCHMARK("real FFT 32f forward, order 10") { RunFFT(result, 10, 1); }
LC_BENCHMARK("real FFT 32f forward, order 12") { RunFFT(result, 12, 1); }
LC_BENCHMARK("real FFT 32f forward, order 16") { RunFFT(result, 16, 1); }
LC_BENCHMARK("real FFT 32f forward, order 20") { RunFFT(result, 20, 1); }
LC_BENCHMARK("real FFT 64f forward, order 12") { RunFFT(result, 12, 2); }
LC_BENCHMARK("real FFT 64f forward, order 20") { RunFFT(result, 20, 2); }

LC_BENCHMARK("real FFT 32f inverse, order 12") {
    // The inverse reads the test signal as if it were a spectrum, with no forward pass before it.
    // The 4096 below is 2 to the power of 12 and has to change with the order.
    static TFFTCase c(12, 1);
    c.F->Inverse(c.In.data(), c.Out.data(), nullptr);
    lcbench::Keep(c.Out.data());
    result.Items = 4096 / 1e6;
    result.Unit = "Msample";
}

namespace {
// One analyser column: the bank as the spectrum view sets it up for a
// resolution and second size, window L, reassignment on or off.
struct TBankCase {
    std::unique_ptr<TFFTBank, TObjectDeleter> Bank;
    std::vector<Single> Samples, Out;
    std::vector<Byte> Work;
    TBankCase(Int32 resolution, Int32 second, Int32 window, bool reassign) : Bank(New<TFFTBank>()) {
        Bound();
        // Resolution 1024 gives order 11 (2048 points) and second size 512 gives order 10, the two
        // members the title counts; 65536 gives order 17, and orders 17 down to 10 make eight.
        Bank->Init(CeilLog2(2 * resolution), CeilLog2(2 * second), 1, 1, 8);
        Bank->FreeWindows();
        Bank->SetReassign(reassign ? 1 : 0);
        const Int32 N0 = 1 << Bank->FMembers[0]->FOrder;
        // Raised to at least 16 samples, then cut to the first member's transform length, which
        // has the last word.
        const Int32 L = std::min(std::max(window, 16), N0);
        Bank->SetWindows(L, reassign ? 0 : 6, reassign ? 0 : 16);
        Bank->SelectMember(L / 4); // the column's span: all members take part
        Work.resize(size_t(Bank->WorkBufferSize()));
        Samples.resize(size_t(L + 1));
        for (size_t i = 0; i < Samples.size(); ++i)
            Samples[i] = Single(0.5 * std::sin(double(i) * 0.1) + 0.25 * std::sin(double(i) * 0.731));
        // Room for N0 / 2 + 1 complex values, the bins of a real FFT: 2050 floats for N0 = 2048.
        Out.resize(size_t(N0 + 2));
    }
    void Run(lcbench::TBenchResult& result) {
        FFTBankSpectrum(Bank.get(), Samples.data(), Out.data(), Work.data());
        lcbench::Keep(Out.data());
        result.Items = 1;
        result.Unit = "column";
    }
};
} // namespace

LC_BENCHMARK("FFTBankSpectrum 1024 bands (N0 2048, 2 members)") {
    static TBankCase c(1024, 512, 2048, false);
    c.Run(result);
}
LC_BENCHMARK("FFTBankSpectrum 1024 bands, reassigned") {
    static TBankCase c(1024, 512, 2048, true);
    c.Run(result);
}
LC_BENCHMARK("FFTBankSpectrum 8192 bands (N0 16384, 5 members)") {
    static TBankCase c(8192, 512, 16384, false);
    c.Run(result);
}
LC_BENCHMARK("FFTBankSpectrum 65536 bands, reassigned (N0 131072, 8 members)") {
    static TBankCase c(65536, 512, 131072, true);
    c.Run(result);
}

namespace {
// A meter frame: the audio of one analysis window, 4096 stereo frames.
constexpr Int32 MeterFrames = 4096;
std::vector<Single>& MeterBlock(bool silent) {
    static std::vector<Single> loud, quiet;
    auto& v = silent ? quiet : loud;
    if (v.empty()) {
        v.resize(2 * MeterFrames);
        // The quiet level 1e-7 lies below the 1e-6 that IsSilent is given, so no sample lets it
        // answer early and the whole block has to be read.
        for (size_t i = 0; i < v.size(); ++i) v[i] = silent ? 1e-7f : Single(std::sin(double(i) * 0.01));
    }
    return v;
}
} // namespace

LC_BENCHMARK("PeakScanStereo, 4096 stereo frames") {
    Single l, r;
    PeakScanStereo(MeterBlock(false).data(), MeterFrames, l, r);
    lcbench::Keep(&l);
    lcbench::Keep(&r);
    result.Items = MeterFrames / 1e6;
    result.Unit = "Mframe";
}
LC_BENCHMARK("IsSilent, 4096 quiet stereo frames") {
    // The length here counts single samples, 8192, where PeakScanStereo takes 4096 frames. The
    // volatile store keeps the compiler from dropping the unused result.
    volatile bool s = IsSilent(MeterBlock(true).data(), 2 * MeterFrames, 1e-6f);
    (void)s;
    result.Items = MeterFrames / 1e6;
    result.Unit = "Mframe";
}
