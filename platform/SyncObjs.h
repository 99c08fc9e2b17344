// portable: the critical section of the class library, a recursive lock
// that one thread at a time holds; the Windows build wraps the system's
// critical section, the native build a recursive mutex.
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
