// Native comparison of our single-precision real FFT with FFTW's measured
// plans (Debian's libfftw3-dev) on the same machine, forward and inverse.
// Before any timing the outputs of both are compared; then both run side by
// side in alternating rounds (SideBySide.h). With "--tsv FILE" the medians
// are also written to FILE for the comparison through the DLL under Wine.
// Built and run by tools/bench-fft-native.
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "QuorinSignalCore.h"
#include "SideBySide.h"

namespace {

template <class T> struct TFftwBuf {
    T* P;
    explicit TFftwBuf(size_t n) : P(static_cast<T*>(fftwf_malloc(n * sizeof(T)))) {}
    ~TFftwBuf() { fftwf_free(P); }
    TFftwBuf(const TFftwBuf&) = delete;
    TFftwBuf& operator=(const TFftwBuf&) = delete;
};

struct TOurs {
    std::vector<Ipp8u> SpecMem, Work;
    void* Spec = nullptr;
    bool Init(int order) {
        int specSize = 0, specBufSize = 0, bufSize = 0;
        if (qsig::FFTGetSize_R_32f(order, IPP_FFT_NODIV_BY_ANY, 0, &specSize, &specBufSize, &bufSize) != ippStsNoErr)
            return false;
        SpecMem.resize(size_t(specSize));
        Work.resize(size_t(bufSize));
        std::vector<Ipp8u> build(size_t(specBufSize) + 1);
        return qsig::FFTInit_R_32f(&Spec, order, IPP_FFT_NODIV_BY_ANY, 0, SpecMem.data(), build.data()) == ippStsNoErr;
    }
};

// Largest difference relative to the largest magnitude of the reference.
double RelativeError(const float* a, const float* ref, size_t n) {
    double worst = 0, peak = 0;
    for (size_t i = 0; i < n; ++i) {
        worst = std::max(worst, std::abs(double(a[i]) - double(ref[i])));
        peak = std::max(peak, std::abs(double(ref[i])));
    }
    return peak > 0 ? worst / peak : worst;
}

// FFTW's half-complex output (N/2 + 1 pairs) in the packed layout.
void FftwToPack(const fftwf_complex* c, float* pack, int n) {
    pack[0] = c[0][0];
    for (int k = 1; k < n / 2; ++k) {
        pack[2 * k - 1] = c[k][0];
        pack[2 * k] = c[k][1];
    }
    pack[n - 1] = c[n / 2][0];
}

void PackToFftw(const float* pack, fftwf_complex* c, int n) {
    c[0][0] = pack[0];
    c[0][1] = 0;
    for (int k = 1; k < n / 2; ++k) {
        c[k][0] = pack[2 * k - 1];
        c[k][1] = pack[2 * k];
    }
    c[n / 2][0] = pack[n - 1];
    c[n / 2][1] = 0;
}

} // namespace

int main(int argc, char** argv) {
    FILE* tsv = nullptr;
    if (argc == 3 && std::strcmp(argv[1], "--tsv") == 0) tsv = std::fopen(argv[2], "w");
    const double tolerance = 1e-5; // relative to the largest bin or sample
    std::printf("Real FFT, single precision, median time per call over alternating rounds (batches >= 20 ms)\n");
    std::printf("%-6s %-8s %12s %12s %7s %10s %12s %7s\n", "order", "", "ours (us)", "FFTW (us)", "ratio", "max diff",
                "SSE2 (us)", "ratio");
    bool ok = true;
    for (int order : {10, 12, 14, 16, 20}) {
        const int n = 1 << order;
        TOurs ours;
        if (!ours.Init(order)) {
            std::printf("order %d: set-up failed\n", order);
            return 1;
        }
        TFftwBuf<float> in(n), out(n + 2), back(n), ref(n), spectrum(n);
        TFftwBuf<fftwf_complex> cin(n / 2 + 1), cout(n / 2 + 1);
        // Planning may overwrite the arrays: plan first, then fill.
        fftwf_plan fwd = fftwf_plan_dft_r2c_1d(n, ref.P, cout.P, FFTW_MEASURE);
        // The c2r plan may destroy its input (the default): its timed call gets
        // a fresh copy each time, whose cost is timed too and taken off. A
        // plan that keeps its input is timed as well; the faster one counts.
        fftwf_plan inv = fftwf_plan_dft_c2r_1d(n, cin.P, back.P, FFTW_MEASURE);
        TFftwBuf<fftwf_complex> ckeep(n / 2 + 1);
        fftwf_plan invKeep = fftwf_plan_dft_c2r_1d(n, ckeep.P, back.P, FFTW_MEASURE | FFTW_PRESERVE_INPUT);
        TFftwBuf<fftwf_complex> cin0(n / 2 + 1);
        for (int i = 0; i < n; ++i) in.P[i] = float(std::sin(0.37 * i) + 0.2 * ((i * 7919) % 1000) / 1000.0 - 0.1);

        // Outputs first: our spectrum against FFTW's, our inverse against FFTW's.
        std::copy(in.P, in.P + n, ref.P);
        fftwf_execute(fwd);
        std::vector<float> theirs(n);
        FftwToPack(cout.P, theirs.data(), n);
        qsig::FFTFwd_RToPack_32f(in.P, spectrum.P, ours.Spec, ours.Work.data());
        const double errF = RelativeError(spectrum.P, theirs.data(), n);
        PackToFftw(spectrum.P, cin0.P, n);
        std::memcpy(cin.P, cin0.P, sizeof(fftwf_complex) * size_t(n / 2 + 1));
        fftwf_execute(inv);
        std::vector<float> theirsBack(back.P, back.P + n);
        std::memcpy(ckeep.P, cin0.P, sizeof(fftwf_complex) * size_t(n / 2 + 1));
        qsig::FFTInv_PackToR_32f(spectrum.P, out.P, ours.Spec, ours.Work.data());
        const double errI = RelativeError(out.P, theirsBack.data(), n);

        const auto fwdTimes = sbs::MedianPerCall({
            {"ours", [&](long long c) {
                 while (c--) qsig::FFTFwd_RToPack_32f(in.P, out.P, ours.Spec, ours.Work.data());
             }},
            {"FFTW", [&](long long c) { while (c--) fftwf_execute_dft_r2c(fwd, in.P, cout.P); }},
            {"SSE2", [&](long long c) {
                 while (c--)
                     qsig::FFTFwd_RToPack_32f_Path(in.P, out.P, ours.Spec, ours.Work.data(), qsig::FFTPath::SSE2);
             }},
        });
        const size_t cbytes = sizeof(fftwf_complex) * size_t(n / 2 + 1);
        const auto invTimes = sbs::MedianPerCall({
            {"ours", [&](long long c) {
                 while (c--) qsig::FFTInv_PackToR_32f(spectrum.P, out.P, ours.Spec, ours.Work.data());
             }},
            {"FFTW", [&](long long c) {
                 while (c--) {
                     std::memcpy(cin.P, cin0.P, cbytes);
                     fftwf_execute_dft_c2r(inv, cin.P, back.P);
                 }
             }},
            {"SSE2", [&](long long c) {
                 while (c--)
                     qsig::FFTInv_PackToR_32f_Path(spectrum.P, out.P, ours.Spec, ours.Work.data(), qsig::FFTPath::SSE2);
             }},
            {"FFTW keeps input", [&](long long c) { while (c--) fftwf_execute_dft_c2r(invKeep, ckeep.P, back.P); }},
            {"copy", [&](long long c) {
                 while (c--) {
                     std::memcpy(cin.P, cin0.P, cbytes);
                     asm volatile("" ::"r"(cin.P) : "memory");
                 }
             }},
        });
        const double invTheirs = std::min(invTimes[1] - invTimes[4], invTimes[3]);
        struct {
            const char* Dir;
            double Ours, Theirs, Sse2, Err;
        } rows[] = {{"forward", fwdTimes[0], fwdTimes[1], fwdTimes[2], errF},
                    {"inverse", invTimes[0], invTheirs, invTimes[2], errI}};
        for (auto& r : rows) {
            const bool good = r.Err <= tolerance;
            ok = ok && good;
            std::printf("%-6d %-8s %12.3f %12.3f %7.2f %10.1e %12.3f %7.2f%s\n", order, r.Dir, r.Ours * 1e6,
                        r.Theirs * 1e6, r.Ours / r.Theirs, r.Err, r.Sse2 * 1e6, r.Sse2 / r.Theirs,
                        good ? "" : "  OUTPUTS DIFFER");
            if (tsv) std::fprintf(tsv, "%d\t%s\t%.6f\t%.6f\n", order, r.Dir, r.Ours * 1e6, r.Theirs * 1e6);
        }
        std::fflush(stdout);
        fftwf_destroy_plan(fwd);
        fftwf_destroy_plan(inv);
        fftwf_destroy_plan(invKeep);
    }
    if (tsv) std::fclose(tsv);
    std::printf("ours: the path the library picks here (%s); SSE2: the baseline path, for machines without AVX.\n"
                "FFTW inverse: the faster of a plan that keeps its input and one that may overwrite it, "
                "timed with a fresh copy per call and the copy's median subtracted.\n",
                qsig::FFTPathAvailable(qsig::FFTPath::AVX) ? "AVX" : "SSE2");
    return ok ? 0 : 1;
}
