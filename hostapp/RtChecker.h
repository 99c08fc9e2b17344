// The host program's real-time checker. It patches the import tables of the
// modules it is given (the plug-in, the stand-in libraries, or a test
// program holding the plug-in's code) so that their calls of the allocators
// (the CRT malloc family, Heap, Virtual, Global, Local and CoTaskMem) and of
// the waits (WaitFor*, Sleep, SendMessage*, critical sections, SRW locks,
// condition variables) are counted per thread, and critical sections per
// lock. The same patching keeps the heap in use (running total and peak),
// the GDI objects and windows made and destroyed, and the font-cache
// library's animation timer, whose clients it counts.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace rtcheck {

struct TLockCount {
    const void* Lock;
    std::int64_t Count;
};

struct TThreadCounts {
    std::int64_t Allocations = 0; // allocations and reallocations
    std::int64_t Frees = 0;
    std::int64_t Waits = 0; // every wait and lock, critical sections included
    std::vector<TLockCount> Locks; // critical sections entered, by lock
    std::vector<std::string> Calls; // names of the functions counted, once each
};

struct TResources {
    std::int64_t HeapInUse = 0; // bytes, from the patching on
    std::int64_t HeapPeak = 0;
    std::int64_t GdiCreated = 0, GdiDeleted = 0;
    std::int64_t WindowsCreated = 0, WindowsDestroyed = 0;
    int TimerClients = -1; // -1 before the font-cache timer was acquired
};

// Patches the import tables of the modules; may be called again for more.
// Returns the number of slots patched.
int Install(const std::vector<HMODULE>& Modules);
int InstallByName(const std::vector<std::wstring>& ModuleNames);
// Puts every patched slot back.
void Uninstall();

// Counting runs for the threads marked here (all threads by default).
void CountAllThreads(bool All);
void WatchThread(DWORD ThreadId, bool On);
TThreadCounts Counts(DWORD ThreadId);
// The thread's allocations and frees so far, without allocating itself
// (for use on the audio thread).
std::int64_t HeapCalls(DWORD ThreadId);
void ResetCounts(DWORD ThreadId);
TResources Resources();
// The heap peak starts again from what is in use now.
void ResetHeapPeak();

} // namespace rtcheck
