// portable: the primitive library's entries as process-wide function-pointer
// variables under their published names. Nil until the binding fills them
// when the library is loaded; callers call them directly.
#pragma once

#include "quorin/IppDefs.h"

#define LC_IPP_POINTER_DECL_(n) extern LC_IPP_RET(n)(*n) LC_IPP_PARAMS(n);
LC_IPP_ENTRIES(LC_IPP_POINTER_DECL_)
#undef LC_IPP_POINTER_DECL_

// Every entry variable with its name, in binding order.
struct TIppEntry {
    const char* Name;
    void** Entry;
};
extern const TIppEntry IppEntryTable[IppEntryCount];
