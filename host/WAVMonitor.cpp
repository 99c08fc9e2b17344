// portable: the sample monitor.
#include "WAVMonitor.h"

#include <algorithm>
#include <cstdlib>

#include "AllTools.h"
#include "IppEntries.h"
#include "SyncObjs.h"
#include "WAV.h"

namespace {
// Resizes a buffer's memory to Frames frames, keeping what fits. False, with
// the buffer as it was, when memory runs out.
bool ResizeFrames(TWAVSample* S, Int32 Frames) {
    if (Frames <= 0) {
        std::free(S->Data);
        S->Data = nullptr;
        S->Length = 0;
        return true;
    }
    void* p = std::realloc(S->Data, size_t(Frames) << S->FrameShift);
    if (!p) return false;
    S->Data = p;
    S->Length = Frames;
    return true;
}

void MoveFrames(const TWAVSample* S, const void* Src, Int32 ToFrame, Int32 Frames) {
    if (Frames <= 0) return;
    ippsMove_8u(static_cast<const Ipp8u*>(Src), static_cast<Ipp8u*>(S->FrameAddress(ToFrame)),
                Frames << S->FrameShift);
}
} // namespace

TWAVMonitor::TWAVMonitor() {
    FLock = New<TCriticalSection>();
    FWriteBuffer = New<TWAVSample>();
    FReadBuffer = New<TWAVSample>();
    FAnalysisBuffer = New<TWAVSample>();
    FWindowsKept = 3;
    SetWindow(4096);
    SetStep(4096);
}

void TWAVMonitor::BeforeDestruction() {
    FreeAndNil(FWriteBuffer);
    FreeAndNil(FReadBuffer);
    FreeAndNil(FAnalysisBuffer);
    FreeAndNil(FLock);
    TObject::BeforeDestruction();
}

void TWAVMonitor::ResetLocked() {
    // The write and read buffers keep their memory (their lengths); the
    // analysis buffer's memory follows its length at the next fetch.
    FAnalysisBuffer->Length = 0;
    FFill = 0;
    FFramesNeeded = FWindow;
    FOverflow = false;
    FWindowsReady = 0;
}

namespace {
Int32 CapacityFor(Int32 Kept, Int32 Window, Int32 Hop) {
    return Int32(Clamp64(Int64(Kept - 1) * Hop + Window, 1, TWAVMonitor::MaxBlockFrames));
}
} // namespace

void TWAVMonitor::Reserve(Int32 Capacity) {
    const Int32 block = std::max(FLongestBlock.load(std::memory_order_relaxed), AssumedBlockFrames);
    const Int32 target = Int32(std::min<Int64>(Int64(Capacity) + block, Int64(2) * MaxBlockFrames));
    // The read buffer is this thread's between fetches.
    if (FReadBuffer->Length < target && !ResizeFrames(FReadBuffer, target)) return;
    // The grown buffer takes over as the write buffer with what it holds;
    // the old one, now idle, grows outside the lock.
    bool swapped = false;
    {
        TSectionGuard guard(FLock);
        if (FWriteBuffer->Length < target) {
            MoveFrames(FReadBuffer, FWriteBuffer->Data, 0, std::min(FFill, FWriteBuffer->Length));
            std::swap(FWriteBuffer, FReadBuffer);
            swapped = true;
        }
    }
    if (swapped) ResizeFrames(FReadBuffer, target);
    const Int32 grown = FGrowTarget.load(std::memory_order_relaxed);
    if (target > grown) FGrowTarget.store(target, std::memory_order_relaxed);
}

void TWAVMonitor::Apply(Int32 Window, Int32 Hop) {
    const Int32 capacity = CapacityFor(FWindowsKept, Window, Hop);
    Reserve(capacity);
    TSectionGuard guard(FLock);
    FWindow = Window;
    FHop = Hop;
    FCapacity = capacity;
    ResetLocked();
}

void TWAVMonitor::Reset() {
    TSectionGuard guard(FLock);
    ResetLocked();
}

void TWAVMonitor::SetFormat(Int32 Channels, Int32 SampleFormat) {
    TSectionGuard guard(FLock);
    ResetLocked();
    // Another frame size: the buffers' lengths no longer say their memory.
    for (TWAVSample* b : {FWriteBuffer, FReadBuffer, FAnalysisBuffer}) {
        b->FreeData(true);
        b->SetFormat(Byte(std::clamp(Channels, 1, 2)), Byte(std::clamp(SampleFormat, 0, 2)));
    }
    FGrowTarget.store(0, std::memory_order_relaxed);
}

void TWAVMonitor::SetWindow(Int32 Frames) {
    // A window of no frames could never complete, and the fetch divides by the hop.
    const Int32 window = std::clamp(Frames, 1, MaxBlockFrames);
    Apply(window, std::clamp(FHop, 1, window));
}

void TWAVMonitor::SetStep(Int32 Frames) { Apply(FWindow, std::clamp(Frames, 1, FWindow)); }

void TWAVMonitor::SetWindowsKept(Int32 Count) {
    TSectionGuard guard(FLock);
    FWindowsKept = std::max(Count, 1);
}

bool TWAVMonitor::AddSamples(const void* Frames, Int32 Count) {
    TSectionGuard guard(FLock);
    TWAVSample* w = FWriteBuffer;
    if (Count > 0 && Frames) {
        const Byte* src = static_cast<const Byte*>(Frames);
        if (Count > MaxBlockFrames) {
            src += Int64(Count - MaxBlockFrames) << w->FrameShift;
            Count = MaxBlockFrames;
            FOverflow = true;
        }
        const Int32 old = FFill;
        const Int32 fill = old + Count;
        if (Count > FLongestBlock.load(std::memory_order_relaxed)) FLongestBlock.store(Count, std::memory_order_relaxed);
        bool room = fill <= w->Length;
        if (!room) {
            FAudioGrowths.fetch_add(1, std::memory_order_relaxed);
            // Room for a full capacity plus this block: later blocks no
            // longer than this one then fit without growing again.
            const Int32 target = std::max(fill, FCapacity + Count);
            room = ResizeFrames(w, target) || ResizeFrames(w, fill);
            if (room) FGrowTarget.store(w->Length, std::memory_order_relaxed);
        }
        if (room) {
            FFill = fill;
            MoveFrames(w, src, old, Count);
            if (FFill > FCapacity) {
                MoveFrames(w, w->FrameAddress(FFill - FCapacity), 0, FCapacity);
                FFill = FCapacity;
                FFramesNeeded = FWindow;
                FOverflow = true;
            }
        }
    }
    return FFill >= FFramesNeeded;
}

void TWAVMonitor::Fetch() {
    TWAVSample* a = FAnalysisBuffer;
    // Drop what the last fetch counted as consumed.
    const Int32 consumed = std::min(FWindowsReady * FHop, a->Length);
    const Int32 left = a->Length - consumed;
    if (left > 0 && consumed > 0) MoveFrames(a, a->FrameAddress(consumed), 0, left);
    a->Length = left;
    // The idle buffer becomes the write buffer below: give it the room the
    // audio thread last needed, here where allocating costs the audio nothing.
    // Should the audio thread have grown its buffer meanwhile, grow again.
    Int32 taken = 0, base = 0;
    for (int tries = 0;; ++tries) {
        const Int32 target = FGrowTarget.load(std::memory_order_relaxed);
        if (FReadBuffer->Length < target) ResizeFrames(FReadBuffer, target);
        FLock->Enter();
        if (FReadBuffer->Length >= FWriteBuffer->Length || tries >= 3) break;
        FLock->Leave();
    }
    if (FOverflow) {
        a->Length = 0;
        FOverflow = false;
    }
    std::swap(FWriteBuffer, FReadBuffer);
    taken = std::clamp(FFill, 0, FReadBuffer->Length);
    base = a->Length;
    a->Length = base + taken;
    const Int32 x = std::max(0, a->Length - FWindow + FHop);
    Cardinal rest;
    FWindowsReady = Int32(DivMod(Cardinal(x), Cardinal(FHop), rest));
    FFramesNeeded = FHop - Int32(rest);
    FFill = 0;
    FLock->Leave();
    const Int32 length = a->Length;
    if (!ResizeFrames(a, length)) {
        // Out of memory: start over from the newest audio next time.
        a->FreeData(true);
        FWindowsReady = 0;
        return;
    }
    MoveFrames(a, FReadBuffer->Data, base, taken);
}
