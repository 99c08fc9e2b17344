/*
 * Checks how the table of primitive entries is filled from a library that is complete, lacks some
 * names or is absent, and what a single failed binding does. The tests share process-wide state:
 * the library handle and name, the entry variables and the debug output sink. Each one therefore
 * starts unloaded with an empty line list, and afterwards the complete library is loaded again.
 * The collected debug lines show which names were not found and in what order.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <xmmintrin.h>

#include <cstring>
#include <vector>

#include "DSP_IPP.h"
#include "DebugOutput.h"
#include "SysTools.h"

namespace {
std::vector<String> Lines;
void Collect(const String& line) { Lines.push_back(line); }

class IppBinding : public testing::Test {
protected:
    void SetUp() override {
        // A load while a library is already loaded binds nothing, so without this a test would see
        // the entries of the one before.
        UnloadIPP();
        IPPLibraryName = L"quorin.dll";
        Lines.clear();
        previous = SetDebugOutputSink(Collect);
    }
    void TearDown() override {
        // The old sink goes back first, so the reload below is not recorded. The unload must come
        // before LoadIPP, which would otherwise keep the current library, and the final load
        // leaves the entries bound for whatever runs next in this process.
        SetDebugOutputSink(previous);
        UnloadIPP();
        IPPLibraryName = L"quorin.dll";
        LoadIPP();
    }
    TDebugOutputSink previous = nullptr;
};

int BoundCount() {
    int n = 0;
    // The comparison is evaluated first and adds 1 for each bound entry.
    for (const TIppEntry& e : IppEntryTable) n += *e.Entry != nullptr;
    return n;
}
} // namespace

TEST_F(IppBinding, StandInBindsEveryEntryWithoutDebugLines) {
    // Gives the control register a known value before the load, so what is read afterwards does
    // not depend on earlier tests.
    _mm_setcsr(0x1F80);
    ASSERT_TRUE(LoadIPP());
    const unsigned csrAfterLoad = _mm_getcsr();
    EXPECT_NE(GetIPPLibraryHandle(), nullptr);
    EXPECT_EQ(BoundCount(), IppEntryCount);
    EXPECT_TRUE(Lines.empty());
    EXPECT_TRUE(IPPReady());
    // The loading thread ends with exactly the preset state.
    LoadDefaultMXCSR();
    EXPECT_EQ(csrAfterLoad, _mm_getcsr());

    // A second load touches neither the library nor the entries.
    HINSTANCE__* handle = GetIPPLibraryHandle();
    auto move = ippsMove_8u;
    // Cleared as a probe: if the second load bound the entries again, this one would no longer be
    // null. It is put back at the end.
    ippsMove_8u = nullptr;
    EXPECT_TRUE(LoadIPP());
    EXPECT_EQ(GetIPPLibraryHandle(), handle);
    EXPECT_EQ(ippsMove_8u, nullptr);
    ippsMove_8u = move;
}

TEST_F(IppBinding, LibraryLackingNamesWritesOneLinePerNameInListOrder) {
    IPPLibraryName = L"quorin_partial.dll";
    // False here means that names are missing, not that nothing was loaded: the handle stays valid
    // and all but three entries are bound.
    EXPECT_FALSE(LoadIPP());
    HMODULE lib = GetIPPLibraryHandle();
    ASSERT_NE(lib, nullptr);
    const std::vector<String> expected = {L"IPP function not found: ippsLog10_32f_A21",
                                          L"IPP function not found: ippsFFTInit_R_64f",
                                          L"IPP function not found: ippiRotateCenter_8u_C4R"};
    EXPECT_EQ(Lines, expected);
    EXPECT_EQ(ippsLog10_32f_A21, nullptr);
    EXPECT_EQ(ippsFFTInit_R_64f, nullptr);
    EXPECT_EQ(ippiRotateCenter_8u_C4R, nullptr);
    EXPECT_EQ(BoundCount(), IppEntryCount - 3);
    // Exported only under its legacy name: bound without a line.
    EXPECT_EQ(reinterpret_cast<void*>(ippsZero_16s),
              reinterpret_cast<void*>(GetProcAddress(lib, "legacy90ippsZero_16s")));
    // The entries it has answer with an error status, not a result.
    Ipp8u src[4] = {1, 2, 3, 4}, dst[4] = {};
    EXPECT_EQ(ippsCopy_8u(src, dst, 4), ippStsNotSupportedModeErr);
    EXPECT_EQ(ippMalloc(16), nullptr);
    // ippsFFTInit_R_64f is called by the system: not ready.
    EXPECT_FALSE(IPPReady());

    // The library stays loaded: a second load succeeds without new lines.
    EXPECT_TRUE(LoadIPP());
    EXPECT_EQ(Lines.size(), 3u);
    EXPECT_EQ(GetIPPLibraryHandle(), lib);

    // After unloading, a load binds afresh from the complete library.
    UnloadIPP();
    EXPECT_EQ(GetIPPLibraryHandle(), nullptr);
    IPPLibraryName = L"quorin.dll";
    EXPECT_TRUE(LoadIPP());
    EXPECT_EQ(BoundCount(), IppEntryCount);
    EXPECT_EQ(Lines.size(), 3u);
    EXPECT_TRUE(IPPReady());
}

TEST_F(IppBinding, AbsentLibraryFailsWithoutLines) {
    IPPLibraryName = L"quorin_absent.dll";
    EXPECT_FALSE(LoadIPP());
    EXPECT_EQ(GetIPPLibraryHandle(), nullptr);
    EXPECT_TRUE(Lines.empty());
    EXPECT_FALSE(IPPReady());
}

TEST_F(IppBinding, BindingAMissingNameCanUnloadTheLibrary) {
    ASSERT_TRUE(LoadIPP());
    // Starts as a non-null address, so the null afterwards proves that the failed binding cleared
    // it.
    void* entry = reinterpret_cast<void*>(&Collect);
    EXPECT_FALSE(BindIPPFunction(entry, L"ippsNoSuchEntry_32f", false));
    EXPECT_EQ(entry, nullptr);
    EXPECT_NE(GetIPPLibraryHandle(), nullptr);
    // The last argument decides what a missing name costs: with false the library stays loaded,
    // with true it is unloaded. The debug line is written either way.
    EXPECT_FALSE(BindIPPFunction(entry, L"ippsNoSuchEntry_32f", true));
    EXPECT_EQ(GetIPPLibraryHandle(), nullptr);
    const std::vector<String> expected = {L"IPP function not found: ippsNoSuchEntry_32f",
                                          L"IPP function not found: ippsNoSuchEntry_32f"};
    EXPECT_EQ(Lines, expected);
}
