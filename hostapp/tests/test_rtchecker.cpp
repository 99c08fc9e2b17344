// The real-time checker over a long run: every thread that ever counts gets
// a slot, threads that ended give theirs back, and a thread still alive
// keeps its counts however many come and go beside it.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <thread>

#include "RtChecker.h"

namespace {

// One allocation and one free through this program's own import table,
// which the checker patches.
void AllocateOnce() {
    void* volatile p = std::malloc(32);
    std::free(p);
}

TEST(RtChecker, ThreadsBeyondTheTableAreCountedOnceOthersHaveEnded) {
    ASSERT_GT(rtcheck::Install({GetModuleHandleW(nullptr)}), 0);
    const DWORD self = GetCurrentThreadId();
    AllocateOnce();
    const std::int64_t mine = rtcheck::HeapCalls(self);
    ASSERT_GE(mine, 2);
    // Four times the table's 256 slots, one thread after another.
    for (int t = 0; t < 1024; ++t) {
        std::int64_t counted = -1;
        std::thread([&] {
            const DWORD id = GetCurrentThreadId();
            const std::int64_t before = rtcheck::HeapCalls(id);
            AllocateOnce();
            counted = rtcheck::HeapCalls(id) - before;
        }).join();
        ASSERT_EQ(counted, 2) << "thread " << t;
    }
    // Ten threads alive at once on top of those, all counted.
    std::int64_t counted[10] = {};
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread live[10];
    for (int t = 0; t < 10; ++t)
        live[t] = std::thread([&, t] {
            const DWORD id = GetCurrentThreadId();
            const std::int64_t before = rtcheck::HeapCalls(id);
            AllocateOnce();
            WaitForSingleObject(go, INFINITE);
            counted[t] = rtcheck::HeapCalls(id) - before;
        });
    SetEvent(go);
    for (std::thread& t : live) t.join();
    CloseHandle(go);
    for (int t = 0; t < 10; ++t) EXPECT_GE(counted[t], 2) << "live thread " << t;
    // The thread that lived through it all kept its own counts.
    EXPECT_GE(rtcheck::HeapCalls(self), mine);
    rtcheck::Uninstall();
}

} // namespace
