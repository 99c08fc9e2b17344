#include <gtest/gtest.h>
#include <windows.h>

#include <xmmintrin.h>

#include "ShellUtil.h"
#include "SysTools.h"
#include "x32x64.h"

namespace {
// Bit 6 of the x87 control word is reserved and reads back as 1.
Word ControlWord() {
    Word cw;
    asm volatile("fnstcw %0" : "=m"(cw));
    return cw & ~0x40;
}
Word StatusWord() {
    Word sw;
    asm volatile("fnstsw %0" : "=m"(sw));
    return sw;
}
// 1/0 on the x87 unit: with the exception masked it only sets the
// zero-divide flag (bit 2 of the status word).
void RaiseX87ZeroDivide() {
    asm volatile("fld1\n\tfldz\n\tfdivrp\n\tfstp %%st(0)" ::: "st");
}
} // namespace

TEST(SysTools, StartUpLoadsThePresetOnThisThread) {
    _mm_setcsr(0x1F80);
    SysToolsInit();
    EXPECT_EQ(MXCSRPresetFor(0), 0x9F80u);
    EXPECT_EQ(MXCSRPresetFor(1u << 24), 0x9FC0u);
    // Every x64 processor has FXSAVE.
    EXPECT_EQ(DefaultMXCSR, 0x9FC0u);
    EXPECT_EQ(_mm_getcsr(), DefaultMXCSR);
    EXPECT_GT(PerformanceFrequency, 0);

    // Whatever flush modes were set meanwhile, the preset comes back exactly.
    _mm_setcsr(0x1F80 | 0x6000 | 0x3F); // round toward zero, flags pending
    LoadDefaultMXCSR();
    EXPECT_EQ(_mm_getcsr(), 0x9FC0u);
    SysToolsDone();
}

TEST(SysTools, X87RoundingSwitchKeepsPendingFlagsAndResetClearsThem) {
    ResetFPU();
    EXPECT_EQ(ControlWord(), 0x033F);
    EXPECT_EQ(StatusWord() & 0x3F, 0);
    RaiseX87ZeroDivide();
    EXPECT_EQ(StatusWord() & 0x04, 0x04);
    SetFPURoundDown();
    EXPECT_EQ(ControlWord(), 0x073F);
    SetFPURoundNearest();
    EXPECT_EQ(ControlWord(), 0x033F);
    EXPECT_EQ(StatusWord() & 0x04, 0x04);
    ResetFPU();
    EXPECT_EQ(StatusWord() & 0x3F, 0);
    EXPECT_EQ(ControlWord(), 0x033F);
}

TEST(ShellUtilUnit, BindsOnlyFromAShellAlreadyLoaded) {
    BindShellUtil(nullptr);
    EXPECT_EQ(ShellUtil::SHGetKnownFolderPath, nullptr);
    HMODULE before = GetModuleHandleW(L"shell32");
    ShellUtilInit();
    EXPECT_EQ(ShellUtil::SHGetKnownFolderPath != nullptr, before != nullptr);
    EXPECT_EQ(GetModuleHandleW(L"shell32"), before); // never loaded by the unit
    HMODULE shell = LoadLibraryW(L"shell32");
    ASSERT_NE(shell, nullptr);
    BindShellUtil(shell);
    EXPECT_NE(ShellUtil::SHGetKnownFolderPath, nullptr);
    // No reference was taken, so unloading ends no COM use of this thread.
    EXPECT_FALSE(ShellUtilDone());
    EXPECT_EQ(ShellUtil::SHGetKnownFolderPath, nullptr);
    FreeLibrary(shell);
}

TEST(x32x64Unit, BindsIsWow64ProcessAndTheNames) {
    x32x64Init();
    ASSERT_NE(x32x64::IsWow64Process, nullptr);
    BOOL wow = TRUE;
    EXPECT_TRUE(x32x64::IsWow64Process(GetCurrentProcess(), &wow));
    EXPECT_FALSE(wow);
    EXPECT_EQ(x32x64::BitWidthNames[0], L"16");
    EXPECT_EQ(x32x64::BitWidthNames[2], L"64");
    x32x64Done();
    EXPECT_EQ(x32x64::IsWow64Process, nullptr);
    EXPECT_EQ(x32x64::BitWidthNames[1], L"");
}
