// portable: the entry variables of the primitive library and their table.
#include "IppEntries.h"

#define LC_IPP_POINTER_DEF_(n) LC_IPP_RET(n)(*n) LC_IPP_PARAMS(n) = nullptr;
LC_IPP_ENTRIES(LC_IPP_POINTER_DEF_)
#undef LC_IPP_POINTER_DEF_

#define LC_IPP_TABLE_ROW_(n) {#n, reinterpret_cast<void**>(&n)},
const TIppEntry IppEntryTable[IppEntryCount] = {LC_IPP_ENTRIES(LC_IPP_TABLE_ROW_)};
#undef LC_IPP_TABLE_ROW_
