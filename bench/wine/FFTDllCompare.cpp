// The real FFT as the plug-in runs it: through the FFT entries of the built
// quorin_x64.dll, under Wine. The outputs are checked against a transform in
// double precision first; the timing follows the native comparison's method
// (SideBySide.h). Given the native comparison's medians (its --tsv file), the
// table adds FFTW's native figures and the ratio; given a second file name,
// the DLL's medians are written there. Built and run by
// tools/bench-fft-native; the DLL is loaded from this program's folder.
#include <windows.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "../native/SideBySide.h"
#include "quorin/IppDefs.h"

namespace {

// The entries' signatures, spelled out from their published form.
#define LC_FN_TYPE(n) LC_FN_TYPE2(LC_IPP_SIG_##n)
#define LC_FN_TYPE2(sig) LC_FN_TYPE3(sig)
#define LC_FN_TYPE3(r, p) r(*) p
using GetSizeFn = LC_FN_TYPE(ippsFFTGetSize_R_32f);
using InitFn = LC_FN_TYPE(ippsFFTInit_R_32f);
using TransformFn = LC_FN_TYPE(ippsFFTFwd_RToPack_32f);

template <class F> F Entry(HMODULE dll, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
}

// Bins 0 .. N/2 of a real signal, in double precision (iterative radix 2).
std::vector<std::complex<double>> Reference(const std::vector<float>& x) {
    const size_t n = x.size();
    std::vector<std::complex<double>> a(x.begin(), x.end());
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const double ang = -2 * 3.14159265358979323846 / double(len);
        for (size_t i = 0; i < n; i += len)
            for (size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> w = std::polar(1.0, ang * double(k));
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
    }
    a.resize(n / 2 + 1);
    return a;
}

} // namespace

int main(int argc, char** argv) {
    HMODULE dll = LoadLibraryW(L"quorin_x64.dll");
    if (!dll) {
        std::printf("quorin_x64.dll not found beside this program\n");
        return 1;
    }
    auto getSize = Entry<GetSizeFn>(dll, "ippsFFTGetSize_R_32f");
    auto init = Entry<InitFn>(dll, "ippsFFTInit_R_32f");
    auto fwd = Entry<TransformFn>(dll, "ippsFFTFwd_RToPack_32f");
    auto inv = Entry<TransformFn>(dll, "ippsFFTInv_PackToR_32f");
    if (!getSize || !init || !fwd || !inv) {
        std::printf("an FFT entry is missing from quorin_x64.dll\n");
        return 1;
    }
    // order, direction -> (ours native, FFTW native) in microseconds
    std::map<std::pair<int, std::string>, std::pair<double, double>> native;
    if (argc > 1)
        if (FILE* f = std::fopen(argv[1], "r")) {
            int order;
            char dir[16];
            double ours, theirs;
            while (std::fscanf(f, "%d %15s %lf %lf", &order, dir, &ours, &theirs) == 4)
                native[{order, dir}] = {ours, theirs};
            std::fclose(f);
        }

    FILE* tsv = argc > 2 ? std::fopen(argv[2], "w") : nullptr;
    const double tolerance = 1e-5;
    bool ok = true;
    std::printf("Real FFT through quorin_x64.dll under Wine, median time per call (batches >= 20 ms)\n");
    std::printf("%-6s %-8s %11s %13s %11s %7s %10s\n", "order", "", "DLL (us)", "native (us)", "FFTW (us)",
                "ratio", "max diff");
    for (int order : {10, 12, 14, 16, 20}) {
        const int n = 1 << order;
        int specSize = 0, specBufSize = 0, bufSize = 0;
        IppsFFTSpec_R_32f* fftSpec = nullptr;
        if (getSize(order, IPP_FFT_NODIV_BY_ANY, ippAlgHintNone, &specSize, &specBufSize, &bufSize) != 0) return 1;
        std::vector<Ipp8u> specMem(static_cast<size_t>(specSize)), build(static_cast<size_t>(specBufSize) + 1),
            work(static_cast<size_t>(bufSize));
        if (init(&fftSpec, order, IPP_FFT_NODIV_BY_ANY, ippAlgHintNone, specMem.data(), build.data()) != 0) return 1;
        std::vector<float> x(n), X(n), y(n);
        for (int i = 0; i < n; ++i) x[i] = float(std::sin(0.37 * i) + 0.2 * ((i * 7919) % 1000) / 1000.0 - 0.1);

        // Outputs first: the spectrum against the double-precision one, the
        // inverse against N times the signal.
        fwd(x.data(), X.data(), fftSpec, work.data());
        const auto ref = Reference(x);
        double worst = 0, peak = 0;
        for (int k = 0; k <= n / 2; ++k) {
            const double re = k == 0 ? X[0] : k == n / 2 ? X[n - 1] : X[2 * k - 1];
            const double im = (k == 0 || k == n / 2) ? 0.0 : X[2 * k];
            worst = std::max(worst, std::abs(std::complex<double>(re, im) - ref[size_t(k)]));
            peak = std::max(peak, std::abs(ref[size_t(k)]));
        }
        const double errF = worst / peak;
        inv(X.data(), y.data(), fftSpec, work.data());
        worst = peak = 0;
        for (int i = 0; i < n; ++i) {
            worst = std::max(worst, std::abs(double(y[i]) - double(n) * x[i]));
            peak = std::max(peak, std::abs(double(n) * x[i]));
        }
        const double errI = worst / peak;

        const double tF = sbs::MedianPerCall({{"DLL", [&](long long c) {
                                                    while (c--) fwd(x.data(), y.data(), fftSpec, work.data());
                                                }}})[0];
        const double tI = sbs::MedianPerCall({{"DLL", [&](long long c) {
                                                    while (c--) inv(X.data(), y.data(), fftSpec, work.data());
                                                }}})[0];
        struct {
            const char* Dir;
            double T, Err;
        } rows[] = {{"forward", tF, errF}, {"inverse", tI, errI}};
        for (auto& r : rows) {
            const bool good = r.Err <= tolerance;
            ok = ok && good;
            if (tsv) std::fprintf(tsv, "%d\t%s\t%.6f\n", order, r.Dir, r.T * 1e6);
            auto it = native.find({order, r.Dir});
            if (it != native.end())
                std::printf("%-6d %-8s %11.3f %13.3f %11.3f %7.2f %10.1e%s\n", order, r.Dir, r.T * 1e6,
                            it->second.first, it->second.second, r.T * 1e6 / it->second.second, r.Err,
                            good ? "" : "  OUTPUT WRONG");
            else
                std::printf("%-6d %-8s %11.3f %13s %11s %7s %10.1e%s\n", order, r.Dir, r.T * 1e6, "-", "-", "-", r.Err,
                            good ? "" : "  OUTPUT WRONG");
        }
        std::fflush(stdout);
    }
    if (tsv) std::fclose(tsv);
    std::printf("native and FFTW: the native comparison's medians from just before "
                "(FFTW cannot run in this process).\n");
    return ok ? 0 : 1;
}
