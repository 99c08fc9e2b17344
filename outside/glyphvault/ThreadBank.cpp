// The shared worker-thread bank: one worker per processor, each with the
// floating-point presets loaded, taking the jobs of a block from one queue.
#include <windows.h>

#include <intrin.h>
#include <xmmintrin.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "GlyphVaultApi.h"

using namespace glyphvault;

namespace {

void LoadFloatingPointPresets() {
    // All exceptions masked, round to nearest; SSE flush-to-zero and, where
    // the processor has it, denormals-are-zero.
    unsigned short cw = 0x033F;
    asm volatile("fnclex\n\tfldcw %0" : : "m"(cw));
    int info[4] = {};
    __cpuid(info, 1);
    const bool daz = (info[3] & (1 << 24)) != 0; // FXSR: DAZ test of the usual kind
    _mm_setcsr(daz ? 0x9FC0u : 0x9F80u);
}

class TThreadBank final : public ISharedThreadBank {
public:
    explicit TThreadBank(int threads) {
        for (int i = 0; i < threads; ++i) FWorkers.emplace_back([this] { WorkerLoop(); });
    }
    ~TThreadBank() {
        {
            std::lock_guard<std::mutex> lock(FLock);
            FStop = true;
        }
        FWake.notify_all();
        for (auto& t : FWorkers) t.join();
    }

    void Release() override;
    std::int32_t GetThreadCount() override { return static_cast<std::int32_t>(FWorkers.size()); }
    void Run(TThreadJobBlock* Block) override;
    void Wait(TThreadJobBlock* Block) override;

    std::int32_t Refs = 0;

private:
    void WorkerLoop();

    std::vector<std::thread> FWorkers;
    std::mutex FLock;
    std::condition_variable FWake, FDone;
    std::deque<TThreadJob*> FQueue;
    bool FStop = false;
};

TThreadBank* Bank = nullptr;
std::mutex BankLock;

void TThreadBank::WorkerLoop() {
    LoadFloatingPointPresets();
    for (;;) {
        TThreadJob* job;
        {
            std::unique_lock<std::mutex> lock(FLock);
            FWake.wait(lock, [this] { return FStop || !FQueue.empty(); });
            if (FQueue.empty()) return;
            job = FQueue.front();
            FQueue.pop_front();
        }
        TThreadJobBlock* block = job->Block;
        try {
            if (block->Code) block->Code(block->Data, job);
        } catch (...) {
            // A job's error never leaves the worker.
        }
        bool last;
        {
            // The block is signalled under the lock: once Pending reads 0 a
            // waiter may return and free the block, so it is not read after.
            std::lock_guard<std::mutex> lock(FLock);
            last = --block->Pending == 0;
            if (last && block->Event) SetEvent(block->Event);
        }
        if (last) FDone.notify_all();
    }
}

void TThreadBank::Run(TThreadJobBlock* Block) {
    if (!Block) return;
    const std::int32_t n = std::max(0, Block->Count);
    {
        std::lock_guard<std::mutex> lock(FLock);
        Block->Pending = n;
        for (std::int32_t i = 0; i < n; ++i) {
            Block->Jobs[i].Block = Block;
            FQueue.push_back(&Block->Jobs[i]);
        }
    }
    if (n == 0 && Block->Event) SetEvent(Block->Event);
    FWake.notify_all();
}

void TThreadBank::Wait(TThreadJobBlock* Block) {
    if (!Block) return;
    std::unique_lock<std::mutex> lock(FLock);
    FDone.wait(lock, [&] { return Block->Pending <= 0; });
    lock.unlock();
    if (Block->Event) WaitForSingleObject(Block->Event, 0); // consume the completion signal
}

// The bank stays for the life of the process once made: its workers wait
// idle, and ending them could only happen under the loader lock when a
// client releases it while unloading.
void TThreadBank::Release() {
    std::lock_guard<std::mutex> lock(BankLock);
    if (Refs > 0) --Refs;
}

} // namespace

extern "C" ISharedThreadBank* AcquireSharedThreadBank(std::int32_t Kind, TThreadJobBlock** Block, std::int32_t JobCount,
                                                      std::int32_t FirstIndex) {
    (void)Block; // the caller makes its job block once it knows the thread count
    (void)JobCount;
    (void)FirstIndex;
    if (Kind != 1) return nullptr;
    std::lock_guard<std::mutex> lock(BankLock);
    try {
        if (!Bank) {
            SYSTEM_INFO si{};
            GetSystemInfo(&si);
            const int threads = std::clamp(static_cast<int>(si.dwNumberOfProcessors), 1, 16);
            // The workers live as long as the process, so the library must
            // too: it stays loaded whatever FreeLibrary calls follow.
            HMODULE self = nullptr;
            GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                               reinterpret_cast<LPCWSTR>(&LoadFloatingPointPresets), &self);
            Bank = new TThreadBank(threads);
        }
    } catch (...) {
        return nullptr;
    }
    ++Bank->Refs;
    return Bank;
}
