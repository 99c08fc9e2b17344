/*
 * Dispatches the calling thread's queued messages until the given milliseconds have passed, with
 * at least one round even for 0.
 */
#include "MessagePump.h"

#include <windows.h>

void PumpMessagesFor(int Milliseconds) {
    // The tick count wraps at 32 bits; the loop compares the signed difference, so an end beyond
    // the wrap still works.
    const DWORD end = GetTickCount() + static_cast<DWORD>(Milliseconds);
    do {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
        // Sleeps until input arrives, but 2 ms at most, so the end time is checked often without a
        // busy loop.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
    } while (static_cast<LONG>(end - GetTickCount()) > 0);
}
