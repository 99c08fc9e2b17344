// portable: the critical section of the native build, a recursive mutex.
#ifdef LC_NATIVE
#include "SyncObjs.h"

#include <mutex>
#include <new>

static_assert(sizeof(std::recursive_mutex) <= 64);

namespace {
std::recursive_mutex* Mutex(unsigned char* p) { return std::launder(reinterpret_cast<std::recursive_mutex*>(p)); }
} // namespace

TCriticalSection::TCriticalSection() { new (FSection) std::recursive_mutex; }
TCriticalSection::~TCriticalSection() { Mutex(FSection)->~recursive_mutex(); }
void TCriticalSection::Enter() { Mutex(FSection)->lock(); }
void TCriticalSection::Leave() { Mutex(FSection)->unlock(); }
bool TCriticalSection::TryEnter() { return Mutex(FSection)->try_lock(); }
#endif
