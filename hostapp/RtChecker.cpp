/*
 * Counts allocator, lock and wait calls per thread, and heap, GDI and window totals for the
 * process, by swapping import table entries for hooks. Install hands modules to PatchModule, which
 * matches import names against Hooks, saves the original address and notes the changed slot in
 * Patched for Uninstall. A hook updates its counters through Count, AddHeap or a plain total and
 * passes the call on through its Orig_ pointer. Count works on the calling thread's slot in the
 * fixed Threads table, which Counts and HeapCalls read, while Resources reads the totals. The
 * counting path must not allocate, because it runs inside the allocators' hooks.
 */
#include "RtChecker.h"

#include <objbase.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace rtcheck {
namespace {

// ---- counters, without allocating: a fixed table of threads
constexpr int MaxThreads = 256, MaxLocks = 16, MaxFunctions = 64;

// The fields are atomic because the owning thread counts while another may read or reset.
// LockAddr[i] and LockCount[i] form a pair: a lock takes the first empty place and keeps it, so
// the first null address ends the used part. An Id of 0 means that no thread has been entered yet.
struct TThreadSlot {
    std::atomic<DWORD> Id{0};
    std::atomic<bool> Watched{false};
    std::atomic<std::int64_t> Allocations{0}, Frees{0}, Waits{0};
    std::atomic<const void*> LockAddr[MaxLocks];
    std::atomic<std::int64_t> LockCount[MaxLocks];
    std::atomic<std::int64_t> PerFunction[MaxFunctions];
};
TThreadSlot Threads[MaxThreads];
std::atomic<int> ThreadsUsed{0};
// While this is true the Watched marks make no difference; they decide only once
// CountAllThreads(false) has been called.
std::atomic<bool> AllThreads{true};

// HeapInUse is a balance since the patching, not the size of the heap: a block made earlier and
// freed through a hook takes its bytes off, so the value can go below zero.
std::atomic<std::int64_t> HeapInUse{0}, HeapPeak{0}, GdiCreated{0}, GdiDeleted{0}, WindowsCreated{0},
    WindowsDestroyed{0};

// A thread that has ended (or whose id no longer names a thread) gives its
// slot to the next new thread once the table is full: a long run starts
// thousands of threads. Only system calls the hooks never patch are used.
bool ThreadEnded(DWORD id) {
    HANDLE h = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, id);
    if (!h) return true;
    DWORD code = 0;
    // A running thread reports STILL_ACTIVE as its exit code. If the query itself fails, the
    // thread is taken to be alive, so that its slot is not given away.
    const bool ended = GetExitCodeThread(h, &code) && code != STILL_ACTIVE;
    CloseHandle(h);
    return ended;
}

// The Watched mark goes too, so that the next owner does not inherit it. Id is left alone, because
// SlotOf has already written the new owner's id when it calls this.
void ClearSlot(TThreadSlot& S) {
    S.Watched = false;
    S.Allocations = 0;
    S.Frees = 0;
    S.Waits = 0;
    for (int i = 0; i < MaxLocks; ++i) S.LockAddr[i] = nullptr, S.LockCount[i] = 0;
    for (int f = 0; f < MaxFunctions; ++f) S.PerFunction[f] = 0;
}

// Finds the slot of a thread by a linear search, and with claim set provides one if there is none.
// Returns null for an unknown id without claim, or when no slot is free and no owner is found to
// have ended; callers then count nothing or report zeros.
TThreadSlot* SlotOf(DWORD id, bool claim) {
    const int n = std::min(ThreadsUsed.load(), MaxThreads);
    for (int i = 0; i < n; ++i)
        if (Threads[i].Id.load() == id) return &Threads[i];
    if (!claim) return nullptr;
    // A fresh slot while there are any; the count never passes the table.
    for (int i = ThreadsUsed.load(); i < MaxThreads;)
        if (ThreadsUsed.compare_exchange_weak(i, i + 1)) {
            // Raising the count from i to i + 1 made index i this caller's own: with 5 slots in
            // use, two threads claiming at once get 5 and 6. A failed exchange reloads i, and the
            // loop tries again with the newer count.
            Threads[i].Id = id;
            return &Threads[i];
        }
    // Then the slot of a thread that has ended, its counts cleared.
    for (TThreadSlot& s : Threads) {
        DWORD old = s.Id.load();
        // An id of 0 belongs to a slot whose claimer has raised ThreadsUsed but not stored its id
        // yet, so it must not be taken.
        if (old == 0 || old == id || !ThreadEnded(old)) continue;
        // Two threads can find the same ended owner. The exchange succeeds only for the one that
        // still sees the old id there; the other goes on to the next slot.
        if (s.Id.compare_exchange_strong(old, id)) {
            ClearSlot(s);
            return &s;
        }
    }
    return nullptr;
}

// Gives the calling thread a slot even when it is not being counted, and returns it only if all
// threads are counted or this one is marked. Null tells Count to do nothing.
TThreadSlot* Counting() {
    TThreadSlot* s = SlotOf(GetCurrentThreadId(), true);
    if (!s) return nullptr;
    return AllThreads.load() || s->Watched.load() ? s : nullptr;
}

enum TKind { K_Alloc, K_Free, K_Wait };

// Adds one call to the thread's function count and to the total of its kind. With a Lock, it also
// counts that lock in the thread's own table of 16; once that is full, a further lock still adds
// to Waits but gets no entry of its own.
void Count(int Function, TKind Kind, const void* Lock = nullptr) {
    TThreadSlot* s = Counting();
    if (!s) return;
    if (Function >= 0 && Function < MaxFunctions) ++s->PerFunction[Function];
    switch (Kind) {
    case K_Alloc: ++s->Allocations; break;
    case K_Free: ++s->Frees; break;
    case K_Wait: ++s->Waits; break;
    }
    if (!Lock) return;
    for (int i = 0; i < MaxLocks; ++i) {
        const void* a = s->LockAddr[i].load();
        if (a == Lock) {
            ++s->LockCount[i];
            return;
        }
        if (!a) {
            const void* expected = nullptr;
            // On failure the exchange writes the address it found into expected, so a place that
            // has just been filled with this same lock is still used and the lock is not entered
            // twice.
            if (s->LockAddr[i].compare_exchange_strong(expected, Lock) || expected == Lock) {
                ++s->LockCount[i];
                return;
            }
        }
    }
}

void AddHeap(std::int64_t Bytes) {
    // fetch_add returns the value before the addition, so Bytes is added again to get this call's
    // own result: 100 in use plus 50 gives 150.
    const std::int64_t now = HeapInUse.fetch_add(Bytes) + Bytes;
    std::int64_t peak = HeapPeak.load();
    // A failed exchange reloads peak. With now at 150 and a peak of 120, the loop ends either when
    // 150 is stored or when another thread has put in something at least as high.
    while (now > peak && !HeapPeak.compare_exchange_weak(peak, now)) {
    }
}

// ---- the hooks: each keeps the original entry it replaces
struct THook {
    const char* Name;
    void* Replacement;
    // The address of an Orig_ pointer, which PatchModule fills at run time. Patched modules share
    // the pointer, so a hook has one original to call.
    void** Original;
    // Index into PerFunction, and the key by which NameOf finds the name again.
    int Id;
};

// Taking the type from the real declaration keeps the arguments and the result of the saved
// pointer in step with the system's headers.
#define LC_ORIGINAL(name) decltype(&::name) Orig_##name = nullptr;

// Generic counting hooks for a kind.
template <class F, F* Orig, int Id, TKind Kind> struct TCount;
// The specialization takes the function's pointer type apart into result and arguments, so one
// body serves every signature. Orig is the address of the saved pointer, since a template argument
// must be a constant and the pointer's value is known only after patching. The call is counted
// before it is passed on, so a wait shows up while it is still blocking.
template <class R, class... A, R (**Orig)(A...), int Id, TKind Kind> struct TCount<R (*)(A...), Orig, Id, Kind> {
    static R Call(A... a) {
        Count(Id, Kind);
        return (*Orig)(a...);
    }
};

// The CRT allocators, with the sizes they hand out.
using TMsize = size_t (*)(void*);
// Filled by Install. While it is null, SizeOf gives 0 and the CRT hooks count calls but add no
// bytes.
TMsize Msize = nullptr;
size_t SizeOf(void* p) { return p && Msize ? Msize(p) : 0; }

void* (*Orig_malloc)(size_t) = nullptr;
void* (*Orig_calloc)(size_t, size_t) = nullptr;
void* (*Orig_realloc)(void*, size_t) = nullptr;
void (*Orig_free)(void*) = nullptr;
void* (*Orig__aligned_malloc)(size_t, size_t) = nullptr;
void (*Orig__aligned_free)(void*) = nullptr;

// The ids index PerFunction, so F_Count has to stay last and within MaxFunctions. An id also needs
// an entry in Hooks for NameOf to find its name.
enum : int {
    F_malloc, F_calloc, F_realloc, F_free, F_aligned_malloc, F_aligned_free, F_HeapAlloc, F_HeapReAlloc, F_HeapFree,
    F_VirtualAlloc, F_VirtualFree, F_GlobalAlloc, F_GlobalReAlloc, F_GlobalFree, F_LocalAlloc, F_LocalReAlloc,
    F_LocalFree, F_CoTaskMemAlloc, F_CoTaskMemRealloc, F_CoTaskMemFree, F_EnterCriticalSection,
    F_TryEnterCriticalSection, F_WaitForSingleObject, F_WaitForSingleObjectEx, F_WaitForMultipleObjects,
    F_WaitForMultipleObjectsEx, F_MsgWaitForMultipleObjects, F_MsgWaitForMultipleObjectsEx, F_SignalObjectAndWait,
    F_Sleep, F_SleepEx, F_SendMessageW, F_SendMessageA, F_SendMessageTimeoutW, F_AcquireSRWLockExclusive,
    F_AcquireSRWLockShared, F_SleepConditionVariableCS, F_SleepConditionVariableSRW, F_GdiCreate, F_DeleteObject,
    F_DeleteDC, F_CreateWindowExW, F_CreateWindowExA, F_DestroyWindow, F_Count
};
static_assert(F_Count <= MaxFunctions);

void* Hook_malloc(size_t n) {
    Count(F_malloc, K_Alloc);
    void* p = Orig_malloc(n);
    AddHeap(std::int64_t(SizeOf(p)));
    return p;
}
void* Hook_calloc(size_t n, size_t m) {
    Count(F_calloc, K_Alloc);
    void* p = Orig_calloc(n, m);
    AddHeap(std::int64_t(SizeOf(p)));
    return p;
}
void* Hook_realloc(void* old, size_t n) {
    Count(F_realloc, K_Alloc);
    // The old size must be read first, because the old block may be gone after the call.
    const std::int64_t before = std::int64_t(SizeOf(old));
    void* p = Orig_realloc(old, n);
    // A failed call with n above 0 leaves the old block in place, so nothing changes. With n at 0
    // the old block is freed, and a null p counts as size 0. Growing from 64 to 100 bytes adds 36;
    // realloc to 0 takes 64 off.
    if (p || n == 0) AddHeap(std::int64_t(SizeOf(p)) - before);
    return p;
}
void Hook_free(void* p) {
    // Freeing null does nothing, so it is passed on without being counted.
    if (!p) return Orig_free(p);
    Count(F_free, K_Free);
    AddHeap(-std::int64_t(SizeOf(p)));
    Orig_free(p);
}
// Only the call is counted, not the bytes: _msize does not accept pointers from the aligned
// allocator. The matching free leaves the heap total alone as well, which keeps the two in
// balance.
void* Hook__aligned_malloc(size_t n, size_t a) {
    Count(F_aligned_malloc, K_Alloc);
    return Orig__aligned_malloc(n, a);
}
void Hook__aligned_free(void* p) {
    if (p) Count(F_aligned_free, K_Free);
    Orig__aligned_free(p);
}

LC_ORIGINAL(HeapAlloc)
LC_ORIGINAL(HeapReAlloc)
LC_ORIGINAL(HeapFree)
LPVOID WINAPI Hook_HeapAlloc(HANDLE h, DWORD f, SIZE_T n) {
    Count(F_HeapAlloc, K_Alloc);
    LPVOID p = Orig_HeapAlloc(h, f, n);
    // The size is asked from the heap instead of taken from n, so that the same measure is added
    // here and taken off in Hook_HeapFree.
    if (p) AddHeap(std::int64_t(HeapSize(h, 0, p)));
    return p;
}
LPVOID WINAPI Hook_HeapReAlloc(HANDLE h, DWORD f, LPVOID old, SIZE_T n) {
    Count(F_HeapReAlloc, K_Alloc);
    const std::int64_t before = old ? std::int64_t(HeapSize(h, 0, old)) : 0;
    LPVOID p = Orig_HeapReAlloc(h, f, old, n);
    // On failure the old block stays valid and the total must not move, so only a successful call
    // books the difference between the new and the old size.
    if (p) AddHeap(std::int64_t(HeapSize(h, 0, p)) - before);
    return p;
}
BOOL WINAPI Hook_HeapFree(HANDLE h, DWORD f, LPVOID p) {
    if (p) {
        Count(F_HeapFree, K_Free);
        // The size is taken off before the call, while p can still be asked for it.
        AddHeap(-std::int64_t(HeapSize(h, 0, p)));
    }
    return Orig_HeapFree(h, f, p);
}

LC_ORIGINAL(GlobalAlloc)
LC_ORIGINAL(GlobalReAlloc)
LC_ORIGINAL(GlobalFree)
LC_ORIGINAL(LocalAlloc)
LC_ORIGINAL(LocalReAlloc)
LC_ORIGINAL(LocalFree)

// The Global and Local heaps: one shape, handles that know their size.
using THandleAlloc = HANDLE (*)(UINT, SIZE_T);
using THandleReAlloc = HANDLE (*)(HANDLE, SIZE_T, UINT);
using THandleFree = HANDLE (*)(HANDLE);
using THandleSize = SIZE_T (*)(HANDLE);
// A, R and F are addresses of the saved pointers, filled later by the patching, while Size is the
// system function itself, which is not hooked. FA, FR and FF are the function ids for the three
// operations.
template <THandleAlloc* A, THandleReAlloc* R, THandleFree* F, THandleSize Size, int FA, int FR, int FF>
struct THandleHeap {
    static HANDLE Alloc(UINT f, SIZE_T n) {
        Count(FA, K_Alloc);
        HANDLE h = (*A)(f, n);
        if (h) AddHeap(std::int64_t(Size(h)));
        return h;
    }
    static HANDLE ReAlloc(HANDLE old, SIZE_T n, UINT f) {
        Count(FR, K_Alloc);
        const std::int64_t before = old ? std::int64_t(Size(old)) : 0;
        HANDLE h = (*R)(old, n, f);
        if (h) AddHeap(std::int64_t(Size(h)) - before);
        return h;
    }
    static HANDLE Free(HANDLE h) {
        if (h) {
            Count(FF, K_Free);
            // Measured before the free, since the handle is no longer valid afterwards.
            AddHeap(-std::int64_t(Size(h)));
        }
        return (*F)(h);
    }
};
using TGlobalHeap = THandleHeap<&Orig_GlobalAlloc, &Orig_GlobalReAlloc, &Orig_GlobalFree, &GlobalSize, F_GlobalAlloc, F_GlobalReAlloc, F_GlobalFree>;
using TLocalHeap = THandleHeap<&Orig_LocalAlloc, &Orig_LocalReAlloc, &Orig_LocalFree, &LocalSize, F_LocalAlloc, F_LocalReAlloc, F_LocalFree>;

LC_ORIGINAL(VirtualAlloc)
LC_ORIGINAL(VirtualFree)
LC_ORIGINAL(CoTaskMemAlloc)
LC_ORIGINAL(CoTaskMemRealloc)
LC_ORIGINAL(CoTaskMemFree)
LC_ORIGINAL(EnterCriticalSection)
LC_ORIGINAL(TryEnterCriticalSection)
void WINAPI Hook_EnterCriticalSection(LPCRITICAL_SECTION cs) {
    // Counted before entering, so a thread stuck on the lock already shows it. The address of the
    // critical section is what tells locks apart in the counts.
    Count(F_EnterCriticalSection, K_Wait, cs);
    Orig_EnterCriticalSection(cs);
}
BOOL WINAPI Hook_TryEnterCriticalSection(LPCRITICAL_SECTION cs) {
    // Counted before the outcome is known, so an attempt that returns FALSE adds to the lock's
    // count too.
    Count(F_TryEnterCriticalSection, K_Wait, cs);
    return Orig_TryEnterCriticalSection(cs);
}

LC_ORIGINAL(WaitForSingleObject)
LC_ORIGINAL(WaitForSingleObjectEx)
LC_ORIGINAL(WaitForMultipleObjects)
LC_ORIGINAL(WaitForMultipleObjectsEx)
LC_ORIGINAL(MsgWaitForMultipleObjects)
LC_ORIGINAL(MsgWaitForMultipleObjectsEx)
LC_ORIGINAL(SignalObjectAndWait)
LC_ORIGINAL(Sleep)
LC_ORIGINAL(SleepEx)
LC_ORIGINAL(SendMessageW)
LC_ORIGINAL(SendMessageA)
LC_ORIGINAL(SendMessageTimeoutW)
LC_ORIGINAL(AcquireSRWLockExclusive)
LC_ORIGINAL(AcquireSRWLockShared)
LC_ORIGINAL(SleepConditionVariableCS)
LC_ORIGINAL(SleepConditionVariableSRW)

// GDI objects: made by any of these, ended by DeleteObject or DeleteDC.
LC_ORIGINAL(CreateCompatibleDC)
LC_ORIGINAL(CreateDCW)
LC_ORIGINAL(CreateDIBSection)
LC_ORIGINAL(CreateCompatibleBitmap)
LC_ORIGINAL(CreateBitmap)
LC_ORIGINAL(CreateFontIndirectW)
LC_ORIGINAL(CreateSolidBrush)
LC_ORIGINAL(CreatePen)
LC_ORIGINAL(CreateRectRgn)
LC_ORIGINAL(CreateRoundRectRgn)
LC_ORIGINAL(CreateEllipticRgn)
LC_ORIGINAL(ExtCreateRegion)
LC_ORIGINAL(DeleteObject)
LC_ORIGINAL(DeleteDC)
LC_ORIGINAL(CreateWindowExW)
LC_ORIGINAL(CreateWindowExA)
LC_ORIGINAL(DestroyWindow)

template <class F, F* Orig> struct TGdi;
// Counts after the call, because only a non-null result is a new object. The GDI and window hooks
// change process-wide totals and do not call Count, so they do not appear among a thread's calls.
template <class R, class... A, R (**Orig)(A...)> struct TGdi<R (*)(A...), Orig> {
    static R Call(A... a) {
        R r = (*Orig)(a...);
        if (r) ++GdiCreated;
        return r;
    }
};
BOOL WINAPI Hook_DeleteObject(HGDIOBJ h) {
    BOOL r = Orig_DeleteObject(h);
    if (r) ++GdiDeleted;
    return r;
}
BOOL WINAPI Hook_DeleteDC(HDC h) {
    BOOL r = Orig_DeleteDC(h);
    if (r) ++GdiDeleted;
    return r;
}
HWND WINAPI Hook_CreateWindowExW(DWORD ex, LPCWSTR cls, LPCWSTR name, DWORD st, int x, int y, int w, int h,
                                 HWND parent, HMENU menu, HINSTANCE inst, LPVOID param) {
    HWND r = Orig_CreateWindowExW(ex, cls, name, st, x, y, w, h, parent, menu, inst, param);
    if (r) ++WindowsCreated;
    return r;
}
HWND WINAPI Hook_CreateWindowExA(DWORD ex, LPCSTR cls, LPCSTR name, DWORD st, int x, int y, int w, int h,
                                 HWND parent, HMENU menu, HINSTANCE inst, LPVOID param) {
    HWND r = Orig_CreateWindowExA(ex, cls, name, st, x, y, w, h, parent, menu, inst, param);
    if (r) ++WindowsCreated;
    return r;
}
BOOL WINAPI Hook_DestroyWindow(HWND h) {
    BOOL r = Orig_DestroyWindow(h);
    if (r) ++WindowsDestroyed;
    return r;
}

#define LC_HOOK(name) {#name, reinterpret_cast<void*>(&Hook_##name), reinterpret_cast<void**>(&Orig_##name), F_##name}
// LC_HEAP_HOOK(Global, Alloc) becomes the name "GlobalAlloc", joined from two strings, with
// TGlobalHeap::Alloc, Orig_GlobalAlloc and F_GlobalAlloc.
#define LC_HEAP_HOOK(heap, op) \
    {#heap #op, reinterpret_cast<void*>(&T##heap##Heap::op), reinterpret_cast<void**>(&Orig_##heap##op), F_##heap##op}
// LC_COUNT_HOOK(Sleep, K_Wait) creates the TCount wrapper for Sleep's own signature and enters it
// with Orig_Sleep and F_Sleep, so a function that only needs counting requires no handwritten
// hook.
#define LC_COUNT_HOOK(name, kind)                                                                             \
    {#name, reinterpret_cast<void*>(&TCount<decltype(&::name), &Orig_##name, F_##name, kind>::Call),           \
     reinterpret_cast<void**>(&Orig_##name), F_##name}
#define LC_GDI_HOOK(name) \
    {#name, reinterpret_cast<void*>(&TGdi<decltype(&::name), &Orig_##name>::Call), reinterpret_cast<void**>(&Orig_##name), F_GdiCreate}

// The names must match the import names exactly, as PatchModule compares them with strcmp. The
// aligned pair is written out because its import names start with an underscore that the ids leave
// out. To add a function, give it an LC_ORIGINAL, an id and an entry here.
const THook Hooks[] = {
    {"malloc", reinterpret_cast<void*>(&Hook_malloc), reinterpret_cast<void**>(&Orig_malloc), F_malloc},
    {"calloc", reinterpret_cast<void*>(&Hook_calloc), reinterpret_cast<void**>(&Orig_calloc), F_calloc},
    {"realloc", reinterpret_cast<void*>(&Hook_realloc), reinterpret_cast<void**>(&Orig_realloc), F_realloc},
    {"free", reinterpret_cast<void*>(&Hook_free), reinterpret_cast<void**>(&Orig_free), F_free},
    {"_aligned_malloc", reinterpret_cast<void*>(&Hook__aligned_malloc), reinterpret_cast<void**>(&Orig__aligned_malloc), F_aligned_malloc},
    {"_aligned_free", reinterpret_cast<void*>(&Hook__aligned_free), reinterpret_cast<void**>(&Orig__aligned_free), F_aligned_free},
    LC_HOOK(HeapAlloc), LC_HOOK(HeapReAlloc), LC_HOOK(HeapFree),
    LC_COUNT_HOOK(VirtualAlloc, K_Alloc), LC_COUNT_HOOK(VirtualFree, K_Free),
    LC_HEAP_HOOK(Global, Alloc), LC_HEAP_HOOK(Global, ReAlloc), LC_HEAP_HOOK(Global, Free),
    LC_HEAP_HOOK(Local, Alloc), LC_HEAP_HOOK(Local, ReAlloc), LC_HEAP_HOOK(Local, Free),
    LC_COUNT_HOOK(CoTaskMemAlloc, K_Alloc), LC_COUNT_HOOK(CoTaskMemRealloc, K_Alloc),
    LC_COUNT_HOOK(CoTaskMemFree, K_Free),
    LC_HOOK(EnterCriticalSection), LC_HOOK(TryEnterCriticalSection),
    LC_COUNT_HOOK(WaitForSingleObject, K_Wait), LC_COUNT_HOOK(WaitForSingleObjectEx, K_Wait),
    LC_COUNT_HOOK(WaitForMultipleObjects, K_Wait), LC_COUNT_HOOK(WaitForMultipleObjectsEx, K_Wait),
    LC_COUNT_HOOK(MsgWaitForMultipleObjects, K_Wait), LC_COUNT_HOOK(MsgWaitForMultipleObjectsEx, K_Wait),
    LC_COUNT_HOOK(SignalObjectAndWait, K_Wait), LC_COUNT_HOOK(Sleep, K_Wait), LC_COUNT_HOOK(SleepEx, K_Wait),
    LC_COUNT_HOOK(SendMessageW, K_Wait), LC_COUNT_HOOK(SendMessageA, K_Wait),
    LC_COUNT_HOOK(SendMessageTimeoutW, K_Wait), LC_COUNT_HOOK(AcquireSRWLockExclusive, K_Wait),
    LC_COUNT_HOOK(AcquireSRWLockShared, K_Wait), LC_COUNT_HOOK(SleepConditionVariableCS, K_Wait),
    LC_COUNT_HOOK(SleepConditionVariableSRW, K_Wait),
    LC_GDI_HOOK(CreateCompatibleDC), LC_GDI_HOOK(CreateDCW), LC_GDI_HOOK(CreateDIBSection),
    LC_GDI_HOOK(CreateCompatibleBitmap), LC_GDI_HOOK(CreateBitmap), LC_GDI_HOOK(CreateFontIndirectW),
    LC_GDI_HOOK(CreateSolidBrush), LC_GDI_HOOK(CreatePen), LC_GDI_HOOK(CreateRectRgn),
    LC_GDI_HOOK(CreateRoundRectRgn), LC_GDI_HOOK(CreateEllipticRgn), LC_GDI_HOOK(ExtCreateRegion),
    LC_HOOK(DeleteObject), LC_HOOK(DeleteDC), LC_HOOK(CreateWindowExW), LC_HOOK(CreateWindowExA),
    LC_HOOK(DestroyWindow),
};

const char* NameOf(int Function) {
    // GDI creators share one id, so a search by that id would stop at the first of them.
    for (const THook& h : Hooks)
        if (h.Id == Function) return h.Name;
    return "?";
}

struct TPatched {
    void** Slot;
    void* Old;
};
// A fixed table, so noting a slot does not allocate. When it is full, PatchModule leaves further
// slots as they are, since they could not be put back.
TPatched Patched[4096];
int PatchedCount = 0;

// The page of an import table may be read-only, so it is made writable for this one store and then
// gets its former protection back. If that is refused, nothing is written.
void Write(void** Slot, void* Value) {
    DWORD old;
    if (!VirtualProtect(Slot, sizeof(void*), PAGE_READWRITE, &old)) return;
    *Slot = Value;
    VirtualProtect(Slot, sizeof(void*), old, &old);
}

int PatchModule(HMODULE M) {
    auto* base = reinterpret_cast<BYTE*>(M);
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    if (!M || dos->e_magic != IMAGE_DOS_SIGNATURE) return 0;
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!dir.VirtualAddress) return 0;
    int n = 0;
    // The list of imported modules ends with a descriptor whose Name is 0.
    for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name; ++d) {
        // The loader has overwritten FirstThunk with addresses, so the names survive only in the
        // OriginalFirstThunk list. Without that list there is nothing to match. The two arrays run
        // in parallel: the name at index 3 belongs to the slot at index 3.
        if (!d->OriginalFirstThunk) continue;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            // An import by ordinal carries no name to compare.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const char* name = reinterpret_cast<const char*>(
                reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData)->Name);
            for (const THook& h : Hooks) {
                if (std::strcmp(h.Name, name) != 0) continue;
                void** slot = reinterpret_cast<void**>(&slots->u1.Function);
                // A slot that already holds the replacement is left alone when Install runs again.
                // Otherwise the hook would be recorded as the old value, and Uninstall would put
                // the hook back.
                if (*slot == h.Replacement || PatchedCount >= int(std::size(Patched))) break;
                // The original must be in place before Write, as another thread may call through
                // the slot at once. The first slot found decides it; each slot's own former value
                // goes into Patched.
                if (!*h.Original) *h.Original = *slot;
                Patched[PatchedCount++] = {slot, *slot};
                Write(slot, h.Replacement);
                ++n;
                break;
            }
        }
    }
    return n;
}

} // namespace

int Install(const std::vector<HMODULE>& Modules) {
    // Looked up before any slot is patched, so the hooks can measure blocks from their first call
    // on.
    if (!Msize)
        if (HMODULE crt = GetModuleHandleW(L"msvcrt.dll"))
            Msize = reinterpret_cast<TMsize>(reinterpret_cast<void*>(GetProcAddress(crt, "_msize")));
    int n = 0;
    for (HMODULE m : Modules) n += PatchModule(m);
    return n;
}

// GetModuleHandleW does not load anything: a module that is not loaded yet is passed over without
// an error, so call this after loading.
int InstallByName(const std::vector<std::wstring>& ModuleNames) {
    std::vector<HMODULE> mods;
    for (const std::wstring& name : ModuleNames)
        if (HMODULE m = GetModuleHandleW(name.c_str())) mods.push_back(m);
    return Install(mods);
}

// Goes backwards through the table. The Orig_ pointers keep their values, so a thread still inside
// a hook can finish its call. Call it while the patched modules are still loaded, since the slots
// lie in their memory.
void Uninstall() {
    while (PatchedCount > 0) {
        --PatchedCount;
        Write(Patched[PatchedCount].Slot, Patched[PatchedCount].Old);
    }
}

void CountAllThreads(bool All) { AllThreads = All; }

// Claims a slot, so a thread can be marked before it has made any counted call.
void WatchThread(DWORD ThreadId, bool On) {
    if (TThreadSlot* s = SlotOf(ThreadId, true)) s->Watched = On;
}

TThreadCounts Counts(DWORD ThreadId) {
    TThreadCounts c;
    TThreadSlot* s = SlotOf(ThreadId, false);
    if (!s) return c;
    // The totals are copied before the vectors below grow, so allocations made for the result
    // cannot enter them when a thread asks about itself.
    c.Allocations = s->Allocations;
    c.Frees = s->Frees;
    c.Waits = s->Waits;
    // ResetCounts leaves the addresses in place, so a lock with a count of 0 is one not used since
    // then and is left out.
    for (int i = 0; i < MaxLocks; ++i)
        if (const void* a = s->LockAddr[i].load(); a && s->LockCount[i].load())
            c.Locks.push_back({a, s->LockCount[i].load()});
    for (int f = 0; f < F_Count; ++f)
        if (s->PerFunction[f].load()) c.Calls.push_back(NameOf(f));
    return c;
}

std::int64_t HeapCalls(DWORD ThreadId) {
    TThreadSlot* s = SlotOf(ThreadId, false);
    return s ? s->Allocations.load() + s->Frees.load() : 0;
}

void ResetCounts(DWORD ThreadId) {
    TThreadSlot* s = SlotOf(ThreadId, false);
    if (!s) return;
    s->Allocations = 0;
    s->Frees = 0;
    s->Waits = 0;
    // Only the counts go to zero. Keeping the addresses lets a lock go on using its place, and the
    // Watched mark stays as well.
    for (int i = 0; i < MaxLocks; ++i) s->LockCount[i] = 0;
    for (int f = 0; f < MaxFunctions; ++f) s->PerFunction[f] = 0;
}

void ResetHeapPeak() { HeapPeak = HeapInUse.load(); }

TResources Resources() {
    TResources r;
    r.HeapInUse = HeapInUse;
    r.HeapPeak = HeapPeak;
    r.GdiCreated = GdiCreated;
    r.GdiDeleted = GdiDeleted;
    r.WindowsCreated = WindowsCreated;
    r.WindowsDestroyed = WindowsDestroyed;
    // The process's one timer, asked for its clients (slot 12) under a
    // reference of our own (slots 0 and 5 take and give it back).
    if (HMODULE gv = GetModuleHandleW(L"GlyphVault_x64.dll"))
        if (auto acquire = reinterpret_cast<void* (*)()>(
                reinterpret_cast<void*>(GetProcAddress(gv, "AcquireSharedAnimTimer"))))
            if (void* t = acquire()) {
                // The object's first word points to its table of functions. On x64 the object is
                // passed like an ordinary first argument, so the entries can be called through
                // plain function pointers. TimerClients stays at -1 if the library, the export or
                // the object is not there.
                void** table = *static_cast<void***>(t);
                r.TimerClients = reinterpret_cast<int (*)(void*)>(table[12])(t) ;
                // The reference is given back only after the count has been read, because the
                // object need not outlive it.
                reinterpret_cast<void (*)(void*)>(table[5])(t);
            }
    return r;
}

} // namespace rtcheck
