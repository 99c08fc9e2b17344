// portable: a lock for a library's static data and long-lived objects. On
// Windows it is the system's slim lock, which needs no construction or
// destruction: a std::mutex of the threads library allocates its state on
// first use and never frees it, a block lost with every object and with
// every load of the DLL. Natively it is a std::mutex.
#pragma once

#ifdef _WIN32
#include <windows.h>

class TSlimLock {
  public:
    void lock() { AcquireSRWLockExclusive(&FLock); }
    bool try_lock() { return TryAcquireSRWLockExclusive(&FLock) != 0; }
    void unlock() { ReleaseSRWLockExclusive(&FLock); }

  private:
    SRWLOCK FLock = SRWLOCK_INIT;
};

// The recursive one: the system's critical section, deleted with the object.
class TSlimRecursiveLock {
  public:
    TSlimRecursiveLock() { InitializeCriticalSection(&FSection); }
    ~TSlimRecursiveLock() { DeleteCriticalSection(&FSection); }
    TSlimRecursiveLock(const TSlimRecursiveLock&) = delete;
    TSlimRecursiveLock& operator=(const TSlimRecursiveLock&) = delete;
    void lock() { EnterCriticalSection(&FSection); }
    bool try_lock() { return TryEnterCriticalSection(&FSection) != 0; }
    void unlock() { LeaveCriticalSection(&FSection); }

  private:
    CRITICAL_SECTION FSection;
};
#else
#include <mutex>

using TSlimLock = std::mutex;
using TSlimRecursiveLock = std::recursive_mutex;
#endif
