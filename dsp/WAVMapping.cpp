// The system's file-mapping services for sample views.
#include "WAV.h"

#include <windows.h>

namespace {
// Connects sample views to the Windows file-mapping calls, through function pointers that
// InitWAVMapping puts into WAVMapApi. The 64-bit offset is split into two halves and must be a
// multiple of Granularity, or Windows refuses the view and returns null.
void* MapViewImpl(NativeUInt mapping, Int64 offset, Int32 size) {
    return MapViewOfFile(reinterpret_cast<HANDLE>(mapping), FILE_MAP_READ, DWORD(UInt64(offset) >> 32),
                         DWORD(UInt64(offset) & 0xFFFFFFFFu), SIZE_T(size));
}
void UnmapViewImpl(void* base) { UnmapViewOfFile(base); }
void CloseHandleImpl(NativeUInt mapping) { CloseHandle(reinterpret_cast<HANDLE>(mapping)); }
} // namespace

void InitWAVMapping() {
    SYSTEM_INFO si{};
    GetSystemInfo(&si);
    WAVMapApi.MapView = MapViewImpl;
    WAVMapApi.UnmapView = UnmapViewImpl;
    WAVMapApi.CloseHandle = CloseHandleImpl;
    WAVMapApi.Granularity = si.dwAllocationGranularity ? Int32(si.dwAllocationGranularity) : 65536;
}
