/*
 * Times calls of two user32 functions by rewriting their entries in the module's export table.
 * Redirect finds the entry, saves the old address, has JumpNear build a jump within reach and
 * stores the jump's offset, so that later binding yields the wrapper. A wrapper calls the original
 * through its saved pointer and appends a record to Pushes, which Take hands out and empties.
 * Pushes and the saved pointers have no lock, which is why calls must stay on one thread.
 */
#include "PushTimer.h"

#include <cstring>

#include "TestHost.h"

namespace pushtimer {
namespace {

using TUlw = BOOL(WINAPI*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*, DWORD);
using TUlwi = BOOL(WINAPI*)(HWND, const UPDATELAYEREDWINDOWINFO*);
TUlw OrigUlw = nullptr;
TUlwi OrigUlwi = nullptr;
std::vector<TPush> Pushes;

BOOL WINAPI TimedUlw(HWND W, HDC Dst, POINT* At, SIZE* Size, HDC Src, POINT* From, COLORREF Key, BLENDFUNCTION* Blend,
                     DWORD Flags) {
    const double t0 = testhost::NowSeconds();
    const BOOL r = OrigUlw(W, Dst, At, Size, Src, From, Key, Blend, Flags);
    // The clock is read while the record is being built, before push_back stores it, so storing is
    // not part of the time. A call of 0.0005 s is kept as 500. A null Size gives a record of 0 by
    // 0.
    Pushes.push_back({W, float((testhost::NowSeconds() - t0) * 1e6), Size ? int(Size->cx) : 0, Size ? int(Size->cy) : 0});
    return r;
}

BOOL WINAPI TimedUlwi(HWND W, const UPDATELAYEREDWINDOWINFO* Info) {
    const double t0 = testhost::NowSeconds();
    const BOOL r = OrigUlwi(W, Info);
    const SIZE* s = Info ? Info->psize : nullptr;
    Pushes.push_back({W, float((testhost::NowSeconds() - t0) * 1e6), s ? int(s->cx) : 0, s ? int(s->cy) : 0});
    return r;
}

// An export's entry holds a 32-bit offset from the module's base, so the
// wrapper is reached through a jump placed in a page above the module.
void* JumpNear(BYTE* Base, DWORD ImageSize, void* Target) {
    static BYTE* page = nullptr;
    static int used = 0;
    if (!page) {
        SYSTEM_INFO si;
        GetSystemInfo(&si);
        const std::uintptr_t grain = si.dwAllocationGranularity;
        // Rounds the module's end up to the granularity at which VirtualAlloc reserves: an end of
        // 0x1801A5000 with a grain of 0x10000 gives 0x1801B0000. Places already taken are stepped
        // over one grain at a time.
        std::uintptr_t at = (reinterpret_cast<std::uintptr_t>(Base) + ImageSize + grain - 1) / grain * grain;
        for (int i = 0; i < 4096 && !page; ++i, at += grain)
            page = static_cast<BYTE*>(VirtualAlloc(reinterpret_cast<void*>(at), 4096, MEM_RESERVE | MEM_COMMIT,
                                                   PAGE_EXECUTE_READWRITE));
        if (!page || page - Base > 0x7fff0000) return nullptr;
    }
    BYTE* j = page + used;
    used += 16;
    const BYTE code[6] = {0xFF, 0x25, 0, 0, 0, 0}; // jmp [rip + 0], the address follows
    std::memcpy(j, code, 6);
    std::memcpy(j + 6, &Target, 8);
    FlushInstructionCache(GetCurrentProcess(), j, 16);
    return j;
}

bool Redirect(HMODULE M, const char* Name, void* Wrapper, void** Original) {
    auto* base = reinterpret_cast<BYTE*>(M);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (!dir.VirtualAddress) return false;
    auto* ex = reinterpret_cast<IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
    auto* names = reinterpret_cast<DWORD*>(base + ex->AddressOfNames);
    auto* ordinals = reinterpret_cast<WORD*>(base + ex->AddressOfNameOrdinals);
    auto* functions = reinterpret_cast<DWORD*>(base + ex->AddressOfFunctions);
    for (DWORD i = 0; i < ex->NumberOfNames; ++i) {
        if (std::strcmp(reinterpret_cast<const char*>(base + names[i]), Name) != 0) continue;
        // The name's index selects an ordinal, and the ordinal selects the entry: if ordinals[5]
        // is 12, the fifth index leads to functions[12], not functions[5].
        DWORD* entry = &functions[ordinals[i]];
        // An offset inside the export directory leads to the text of a forwarder, not to code, so
        // there would be no original to call.
        if (*entry >= dir.VirtualAddress && *entry < dir.VirtualAddress + dir.Size) return false; // forwarded
        void* jump = JumpNear(base, nt->OptionalHeader.SizeOfImage, Wrapper);
        // The original's address is stored before the entry changes, because a wrapper may be
        // called as soon as someone binds it.
        if (!jump) return false;
        *Original = base + *entry;
        DWORD old;
        if (!VirtualProtect(entry, 4, PAGE_READWRITE, &old)) return false;
        *entry = DWORD(static_cast<BYTE*>(jump) - base);
        VirtualProtect(entry, 4, old, &old);
        return true;
    }
    return false;
}

} // namespace

bool Install() {
    if (OrigUlw || OrigUlwi) return true;
    HMODULE u = GetModuleHandleW(L"user32.dll");
    if (!u) return false;
    Pushes.reserve(4096);
    const bool a = Redirect(u, "UpdateLayeredWindow", reinterpret_cast<void*>(&TimedUlw), reinterpret_cast<void**>(&OrigUlw));
    const bool b = Redirect(u, "UpdateLayeredWindowIndirect", reinterpret_cast<void*>(&TimedUlwi),
                            reinterpret_cast<void**>(&OrigUlwi));
    return a && b;
}

std::vector<TPush> Take() {
    // A copy, not a move: moving would give the reserved buffer away with the records.
    std::vector<TPush> r(Pushes);
    Pushes.clear(); // keeps its room: a push is timed without allocating
    return r;
}

} // namespace pushtimer
