// portable: the FFT objects and the multi-resolution FFT bank.
#include "DSP_FFT.h"
#include "IppEntries.h"
#include "IppForTests.h"
#include "SoundProcs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <random>
#include <vector>


constexpr double kPi = 3.14159265358979323846;
namespace {
struct FFTTest : ::testing::Test {
    // Runs once before the first test of this fixture; without it the transforms would be reached
    // through unfilled entry variables.
    static void SetUpTestSuite() { ASSERT_TRUE(BindIppForTests()); }
};

template <class T> using Owned = std::unique_ptr<T, TObjectDeleter>;

// Direct sum over all samples, slow but independent of the library. It uses the negative exponent
// and no scaling, so four samples of 1 give 4 at k = 0, and it can be compared with the unscaled
// forward transform as it stands.
std::complex<double> Dft(const std::vector<double>& x, double k) {
    std::complex<double> s = 0;
    const double N = double(x.size());
    for (size_t n = 0; n < x.size(); ++n) s += x[n] * std::polar(1.0, -2 * kPi * k * double(n) / N);
    return s;
}
} // namespace

TEST_F(FFTTest, CeilLog2) {
    // The result is the smallest order whose power of two holds the value, but at least 1: 16
    // gives 4, 17 gives 5, and 1, 0 and negative values all give 1.
    const Int32 in[] = {-5, 0, 1, 2, 3, 4, 16, 17, 65536, 65537, 1 << 30};
    const Int32 out[] = {1, 1, 1, 1, 2, 2, 4, 5, 16, 17, 30};
    for (size_t i = 0; i < std::size(in); ++i) EXPECT_EQ(CeilLog2(in[i]), out[i]) << in[i];
}

TEST_F(FFTTest, ForwardAndInverseInBothPrecisions) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(-1, 1);
    for (Byte prec : {Byte(1), Byte(2)})
        for (Int32 order : {1, 5, 10}) {
            const Int32 N = 1 << order;
            std::vector<double> x(N);
            // For single precision the value is rounded to float first, so the reference sum sees
            // exactly the numbers the transform gets and rounding of the input is not counted as
            // an error.
            for (auto& v : x) v = prec == 1 ? double(float(u(rng))) : u(rng);
            for (Int32 flag : {IPP_FFT_NODIV_BY_ANY, IPP_FFT_DIV_INV_BY_N}) {
                Owned<TFFT> f(New<TFFT>());
                ASSERT_TRUE(f->Init(order, prec, ippAlgHintFast, flag));
                // The allowed error grows with the length: in single precision order 10 gives 1e-5
                // * 1024, about 0.01.
                const double tol = (prec == 1 ? 1e-5 : 1e-12) * N;
                std::vector<double> spectrum(N), back(N);
                if (prec == 1) {
                    std::vector<float> a(x.begin(), x.end()), b(N);
                    f->Forward(a.data(), b.data(), nullptr);
                    spectrum.assign(b.begin(), b.end());
                    // In place on the internal array.
                    void* data = nullptr;
                    // The pointer goes in as null and comes back as the object's own array.
                    // Inverse with null source and destination then works on that same array,
                    // which is why the result can be read through data afterwards.
                    f->ResolveData(data);
                    std::copy(b.begin(), b.end(), static_cast<float*>(data));
                    f->Inverse(nullptr, nullptr, nullptr);
                    back.assign(static_cast<float*>(data), static_cast<float*>(data) + N);
                } else {
                    std::vector<double> a = x, b(N);
                    // The forward transform overwrites a, which is only a copy; x must stay intact
                    // as the reference for both the spectrum and the way back.
                    f->Forward(a.data(), a.data(), nullptr); // in place
                    spectrum = a;
                    // Here the caller supplies the work memory, sized by GetBufferSize, while the
                    // single precision branch passes null and leaves it to the object.
                    std::vector<Byte> work(size_t(f->GetBufferSize()));
                    f->Inverse(a.data(), b.data(), work.data());
                    back = b;
                }
                for (Int32 k = 0; k <= N / 2; ++k) {
                    const auto ref = Dft(x, k);
                    // The spectrum is packed into N real values: bin 0 first, then a real and
                    // imaginary pair for each inner bin, and the real part of bin N/2 last. With N
                    // = 32, bin 3 lies in elements 5 and 6 and bin 16 in element 31. The two end
                    // bins have no imaginary part, so none is stored.
                    const double re = k == 0 ? spectrum[0] : k == N / 2 ? spectrum[N - 1] : spectrum[2 * k - 1];
                    const double im = (k == 0 || k == N / 2) ? 0 : spectrum[2 * k];
                    ASSERT_NEAR(re, ref.real(), tol) << order << " " << k;
                    ASSERT_NEAR(im, ref.imag(), tol) << order << " " << k;
                }
                // Without division, forward followed by inverse returns the input times N, so
                // order 5 gives 32 times the signal. With the other flag the inverse divides by N
                // and the input comes back as it was.
                const double scale = flag == IPP_FFT_NODIV_BY_ANY ? N : 1;
                for (Int32 n = 0; n < N; ++n) ASSERT_NEAR(back[n], x[n] * scale, tol * scale);
            }
        }
    Owned<TFFT> f(New<TFFT>());
    EXPECT_FALSE(f->Init(10, 3, 1, 8)); // precision neither 1 nor 2
    EXPECT_FALSE(f->Init(40, 1, 1, 8)); // the library refuses the order
    EXPECT_EQ(f->GetBufferSize(), 0);
}

TEST_F(FFTTest, BankMembersAndBins) {
    Owned<TFFTBank> b(New<TFFTBank>());
    // Orders 0 and 0 make an empty bank, and that counts as success.
    EXPECT_TRUE(b->Init(0, 0, 1, 1, 8));
    EXPECT_TRUE(b->FMembers.empty());
    // Members run from the first order down to the last. A last order above the first adds
    // nothing, which leaves the one member of order 10 with 2^9 + 1 = 513 bins.
    EXPECT_TRUE(b->Init(10, 12, 1, 1, 8));
    ASSERT_EQ(b->FMembers.size(), 1u);
    EXPECT_EQ(b->FMembers[0]->FOrder, 10);
    EXPECT_EQ(b->FMembers[0]->FBins, 513);
    // Members never go below order 1.
    EXPECT_TRUE(b->Init(3, -4, 1, 1, 8));
    EXPECT_EQ(b->FMembers.size(), 3u);
    // Members whose transform the library refuses stay harmless.
    EXPECT_TRUE(b->Init(40, 39, 1, 1, 8));
    b->ResetBins();
    b->LimitBins(3, 10);
    b->SetWindows(64, 2, 0);
    std::vector<Byte> w(size_t(b->WorkBufferSize()) + 64);
    std::vector<Single> in(200, 0.5f), out(4);
    FFTBankSpectrum(b.get(), in.data(), out.data(), w.data());
    Owned<TFFTBank> empty(New<TFFTBank>());
    // A bank without members reports true, the same answer as for silence.
    EXPECT_TRUE(FFTBankSpectrum(empty.get(), in.data(), out.data(), w.data()));

    ASSERT_TRUE(b->Init(12, 8, 1, 1, 8));
    ASSERT_EQ(b->FMembers.size(), 5u);
    // The members have orders 12, 11, 10, 9 and 8, and after Init the current index stands on the
    // last and shortest one.
    EXPECT_EQ(b->FCurrent, 4);
    b->LimitBins(100, 3.5f); // not strictly above 3.5: nothing
    for (auto* m : b->FMembers) EXPECT_EQ(m->FBins, (1 << (m->FOrder - 1)) + 1);
    b->LimitBins(5, 100);
    // The limit halves from member to member and is rounded up: 5, 3, 2, 1, 1. The threshold
    // halves too, but even the last, 6.25, is above 3.5, so all five are limited.
    const Int32 want[] = {5, 3, 2, 1, 1};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(b->FMembers[i]->FBins, want[i]);
    b->LimitBins(2, 100); // a limited member keeps its limit
    EXPECT_EQ(b->FMembers[0]->FBins, 5);
    b->ResetBins();
    EXPECT_EQ(b->FMembers[4]->FBins, 129);
    // Threshold halves per member: 10 limits members 0 to 1 only (10, 5 > 3.5; 2.5 not).
    b->LimitBins(40, 10);
    EXPECT_EQ(b->FMembers[1]->FBins, 20);
    // The shift binds before the or, so this is 513, the full bin count of order 10.
    EXPECT_EQ(b->FMembers[2]->FBins, 1 << 9 | 1);

    b->SetWindows(4096, 6, 16);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(b->FMembers[i]->FWindowLength, 4096 >> i);
    const Single first = b->FMembers[0]->FWindow[100];
    // An existing window of the right length is kept even when the other arguments differ. To
    // change the shape at the same length, FreeWindows has to come first; it sets the length to -1
    // and so forces a rebuild.
    b->SetWindows(4096, 2, 0); // same length: unchanged
    EXPECT_EQ(b->FMembers[0]->FWindow[100], first);
    b->FreeWindows();
    EXPECT_EQ(b->FMembers[0]->FWindowLength, -1);
    b->SetWindows(4096, 2, 0);
    EXPECT_NE(b->FMembers[0]->FWindow[100], first);

    // The members' lengths are 4096, 2048, 1024, 512 and 256. A request above them all selects the
    // longest, one below them all the shortest, and 1024 its exact match at index 2.
    b->SelectMember(5000);
    EXPECT_EQ(b->FCurrent, 0);
    b->SelectMember(1024);
    EXPECT_EQ(b->FCurrent, 2);
    b->SelectMember(10);
    EXPECT_EQ(b->FCurrent, 4);
    // 16384 bytes hold 4096 Singles, one full block of the longest member. The buffer has four
    // such parts and a fifth that grows when the transform itself needs more.
    EXPECT_EQ(b->WorkBufferSize(), 4 * 16384 + std::max(16384, b->FMembers[0]->GetBufferSize()));
    b->SetReassign(1);
    // A lag of 1 reaches only the longest of these two members; the next one gets 0.
    EXPECT_EQ(b->FMembers[0]->FLag, 1);
    EXPECT_EQ(b->FMembers[1]->FLag, 0);
}

namespace {
// Power of a windowed block computed directly in double: |X_k|^2 * W / S^2.
double RefPower(const TFFTBankFFT* m, const Single* s, Int32 k) {
    const Int32 N = 1 << m->FOrder, W = m->FWindowLength;
    std::vector<double> x(N, 0.0);
    double S = 0;
    for (Int32 n = 0; n < W; ++n) {
        x[n] = double(m->FWindow[n]) * s[n];
        S += m->FWindow[n];
    }
    return std::norm(Dft(x, k)) * W / (S * S);
}
} // namespace

// Sines at a bin centre and half a bin above it, at each member's own
// resolution: the power matches the direct transform and the reassigned
// frequency names the tone's true position in that member's bins.
TEST_F(FFTTest, PowerAndReassignedFrequencyOfSines) {
    Owned<TFFTBank> b(New<TFFTBank>());
    ASSERT_TRUE(b->Init(11, 9, 1, 1, 8));
    b->SetWindows(2048, 0, 0);
    std::vector<Byte> work(size_t(b->WorkBufferSize()));
    for (auto* m : b->FMembers) {
        // Set on each member directly, because SetReassign on the bank does not pass a lag of 1 on
        // to the shorter ones.
        m->FLag = 1;
        const Int32 N = 1 << m->FOrder, W = m->FWindowLength;
        for (double offset : {0.0, 0.5, 0.25}) {
            // With N = 2048 the tones lie at bins 259, 259.5 and 259.25, far from both ends of the
            // spectrum, and k is 259 for all three.
            const double bin = N / 8 + 3 + offset;
            // One sample more than the window length is filled, so a block moved on by the lag of
            // 1 still lies inside the array.
            std::vector<Single> s(W + 1);
            for (Int32 n = 0; n <= W; ++n) s[n] = Single(0.8 * std::sin(2 * kPi * bin * n / N + 0.4));
            std::vector<Single> power(N / 2 + 1), freq(N / 2 + 1);
            m->Analyse(s.data(), power.data(), freq.data(), work.data());
            const Int32 k = Int32(std::floor(bin));
            // The tolerance is a share of the peak power, since a neighbouring bin may be close to
            // zero and a relative check there would mean little.
            for (Int32 j : {k - 1, k, k + 1}) EXPECT_NEAR(power[j], RefPower(m, s.data(), j), 1e-4 * power[k]) << N;
            if (offset == 0) {
                EXPECT_NEAR(power[k], 0.64 / 4 * W, 1e-3 * W) << N; // A^2 / 4 per unit length
            }
            // Bins k and k + 1 must both name the tone and not themselves: for a tone at 259.25,
            // bins 259 and 260 each give 259.25.
            EXPECT_NEAR(freq[k], bin, 2e-3) << N << " " << offset;
            EXPECT_NEAR(freq[k + 1], bin, 2e-3) << N << " " << offset;
            // The two end bins report their own numbers whatever the signal is.
            EXPECT_EQ(freq[0], 0);
            EXPECT_EQ(freq[N / 2], N / 2);
        }
    }
}

TEST_F(FFTTest, BankSpectrumSilenceAndCombination) {
    Owned<TFFTBank> b(New<TFFTBank>());
    ASSERT_TRUE(b->Init(10, 9, 1, 1, 8));
    b->SetWindows(1024, 6, 16);
    b->SetReassign(0);
    std::vector<Byte> work(size_t(b->WorkBufferSize()));
    // The first 513 values take the powers and the next 513 the frequencies. The 7 is a marker
    // that shows which of them get written.
    std::vector<Single> s(1025, 0.0f), out(513 * 2, 7.0f);
    // A block whose peak is 1e-6 counts as silence: the call returns true and clears the powers.
    // At 2e-6 it is analysed and the call returns false.
    s[500] = 1e-6f;
    EXPECT_TRUE(FFTBankSpectrum(b.get(), s.data(), out.data(), work.data()));
    for (Int32 k = 0; k <= 512; ++k) ASSERT_EQ(out[k], 0);
    EXPECT_EQ(out[513], 7); // the frequency half is left alone
    s[500] = 2e-6f;
    EXPECT_FALSE(FFTBankSpectrum(b.get(), s.data(), out.data(), work.data()));

    std::mt19937 rng(9);
    std::uniform_real_distribution<float> u(-1, 1);
    for (auto& v : s) v = u(rng);
    // Member 0 alone.
    b->FCurrent = 0;
    ASSERT_FALSE(FFTBankSpectrum(b.get(), s.data(), out.data(), work.data()));
    std::vector<Single> p0(513), p1(257);
    std::vector<Byte> scratch(work.size());
    b->FMembers[0]->Analyse(s.data(), p0.data(), nullptr, scratch.data());
    // Exact equality is meant: the bank and the direct call run the same member over the same
    // samples.
    for (Int32 k = 0; k <= 512; ++k) ASSERT_EQ(out[k], p0[k]);
    // Both members: below member 0's limit the smaller of its power and twice
    // the coarser one spread onto its grid; above it the coarser one as it is.
    b->FMembers[0]->FBins = 100;
    b->FCurrent = 1;
    ASSERT_FALSE(FFTBankSpectrum(b.get(), s.data(), out.data(), work.data()));
    // The short block of 512 starts (1024 - 512) / 2 = 256 samples later, which puts both centres
    // together.
    b->FMembers[1]->Analyse(s.data() + 256, p1.data(), nullptr, scratch.data()); // centred on the same sample
    for (Int32 k = 0; k <= 512; ++k) {
        // Each coarse bin covers two fine ones: k = 1 and 2 read p1[1], k = 3 and 4 read p1[2],
        // and k = 511 and 512 read p1[256], its last element. Bin 0 stands alone. So k = 99 takes
        // the smaller of 2 * p1[50] and p0[99], while k = 100 takes p1[50] unchanged.
        const Single coarse = k == 0 ? p1[0] : p1[(k + 1) / 2];
        const Single want = k < 100 ? std::min(coarse * 2, p0[k]) : coarse;
        ASSERT_EQ(out[k], want) << k;
    }
    // With reassignment the frequencies follow the powers.
    b->SetReassign(1);
    std::vector<Single> s2(1025);
    for (Int32 n = 0; n < 1025; ++n) s2[n] = Single(std::sin(2 * kPi * 100.5 * n / 1024));
    b->FCurrent = 0;
    // The new windows have the same length as the old ones, so without this call SetWindows would
    // keep the old shape.
    b->FreeWindows();
    b->SetWindows(1024, 0, 0);
    ASSERT_FALSE(FFTBankSpectrum(b.get(), s2.data(), out.data(), work.data()));
    // The frequency of bin 100 lies at 513 + 100, and it names the tone at 100.5.
    EXPECT_NEAR(out[513 + 100], 100.5, 2e-3);
}
