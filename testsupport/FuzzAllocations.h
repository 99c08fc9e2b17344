// portable: the largest block allocated while a libFuzzer target runs one
// input, through the sanitizers' allocation hooks, so that a target can
// check it against what the input's length justifies.
#pragma once

#include <sanitizer/allocator_interface.h>

#include <atomic>
#include <cstddef>

namespace fuzzalloc {

inline std::atomic<std::size_t> Largest{0};

inline void OnMalloc(const volatile void*, std::size_t Size) {
    if (Size > Largest.load(std::memory_order_relaxed)) Largest.store(Size, std::memory_order_relaxed);
}
inline void OnFree(const volatile void*) {}

// Call once from LLVMFuzzerInitialize.
inline void Watch() { __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree); }

} // namespace fuzzalloc
