// portable: every entry that the stand-in primitive library exports, declared
// with its exact signature, so that a definition that strays from the
// published signature fails to compile.
#pragma once

#include <type_traits>

#include "IppDefs.h"

#ifdef _WIN32
#define QUORIN_API extern "C" __declspec(dllexport)
#else
#define QUORIN_API extern "C" __attribute__((visibility("default")))
#endif

// The signature is looked up by the name as written, the declared name is
// the name after macro expansion (a test library renames a few).
#define QUORIN_DECLARE_(n) QUORIN_DECLARE2_(n, LC_IPP_SIG_##n)
#define QUORIN_DECLARE2_(n, sig) QUORIN_DECLARE3_(n, sig)
#define QUORIN_DECLARE3_(n, r, p) QUORIN_API r n p;
LC_IPP_ENTRIES(QUORIN_DECLARE_)
#undef QUORIN_DECLARE_
#undef QUORIN_DECLARE2_
#undef QUORIN_DECLARE3_

// What an entry that is not implemented yet returns: an error status, or nil
// for the entries that return a pointer; never a plausible result.
template <typename R> inline R QuorinNotImplemented() {
    if constexpr (std::is_void_v<R>)
        return;
    else if constexpr (std::is_pointer_v<R>)
        return nullptr;
    else
        return ippStsNotSupportedModeErr;
}

// One entry that is not implemented yet, with its exact signature.
#define QUORIN_STUB(n) QUORIN_STUB_(n, LC_IPP_SIG_##n)
#define QUORIN_STUB_(n, sig) QUORIN_STUB_DEF_(n, sig)
#define QUORIN_STUB_DEF_(n, r, p) \
    r n p { return QuorinNotImplemented<r>(); }
