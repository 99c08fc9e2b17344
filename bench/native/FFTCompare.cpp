// Native comparison of our real FFT with FFTW's single-precision real
// transform on the same machine: medians of forward transforms at the
// orders the analysis uses. Built and run by tools/bench-fft-native.
#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "QuorinSignalCore.h"

namespace {
using Clock = std::chrono::steady_clock;

template <class F> double MedianSeconds(F&& run) {
    std::vector<double> t;
    auto start = Clock::now();
    while (t.size() < 7 || (t.size() < 2000 && Clock::now() - start < std::chrono::milliseconds(400))) {
        auto t0 = Clock::now();
        run();
        t.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}
} // namespace

int main() {
    std::printf("%-6s %14s %14s %8s\n", "order", "ours (us)", "FFTW (us)", "ratio");
    for (int order : {10, 12, 16, 20}) {
        const int n = 1 << order;
        int specSize = 0, specBufSize = 0, bufSize = 0;
        qsig::FFTGetSize_R_32f(order, IPP_FFT_NODIV_BY_ANY, 0, &specSize, &specBufSize, &bufSize);
        std::vector<Ipp8u> specMem(specSize), specBuf(specBufSize + 1), work(bufSize);
        void* plan = nullptr;
        if (qsig::FFTInit_R_32f(&plan, order, IPP_FFT_NODIV_BY_ANY, 0, specMem.data(), specBuf.data()) != ippStsNoErr) {
            std::printf("order %d: set-up failed\n", order);
            return 1;
        }
        std::vector<float> in(n), out(n + 2);
        for (int i = 0; i < n; ++i) in[i] = float((i * 7919) % 1000) / 1000.0f - 0.5f;
        double ours = MedianSeconds([&] { qsig::FFTFwd_RToPack_32f(in.data(), out.data(), plan, work.data()); });

        float* fin = fftwf_alloc_real(n);
        fftwf_complex* fout = fftwf_alloc_complex(n / 2 + 1);
        fftwf_plan p = fftwf_plan_dft_r2c_1d(n, fin, fout, FFTW_MEASURE);
        std::copy(in.begin(), in.end(), fin);
        double theirs = MedianSeconds([&] { fftwf_execute(p); });
        fftwf_destroy_plan(p);
        fftwf_free(fin);
        fftwf_free(fout);
        std::printf("%-6d %14.2f %14.2f %8.2f\n", order, ours * 1e6, theirs * 1e6, ours / theirs);
    }
    return 0;
}
