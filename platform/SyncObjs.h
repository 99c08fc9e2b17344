// portable: the critical section of the class library, a recursive lock
// that one thread at a time holds, and a pointer per thread; the Windows
// build wraps the system's critical section and TLS slots, the native build
// a recursive mutex and a thread key.
#pragma once

#include "Classes.h"

class TCriticalSection : public TObject {
  public:
    TCriticalSection();
    void Enter();
    void Leave();
    bool TryEnter();

  protected:
    ~TCriticalSection() override;

  private:
    // Room for the system's section (40 bytes on x64) or the mutex.
    alignas(16) unsigned char FSection[64];
};

// Holds a section for the rest of a scope.
class TSectionGuard {
  public:
    explicit TSectionGuard(TCriticalSection* Section) : FSection(Section) { FSection->Enter(); }
    ~TSectionGuard() { FSection->Leave(); }
    TSectionGuard(const TSectionGuard&) = delete;
    TSectionGuard& operator=(const TSectionGuard&) = delete;

  private:
    TCriticalSection* FSection;
};

// A pointer per thread, nil on a thread that never set it. On Windows a
// system TLS slot, freed with the object: a thread_local's per-thread blocks
// and key outlive an unloaded library and would be lost at every unload.
class TThreadPointer {
  public:
    TThreadPointer();
    ~TThreadPointer();
    TThreadPointer(const TThreadPointer&) = delete;
    TThreadPointer& operator=(const TThreadPointer&) = delete;
    void* Get() const;
    void Set(void* Value) const;

  private:
    unsigned long FIndex;
    bool FValid;
};
