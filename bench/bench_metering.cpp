// The metering engine per display frame: 882 stereo frames (20 ms at 44.1
// kHz) of music-like noise through each mode, as the plug-in feeds it, and
// the decay after a tone with denormals left on, which must cost no more.
#include "Bench.h"

#include "timestretch/Metering.h"

#include <cstdint>
#include <xmmintrin.h>
#include <vector>

namespace {

void RunMeter(lcbench::TBenchResult& result, Int32 mode) {
    constexpr Int32 frames = 882;
    static TMeteringEngine* meters[5] = {};
    static std::vector<Single> in, out;
    if (in.empty()) {
        in.resize(2 * frames);
        out.resize(2 * frames);
        std::uint32_t seed = 7;
        for (Single& v : in) {
            seed = seed * 1664525u + 1013904223u;
            v = static_cast<Single>(static_cast<std::int32_t>(seed) / 4294967296.0);
        }
    }
    TMeteringEngine*& m = meters[mode];
    if (!m) m = NewMeteringEngine(44100, 2, mode);
    m->Vtbl->Process(m, in.data(), out.data(), frames);
    lcbench::Keep(out.data());
    result.Items = frames;
    result.Unit = "frames";
}

// Leq(A) falling silent after a tone, with flush-to-zero and
// denormals-are-zero off: the decaying filters must not slow down.
void RunDecay(lcbench::TBenchResult& result) {
    constexpr Int32 frames = 882;
    static TMeteringEngine* m = nullptr;
    static std::vector<Single> silence(2 * frames), out(2 * frames);
    const unsigned csr = _mm_getcsr();
    _mm_setcsr(0x1F80);
    if (!m) {
        m = NewMeteringEngine(44100, 2, MM_LeqA);
        std::vector<Single> tone(2 * 44100), levels(2 * 44100);
        for (size_t i = 0; i < tone.size(); ++i) tone[i] = (i / 40) % 2 ? 0.5f : -0.5f;
        m->Vtbl->Process(m, tone.data(), levels.data(), 44100);
    }
    m->Vtbl->Process(m, silence.data(), out.data(), frames);
    _mm_setcsr(csr);
    lcbench::Keep(out.data());
    result.Items = frames;
    result.Unit = "frames";
}

} // namespace

LC_BENCHMARK("metering engine Leq(A) decaying, no FTZ/DAZ, 882 frames") { RunDecay(result); }
LC_BENCHMARK("metering engine PPM, 882 frames at 44.1 kHz") { RunMeter(result, MM_PPM); }
LC_BENCHMARK("metering engine RMS, 882 frames at 44.1 kHz") { RunMeter(result, MM_RMS); }
LC_BENCHMARK("metering engine VU, 882 frames at 44.1 kHz") { RunMeter(result, MM_VU); }
LC_BENCHMARK("metering engine Leq(A), 882 frames at 44.1 kHz") { RunMeter(result, MM_LeqA); }
LC_BENCHMARK("metering engine BS.1770, 882 frames at 44.1 kHz") { RunMeter(result, MM_BS1770); }
