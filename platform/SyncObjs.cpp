// The critical section on the system's own.
#include "SyncObjs.h"

#include <windows.h>

// Builds TCriticalSection inside the object's own byte buffer, so no separate allocation is
// needed, and gives TThreadPointer a TLS slot. The assertion stops the build should the system's
// structure outgrow that buffer.
static_assert(sizeof(CRITICAL_SECTION) <= 64);

namespace {
CRITICAL_SECTION* Section(unsigned char* p) { return reinterpret_cast<CRITICAL_SECTION*>(p); }
} // namespace

TCriticalSection::TCriticalSection() { InitializeCriticalSection(Section(FSection)); }
TCriticalSection::~TCriticalSection() { DeleteCriticalSection(Section(FSection)); }
void TCriticalSection::Enter() { EnterCriticalSection(Section(FSection)); }
void TCriticalSection::Leave() { LeaveCriticalSection(Section(FSection)); }
bool TCriticalSection::TryEnter() { return TryEnterCriticalSection(Section(FSection)) != 0; }

// When no slot is left, FValid is false: Set then does nothing and Get returns nullptr.
TThreadPointer::TThreadPointer() : FIndex(TlsAlloc()) { FValid = FIndex != TLS_OUT_OF_INDEXES; }
TThreadPointer::~TThreadPointer() {
    if (FValid) TlsFree(FIndex);
}
void* TThreadPointer::Get() const { return FValid ? TlsGetValue(FIndex) : nullptr; }
void TThreadPointer::Set(void* Value) const {
    if (FValid) TlsSetValue(FIndex, Value);
}
