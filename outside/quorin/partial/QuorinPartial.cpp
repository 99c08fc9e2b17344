// A primitive library that lacks three entries and exports one only under
// its legacy name: what the binding must cope with when an older or broken
// library is installed. Every entry it has answers with an error status.

// Renamed before the list is expanded: these names are then not exported.
#define ippsLog10_32f_A21 lacking_ippsLog10_32f_A21
#define ippsFFTInit_R_64f lacking_ippsFFTInit_R_64f
#define ippiRotateCenter_8u_C4R lacking_ippiRotateCenter_8u_C4R
#define ippsZero_16s legacy90ippsZero_16s

#include "../QuorinExports.h"

#pragma GCC diagnostic ignored "-Wunused-parameter"

LC_IPP_ENTRIES(QUORIN_STUB)
