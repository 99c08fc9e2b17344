// A primitive library that lacks three entries and exports one only under
// its legacy name: what the binding must cope with when an older or broken
// library is installed. Every entry it has answers with an error status.
#include <type_traits>

#include "../quorin/IppDefs.h"

// Renamed before the list is expanded: these names are then not exported.
#define ippsLog10_32f_A21 lacking_ippsLog10_32f_A21
#define ippsFFTInit_R_64f lacking_ippsFFTInit_R_64f
#define ippiRotateCenter_8u_C4R lacking_ippiRotateCenter_8u_C4R
#define ippsZero_16s legacy90ippsZero_16s

namespace {
template <typename R> R NotImplemented() {
    if constexpr (std::is_void_v<R>)
        return;
    else if constexpr (std::is_pointer_v<R>)
        return nullptr;
    else
        return ippStsNotSupportedModeErr;
}
} // namespace

#pragma GCC diagnostic ignored "-Wunused-parameter"

#define PARTIAL_ENTRY(n) PARTIAL_ENTRY_(n, LC_IPP_SIG_##n)
#define PARTIAL_ENTRY_(n, sig) PARTIAL_ENTRY_DEF_(n, sig)
#define PARTIAL_ENTRY_DEF_(n, r, p) \
    extern "C" __declspec(dllexport) r n p { return NotImplemented<r>(); }
LC_IPP_ENTRIES(PARTIAL_ENTRY)
