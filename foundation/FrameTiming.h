// The display's frame period, and the binding of the font-cache library's
// worker-thread bank.
#pragma once

#include "BaseTypes.h"
#include "glyphvault/GlyphVaultApi.h"

using glyphvault::ISharedThreadBank;
using glyphvault::TThreadJob;
using glyphvault::TThreadJobBlock;

// The duration of N + 1 display frames in ms: positive when it comes from
// the desktop compositor's timing, negative (an estimate) otherwise.
Int32 GetFrameInterval(Int32 N);
// The same rule on given figures: compositor refresh rate Num/Den when
// HaveTiming, else the display mode's frequency when HaveMode.
Int32 FrameIntervalFrom(Int32 N, bool HaveTiming, UInt64 Num, UInt64 Den, bool HaveMode, Int32 Frequency);

// A job handler: Code(Data, job) on a worker thread.
struct TThreadJobHandler {
    glyphvault::TThreadJobProc Code = nullptr;
    void* Data = nullptr;
};
// JobHandler<&TMyClass::RunJob>(this), with RunJob(TThreadJob*).
template <auto Member, class C> TThreadJobHandler JobHandler(C* Object) {
    return TThreadJobHandler{[](void* data, TThreadJob* job) { (static_cast<C*>(data)->*Member)(job); }, Object};
}

// The bank with a block of JobCount jobs (below 1: one per bank thread), or
// nil with Block untouched when the library or the bank is missing.
ISharedThreadBank* AcquireThreadBank(Int32 Kind, TThreadJobBlock*& Block, Int32 JobCount, Int32 FirstIndex,
                                     const TThreadJobHandler& Handler);
void InitJobBlock(TThreadJobBlock*& Block, Int32 Count, Int32 FirstIndex, const TThreadJobHandler& Handler);
// Runs the block's jobs (as many as its Count, never more than allocated)
// and waits for all of them.
void ThreadBankRunAndWait(ISharedThreadBank* Bank, TThreadJobBlock* Block);
void ReleaseThreadBank(ISharedThreadBank*& Bank, TThreadJobBlock*& Block);
void FreeJobBlock(TThreadJobBlock*& Block);
// The number of jobs a block was made for.
Int32 JobBlockCapacity(const TThreadJobBlock* Block);
