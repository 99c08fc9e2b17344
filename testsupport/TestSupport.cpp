/*
 * Gives tests their folders and a measure of heap use. Build-time Unix paths are widened byte by
 * byte and, on Windows, become drive paths; TempDir builds on BuildDir. BusyHeapBytes sums the
 * allocated blocks of the heaps it can lock.
 */
#include "TestSupport.h"

#include <filesystem>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace lctest {
namespace {
std::wstring Widen(const char* s) {
    std::wstring w;
    for (; *s; ++s) w.push_back(static_cast<unsigned char>(*s));
    return w;
}
#ifdef _WIN32
// Unix paths of the build tree reach a Wine process through drive Z:.
std::wstring Native(const char* unixPath) {
    std::wstring w = L"Z:" + Widen(unixPath);
    for (auto& c : w)
        if (c == L'/') c = L'\\';
    return w;
}
#else
std::wstring Native(const char* unixPath) { return Widen(unixPath); }
#endif
} // namespace

std::wstring NativePath(const char* unixPath) { return Native(unixPath); }

std::wstring BuildDir() { return Native(LC_BUILD_DIR); }
std::wstring SharedDir() { return Native(LC_SHARED_DIR); }

std::wstring TempDir(const std::wstring& name) {
    std::filesystem::path p = std::filesystem::path(BuildDir()) / L"testtmp" / name;
    std::error_code ec;
    // A repeated name loses its earlier contents. Errors land in ec unread, so the path is
    // returned even if creation failed.
    std::filesystem::remove_all(p, ec);
    std::filesystem::create_directories(p, ec);
    return p.wstring();
}

#ifdef _WIN32
unsigned long long BusyHeapBytes() {
    std::vector<HANDLE> heaps(64);
    DWORD n = GetProcessHeaps(DWORD(heaps.size()), heaps.data());
    // With 70 heaps the first call only reports 70, so the list grows and is fetched again.
    if (n > heaps.size()) {
        heaps.resize(n);
        n = GetProcessHeaps(n, heaps.data());
    }
    unsigned long long busy = 0;
    for (DWORD i = 0; i < n && i < heaps.size(); ++i) {
        if (!HeapLock(heaps[i])) continue;
        // A zeroed entry makes HeapWalk start at the first block.
        PROCESS_HEAP_ENTRY e{};
        while (HeapWalk(heaps[i], &e))
            if (e.wFlags & PROCESS_HEAP_ENTRY_BUSY) busy += e.cbData;
        HeapUnlock(heaps[i]);
    }
    return busy;
}
#endif
} // namespace lctest
