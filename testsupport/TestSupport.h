// Small helpers shared by the test programs.
#pragma once
#include <string>

namespace lctest {
// The build tree's folders, as paths the test process can open.
std::wstring BuildDir();
std::wstring SharedDir();
// A fresh, empty folder below the build tree for one test's files.
std::wstring TempDir(const std::wstring& name);
// A path of the build machine as the test process opens it.
std::wstring NativePath(const char* unixPath);
#ifdef LC_TEST_SOURCE_DIR
// The folder of the test's sources (reference pictures).
inline std::wstring SourceDir() { return NativePath(LC_TEST_SOURCE_DIR); }
#endif
#ifdef _WIN32
// Bytes in busy blocks over all heaps of the process.
unsigned long long BusyHeapBytes();
#endif
} // namespace lctest
