// Small helpers shared by the test programs.
#pragma once
#include <string>

namespace lctest {
// The build tree's folders, as paths the test process can open.
std::wstring BuildDir();
std::wstring SharedDir();
// A fresh, empty folder below the build tree for one test's files.
std::wstring TempDir(const std::wstring& name);
#ifdef _WIN32
// Bytes in busy blocks over all heaps of the process.
unsigned long long BusyHeapBytes();
#endif
} // namespace lctest
