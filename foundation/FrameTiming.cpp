/*
 * Works out how long an animation frame should last, and runs batches of jobs on a shared bank of
 * worker threads. GetFrameInterval gathers the compositor's and the display mode's figures, and
 * FrameIntervalFrom turns them into milliseconds. For jobs, AcquireThreadBank builds a block,
 * ThreadBankRunAndWait runs it, and ReleaseThreadBank gives up block and bank. The lock-guarded
 * capacity table links these steps by remembering how many jobs each block was allocated for.
 */
#include "FrameTiming.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "SlimSync.h"

#include "QuickFont.h"
#include "VistaUtil.h"

namespace {
// Round(x - 0.49999999999999994): the largest whole number not above x.
Int32 FloorR(double x) { return Round(x - 0.49999999999999994); }
} // namespace

Int32 FrameIntervalFrom(Int32 N, bool HaveTiming, UInt64 Num, UInt64 Den, bool HaveMode, Int32 Frequency) {
    const Int64 F = static_cast<Int64>(N) + 1;
    // A zero numerator would divide by zero, and the product is taken in 64
    // bits so that large rate ratios do not wrap.
    if (HaveTiming && Num > 0 && F > 0) {
        Int64 d = FloorR(static_cast<double>(static_cast<UInt64>(F) * 1000u * Den) / static_cast<double>(Num));
        // Short periods are doubled until they reach 8 ms per frame: 144 Hz gives 6, then 12. A
        // result above 20 ms per frame, such as 33 at 30 Hz, is dropped, and the display mode or
        // the fixed rate decides.
        if (d > 0) {
            while (d < 8 * F) d *= 2;
            if (d <= 20 * F) return static_cast<Int32>(d);
        }
    }
    // High rates are halved until below 120, so 144 becomes 72 and one frame gives -13. A
    // frequency below 50 falls through to the fixed estimate, -16 for one frame.
    if (HaveMode && Frequency >= 50) {
        Int32 f = Frequency;
        while (f >= 120) f /= 2;
        return -FloorR(1000.0 / f * static_cast<double>(F));
    }
    return -FloorR(static_cast<double>(F) * 16.666666666666668);
}

Int32 GetFrameInterval(Int32 N) {
    bool timing = false;
    UInt64 num = 0, den = 0;
    if (IsCompositionEnabled()) {
        DWM_TIMING_INFO info{};
        info.cbSize = sizeof info;
        static_assert(sizeof(DWM_TIMING_INFO) == 292);
        if (GetCompositionTimingInfo(nullptr, &info) == S_OK) {
            timing = true;
            num = info.rateRefresh.uiNumerator;
            den = info.rateRefresh.uiDenominator;
        }
    }
    DEVMODEW dm{};
    dm.dmSize = 220;
    const bool mode = EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &dm) != 0;
    return FrameIntervalFrom(N, timing, num, den, mode, mode ? static_cast<Int32>(dm.dmDisplayFrequency) : 0);
}

// ---------------------------------------------------------------------------
namespace {
TSlimLock CapacityLock;
std::map<const TThreadJobBlock*, Int32> Capacities;
} // namespace

Int32 JobBlockCapacity(const TThreadJobBlock* Block) {
    std::lock_guard<TSlimLock> lock(CapacityLock);
    auto it = Capacities.find(Block);
    // A block that is not in the table counts as 0, so ThreadBankRunAndWait cuts its Count to 0.
    return it == Capacities.end() ? 0 : it->second;
}

void InitJobBlock(TThreadJobBlock*& Block, Int32 Count, Int32 FirstIndex, const TThreadJobHandler& Handler) {
    if (Count < 0) Count = 0;
    auto* b = static_cast<TThreadJobBlock*>(std::calloc(1, glyphvault::JobBlockSize(Count)));
    if (!b) {
        Block = nullptr;
        return;
    }
    b->Count = Count;
    b->Kind = 2;
    b->Code = Handler.Code;
    b->Data = Handler.Data;
    b->Event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    std::memset(b->Zero, 0, sizeof b->Zero);
    for (Int32 i = 0; i < Count; ++i) {
        b->Jobs[i].Reserved0 = 0;
        b->Jobs[i].Index = static_cast<Int64>(FirstIndex) + i;
        b->Jobs[i].Block = b;
        b->Jobs[i].Reserved1 = 0;
    }
    {
        std::lock_guard<TSlimLock> lock(CapacityLock);
        Capacities[b] = Count;
    }
    Block = b;
}

ISharedThreadBank* AcquireThreadBank(Int32 Kind, TThreadJobBlock*& Block, Int32 JobCount, Int32 FirstIndex,
                                     const TThreadJobHandler& Handler) {
    if (!AcquireSharedThreadBank) return nullptr;
    ISharedThreadBank* bank = AcquireSharedThreadBank(Kind, &Block, JobCount, FirstIndex);
    if (!bank) return nullptr;
    // If the block cannot be allocated, the bank is still returned but Block is nil, and
    // ThreadBankRunAndWait then returns at once.
    InitJobBlock(Block, JobCount < 1 ? bank->GetThreadCount() : JobCount, FirstIndex, Handler);
    return bank;
}

void ThreadBankRunAndWait(ISharedThreadBank* Bank, TThreadJobBlock* Block) {
    if (!Bank || !Block) return;
    // A count beyond the jobs allocated would run past the block.
    const Int32 cap = JobBlockCapacity(Block);
    if (Block->Count > cap) Block->Count = cap;
    if (Block->Count < 0) Block->Count = 0;
    Bank->Run(Block);
    Bank->Wait(Block);
}

void FreeJobBlock(TThreadJobBlock*& Block) {
    if (!Block) return;
    if (Block->Event) CloseHandle(Block->Event);
    {
        std::lock_guard<TSlimLock> lock(CapacityLock);
        // The entry goes before the memory is freed; otherwise another thread could be given the
        // same address and have its new entry erased here.
        Capacities.erase(Block);
    }
    std::free(Block);
    Block = nullptr;
}

void ReleaseThreadBank(ISharedThreadBank*& Bank, TThreadJobBlock*& Block) {
    FreeJobBlock(Block);
    if (Bank) Bank->Release();
    Bank = nullptr;
}
