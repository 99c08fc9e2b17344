// portable: binds the primitive library's entries for a test program.
#include "IppForTests.h"

#include "IppEntries.h"

#ifdef LC_NATIVE
#include <dlfcn.h>

bool BindIppForTests() {
    static void* module = dlopen(LC_SHARED_DIR "/quorin_x64.so", RTLD_NOW | RTLD_LOCAL);
    if (!module) return false;
    for (const TIppEntry& e : IppEntryTable) *e.Entry = dlsym(module, e.Name);
    return true;
}
#else
#include "DSP_IPP.h"

bool BindIppForTests() { return LoadIPP(); }
#endif
