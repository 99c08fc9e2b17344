// Binds every entry from the stand-in library in the shared folder.
#include "IppForTests.h"

#include <windows.h>

#include "IppEntries.h"
#include "TestSupport.h"

namespace lctest {
void BindPrimitives() {
    static HMODULE lib = LoadLibraryW((SharedDir() + L"\\quorin_x64.dll").c_str());
    if (!lib) return;
    for (const TIppEntry& e : IppEntryTable)
        *e.Entry = reinterpret_cast<void*>(GetProcAddress(lib, e.Name));
}
} // namespace lctest
