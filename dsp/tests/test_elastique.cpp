// Binding of the time-stretch library: slot layouts, loading through the
// font-cache library's loader with a full and a partial stand-in, and the
// resampler with and without an outside resample source.
#include "DSP_Resample.h"
#include "ElastiqueAPI.h"
#include "Forms.h"
#include "HNLibrary.h"
#include "QuickFont.h"
#include "TestSupport.h"

#include "IppForTests.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstddef>
#include <vector>

namespace {

// Runs while the program's static objects are set up, so the primitive entries are filled before a
// test body can reach them.
[[maybe_unused]] const bool IppBound = BindIppForTests();

// The handle is taken once and kept for the life of the process. The module's own state, such as
// the path set by UseLibrary and its call counter, therefore carries over from one test to the
// next.
HMODULE TestLoader() {
    static HMODULE h = LoadLibraryW((lctest::BuildDir() + L"\\bin\\TimeStretchTestLoader.dll").c_str());
    return h;
}
// The step through void* avoids compiler warnings about casting between unrelated function types.
// A name that is not exported gives a null pointer, so the helpers that call the result at once
// rely on the export being there.
template <typename F> F Proc(HMODULE m, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m, name)));
}
void UseLibrary(const std::wstring& path) {
    Proc<void (*)(const wchar_t*)>(TestLoader(), "TimeStretchTestLoader_Use")(path.c_str());
}
Int32 LoaderCalls() { return Proc<Int32 (*)()>(TestLoader(), "TimeStretchTestLoader_Calls")(); }
NativeUInt NoFontCache() { return 0; }
// Has the same signature as NoFontCache, so either can be assigned to ElastiqueFontCacheModule.
// The test loader's module handle then plays the part of the font-cache library's.
NativeUInt TestFontCache() { return reinterpret_cast<NativeUInt>(TestLoader()); }
std::wstring FullLibrary() { return lctest::SharedDir() + L"\\" + TimeStretchDllName; }
std::wstring PartialLibrary() { return lctest::BuildDir() + L"\\bin\\TimeStretch_partial.dll"; }

// Counts message boxes while alive.
struct NoBoxes {
    int Count = 0;
    TMessageBoxHandler Old;
    NoBoxes() {
        // The handler captures this, so the object must stay where it was built until the
        // destructor puts the old handler back. Returning IDOK lets the calling code go on without
        // a dialog.
        Old = Application->SetMessageBoxHandler([this](const String&, const String&, Int32) {
            ++Count;
            return IDOK;
        });
    }
    ~NoBoxes() { Application->SetMessageBoxHandler(Old); }
};

// Through the real font-cache stand-in, found like every shared library.
TEST(TimeStretchBinding, LoadsThroughTheFontCacheLibrary) {
    NoBoxes boxes;
    auto* const byDefault = ElastiqueFontCacheModule;
    HNLibraryInit();
    LoadFontCacheLibrary();
    ASSERT_NE(FontCacheLibrary, nullptr);
    const NativeUInt h = LoadElastique();
    EXPECT_NE(h, 0u);
    // GetModuleHandleW finds only modules that are already loaded, so equal handles prove that the
    // library came from this very path.
    EXPECT_EQ(h, reinterpret_cast<NativeUInt>(GetModuleHandleW(FullLibrary().c_str())));
    EXPECT_EQ(ElastiqueModule, h);
    EXPECT_NE(ElastiqueFactory, nullptr);
    EXPECT_EQ(boxes.Count, 0);
    ElastiqueFontCacheModule = byDefault;
}

TEST(TimeStretchBinding, SlotLayouts) {
    // Calls go through these tables by position, so slot n must lie n pointers from the start:
    // Produce in slot 4 is at byte 32 with 8-byte pointers. A slot added, removed or moved would
    // send calls to the wrong function. The table pointer itself must be the first field of each
    // object.
    EXPECT_EQ(offsetof(TElastiqueResampleSourceVtbl, Release), 0u);
    EXPECT_EQ(offsetof(TElastiqueResampleSourceVtbl, SetReadPosition), 3 * sizeof(void*));
    EXPECT_EQ(offsetof(TElastiqueResampleSourceVtbl, Produce), 4 * sizeof(void*));
    EXPECT_EQ(offsetof(TElastiqueFactoryVtbl, Configure), 3 * sizeof(void*));
    EXPECT_EQ(offsetof(TElastiqueFactoryVtbl, Prepare), 5 * sizeof(void*));
    EXPECT_EQ(offsetof(TElastiqueInputProviderVtbl, fillNextInputBlock), 0u);
    EXPECT_EQ(offsetof(TElastiqueResampleSource, Vtbl), 0u);
    EXPECT_EQ(offsetof(TElastiqueFactory, Vtbl), 0u);
    EXPECT_EQ(offsetof(TElastiqueInputProviderIntf, Vtbl), 0u);
}

TEST(TimeStretchBinding, LoadingCases) {
    ASSERT_NE(TestLoader(), nullptr);
    NoBoxes boxes;
    // A provider that returns 0 means there is no loader to ask. Loading then gives 0 and creation
    // gives null, and the count at the end shows that neither opened a message box.
    ElastiqueFontCacheModule = NoFontCache;
    EXPECT_EQ(LoadElastique(), 0u);
    EXPECT_EQ(CreateElastiqueResampleSource(nullptr, 1, 44100, 44100, 1, 0.1f, 11050, 0), nullptr);

    ElastiqueFontCacheModule = TestFontCache;
    UseLibrary(PartialLibrary());
    EXPECT_EQ(LoadElastique(), 0u); // loaded, but one creation entry is missing
    // Entries found before the failure stay bound, so a non-null creation pointer does not show
    // that the load succeeded; only the returned handle does.
    EXPECT_NE(ElResampleSource_CreateInstance, nullptr);
    EXPECT_EQ(ElProV3Direct_CreateInstance, nullptr);

    UseLibrary(L"");
    EXPECT_EQ(LoadElastique(), 0u); // the loader failed and left no handle

    UseLibrary(FullLibrary());
    const NativeUInt h = LoadElastique();
    ASSERT_NE(h, 0u);
    EXPECT_EQ(h, reinterpret_cast<NativeUInt>(GetModuleHandleW(FullLibrary().c_str())));
    EXPECT_NE(ElProV3Direct_CreateInstance, nullptr);
    EXPECT_NE(GetProcAddress(reinterpret_cast<HMODULE>(h), "Metering_CreateInstance"), nullptr);
    auto metering = Proc<TMeteringCreateFunc>(reinterpret_cast<HMODULE>(h), "Metering_CreateInstance");
    TMeteringEngine* meter = metering(44100, 2, 0);
    ASSERT_NE(meter, nullptr);
    // The meter is released through its own table and not with delete, because the library created
    // it.
    meter->Vtbl->Release(meter);
    EXPECT_EQ(metering(44100, 1, 0), nullptr);

    // Each creation asks the loader again and runs both factory operations first.
    auto calls = Proc<void (*)(Int32*, Int32*, Int32*)>(reinterpret_cast<HMODULE>(h), "TimeStretch_GetFactoryCalls");
    Int32 p0, c0, v;
    calls(&p0, &c0, &v);
    // The counters are running totals that earlier loads have already raised, so only differences
    // from this point count: two passes of the loop must add exactly 2 to each.
    const Int32 l0 = LoaderCalls();
    TOwned<TResampler> r(New<TResampler>());
    for (int i = 0; i < 2; ++i) {
        TElastiqueResampleSource* s = CreateElastiqueResampleSource(r.get(), 2, 44100, 48000, 1, 0.1f, 11050, 0);
        ASSERT_NE(s, nullptr);
        s->Vtbl->Release(s);
    }
    Int32 p1, c1;
    calls(&p1, &c1, &v);
    EXPECT_EQ(LoaderCalls() - l0, 2);
    EXPECT_EQ(p1 - p0, 2);
    EXPECT_EQ(c1 - c0, 2);
    EXPECT_EQ(v, 0x1000000);
    EXPECT_EQ(boxes.Count, 0);
}

// The resampler pulls its input through the outside source when asked to,
// and works on its own when the library is not there.
TEST(TimeStretchBinding, ResamplerWithAndWithoutTheLibrary) {
    NoBoxes boxes;
    std::vector<Single> frames(2 * 400);
    // Both channels are straight ramps, so the expected output can be written down directly.
    // Reading every second frame, output frame 50 comes from input frame 100 and must be 0.1 on
    // the left and -0.2 on the right.
    for (int i = 0; i < 400; ++i) frames[2 * i] = 0.001f * i, frames[2 * i + 1] = -0.002f * i;
    TResampleSourceInfo info;
    info.Frames = frames.data();
    info.Length = 400;
    info.Channels = 2;
    info.Format = 1;
    info.SampleRate = 44100;

    for (bool present : {true, false}) {
        ElastiqueFontCacheModule = present ? TestFontCache : NoFontCache;
        UseLibrary(FullLibrary());
        TOwned<TResampler> r(New<TResampler>());
        r->FElastiqueMode = 1;
        r->FOutputRate = 22050;
        r->SetSourceFrames(info, false, 0, -1, -1, -1);
        EXPECT_EQ(r->FElastique != nullptr, present);
        // Without the outside source the test sets the step by hand. 2.0 equals 44100 / 22050, so
        // both passes are held to the same expected values.
        if (!present) r->SetRatio(2.0);
        std::vector<Single> out(2 * 100);
        ASSERT_EQ(r->ProcessBlock(out.data(), 100, false), 100);
        // The first and last ten output frames are left out, so that effects at the ends of the
        // block do not decide the result.
        for (int i = 10; i < 90; ++i) {
            ASSERT_NEAR(out[2 * i], 0.002 * i, 3e-4) << present << " " << i;
            ASSERT_NEAR(out[2 * i + 1], -0.004 * i, 6e-4) << present << " " << i;
        }
        if (present) {
            // 100 output frames at a step of 2 move the read position on by 200 input frames.
            EXPECT_DOUBLE_EQ(r->FPos, 200.0);
        }
    }
    EXPECT_EQ(boxes.Count, 0);
    // The provider is global, so a later test that needs the library has to set its own.
    ElastiqueFontCacheModule = NoFontCache;
}

} // namespace
