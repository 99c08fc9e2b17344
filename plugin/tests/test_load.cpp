#include <gtest/gtest.h>
#include <windows.h>

#include "TestSupport.h"

TEST(PluginLoad, LoadsAndUnloads) {
    std::wstring path = lctest::BuildDir() + L"\\bin\\Lumacrest.dll";
    HMODULE h = LoadLibraryW(path.c_str());
    ASSERT_NE(h, nullptr) << GetLastError();
    EXPECT_TRUE(FreeLibrary(h));
}
