// Per-pixel colour helpers and list churn of the foundation.
#include "Bench.h"

#include <vector>

#include "AllTools.h"
#include "DSP_IPP.h"
#include "QuickLists.h"

namespace {
constexpr int Pixels = 1920 * 1080;

std::vector<Cardinal>& Source() {
    // Filled on the first call, so the cost falls into one run and hardly moves the median.
    static std::vector<Cardinal> v = [] {
        std::vector<Cardinal> p(Pixels);
        // Unsigned multiplication wraps modulo 2^32, which is well defined and spreads the indices
        // over all four channels.
        for (int i = 0; i < Pixels; ++i) p[i] = static_cast<Cardinal>(i) * 2654435761u;
        return p;
    }();
    return v;
}
} // namespace

LC_BENCHMARK("ColorBlendUniform 1920x1080") {
    static std::vector<Cardinal> out(Pixels);
    const auto& src = Source();
    for (int i = 0; i < Pixels; ++i) out[i] = ColorBlendUniform(src[i], 0xFF204060u, i & 255);
    lcbench::Keep(out.data());
    result.Items = Pixels / 1e6;
    result.Unit = "Mpixel";
}

LC_BENCHMARK("ColorAdd 1920x1080") {
    static std::vector<Cardinal> out(Pixels);
    const auto& src = Source();
    for (int i = 0; i < Pixels; ++i) out[i] = ColorAdd(src[i], (i & 511) - 256);
    lcbench::Keep(out.data());
    result.Items = Pixels / 1e6;
    result.Unit = "Mpixel";
}

LC_BENCHMARK("TQuickList add/delete unordered 1M") {
    LoadIPP();
    static TOwned<TQuickList> list(New<TQuickList>(false));
    // With at least 64 entries present, indices 0 to 31 exist at each Delete, and pairing it with
    // an Add keeps the count level.
    for (int i = 0; i < 64; ++i) list->Add(&list);
    for (int i = 0; i < 1000000; ++i) {
        list->Add(&list);
        list->Delete(i & 31);
    }
    lcbench::Keep(list->FItems);
    result.Items = 1;
    result.Unit = "M ops";
}

LC_BENCHMARK("TBufList insert/delete ordered 1M") {
    LoadIPP();
    static TOwned<TBufList> list(New<TBufList>(32, true));
    // Insert raises the count from 32 to 33 and Delete brings it back. With i = 3 an entry goes in
    // at 3 and index 28 is removed.
    list->SetCount(32);
    for (int i = 0; i < 1000000; ++i) {
        lcbench::Keep(list->Insert(i & 15));
        list->Delete(31 - (i & 15));
    }
    result.Items = 1;
    result.Unit = "M ops";
}
