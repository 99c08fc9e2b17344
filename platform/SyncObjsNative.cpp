// portable: the critical section of the native build, a recursive mutex,
// and the per-thread pointer on a thread key.
#ifdef LC_NATIVE
#include "SyncObjs.h"

#include <mutex>
#include <pthread.h>
#include <new>

// Keeps a std::recursive_mutex in the object's byte buffer, started by placement new and ended by
// an explicit destructor call, and stores the per-thread pointer under a pthread key.
static_assert(sizeof(std::recursive_mutex) <= 64);

namespace {
// The buffer is declared as bytes, so std::launder is needed to reach the mutex created in it.
std::recursive_mutex* Mutex(unsigned char* p) { return std::launder(reinterpret_cast<std::recursive_mutex*>(p)); }
} // namespace

TCriticalSection::TCriticalSection() { new (FSection) std::recursive_mutex; }
TCriticalSection::~TCriticalSection() { Mutex(FSection)->~recursive_mutex(); }
void TCriticalSection::Enter() { Mutex(FSection)->lock(); }
void TCriticalSection::Leave() { Mutex(FSection)->unlock(); }
bool TCriticalSection::TryEnter() { return Mutex(FSection)->try_lock(); }

static_assert(sizeof(pthread_key_t) <= sizeof(unsigned long));

TThreadPointer::TThreadPointer() : FIndex(0) {
    pthread_key_t k{};
    // No cleanup function goes with the key: what a thread stored is not freed when that thread
    // ends.
    FValid = pthread_key_create(&k, nullptr) == 0;
    FIndex = static_cast<unsigned long>(k);
}
TThreadPointer::~TThreadPointer() {
    if (FValid) pthread_key_delete(static_cast<pthread_key_t>(FIndex));
}
void* TThreadPointer::Get() const { return FValid ? pthread_getspecific(static_cast<pthread_key_t>(FIndex)) : nullptr; }
void TThreadPointer::Set(void* Value) const {
    if (FValid) pthread_setspecific(static_cast<pthread_key_t>(FIndex), Value);
}
#endif
