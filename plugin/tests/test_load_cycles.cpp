// Loading and unloading the plug-in and each library we build, again and
// again in one process, as a host that scans or reloads plug-ins does: the
// busy heap must not grow with the number of cycles.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

struct TGrowth {
    unsigned long long After10 = 0, After100 = 0;
};

TGrowth Cycle(const std::wstring& Path) {
    TGrowth g;
    for (int i = 1; i <= 100; ++i) {
        HMODULE h = LoadLibraryW(Path.c_str());
        EXPECT_NE(h, nullptr) << GetLastError();
        if (!h) break;
        EXPECT_TRUE(FreeLibrary(h));
        if (i == 10) g.After10 = lctest::BusyHeapBytes();
        if (i == 100) g.After100 = lctest::BusyHeapBytes();
    }
    return g;
}

} // namespace

TEST(LoadCycles, BusyHeapStaysFlatOverAHundredLoads) {
    // Each library alone, then the plug-in, which loads the primitive and
    // the font-cache libraries itself.
    const std::wstring shared = lctest::SharedDir() + L"\\", bin = lctest::BuildDir() + L"\\bin\\";
    const std::wstring libs[] = {shared + L"quorin_x64.dll",          shared + L"GlyphVault_x64.dll",
                                 shared + L"TimeStretch_x64.dll",     shared + L"quorin_partial_x64.dll",
                                 bin + L"TimeStretch_partial.dll",    bin + L"TimeStretchTestLoader.dll",
                                 bin + L"Lumacrest.dll"};
    for (const std::wstring& lib : libs) {
        SCOPED_TRACE(testing::Message() << std::string(lib.begin(), lib.end()));
        const TGrowth g = Cycle(lib);
        ASSERT_GT(g.After10, 0u);
        // Even a thread record of the threads library (under a kilobyte)
        // left behind per cycle shows over 90 cycles; the heap's own slack
        // stays far below.
        const long long grown = (long long)g.After100 - (long long)g.After10;
        std::printf("%ls: busy heap %llu after 10 cycles, %+lld after 100\n", lib.c_str(), g.After10, grown);
        EXPECT_LT(grown, 90LL * 256) << "busy heap after the 10th cycle " << g.After10 << ", after the 100th "
                                      << g.After100;
    }
}
