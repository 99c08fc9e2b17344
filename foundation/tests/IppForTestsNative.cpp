// portable: natively, the sanitizer-built module of the stand-in library.
#include "IppForTests.h"

#ifdef LC_NATIVE
#include <dlfcn.h>

#include "IppEntries.h"

namespace lctest {
void BindPrimitives() {
    static void* module = dlopen(LC_SHARED_DIR "/quorin_x64.so", RTLD_NOW | RTLD_LOCAL);
    if (!module) return;
    for (const TIppEntry& e : IppEntryTable) *e.Entry = dlsym(module, e.Name);
}
} // namespace lctest
#endif
