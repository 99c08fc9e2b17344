// portable: the real FFT against a direct transform in double precision.
#include "QuorinSignalCore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using namespace qsig;


constexpr double kPi = 3.14159265358979323846;
namespace {

template <class T> struct TPlan {
    std::vector<Ipp8u> SpecMem, Buf;
    void* Spec = nullptr;
    int N;
    explicit TPlan(int order, int flag = IPP_FFT_NODIV_BY_ANY) : N(1 << order) {
        int a = 0, b = 0, c = 0;
        if constexpr (sizeof(T) == 4)
            EXPECT_EQ(FFTGetSize_R_32f(order, flag, ippAlgHintFast, &a, &b, &c), ippStsNoErr);
        else
            EXPECT_EQ(FFTGetSize_R_64f(order, flag, ippAlgHintFast, &a, &b, &c), ippStsNoErr);
        SpecMem.resize(a + 1);
        Buf.resize(c + 3);
        std::vector<Ipp8u> build(b + 1);
        // Odd offsets: the library must not depend on the caller's alignment.
        if constexpr (sizeof(T) == 4)
            EXPECT_EQ(FFTInit_R_32f(&Spec, order, flag, ippAlgHintFast, SpecMem.data() + 1, build.data()), ippStsNoErr);
        else
            EXPECT_EQ(FFTInit_R_64f(&Spec, order, flag, ippAlgHintFast, SpecMem.data() + 1, build.data()), ippStsNoErr);
    }
    IppStatus Fwd(const T* s, T* d, bool buf = true) {
        if constexpr (sizeof(T) == 4)
            return FFTFwd_RToPack_32f(s, d, Spec, buf ? Buf.data() + 3 : nullptr);
        else
            return FFTFwd_RToPack_64f(s, d, Spec, buf ? Buf.data() + 3 : nullptr);
    }
    IppStatus Inv(const T* s, T* d, bool buf = true) {
        if constexpr (sizeof(T) == 4)
            return FFTInv_PackToR_32f(s, d, Spec, buf ? Buf.data() + 3 : nullptr);
        else
            return FFTInv_PackToR_64f(s, d, Spec, buf ? Buf.data() + 3 : nullptr);
    }
};

// Bin k of the DFT of x, summed directly in double precision.
// Bins of the DFT summed directly in long double, so that the reference's own
// error stays well below the tolerance.
struct TDirect {
    std::vector<long double> C, S;
    explicit TDirect(int N) : C(N), S(N) {
        const long double step = -2.0L * 3.14159265358979323846264338327950288L / N;
        for (int e = 0; e < N; ++e) {
            C[e] = cosl(step * e);
            S[e] = sinl(step * e);
        }
    }
    std::complex<double> Bin(const std::vector<double>& x, int k) const {
        const int N = int(x.size());
        long double re = 0, im = 0;
        for (int n = 0; n < N; ++n) {
            const int e = int((long long)k * n % N);
            re += x[n] * C[e];
            im += x[n] * S[e];
        }
        return {double(re), double(im)};
    }
};

std::vector<double> Signal(int N, int kind, std::mt19937& rng) {
    std::vector<double> x(N);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int n = 0; n < N; ++n) {
        if (kind == 0)
            x[n] = u(rng);
        else // a tone between bins plus a DC offset
            x[n] = 0.25 + std::cos(2 * kPi * (N / 8.0 + 0.37) * n / N + 0.3);
    }
    return x;
}

template <class T> void CheckOrder(int order, int kind, bool inPlace) {
    std::mt19937 rng(order * 7 + kind);
    const int N = 1 << order;
    const std::vector<double> x = Signal(N, kind, rng);
    std::vector<T> xs(x.begin(), x.end());
    std::vector<double> xr(xs.begin(), xs.end()); // the values actually transformed
    double norm = 0, sumAbs = 0;
    for (double v : xr) {
        norm += v * v;
        sumAbs += std::abs(v);
    }
    norm = std::sqrt(norm);
    const double eps = std::numeric_limits<T>::epsilon();
    // Rounding errors grow with the number of passes and with the size of the
    // values they act on: the signal's norm and the bin's own magnitude.
    // A bin also carries a small share of the largest bin's error (bounded by
    // the sum of magnitudes), which matters next to a strong tone.
    auto tolFor = [&](std::complex<double> ref) {
        return 3 * eps * (order + 1) * (norm + std::abs(ref)) + eps * sumAbs + 1e-300;
    };

    TPlan<T> plan(order);
    std::vector<T> spectrum(N);
    if (inPlace) {
        spectrum = xs;
        ASSERT_EQ(plan.Fwd(spectrum.data(), spectrum.data()), ippStsNoErr);
    } else {
        ASSERT_EQ(plan.Fwd(xs.data(), spectrum.data(), order % 2 == 0), ippStsNoErr);
    }
    // Every bin for small sizes, a spread of bins for large ones.
    std::vector<int> bins;
    if (order <= 11)
        for (int k = 0; k <= N / 2; ++k) bins.push_back(k);
    else {
        for (int k : {0, 1, 2, 3, N / 8, N / 4 - 1, N / 4, N / 4 + 1, N / 2 - 1, N / 2}) bins.push_back(k);
        std::uniform_int_distribution<int> ub(0, N / 2);
        for (int i = 0; i < 4; ++i) bins.push_back(ub(rng));
    }
    const TDirect direct(N);
    for (int k : bins) {
        const std::complex<double> ref = direct.Bin(xr, k);
        const double re = k == 0 ? spectrum[0] : k == N / 2 ? spectrum[N - 1] : spectrum[2 * k - 1];
        const double im = (k == 0 || k == N / 2) ? 0.0 : spectrum[2 * k];
        ASSERT_NEAR(re, ref.real(), tolFor(ref)) << "order " << order << " bin " << k;
        ASSERT_NEAR(im, ref.imag(), tolFor(ref)) << "order " << order << " bin " << k;
    }
    // Unscaled inverse gives N times the input.
    std::vector<T> back(N);
    if (inPlace) {
        back = spectrum;
        ASSERT_EQ(plan.Inv(back.data(), back.data()), ippStsNoErr);
    } else {
        ASSERT_EQ(plan.Inv(spectrum.data(), back.data(), order % 2 == 1), ippStsNoErr);
    }
    double peak = 0;
    for (double v : xr) peak = std::max(peak, std::abs(v));
    const double tolInv = 3 * eps * (order + 1) * N * (peak + norm / std::sqrt(double(N)));
    double worst = 0;
    for (int n = 0; n < N; ++n) worst = std::max(worst, std::abs(double(back[n]) - N * xr[n]));
    ASSERT_LE(worst, tolInv) << "order " << order;
}

} // namespace

TEST(QuorinFFT, MatchesDirectTransformSingle) {
    for (int order = 0; order <= 20; ++order)
        for (int kind = 0; kind < 2; ++kind) CheckOrder<float>(order, kind, (order + kind) % 2 == 0);
}

TEST(QuorinFFT, MatchesDirectTransformDouble) {
    for (int order = 0; order <= 20; ++order)
        for (int kind = 0; kind < 2; ++kind) CheckOrder<double>(order, kind, (order + kind) % 2 == 1);
}

TEST(QuorinFFT, PackedLayoutOfSmallTransforms) {
    TPlan<float> p1(1), p2(2);
    float a[2] = {3, 1}, A[2];
    p1.Fwd(a, A);
    EXPECT_EQ(A[0], 4);
    EXPECT_EQ(A[1], 2);
    float b[4] = {1, 2, 3, 4}, B[4];
    p2.Fwd(b, B); // X0 = 10, X1 = -2 + 2i, X2 = -2
    EXPECT_FLOAT_EQ(B[0], 10);
    EXPECT_FLOAT_EQ(B[1], -2);
    EXPECT_FLOAT_EQ(B[2], 2);
    EXPECT_FLOAT_EQ(B[3], -2);
}

TEST(QuorinFFT, NormalisationFlags) {
    const int order = 6, N = 64;
    std::vector<float> x(N), X(N), y(N);
    for (int n = 0; n < N; ++n) x[n] = float(std::sin(n * 0.3) + 0.5);
    struct {
        int Flag;
        double Fwd, Round;
    } cases[] = {{IPP_FFT_DIV_FWD_BY_N, 1.0 / N, 1.0}, {IPP_FFT_DIV_INV_BY_N, 1.0, 1.0},
                 {IPP_FFT_DIV_BY_SQRTN, 1.0 / 8, 1.0}, {IPP_FFT_NODIV_BY_ANY, 1.0, double(N)}};
    TPlan<float> ref(order);
    std::vector<float> R(N);
    ref.Fwd(x.data(), R.data());
    for (auto& c : cases) {
        TPlan<float> p(order, c.Flag);
        ASSERT_EQ(p.Fwd(x.data(), X.data()), ippStsNoErr);
        EXPECT_NEAR(X[0], R[0] * c.Fwd, 1e-4) << c.Flag;
        EXPECT_NEAR(X[5], R[5] * c.Fwd, 1e-4) << c.Flag;
        ASSERT_EQ(p.Inv(X.data(), y.data()), ippStsNoErr);
        for (int n = 0; n < N; ++n) ASSERT_NEAR(y[n], x[n] * c.Round, 2e-4 * c.Round) << c.Flag;
    }
}

TEST(QuorinFFT, RejectsBadArguments) {
    int a, b, c;
    EXPECT_EQ(FFTGetSize_R_32f(-1, 8, 0, &a, &b, &c), ippStsFftOrderErr);
    EXPECT_EQ(FFTGetSize_R_32f(FFTMaxOrder + 1, 8, 0, &a, &b, &c), ippStsFftOrderErr);
    EXPECT_EQ(FFTGetSize_R_32f(4, 3, 0, &a, &b, &c), ippStsFftFlagErr);
    EXPECT_EQ(FFTGetSize_R_64f(4, 8, 0, nullptr, &b, &c), ippStsNullPtrErr);
    float x[16] = {}, y[16];
    // A transform without an FFT set-up reports an error instead of crashing.
    EXPECT_EQ(FFTFwd_RToPack_32f(x, y, nullptr, nullptr), ippStsNullPtrErr);
    EXPECT_EQ(FFTInv_PackToR_32f(x, y, nullptr, nullptr), ippStsNullPtrErr);
    // A single-precision FFT set-up is refused by the double transform.
    TPlan<float> p(4);
    double xd[16] = {}, yd[16];
    EXPECT_EQ(FFTFwd_RToPack_64f(xd, yd, p.Spec, nullptr), ippStsContextMatchErr);
    EXPECT_EQ(FFTFwd_RToPack_32f(nullptr, y, p.Spec, nullptr), ippStsNullPtrErr);
}

// The largest orders the offline filter uses: the round trip and the bins that
// have a closed form (a cosine at bin N/8 plus a constant).
TEST(QuorinFFT, LargeOrdersRoundTrip) {
    for (int order : {21, 22}) {
        const int N = 1 << order;
        TPlan<float> plan(order, IPP_FFT_DIV_INV_BY_N);
        std::vector<float> x(N), X(N), y(N);
        for (int n = 0; n < N; ++n) x[n] = float(0.5 + std::cos(2 * kPi * (N / 8) * double(n) / N));
        ASSERT_EQ(plan.Fwd(x.data(), X.data()), ippStsNoErr);
        const double tol = 3 * std::numeric_limits<float>::epsilon() * (order + 1) * N;
        EXPECT_NEAR(X[0], 0.5 * N, tol);
        EXPECT_NEAR(X[2 * (N / 8) - 1], 0.5 * N, tol);
        EXPECT_NEAR(X[2 * (N / 8)], 0, tol);
        EXPECT_NEAR(X[2 * 5 - 1], 0, tol);
        ASSERT_EQ(plan.Inv(X.data(), y.data()), ippStsNoErr);
        double worst = 0;
        for (int n = 0; n < N; ++n) worst = std::max(worst, std::abs(double(y[n]) - x[n]));
        EXPECT_LE(worst, 3 * std::numeric_limits<float>::epsilon() * (order + 1) * 4) << order;
    }
}

// The SSE2 and AVX passes compute every value with the same operations in the
// same order: the same input gives the same bits, forward and inverse, at
// every size the wide passes take, out of place and in place.
TEST(QuorinFFT, Sse2AndAvxPathsGiveIdenticalResults) {
    ASSERT_TRUE(FFTPathAvailable(FFTPath::SSE2));
    if (!FFTPathAvailable(FFTPath::AVX)) GTEST_SKIP() << "no AVX on this machine";
    std::mt19937 rng(13);
    std::uniform_real_distribution<float> u(-1, 1);
    for (int order = 1; order <= 20; ++order)
        for (int flag : {IPP_FFT_NODIV_BY_ANY, IPP_FFT_DIV_INV_BY_N, IPP_FFT_DIV_BY_SQRTN}) {
            SCOPED_TRACE(testing::Message() << "order " << order << " flag " << flag);
            const int N = 1 << order;
            TPlan<float> plan(order, flag);
            std::vector<float> x(N);
            for (float& v : x) v = u(rng);
            x[0] = 0; // exact zeros and repeats must not depend on the path
            if (N > 4) x[N / 2] = x[N / 2 + 1] = 0.5f;
            std::vector<float> a(N), b(N), c(N);
            ASSERT_EQ(FFTFwd_RToPack_32f_Path(x.data(), a.data(), plan.Spec, plan.Buf.data() + 3, FFTPath::SSE2),
                      ippStsNoErr);
            ASSERT_EQ(FFTFwd_RToPack_32f_Path(x.data(), b.data(), plan.Spec, nullptr, FFTPath::AVX), ippStsNoErr);
            ASSERT_EQ(std::memcmp(a.data(), b.data(), sizeof(float) * N), 0);
            c = x;
            ASSERT_EQ(FFTFwd_RToPack_32f_Path(c.data(), c.data(), plan.Spec, plan.Buf.data() + 3, FFTPath::AVX),
                      ippStsNoErr);
            ASSERT_EQ(std::memcmp(a.data(), c.data(), sizeof(float) * N), 0);
            // The inverse of a spectrum that is not the transform of a real
            // signal's neighbour: every packed value random.
            for (float& v : c) v = u(rng);
            ASSERT_EQ(FFTInv_PackToR_32f_Path(c.data(), a.data(), plan.Spec, plan.Buf.data() + 3, FFTPath::SSE2),
                      ippStsNoErr);
            ASSERT_EQ(FFTInv_PackToR_32f_Path(c.data(), b.data(), plan.Spec, plan.Buf.data() + 3, FFTPath::AVX),
                      ippStsNoErr);
            ASSERT_EQ(std::memcmp(a.data(), b.data(), sizeof(float) * N), 0);
            ASSERT_EQ(FFTInv_PackToR_32f_Path(c.data(), c.data(), plan.Spec, nullptr, FFTPath::AVX), ippStsNoErr);
            ASSERT_EQ(std::memcmp(a.data(), c.data(), sizeof(float) * N), 0);
        }
}

