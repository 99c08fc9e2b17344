// The vector renderer's side-by-side shapes drawn through the built primitive
// library, as the plug-in runs them: the renderer comes from the library's
// AggCreateInstance. The same rounds, batches and medians as the native
// comparison with cairo (tools/bench-vector-native), whose figures for the
// same machine stand beside these; cairo itself is not built for Windows here.
#include <windows.h>

#include <cstdio>
#include <vector>

#include "DSP_IPP.h"
#include "VectorCases.h"

int main() {
    // The library the plug-in binds, found the way the plug-in finds it.
    LoadIPP();
    HMODULE lib = reinterpret_cast<HMODULE>(GetIPPLibraryHandle());
    auto create = lib ? reinterpret_cast<TAggCreateInstance>(reinterpret_cast<void*>(GetProcAddress(lib, "AggCreateInstance")))
                      : nullptr;
    if (!create) {
        std::printf("the primitive library or its AggCreateInstance is missing\n");
        return 1;
    }
    using vcases::H;
    using vcases::W;
    std::vector<Cardinal> px(std::size_t(W) * H);
    IAggRenderer* r = create();
    r->AttachBuffer(px.data(), W, H, W * 4);
    std::printf("%dx%d buffer, opaque ground; microseconds per drawing through AggCreateInstance\n"
                "(median of rounds, batches >= 20 ms)\n", W, H);
    std::printf("%-26s %10s %10s\n", "shape", "area", "us");
    for (const vcases::TCase& c : vcases::SharedCases()) {
        std::fill(px.begin(), px.end(), 0u);
        vcases::DrawOurs(r, c, 0xFFFFFFFFu);
        const double area = vcases::CoveredArea(px);
        auto med = vcases::MedianMicros({[&] { vcases::DrawOurs(r, c, c.Color); }},
                                        [&] { std::fill(px.begin(), px.end(), vcases::Ground); });
        std::printf("%-26s %10.1f %10.2f\n", c.Name, area, med[0]);
    }
    r->Release();
    return 0;
}
